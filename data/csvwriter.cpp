/*
 * Turns values into the fields of a ";"-separated file in two ways: as QString pieces
 * (CsvWriter::field and line) or straight into UTF-8 bytes in one growing buffer (CsvDocument).
 * Both use the quoting rule of needsQuotes and quoted. CsvDocument formats every value that is not
 * a text through CsvWriter::field. In CsvDocument, size_ marks the end of the written bytes.
 * lineStarted_ decides whether a ";" goes before the next field; endLine resets it, and take or
 * clear start over. CsvWriter::document builds its whole file through a CsvDocument.
 */
#include "csvwriter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>

namespace {

bool special(char16_t c) {
    return c == u';' || c == u'"' || c == u'\n' || c == u'\r';
}

// Empty text needs no quotes, so a null value and "" both write an empty field. Example: " 5" has
// a blank in front and becomes "" 5"" with its quotes.
bool needsQuotes(QStringView text) {
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    return std::any_of(text.begin(), text.end(), [](QChar c) { return special(c.unicode()); });
}

QString quoted(QStringView text) {
    if (!needsQuotes(text))
        return text.toString();
    QString inner = text.toString();
    // Only quotes are doubled; separators and line breaks stay as they are inside the quotes, so
    // a"b becomes "a""b".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

QString CsvWriter::field(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back as the same number, never with
        // an exponent or a thousands separator.
        QString text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        text.replace(u'.', u',');
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        // A date-time at exactly midnight is written as the date alone.
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("dd/MM/yyyy"))
                                        : at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default: {
        const QString text = value.toString();
        // The apostrophe goes in before the quoting is decided, so =a;b becomes "'=a;b" with
        // quotes.
        return CsvWriter::needsProtection(text) ? quoted(u'\'' + text) : quoted(text);
    }
    }
}

QString CsvWriter::line(const QVariantList& values) {
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += u';';
        text += field(values.at(i));
    }
    return text;
}

QByteArray CsvWriter::document(const QStringList& header, const QList<QVariantList>& rows) {
    CsvDocument document(header);
    for (const QVariantList& row : rows) {
        for (const QVariant& value : row)
            document.addValue(value);
        document.endLine();
    }
    return document.take();
}

CsvDocument::CsvDocument(const QStringList& header) {
    // Starts with 64 KiB of room; size_, not the buffer's size, says how much is written.
    buffer_.resize(64 * 1024);
    appendBytes("\xEF\xBB\xBF");
    for (const QString& name : header)
        addField(name);
    endLine();
}

void CsvDocument::grow(qsizetype n) {
    // Doubling keeps repeated appends cheap; the max covers a single request larger than the
    // doubled size.
    buffer_.resize(std::max(2 * buffer_.size(), size_ + n));
}

void CsvDocument::appendUtf8(QStringView text) {
    // The encoder writes a lone surrogate as U+FFFD where toUtf8() writes
    // "?": text with surrogates (rare) takes toUtf8(), as the whole file did.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        appendBytes(text.toUtf8());
        return;
    }
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace is the most bytes the text can take, reserved before writing; the returned end
    // pointer then gives size_.
    char* const at = room(utf8.requiredSpace(text.size()));
    size_ = utf8.appendToBuffer(at, text) - buffer_.constData();
}

void CsvDocument::addText(QStringView text) {
    if (!CsvWriter::needsProtection(text)) {
        addField(text);
        return;
    }
    // Rare: the apostrophe goes in front, and the whole decides the quotes.
    QString shielded;
    shielded.reserve(text.size() + 1);
    shielded += u'\'';
    shielded += text;
    addField(shielded);
}

void CsvDocument::addField(QStringView text) {
    separate();
    // Most fields are plain ASCII: copied as they are scanned. Anything else
    // (a quote to double, a letter of more than one byte) starts again on
    // the slower path.
    if (!text.isEmpty() && !text.front().isSpace() && !text.back().isSpace()) {
        char* const start = room(text.size());
        char* out = start;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || special(u)) {
                out = nullptr;
                break;
            }
            *out++ = char(u);
        }
        if (out) {
            size_ += out - start;
            return;
        }
    }
    if (needsQuotes(text))
        appendUtf8(quoted(text));
    else
        appendUtf8(text);
}

void CsvDocument::addValue(const QVariant& value) {
    // A QString is read in place and goes through addText to get its protection; other types come
    // out of CsvWriter::field already quoted, hence addPlain.
    if (value.typeId() == QMetaType::QString)
        addText(QStringView(*static_cast<const QString*>(value.constData())));
    else
        addPlain(CsvWriter::field(value));
}

void CsvDocument::addNumber(qint64 number) {
    separate();
    // 20 bytes hold any qint64, the longest being "-9223372036854775808".
    char* const at = room(20);
    size_ = std::to_chars(at, at + 20, number).ptr - buffer_.constData();
}

void CsvDocument::addFlag(bool flag) {
    separate();
    // Already UTF-8, so it skips the encoder.
    appendBytes(flag ? QByteArrayView("S\xC3\xAD") : QByteArrayView("No"));
}

void CsvDocument::addPlain(QStringView text) {
    separate();
    appendUtf8(text);
}

void CsvDocument::addPlain(QByteArrayView utf8) {
    separate();
    appendBytes(utf8);
}

void CsvDocument::endLine() {
    // Resetting lineStarted_ keeps the next line's first field free of a leading ";".
    appendBytes("\r\n");
    lineStarted_ = false;
}

QByteArray CsvDocument::take() {
    // The room past size_ is dropped and the buffer handed over; a later add grows the buffer
    // again from nothing.
    buffer_.truncate(size_);
    buffer_.squeeze();
    size_ = 0;
    lineStarted_ = false;
    return std::exchange(buffer_, QByteArray());
}
