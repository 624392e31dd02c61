/*
 * Turns CSV bytes into records. It refuses input that looks like UTF-16, reads the rest as UTF-8
 * or as Windows-1252 (detected when asked), and guesses the separator from the first line. It then
 * walks the text once, building quoted and unquoted fields, and stops at the first quoting fault
 * with an error and the row where it happened. Rows are counted as a spreadsheet counts them, so
 * blank lines make no record but still advance the row number. Each field passes through
 * undoProtection before it is kept.
 */
#include "csvreader.h"

#include "csvwriter.h"

#include <algorithm>

namespace {

// The row of a byte as a spreadsheet numbers it, so that a decoding fault is
// told by row: CR, LF or CR LF end a row, but not inside a quoted field (the
// quotes and line ends are the same bytes in every encoding read here).
int rowOfOffset(const QByteArray& bytes, qsizetype offset) {
    int row = 1;
    bool quoted = false;
    const qsizetype end = std::min(offset, bytes.size());
    // Example: for "a\r\nb" up to offset 4, the CR is followed by LF and is not counted, while the
    // LF is, so the row is 2.
    for (qsizetype i = 0; i < end; ++i) {
        const char c = bytes.at(i);
        // A doubled quote toggles twice, which leaves the quoted state unchanged.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '\n')
            ++row;
        else if (!quoted && c == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            ++row;
    }
    return row;
}

// Windows-1252, the "Latin-1" that Windows programs write: it agrees with
// Latin-1 everywhere but 0x80..0x9F, where it has "€", dashes, curly quotes
// and a few letters instead of control characters (its five unassigned bytes
// stay the control characters Latin-1 reads).
QString fromWindows1252(const QByteArray& bytes) {
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // fromLatin1 maps each byte to the same code point, so only 0x80..0x9F need replacing, by
    // indexing high with the byte minus 0x80.
    QString text = QString::fromLatin1(bytes);
    for (QChar& ch : text)
        if (ch.unicode() >= 0x80 && ch.unicode() <= 0x9F)
            ch = QChar(high[ch.unicode() - 0x80]);
    return text;
}

// The first offset where bytes stop being valid UTF-8, or -1.
qsizetype invalidUtf8At(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra;
        // Continuation bytes, C0, C1 and leads above F4 are refused at once as lead bytes.
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return i;
        // A sequence cut short by the end of the data counts as invalid, at its lead byte's
        // offset.
        for (int k = 1; k <= extra; ++k)
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return i;
        i += extra + 1;
    }
    return -1;
}

QChar separatorOf(const QString& text) {
    // Only the first line is counted, and only outside quotes. Commas must outnumber semicolons,
    // so a tie, or a line with neither, gives ';'.
    int semicolons = 0, commas = 0;
    bool quoted = false;
    for (QChar ch : text) {
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && (ch == u'\n' || ch == u'\r'))
            break;
        else if (!quoted && ch == u';')
            ++semicolons;
        else if (!quoted && ch == u',')
            ++commas;
    }
    return commas > semicolons ? u',' : u';';
}

} // namespace

CsvReader::Result CsvReader::read(const QByteArray& bytes, Encoding encoding) {
    Result result;
    QByteArray body = bytes;
    const bool bom = body.startsWith("\xEF\xBB\xBF");
    if (bom)
        body.remove(0, 3);
    // The row reported is that of the first NUL, else 1 when only a byte-order mark was seen.
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF") || body.contains('\0')) {
        result.error = QStringLiteral("el archivo no está en UTF-8 ni en Latin-1 (¿UTF-16?): "
                                      "guárdelo como CSV UTF-8");
        result.errorRow = body.contains('\0') ? rowOfOffset(body, body.indexOf('\0')) : 1;
        return result;
    }
    const qsizetype invalid = invalidUtf8At(body);
    // Detect picks UTF-8 when there is a BOM or every byte is valid, else Latin-1. A BOM with
    // invalid bytes is therefore refused just below.
    if (encoding == Encoding::Detect)
        encoding = bom || invalid < 0 ? Encoding::Utf8 : Encoding::Latin1;
    result.encoding = encoding;
    if (encoding == Encoding::Utf8 && invalid >= 0) {
        result.error = QStringLiteral("el archivo no está en UTF-8 (pruebe con --latin1)");
        result.errorRow = rowOfOffset(body, invalid);
        return result;
    }
    const QString text =
        encoding == Encoding::Utf8 ? QString::fromUtf8(body) : fromWindows1252(body);
    result.separator = separatorOf(text);

    const QChar sep = result.separator;
    int row = 1;
    Record record{row, {}};
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool atFieldStart = true;
    bool lineHasContent = false;
    // Closes the last field and the row. Every line end comes here, including lines that make no
    // record.
    auto endRecord = [&] {
        undoProtection(field);
        record.fields << field;
        field.clear();
        // Blank lines (a spreadsheet's trailing ones) are no rows of data.
        if (lineHasContent)
            result.records << record;
        ++row;
        record = Record{row, {}};
        atFieldStart = true;
        lineHasContent = false;
    };
    while (i < n) {
        const QChar ch = text.at(i);
        // A quote opens a quoted field only at a field's start; anywhere else it is an error
        // below.
        if (atFieldStart && ch == u'"') {
            lineHasContent = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar q = text.at(i);
                if (q == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += q;
                ++i;
            }
            // The row reported is where the quoted field began, since row advances only in
            // endRecord and line ends inside quotes stay in the field.
            if (!closed) {
                result.error = QStringLiteral("una comilla abierta no se cierra");
                result.errorRow = row;
                return result;
            }
            // Only a separator or the end of the line may follow a closing quote.
            if (i < n && text.at(i) != sep && text.at(i) != u'\r' && text.at(i) != u'\n') {
                result.error = QStringLiteral("hay texto después de una comilla de cierre");
                result.errorRow = row;
                return result;
            }
            atFieldStart = false;
            continue;
        }
        if (ch == sep) {
            lineHasContent = true;
            undoProtection(field);
            record.fields << field;
            field.clear();
            atFieldStart = true;
            ++i;
            continue;
        }
        if (ch == u'\r' || ch == u'\n') {
            // CR LF is consumed as one line end, so it makes no extra blank row.
            if (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            ++i;
            endRecord();
            continue;
        }
        if (ch == u'"') {
            result.error = QStringLiteral("hay una comilla dentro de un campo sin comillas");
            result.errorRow = row;
            return result;
        }
        // A single whitespace character alone does not count as content, but a second one does. A
        // line " " is skipped, while "  " becomes a record with the field "  ".
        if (!ch.isSpace())
            lineHasContent = true;
        else if (!field.isEmpty())
            lineHasContent = true;
        field += ch;
        atFieldStart = false;
        ++i;
    }
    // A last line without a line end is still closed. A file ending in a line end adds nothing
    // more.
    if (lineHasContent || !field.isEmpty())
        endRecord();
    return result;
}

void CsvReader::undoProtection(QString& field) {
    // Strips one apostrophe, and only when needsProtection holds for the field with the apostrophe
    // still in place.
    if (field.startsWith(u'\'') && CsvWriter::needsProtection(field))
        field.remove(0, 1);
}
