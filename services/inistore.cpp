#include "inistore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

// The file is kept as text lines, each with its own line break and its own
// bytes, so that a write changes only the one line it must and leaves
// comments, other keys, blank lines and line endings byte for byte as they
// were. Each line is read as UTF-8 when it is valid UTF-8, else as Latin-1
// (files of older tools). A line the program writes goes in the file's
// encoding: Latin-1 in a Latin-1 file when the line fits in it, else UTF-8,
// so that a name Latin-1 cannot hold is written and read back whole.

namespace {

struct Line {
    QString text;
    QString end;        // "\n", "\r\n" or "" (last line without a break)
    QByteArray raw;     // the line's bytes as read, without its break
    bool edited = true; // written from text (new or changed line)
};

struct IniText {
    std::vector<Line> lines;
    bool bom = false;
    bool latin1 = false;

    // New lines take the break the file already uses (CRLF when it has any).
    QString newLineBreak() const {
        for (const Line& l : lines) {
            if (!l.end.isEmpty())
                return l.end;
        }
        return QStringLiteral("\n");
    }
};

const QByteArray kBom("\xEF\xBB\xBF");

// A line the program writes.
Line NewLine(const QString& text, const QString& end) {
    Line line;
    line.text = text;
    line.end = end;
    return line;
}

Line ReadLine(const QByteArray& raw, const char* end) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    const bool latin1 = utf8.hasError();
    if (latin1)
        text = QString::fromLatin1(raw);
    return {text, QString::fromLatin1(end), raw, false};
}

IniText Parse(QByteArray bytes) {
    IniText ini;
    if (bytes.startsWith(kBom)) {
        ini.bom = true;
        bytes.remove(0, kBom.size());
    }
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) {
            ini.lines.push_back(ReadLine(bytes.mid(pos), ""));
            break;
        }
        const bool crlf = nl > pos && bytes[nl - 1] == '\r';
        const qsizetype contentEnd = crlf ? nl - 1 : nl;
        ini.lines.push_back(ReadLine(bytes.mid(pos, contentEnd - pos), crlf ? "\r\n" : "\n"));
        pos = nl + 1;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    ini.latin1 = utf8.hasError();
    return ini;
}

bool FitsLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

QByteArray Serialize(const IniText& ini) {
    QByteArray bytes;
    if (ini.bom)
        bytes += kBom;
    for (const Line& l : ini.lines) {
        if (!l.edited)
            bytes += l.raw;
        else if (ini.latin1 && FitsLatin1(l.text))
            bytes += l.text.toLatin1();
        else
            bytes += l.text.toUtf8();
        bytes += l.end.toLatin1();
    }
    return bytes;
}

// The section a header line opens, or nothing when the line is not a header.
std::optional<QString> SectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    // Up to the last "]", so that a company name with brackets is a name too.
    const qsizetype close = t.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool IsComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

