/*
 * Reads every row of a statement into memory and lets callers move through them, read values by
 * column name or position, and, for a single-table updatable set, write edits, new rows and
 * deletions back. RecordSet keeps all state in an Impl behind a pointer, and open and close
 * replace that Impl whole, so nothing of an earlier statement survives. setValue and addNew fill
 * an edit buffer, and update hands it to insertNew or writeChanges. An update or delete names the
 * row by its key plus the values first read. When that matches nothing, inOneStepIfUnchanged
 * re-reads the row locked in a transaction and, if it is unchanged, writes by key alone.
 */
#include "recordset.h"

#include "columns.h"
#include "connection.h"
#include "dataerror.h"
#include "selecttables.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <functional>

namespace {

// Also serves requireUpdatable for a closed set, which counts as having no current row.
[[noreturn]] void noCurrentRow() {
    throw DataError(DataError::NoCurrentRow, QStringLiteral("No hay una fila actual."));
}

} // namespace

// Holds all the state of one open set; a default Impl is a closed, empty set.
struct RecordSet::Impl {
    enum class Edit { None, Changing, Adding };

    Connection* connection = nullptr;
    Mode mode = Mode::ReadOnly;
    bool open = false;
    QString table; // the table an updatable set writes ("" when it cannot)
    QList<Column> columns;
    QHash<QString, int> byName;           // lower-case name -> column
    mutable QHash<QString, int> resolved; // names as callers spell them -> column
    QList<QVariantList> rows;             // values as the driver returned them
    int pos = -1;                         // -1 before the first row, rows.size() after the last
    bool betweenRows = false;             // the row at pos was deleted: no current row
    QList<int> key;                       // key columns, found on the first write
    // Set once the key has been resolved, even to an empty list, so the lookup and its errors are
    // not repeated within one open.
    bool keyKnown = false;
    QStringList sqliteKey;

    // Changing keeps a copy of the current row in buffer; Adding starts buffer as all nulls.
    Edit edit = Edit::None;
    QVariantList buffer;
    // One flag per column, set by setValue; only flagged columns are written or inserted.
    QList<bool> changed;

    // The declared types and key of a SQLite table (the driver does not pass
    // the declared types on), read once per connection.
    Connection::TableCatalogue sqliteTableColumns(const QString& table) {
        // operator[] inserts an empty entry when absent. A name that fails isSafeName is never
        // queried, so its table yields no declared types and no key.
        Connection::TableCatalogue& kept = connection->catalogue_[table.toLower()];
        if (kept.keyRead || !isSafeName(table))
            return kept;
        auto q = connection->run(QStringLiteral("PRAGMA table_info(%1)")
                                     .arg(Dialect::forKind(DbKind::Sqlite).name(table)),
                                 {});
        // A QMap ordered by key position gives a composite key in order: entries 2→b and 1→a yield
        // [a, b].
        QMap<int, QString> key;
        Connection::TableCatalogue read;
        while (q->next()) {
            const QString name = q->value(1).toString();
            read.declared.insert(name.toLower(), q->value(2).toString());
            if (q->value(5).toInt() > 0)
                key.insert(q->value(5).toInt(), name);
        }
        read.key = key.values();
        read.keyRead = true;
        // The hash may have grown meanwhile: store through a fresh look-up.
        connection->catalogue_.insert(table.toLower(), read);
        return read;
    }

    // False after a delete (betweenRows) and at either end: pos -1 or rows.size().
    bool hasCurrent() const { return !betweenRows && pos >= 0 && pos < rows.size(); }

    // Each spelling a caller uses is resolved once per open: later look-ups
    // of it hash the name and allocate nothing.
    int indexOf(const QString& name) const {
        // Exact spelling is tried first; on a miss the name is trimmed and lower-cased, so " Name
        // " finds column "name" and is cached under " Name ".
        const auto asked = resolved.constFind(name);
        if (asked != resolved.constEnd())
            return *asked;
        const auto it = byName.constFind(name.trimmed().toLower());
        if (it == byName.constEnd())
            throw DataError(
                DataError::ItemNotFound,
                QStringLiteral("No existe el campo \"%1\" en el conjunto de filas.").arg(name));
        resolved.insert(name, *it);
        return *it;
    }

