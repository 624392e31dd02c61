#pragma once

#include "history.h"
#include "rowwrite.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class Connection;

// A save of one account of MA_CUENTAS as the operator asked for it: the row
// as it was read and the columns as edited. The same request can be run again
// unchanged after a failure (that is what the operator's retry does).
struct AccountSave {
    QString code;       // the stored code (trimmed, without separators)
    QString parent;     // a new account's parent title ("" on the first level)
    QVariantMap before; // the row as read, columns in capitals; empty: a new account
    QVariantMap after;  // the columns to write and their values, in capitals
};

// A delete of the account on display, confirmed by the operator.
struct AccountDelete {
    QString code;
    QVariantMap before;    // the row as read
    bool cashFlow = false; // the operator accepted that its cash-flow detail goes
    QVariant period;       // the current period, as journal lines are compared with it
};

// Writes the chart's accounts. Each write is one transaction that locks
// what it checks (waits bounded by RowWrite::WaitMs), checks that the row is
// still the one read, writes, records the history and commits; nothing of it
// stays when it fails. Refusals are DataErrors whose description is the
// operator's sentence:
//  - ChangedByOther: another operator changed or deleted the row since it
//    was read (the text says which), or deleted a new account's parent title;
//  - DuplicateKey: another operator created the new account meanwhile;
//  - DatabaseBusy: another operator's save held the account past the wait.
class AccountWriter {
public:
    AccountWriter(Connection& db, History history);

    // An update writes the edited columns only over a row still as read; a
    // stored row that already holds every requested value (an earlier try
    // whose commit went through) is reported AlreadyWritten, untouched.
    RowWrite::Result save(const AccountSave& request) const;

    enum class Removal {
        Deleted,        // the account and its cash-flow detail are gone
        Dropped,        // other rows refer to it: marked Dada_De_Baja instead
        HasMovements,   // referred to, with journal lines in the period: kept
        OpeningBalance, // referred to, with an opening balance that is not zero: kept
    };
    // Deletes the account; an account that other rows refer to (journal lines,
    // additional data, distributions) is dropped instead when its journal lines
    // allow it, in the same transaction.
    Removal remove(const AccountDelete& request) const;

    static const QString Changed;  // changed by another operator since read
    static const QString Deleted;  // deleted by another operator since read
    static const QString Existing; // created by another operator meanwhile
    static const QString NoParent; // the parent title was deleted meanwhile

private:
    Removal drop(const AccountDelete& request, const QVariantMap& stored) const;
    bool referred(const QString& code) const;
    QVariantMap storedRow(const QString& code) const;
    Connection& db_;
    History history_;
};