// Key and value of a "key=value" line (both trimmed).
std::optional<std::pair<QString, QString>> EntryOf(const QString& line) {
    if (IsComment(line) || SectionOf(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return std::pair{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Position {
    qsizetype header = -1;   // first header of the section
    qsizetype lastLine = -1; // last non-blank line of that first block
    qsizetype entry = -1;    // the key's line, in any block of the section
};

Position Find(const IniText& ini, const QString& section, const QString& key) {
    Position p;
    bool inSection = false;
    bool inFirstBlock = false;
    for (qsizetype i = 0; i < qsizetype(ini.lines.size()); ++i) {
        const QString& text = ini.lines[i].text;
        if (const auto name = SectionOf(text)) {
            inSection = Same(*name, section);
            inFirstBlock = inSection && p.header < 0;
            if (inFirstBlock) {
                p.header = i;
                p.lastLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (inFirstBlock && !text.trimmed().isEmpty())
            p.lastLine = i;
        if (p.entry < 0) {
            if (const auto entry = EntryOf(text); entry && Same(entry->first, key))
                p.entry = i;
        }
    }
    return p;
}

bool HasLineBreak(const QString& s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

// Names and values that would break the file's structure are refused rather
// than written, so that a write can never add or hide other keys.
void CheckWritable(const QString& section, const QString& key, const QString& value) {
    if (HasLineBreak(section))
        throw std::invalid_argument("Nombre de sección no válido para el archivo INI");
    const QString k = key.trimmed();
    if (k.isEmpty() || HasLineBreak(key) || key.contains(u'=') || k.startsWith(u'[') ||
        k.startsWith(u';') || k.startsWith(u'#'))
        throw std::invalid_argument("Nombre de clave no válido para el archivo INI");
    if (HasLineBreak(value))
        throw std::invalid_argument("El valor no puede ocupar más de una línea en el archivo INI");
}

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& why) {
    QString text = QStringLiteral("%1 \"%2\"").arg(what, QDir::toNativeSeparators(path));
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    throw std::runtime_error(text.toStdString());
}

} // namespace

IniStore& IniStore::instance() {
    static IniStore store;
    return store;
}

QString IniStore::PathOf(const QString& file) const {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.config");
    return QDir(folder).filePath(file);
}

// A file, section or key that is missing, or a file that cannot be read,
// answers the default; a key present with nothing after "=" answers "".
QString IniStore::ReadKey(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue) const {
    QFile f(PathOf(file));
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    const IniText ini = Parse(f.readAll());
    const Position p = Find(ini, section.trimmed(), key.trimmed());
    if (p.entry < 0)
        return defaultValue;
    return EntryOf(ini.lines[p.entry].text)->second;
}

// Replaces the value of the key's first line in the section, keeping the key
// as written there; a missing key goes after the last line of the section's
// first block, a missing section at the end of the file.
void IniStore::WriteKey(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
    CheckWritable(section, key, value);
    const QString path = PathOf(file);

    IniText ini;
    QFile existing(path);
    if (existing.exists()) {
        // A file that exists but cannot be read is never replaced: its content would be lost.
        if (!existing.open(QIODevice::ReadOnly))
            Fail(QStringLiteral("No se puede leer el archivo"), path, existing.errorString());
        ini = Parse(existing.readAll());
        existing.close();
    }

    const QString br = ini.newLineBreak();
    const QString newEntry = key.trimmed() + u'=' + value;
    const Position p = Find(ini, section.trimmed(), key.trimmed());
    if (p.entry >= 0) {
        ini.lines[p.entry].edited = true;
        QString& text = ini.lines[p.entry].text;
        qsizetype valueStart = text.indexOf(u'=') + 1;
        while (valueStart < text.size() && (text[valueStart] == u' ' || text[valueStart] == u'\t'))
            ++valueStart;
        text = text.left(valueStart) + value;
    } else if (p.header >= 0) {
        Line& after = ini.lines[p.lastLine];
        if (after.end.isEmpty())
            after.end = br;
        ini.lines.insert(ini.lines.begin() + p.lastLine + 1, NewLine(newEntry, br));
    } else {
        if (!ini.lines.empty()) {
            if (ini.lines.back().end.isEmpty())
                ini.lines.back().end = br;
            if (!ini.lines.back().text.trimmed().isEmpty())
                ini.lines.push_back(NewLine(QString(), br));
        }
        ini.lines.push_back(NewLine(u'[' + section.trimmed() + u']', br));
        ini.lines.push_back(NewLine(newEntry, br));
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("No se puede crear la carpeta"), folder, QString());
    // Unbuffered, so that a write the disk cannot take (full) fails here and
    // the file is never replaced by a short one.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(QStringLiteral("No se puede escribir el archivo"), path, out.errorString());
    const QByteArray bytes = Serialize(ini);
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        Fail(QStringLiteral("No se puede escribir el archivo"), path, why);
    }
    if (!out.commit())
        Fail(QStringLiteral("No se puede escribir el archivo"), path, out.errorString());
}
