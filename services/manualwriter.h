#pragma once

#include "history.h"
#include "rowwrite.h"

#include <QString>
#include <QVariantMap>

class Connection;

// Writes an account's manual texts (the Manual and Manual_Haber columns of
// MA_CUENTAS), in one transaction that holds the account's row (waits bounded
// by RowWrite::WaitMs): only the texts the operator changed, over a row whose
// texts are still those read (another operator's change of the other text is
// kept), with a history entry for each; it can be run again unchanged after a
// failure. Refusals are DataErrors whose description is the operator's
// sentence (ChangedByOther, DatabaseBusy).
class ManualWriter {
public:
    ManualWriter(Connection& db, History history);

    // before: the texts as read; after: the changed texts, as stored; both by
    // column name in capitals (MANUAL, MANUAL_HABER). stored, when given,
    // gets both texts as the row holds them once the write is committed
    // (another operator's text kept in the one this write left alone).
    RowWrite::Result save(const QString& account, const QVariantMap& before,
                          const QVariantMap& after, QVariantMap* stored = nullptr) const;

    static const QString AccountDeleted;
    static QString changedText(const QString& account);

private:
    Connection& db_;
    History history_;
};