    const Dialect& dialect() const { return connection->dialect(); }
    DbKind kind() const { return connection->kind(); }

    // Only for SQLite through its native driver are the declared types of the statement's tables
    // read; they then replace the type the driver reported.
    void readColumns(const QSqlRecord& record, const QString& sql) {
        QList<Connection::TableCatalogue> tables;
        QStringList tableNames;
        const SelectTables parsed = tablesOfSelect(sql);
        if (kind() == DbKind::Sqlite && !connection->odbc_) {
            for (const QString& t : parsed.tables) {
                tableNames.append(t.toLower());
                tables.append(sqliteTableColumns(t));
            }
        }
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            Column column = columnFromField(field, kind(), connection->odbc_);
            int from = tableNames.indexOf(field.tableName().toLower());
            // The table the driver names for the field is preferred; failing that, the first table
            // that declares a column of that name is used.
            if (from < 0 || !tables[from].declared.contains(field.name().toLower())) {
                from = -1;
                for (int t = 0; t < tables.size() && from < 0; ++t)
                    if (tables[t].declared.contains(field.name().toLower()))
                        from = t;
            }
            if (from >= 0)
                column = columnFromDeclared(field.name(),
                                            tables[from].declared.value(field.name().toLower()));
            // Duplicate names overwrite the earlier entry, so look-up by name finds the last
            // column so named.
            byName.insert(field.name().toLower(), columns.size());
            columns.append(column);
        }
        // table stays empty otherwise, which later makes keyColumns refuse any update or delete.
        if (mode == Mode::Updatable && parsed.singleTable() && isSafeName(parsed.tables.first())) {
            table = parsed.tables.first();
            if (!tables.isEmpty())
                sqliteKey = tables.first().key;
        }
    }

    void requireUpdatable() const {
        if (!open)
            noCurrentRow();
        if (mode != Mode::Updatable)
            throw DataError(DataError::NotUpdatable,
                            QStringLiteral("El conjunto de filas es de solo lectura."));
    }

    // The table's name as the driver's catalogue look-up wants it. PostgreSQL
    // keeps an unquoted name in lower case, whatever case the statement used.
    QString catalogueName() const {
        // plain means the dialect leaves the name unquoted.
        const bool plain = dialect().name(table) == table;
        if (kind() == DbKind::SqlServer)
            return table;
        if (!plain)
            return u'"' + table + u'"';
        return kind() == DbKind::Postgres ? table.toLower() : table;
    }

    // The table's key columns, all present in the set; refuses when there are none.
    const QList<int>& keyColumns() {
        if (table.isEmpty())
            throw DataError(DataError::NotUpdatable,
                            QStringLiteral("Sólo se puede modificar un conjunto leído de una sola "
                                           "tabla."));
        if (!keyKnown) {
            QStringList names = sqliteKey;
            if (kind() != DbKind::Sqlite || connection->odbc_) {
                // The catalogue is asked once per connection and table.
                Connection::TableCatalogue& kept =
                    connection->catalogue_[QStringLiteral("key ") + catalogueName()];
                // An empty index is cached too, so a table without a primary key is not asked
                // again on this connection.
                if (!kept.keyRead) {
                    const QSqlIndex index = connection->database().primaryIndex(catalogueName());
                    for (int i = 0; i < index.count(); ++i)
                        kept.key.append(index.fieldName(i));
                    kept.keyRead = true;
                }
                // Through SQLite's native driver only sqliteKey is used; otherwise only the
                // catalogue key.
                names.append(kept.key);
            }
            for (const QString& n : names) {
                // A key column absent from the set would leave the row unnameable, so it is
                // refused here.
                const int i = byName.value(n.toLower(), -1);
                if (i < 0)
                    throw DataError(DataError::NotUpdatable,
                                    QStringLiteral("El conjunto de filas no incluye la columna "
                                                   "clave %1 de la tabla %2.")
                                        .arg(n, table));
                key.append(i);
            }
            keyKnown = true;
        }
        // Checked on every call, since keyKnown is set even when no key was found.
        if (key.isEmpty())
            throw DataError(DataError::NotUpdatable,
                            QStringLiteral("La tabla %1 no tiene clave primaria; sus filas no se "
                                           "pueden modificar.")
                                .arg(table));
        return key;
    }

    // "column = ?" naming the value read; NULL-aware, and tolerant where the
    // value read back is not exactly the stored one.
    QString condition(int i, const QVariant& original, QVariantList& binds) const {
        const Column& c = columns[i];
        const QString n = dialect().name(c.info.name);
        // A NULL read cannot be matched with "= ?", so IS NULL is used and nothing is bound.
        if (original.isNull())
            return n + QStringLiteral(" IS NULL");
        if (c.info.type == QMetaType::Double || c.info.type == QMetaType::Float) {
            const double v = original.toDouble();
            // For 2.5 the binds are 2.5 and 2.5e-9; for any |v| below 1 the tolerance stays 1e-9.
            binds << v << 1e-9 * std::max(1.0, std::abs(v));
            return QStringLiteral("ABS(%1 - ?) <= ?").arg(n);
        }
        if (c.timestamp && kind() == DbKind::Postgres) {
            // The driver reads milliseconds; the server may keep microseconds.
            // The connection binds the clock time read, without a zone.
            binds << original;
            return QStringLiteral("CAST(%1 AS TIMESTAMP(3)) = CAST(? AS TIMESTAMP(3))").arg(n);
        }
        // Every other type must match exactly.
        binds << original;
        return n + QStringLiteral(" = ?");
    }

    // Binds are appended in the order of compared, matching the placeholders; callers may already
    // have SET values in binds ahead of them.
    QString whereOf(const QList<int>& compared, const QVariantList& original,
                    QVariantList& binds) const {
        QStringList parts;
        for (int i : compared)
            parts << condition(i, original[i], binds);
        return parts.join(QStringLiteral(" AND "));
    }

    // Exactly one of returning() and output() is non-empty; OUTPUT goes before WHERE or VALUES,
    // RETURNING at the end.
    QString returning() const {
        return kind() == DbKind::SqlServer ? QString() : QStringLiteral(" RETURNING *");
    }
    QString output() const {
        return kind() == DbKind::SqlServer ? QStringLiteral(" OUTPUT INSERTED.*") : QString();
    }

    // The rows a RETURNING / OUTPUT clause gave back, in the set's column order.
    QList<QVariantList> returnedRows(QSqlQuery& q, const QVariantList& fallback) const {
        // Each row starts from fallback, so columns the clause did not return keep their edited
        // values; returned fields are matched by lower-case name.
        QList<QVariantList> result;
        const QSqlRecord record = q.record();
        while (q.next()) {
            QVariantList row = fallback;
            for (int f = 0; f < record.count(); ++f) {
                const int i = byName.value(record.fieldName(f).toLower(), -1);
                if (i >= 0)
                    row[i] = q.value(f);
            }
            result.append(row);
        }
        q.finish();
        return result;
    }

    // Raised when a row cannot be found as it was read, whether by the first statement or by the
    // retry.
    [[noreturn]] void changedByOther() {
        connection->fail(DataError(DataError::ChangedByOther,
                                   QStringLiteral("Otro operador modificó o eliminó la fila "
                                                  "desde que se leyó; no se grabó nada.")));
    }

    void writeChanges() {
        // Called first so a set without a usable key fails before any statement is sent.
        const QList<int>& keys = keyColumns();
        QList<int> written;
        for (int i = 0; i < columns.size(); ++i)
            if (changed[i])
                written << i;
        // With nothing set no statement runs, and update still ends the edit.
        if (written.isEmpty())
            return;
        QStringList sets;
        QVariantList binds;
        for (int i : written) {
            sets << dialect().name(columns[i].info.name) + QStringLiteral(" = ?");
            binds << buffer[i];
        }
        // Columns neither written nor key are not compared: key id with price and name written
        // gives id = ? AND ABS(price - ?) <= ? AND name = ?.
        QList<int> compared = keys;
        for (int i : written)
            if (!compared.contains(i) && columns[i].comparable)
                compared << i;
        // The values read, not the buffer, name the row.
        const QVariantList& original = rows[pos];
        const QString sql = QStringLiteral("UPDATE %1 SET %2%3 WHERE %4%5")
                                .arg(dialect().name(table), sets.join(QStringLiteral(", ")),
                                     output(), whereOf(compared, original, binds), returning());
        QList<QVariantList> back;
        {
            // Scoped so the query is released before the retry runs another statement.
            auto q = connection->run(sql, binds);
            back = returnedRows(*q, buffer);
        }
        // An empty result means no row matched the values read.
        if (back.isEmpty()) {
            // Written again by the key alone once the row is seen unchanged.
            QVariantList keyed = binds.mid(0, written.size());
            const QString byKey = QStringLiteral("UPDATE %1 SET %2%3 WHERE %4%5")
                                      .arg(dialect().name(table), sets.join(QStringLiteral(", ")),
                                           output(), whereOf(keys, original, keyed), returning());
            inOneStepIfUnchanged(compared, [&] {
                auto q = connection->run(byKey, keyed);
                back = returnedRows(*q, buffer);
                if (back.isEmpty())
                    changedByOther();
            });
        }
        // The stored row takes the values the database returned.
        rows[pos] = back.first();
    }

    // The first check compares the values read with the values stored in the
    // statement's own terms, and a value the client cannot bind back exactly
    // as the database holds it (bytes that are not UTF-8 in a SQLite text, a
    // float's last digit) fails it though nobody touched the row. Before
    // answering 3197 the row is read again by its key, locked, and compared
    // as the driver reads it both times; when it is unchanged, write runs in
    // the same transaction, so the check and the write are one step.
    void inOneStepIfUnchanged(const QList<int>& compared, const std::function<void()>& write) {
        const QList<int>& keys = keyColumns();
        QStringList names;
        for (int i : compared)
            names << dialect().name(columns[i].info.name);
        QVariantList binds;
        // Reads the compared columns by key with the dialect's row lock, inside the transaction
        // begun next, so the lock lasts until commit.
        const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                                   .arg(names.join(QStringLiteral(", ")), dialect().name(table),
                                        whereOf(keys, rows[pos], binds), dialect().forUpdate());
        connection->begin();
        try {
            bool same = false;
            {
                auto q = connection->run(select, binds);
                // A row no longer found leaves same false.
                if (q->next()) {
                    same = true;
                    for (int n = 0; n < compared.size(); ++n) {
                        const QVariant now = q->value(n);
                        const QVariant& then = rows[pos][compared[n]];
                        // Nulls equal only nulls; other values are compared as the driver returned
                        // them both times.
                        if (now.isNull() != then.isNull() || (!now.isNull() && now != then))
                            same = false;
                    }
                }
            }
            if (!same) {
                // Rolled back here, so inTransaction is false when the catch sees this throw.
                connection->rollback();
                changedByOther();
            }
            // write may throw changedByOther itself; the catch then rolls back.
            write();
            connection->commit();
        } catch (...) {
            if (connection->inTransaction())
                connection->rollback();
            throw;
        }
    }

    // Only columns given by setValue are inserted; with none, the row takes all defaults.
    void insertNew() {
        QStringList names;
        QStringList marks;
        QVariantList binds;
        for (int i = 0; i < columns.size(); ++i) {
            if (!changed[i])
                continue;
            names << dialect().name(columns[i].info.name);
            marks << QStringLiteral("?");
            binds << buffer[i];
        }
        // Called only for its error; an insert into a known table needs no key.
        if (table.isEmpty())
            keyColumns(); // explains why nothing can be written
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1%2 DEFAULT VALUES%3")
                                      .arg(dialect().name(table), output(), returning())
                                : QStringLiteral("INSERT INTO %1 (%2)%3 VALUES (%4)%5")
                                      .arg(dialect().name(table), names.join(QStringLiteral(", ")),
                                           output(), marks.join(QStringLiteral(", ")), returning());
        auto q = connection->run(sql, binds);
        const QList<QVariantList> back = returnedRows(*q, buffer);
        // Without a returned row the buffer is kept as is, so database defaults are not seen.
        rows.append(back.isEmpty() ? buffer : back.first());
        // The new row becomes current at the end of rows, whatever the statement's order.
        pos = rows.size() - 1;
        betweenRows = false;
    }

    // Unlike an update, every comparable column is compared, not only the edited ones.
    void deleteCurrent() {
        const QList<int>& keys = keyColumns();
        QList<int> compared = keys;
        for (int i = 0; i < columns.size(); ++i)
            if (!compared.contains(i) && columns[i].comparable)
                compared << i;
        QVariantList binds;
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                                .arg(dialect().name(table), whereOf(compared, rows[pos], binds));
        int affected = 0;
        {
            auto q = connection->run(sql, binds);
            affected = q->numRowsAffected();
            q->finish();
        }
        if (affected == 0) {
            QVariantList keyed;
            const QString byKey = QStringLiteral("DELETE FROM %1 WHERE %2")
                                      .arg(dialect().name(table), whereOf(keys, rows[pos], keyed));
            inOneStepIfUnchanged(compared, [&] {
                auto q = connection->run(byKey, keyed);
                const int gone = q->numRowsAffected();
                q->finish();
                if (gone == 0)
                    changedByOther();
            });
        }
        // pos now points at the row after the deleted one, or at rows.size(); betweenRows keeps it
        // from being current until a move. An emptied set goes to -1, both BOF and EOF.
        rows.removeAt(pos);
        betweenRows = !rows.isEmpty();
        if (rows.isEmpty())
            pos = -1;
    }

    void discardEdit() {
        edit = Edit::None;
        buffer.clear();
        changed.clear();
    }
};

