#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

class Connection;

// A column of a row set: its name as the database spells it, its type, its
// defined size (characters for text columns, -1 when the database gives none)
// and the decimal places of a numeric column (-1 when the database gives none).
struct FieldInfo {
    QString name;
    QMetaType::Type type = QMetaType::UnknownType;
    int size = -1;
    int scale = -1;
};

// The row set the screens move through. All rows of the statement are read
// when it opens. Fields are found by name without regard to case.
//
// An updatable set is a single-table select ("SELECT … FROM TABLE …"): its
// writes name the row by the table's key and by the original values of the
// columns written, so a row changed or removed meanwhile by another operator
// raises DataError 3197 and nothing is overwritten.
class RecordSet {
public:
    enum class Mode { ReadOnly, Updatable };

    RecordSet();
    ~RecordSet();
    RecordSet(RecordSet&&) noexcept;
    RecordSet& operator=(RecordSet&&) noexcept;

    // Opens the statement with its bound values; the set stands on the first row.
    void open(Connection& connection, const QString& sql, const QVariantList& binds = {},
              Mode mode = Mode::ReadOnly);
    void close();
    bool isOpen() const;

    bool bof() const; // before the first row (or no rows)
    bool eof() const; // after the last row (or no rows)
    int recordCount() const;

    // Moving past either end leaves no current row (BOF or EOF); moving
    // further that way stays there. A move drops an edit not yet written:
    // nothing reaches the database without update().
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

    QList<FieldInfo> fields() const;
    bool hasField(const QString& name) const;
    FieldInfo field(const QString& name) const; // 3265 when absent

    // The value of a field of the current row (3021 without one, 3265 for an
    // unknown name). A database NULL is a null QVariant.
    QVariant value(const QString& name) const;
    // The same by the column's position in fields(), for reads of many rows.
    QVariant value(int column) const;

    // Reads a statement's rows one at a time without keeping them, for a
    // long listing: fields gets the columns first, then row each row's
    // values, as value() would give them. Throws DataError as open() does.
    static void forEachRow(Connection& connection, const QString& sql, const QVariantList& binds,
                           const std::function<void(const QList<FieldInfo>&)>& fields,
                           const std::function<void(const QVariantList&)>& row);

    // The value as the column would take it, without editing anything: the
    // checks of setValue (3421, 3163, blank text Null), for callers that hand
    // the values to a writer of their own. 3265 for an unknown name.
    QVariant converted(const QString& name, const QVariant& value) const;

    // Editing (updatable sets only; 3251 on a read-only one). Assigning a value
    // of the wrong type for the column raises 3421 at once, a text longer than
    // the column's size 3163; blank text given to a column that is not text is
    // NULL. setValue on the current row starts an edit of it; update() writes
    // the edit (only the columns set) or the new row, which then becomes the
    // current row with the values the database stored (defaults included).
    // Writes need the table's primary key among the set's columns.
    void addNew();
    void setValue(const QString& name, const QVariant& value);
    void update();
    void cancelUpdate();
    void deleteRow(); // deletes the current row; the set then has no current row
    bool isEditing() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
