#pragma once

#include "connection.h"
#include "dataerror.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <utility>

// What every writer of a record shares: the bounded wait for another
// operator's save, the row read under its lock, and the plain statements that
// write a row from its values (column names in capitals, as History names
// them).
namespace RowWrite {

// How long a save waits for another one holding the same record, in
// milliseconds (tests shorten it).
int& WaitMs();
// What the operator is told when that wait runs out.
const QString& BusyText();

// Two values as stored and as read or requested are the same value: Null
// only equals Null; a date-time equals another (or its ISO text) to the
// second; numbers equal by value; anything else by its text.
bool Same(const QVariant& a, const QVariant& b);
// Every column of wanted holds the same value in row (a missing column does not).
bool Holds(const QVariantMap& row, const QVariantMap& wanted);
// The columns of wanted whose value in row differs.
QStringList Differing(const QVariantMap& row, const QVariantMap& wanted);

// What a save of the columns of after writes over the stored row, given the
// values the operator read (before): the columns whose stored value differs
// from the requested one. A column the operator changed that another
// operator changed too since it was read (stored neither as read nor as
// requested) refuses the save: DataError ChangedByOther with conflictText.
QVariantMap Merge(const QVariantMap& stored, const QVariantMap& before, const QVariantMap& after,
                  const QString& conflictText);

// The row of table whose trimmed keyColumn is key, locked until the
// transaction ends (the wait bounded by WaitMs): its columns by name in
// capitals; empty when there is no such row.
QVariantMap LockAndRead(Connection& db, const QString& table, const QString& keyColumn,
                        const QString& key, const QStringList& columns);

// INSERT of values into table.
void Insert(Connection& db, const QString& table, const QVariantMap& values);
// UPDATE of the row whose trimmed keyColumn is key; answers the rows changed.
int Update(Connection& db, const QString& table, const QString& keyColumn, const QString& key,
           const QVariantMap& values);
// DELETE of the rows whose trimmed keyColumn is key; answers the rows removed.
int Delete(Connection& db, const QString& table, const QString& keyColumn, const QString& key);

// The outcome of a write the caller asked for.
enum class Result {
    Written,        // written and committed now
    AlreadyWritten, // the stored row already held the request (an earlier try committed)
};

// Runs write in one transaction and commits it. A wait for a lock that runs
// out (or a deadlock the server broke) becomes DataError DatabaseBusy with
// BusyText, the operator's words; any other failure is thrown as it comes,
// with nothing written.
template <class Write> auto InTransaction(Connection& db, Write&& write) {
    try {
        Transaction transaction(db);
        auto result = std::forward<Write>(write)();
        transaction.commit();
        return result;
    } catch (const DataError& e) {
        if (e.number() == DataError::DatabaseBusy)
            throw DataError(DataError::DatabaseBusy, BusyText());
        throw;
    }
}

} // namespace RowWrite