// d is never null, so the const readers never check it.
RecordSet::RecordSet() : d(std::make_unique<Impl>()) {}
RecordSet::~RecordSet() = default;
RecordSet::RecordSet(RecordSet&& other) noexcept : d(std::move(other.d)) {
    // The moved-from set is left closed and empty.
    other.d = std::make_unique<Impl>();
}
RecordSet& RecordSet::operator=(RecordSet&& other) noexcept {
    if (this != &other) {
        d = std::move(other.d);
        other.d = std::make_unique<Impl>();
    }
    return *this;
}

void RecordSet::open(Connection& connection, const QString& sql, const QVariantList& binds,
                     Mode mode) {
    // The set is closed before the statement runs, and next is swapped in only after all rows are
    // read, so a throw leaves it closed.
    close();
    auto next = std::make_unique<Impl>();
    next->connection = &connection;
    next->mode = mode;
    {
        auto q = connection.run(sql, binds);
        const QSqlRecord record = q->record();
        const int count = record.count();
        while (q->next()) {
            QVariantList row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(q->value(i));
            next->rows.append(row);
        }
        // Finished before readColumns, which may run its own catalogue queries on the connection.
        q->finish();
        next->readColumns(record, sql);
    }
    next->pos = next->rows.isEmpty() ? -1 : 0;
    next->open = true;
    d = std::move(next);
}

