#pragma once

#include "history.h"
#include "rowwrite.h"

#include <QString>
#include <QVariantMap>

class Connection;

// A save of one account's additional data (MA_CUENTASADIC) as the operator
// asked for it; it can be run again unchanged after a failure.
struct ExtraDataSave {
    QString account;    // the account's stored code
    QVariantMap before; // the row as read, columns in capitals; empty: a new row
    QVariantMap after;  // the columns the operator changed (all given ones for a new row)
    QVariantMap stamps; // the stamp columns written with a change
};

// Writes the additional data of an account, each write one transaction that
// holds the account's row (waits bounded by RowWrite::WaitMs), checks,
// writes, records the history and commits. Another operator's save of other
// boxes of the same row is kept: only a box this operator changed that the
// other changed too, or a row deleted meanwhile, refuses the save. Refusals
// are DataErrors whose description is the operator's sentence
// (ChangedByOther, DuplicateKey, DatabaseBusy).
class ExtraDataWriter {
public:
    ExtraDataWriter(Connection& db, History history);

    // Written, or AlreadyWritten when the stored row holds the request
    // already (nothing changed, or an earlier try committed).
    RowWrite::Result save(const ExtraDataSave& request) const;
    // Deletes the row as read; one already gone is AlreadyWritten.
    RowWrite::Result remove(const QString& account, const QVariantMap& before) const;

    static const QString AccountDeleted, RowDeleted, RowCreated, Conflict, ChangedBeforeDelete;

private:
    Connection& db_;
    History history_;
};
