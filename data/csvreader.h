#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads what CsvWriter writes, and what a spreadsheet saves as CSV: UTF-8
// (with or without a byte-order mark) or Latin-1 as Windows writes it
// (Windows-1252: "€", dashes and curly quotes), ";" or "," between fields
// (whichever the first line uses more, outside quotes), CR LF or LF between
// lines, fields quoted with '"' (doubled inside) that may hold separators and
// line breaks. A field that begins with apostrophes followed by "=", "+",
// "-", "@", a tab or a carriage return loses exactly one apostrophe, the one
// CsvWriter put in front of it so that a spreadsheet would not take it for
// a formula (quoted or not: a spreadsheet that saves the file again drops
// the quotes). Plain code with no widgets and no database.
class CsvReader {
public:
    enum class Encoding { Detect, Utf8, Latin1 };

    struct Record {
        // 1 for the first line, as a spreadsheet numbers its rows (a field
        // with a line break inside its quotes is still one row). errorRow
        // counts the same way.
        int row = 0;
        QStringList fields;
    };
    struct Result {
        QList<Record> records;
        QChar separator;
        Encoding encoding = Encoding::Utf8;
        // Why the file cannot be read ("" when it could), and the row it stops at.
        QString error;
        int errorRow = 0;
    };

    // Detect takes UTF-8 when the bytes are valid UTF-8 (a byte-order mark
    // says so too), else Latin-1 (read as Windows-1252). A file in UTF-16 (or any text with NUL
    // characters) is refused, as is invalid UTF-8 when UTF-8 is asked for.
    // A quote left open, or text after a closing quote, is an error of its row.
    static Result read(const QByteArray& bytes, Encoding encoding = Encoding::Detect);
    // The field as written before CsvWriter protected it (see above).
    static void undoProtection(QString& field);
};