void RecordSet::close() {
    d = std::make_unique<Impl>();
}

bool RecordSet::isOpen() const {
    return d->open;
}

bool RecordSet::bof() const {
    // An empty set is both BOF and EOF; between rows after a delete it is neither.
    return d->rows.isEmpty() || (!d->betweenRows && d->pos < 0);
}

bool RecordSet::eof() const {
    return d->rows.isEmpty() || (!d->betweenRows && d->pos >= d->rows.size());
}

int RecordSet::recordCount() const {
    return d->rows.size();
}

void RecordSet::moveFirst() {
    d->discardEdit();
    d->betweenRows = false;
    d->pos = d->rows.isEmpty() ? -1 : 0;
}

void RecordSet::movePrevious() {
    d->discardEdit();
    if (d->rows.isEmpty())
        return;
    d->betweenRows = false;
    // From -1 it stays -1; after a delete it lands on the row before the deleted one.
    d->pos = std::max(-1, d->pos - 1);
}

void RecordSet::moveNext() {
    d->discardEdit();
    if (d->rows.isEmpty())
        return;
    if (d->betweenRows)
        d->betweenRows = false; // the row after the deleted one is now current
    else
        d->pos = std::min<int>(d->rows.size(), d->pos + 1);
}

void RecordSet::moveLast() {
    d->discardEdit();
    d->betweenRows = false;
    // On an empty set this gives -1.
    d->pos = d->rows.size() - 1;
}

