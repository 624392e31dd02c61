#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// The rows of a listing (a look-up list, a sheet) as they were read, held
// densely: each cell is a small fixed record, and the texts are copied one
// after another into large shared blocks. A listing of a million rows then
// costs a few large allocations instead of a list and a text per cell, and
// gives its memory back to the system as soon as it goes.
//
// Cells are appended in row order, columnCount() of them per row. Copies
// share the rows; appending to a shared table copies it first.
class RowTable {
public:
    enum class Kind : quint8 { Null, Text, Int, LongLong, Real, Other };

    RowTable() = default;
    explicit RowTable(int columns);

    int columnCount() const;
    // Only while the table holds no cell.
    void setColumnCount(int columns);
    qsizetype rowCount() const;
    qsizetype size() const { return rowCount(); }
    bool isEmpty() const { return rowCount() == 0; }

    // One cell of the row being filled.
    void appendNull();
    void appendText(QStringView text);
    // A value keeps its type: texts, whole and real numbers densely, any
    // other kind (a date, a flag) as it is; a null value is a null cell.
    void appendValue(const QVariant& value);
    // Whole rows, for small listings and tests.
    void appendRow(const QVariantList& cells);
    void appendRow(const QStringList& cells);
    // A table of these rows, as many columns as the first has.
    static RowTable of(const QList<QVariantList>& rows);
    static RowTable of(const QList<QStringList>& rows);

    Kind kind(qsizetype row, int column) const;
    bool isNumber(qsizetype row, int column) const;
    // The text of a Text cell, read in place (Latin-1 or UTF-16); empty for
    // any other cell. Valid while the table lives.
    QAnyStringView textView(qsizetype row, int column) const;
    // Appends a text as textView() gives it.
    static void appendTo(QString& out, QAnyStringView text);
    QVariant value(qsizetype row, int column) const;
    // The cell as text: a null cell reads "".
    QString text(qsizetype row, int column) const;
    QVariantList row(qsizetype row) const;
    QStringList texts(qsizetype row) const;

private:
    // A cell is one 64-bit word: its kind in the low bits and, above them, a
    // whole number, or a text's length and place in the text blocks, or the
    // index of a value kept aside (real numbers, long texts, other kinds).
    using Cell = quint64;
    class Block;
    struct Store;

    Cell cell(qsizetype row, int column) const;
    Store& writable();
    void append(Cell cell);

    std::shared_ptr<Store> d_;
};
