#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows as a CSV text that a spreadsheet set up for Argentina opens directly:
// UTF-8 with a byte-order mark, ";" between fields and CR LF between lines.
// A field is quoted when it holds ";", a quote, a line break or blanks at
// either end (its quotes doubled). Numbers carry "," as decimal separator and
// no thousands separator; true and false read "Sí" and "No"; dates
// dd/MM/yyyy, with HH:mm:ss when they carry a time; a null value is empty.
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
    // The same from lines already made with line(), in their order.
    static QByteArray documentOfLines(const QStringList& header, const QStringList& lines);
};