QList<FieldInfo> RecordSet::fields() const {
    QList<FieldInfo> result;
    for (const Column& c : d->columns)
        result.append(c.info);
    return result;
}

bool RecordSet::hasField(const QString& name) const {
    // Unlike indexOf, neither throws nor caches the spelling.
    return d->byName.contains(name.trimmed().toLower());
}

FieldInfo RecordSet::field(const QString& name) const {
    return d->columns[d->indexOf(name)].info;
}

QVariant RecordSet::value(const QString& name) const {
    return value(d->indexOf(name));
}

QVariant RecordSet::value(int column) const {
    if (column < 0 || column >= d->columns.size())
        throw DataError(
            DataError::ItemNotFound,
            QStringLiteral("No existe la columna %1 en el conjunto de filas.").arg(column + 1));
    const int i = column;
    // During an edit the buffer is read even without a current row: nulls for unset columns of a
    // new row.
    if (d->edit != Impl::Edit::None)
        return fromColumnValue(d->columns[i], d->buffer[i]);
    if (!d->hasCurrent())
        noCurrentRow();
    return fromColumnValue(d->columns[i], d->rows[d->pos][i]);
}

// Uses a temporary read-only Impl only to work out the columns; no row is kept.
void RecordSet::forEachRow(Connection& connection, const QString& sql, const QVariantList& binds,
                           const std::function<void(const QList<FieldInfo>&)>& fields,
                           const std::function<void(const QVariantList&)>& row) {
    Impl set;
    set.connection = &connection;
    auto q = connection.run(sql, binds);
    set.readColumns(q->record(), sql);
    QList<FieldInfo> infos;
    for (const Column& c : std::as_const(set.columns))
        infos.append(c.info);
    fields(infos);
    const qsizetype count = set.columns.size();
    // One list is refilled in place for every row.
    QVariantList values(count);
    while (q->next()) {
        for (qsizetype i = 0; i < count; ++i)
            values[i] = fromColumnValue(set.columns[i], q->value(int(i)));
        row(values);
    }
    // next() returns false both at the end and on an error; lastError tells them apart.
    if (q->lastError().isValid())
        connection.fail(*q);
}

