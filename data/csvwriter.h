#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>

// Rows as a CSV text that a spreadsheet set up for Argentina opens directly:
// UTF-8 with a byte-order mark, ";" between fields and CR LF between lines.
// A field is quoted when it holds ";", a quote, a line break or blanks at
// either end (its quotes doubled). Numbers carry "," as decimal separator and
// no thousands separator; true and false read "Sí" and "No"; dates
// dd/MM/yyyy, with HH:mm:ss when they carry a time; a null value is empty.
// A text that a spreadsheet would take for a formula (one beginning with
// "=", "+", "-", "@", a tab or a carriage return, after any apostrophes)
// gets one apostrophe in front, so that it opens as the text it is; the
// header and values of other types (a negative amount) are never touched,
// and CsvReader takes the apostrophe away again.
// Plain code with no widgets and no database, so that any program of the
// suite writes its listings the same way.
class CsvWriter {
public:
    // One value as the text of its field (quoted when it must be).
    static QString field(const QVariant& value);
    // One line of fields, without its line end.
    static QString line(const QVariantList& values);
    // The whole file: the byte-order mark, the header line and one line per row.
    static QByteArray document(const QStringList& header, const QList<QVariantList>& rows);

    // Whether a text cell gets the apostrophe: it matches ^'*[=+\-@\t\r].
    static bool needsProtection(QStringView text) {
        qsizetype i = 0;
        while (i < text.size() && text[i] == u'\'')
            ++i;
        if (i == text.size())
            return false;
        const char16_t c = text[i].unicode();
        return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
    }
};

// A CsvWriter document written field by field straight into its UTF-8 bytes,
// in one buffer: a file of a hundred thousand rows costs no text per line
// and no conversion of the whole at the end.
class CsvDocument {
public:
    // Starts with the byte-order mark and the header line.
    explicit CsvDocument(const QStringList& header);

    // One field of the current line, after a ";" unless it is the first.
    // A text cell: quoted when it must be, protected as CsvWriter says.
    void addText(QStringView text);
    void addValue(const QVariant& value); // as CsvWriter::field writes it
    void addNumber(qint64 number);
    void addFlag(bool flag); // "Sí" or "No"
    // Text known to need no quotes, such as a fixed word of the file.
    void addPlain(QStringView text);
    // The same already in UTF-8: a word written on every line.
    void addPlain(QByteArrayView utf8);
    void endLine();

    // Bytes written so far: where the next line starts once a line ended.
    qsizetype size() const { return size_; }
    // The bytes [from, to) of what is written.
    QByteArrayView bytes(qsizetype from, qsizetype to) const {
        return QByteArrayView(buffer_.constData() + from, to - from);
    }
    // The document, leaving this one empty.
    QByteArray take();
    // Forgets the bytes written so far and keeps their room: a long document
    // goes out in parts (bytes(0, size()) each time) with no more memory.
    void clear() {
        size_ = 0;
        lineStarted_ = false;
    }

private:
    // Room for n more bytes at the end; answers where they go. Inline, as
    // the small steps of every field are.
    char* room(qsizetype n) {
        if (buffer_.size() - size_ < n)
            grow(n);
        return buffer_.data() + size_;
    }
    void grow(qsizetype n);
    void separate() {
        if (lineStarted_) {
            *room(1) = ';';
            ++size_;
        }
        lineStarted_ = true;
    }
    void appendBytes(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return;
        std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
        size_ += bytes.size();
    }
    void appendUtf8(QStringView text);
    void addField(QStringView text); // quoted when it must be, never protected

    QByteArray buffer_; // written up to size_; the rest is room
    qsizetype size_ = 0;
    bool lineStarted_ = false;
};