// The position is unchanged; only the buffer starts over.
void RecordSet::addNew() {
    d->requireUpdatable();
    d->discardEdit();
    d->edit = Impl::Edit::Adding;
    d->buffer = QVariantList(d->columns.size());
    d->changed = QList<bool>(d->columns.size(), false);
}

QVariant RecordSet::converted(const QString& name, const QVariant& value) const {
    const int i = d->indexOf(name);
    return toColumnValue(d->columns[i], value, d->kind());
}

void RecordSet::setValue(const QString& name, const QVariant& value) {
    d->requireUpdatable();
    const int i = d->indexOf(name);
    // The first setValue on a row copies it into the buffer.
    if (d->edit == Impl::Edit::None) {
        if (!d->hasCurrent())
            noCurrentRow();
        d->edit = Impl::Edit::Changing;
        d->buffer = d->rows[d->pos];
        d->changed = QList<bool>(d->columns.size(), false);
    }
    // toColumnValue may throw first, leaving the buffer and flags as they were.
    d->buffer[i] = toColumnValue(d->columns[i], value, d->kind());
    d->changed[i] = true;
}

void RecordSet::update() {
    // With no edit nothing is checked or written.
    if (d->edit == Impl::Edit::None)
        return;
    d->requireUpdatable();
    if (d->edit == Impl::Edit::Adding)
        d->insertNew();
    else
        d->writeChanges();
    // Reached only on success; a failed write keeps the edit for another update() or
    // cancelUpdate().
    d->discardEdit();
}

void RecordSet::cancelUpdate() {
    d->discardEdit();
}

void RecordSet::deleteRow() {
    d->requireUpdatable();
    if (d->edit == Impl::Edit::Adding) {
        d->discardEdit(); // the new row was never written
        return;
    }
    // An edit in progress is dropped and the row deleted.
    d->discardEdit();
    if (!d->hasCurrent())
        noCurrentRow();
    d->deleteCurrent();
}

bool RecordSet::isEditing() const {
    return d->edit != Impl::Edit::None;
}
