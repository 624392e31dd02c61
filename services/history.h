#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

class Connection;
class QTimeZone;
class RecordSet;

// One entry of the account history: what happened to which account, the
// column it touched and its text before and after.
struct HistoryEntry {
    QString account, what, column, before, after;
    bool operator==(const HistoryEntry&) const = default;
};

// Records who changed what in the chart and its companion data, in
// MA_CUENTAS_HISTORIAL. Callers record inside the transaction of the change
// itself, so a change rolled back leaves no entry. Entries are only ever
// inserted: nothing in the program updates or deletes them.
//
// The time (FECHAHORA) is an instant: on PostgreSQL a TIMESTAMP WITH TIME
// ZONE from the server's CURRENT_TIMESTAMP, on SQLite this computer's clock
// as UTC text of a fixed width ending in "Z" ("2026-03-05 17:04:09.120Z"), so
// that entries written from machines in other zones read back in order and
// at their hours, shown in the reader's zone. A table made by an earlier
// kt410 holds wall-clock times instead (on PostgreSQL a TIMESTAMP, on SQLite
// text without the "Z"): until kt410-admin upgrade converts it, the program
// goes on writing that form there, as the earlier one did (asked once per
// connection). The chart's own stamps (fechahora_*) are not these: they stay
// wall-clock times.
class History {
public:
    static const QString Table; // MA_CUENTAS_HISTORIAL
    // What happened (the QUE column).
    static const QString Created, Modified, Dropped, Reused, Deleted, DistributionSaved,
        DistributionDeleted, ExtraDataSaved, ExtraDataDeleted, ManualChanged, CashFlowRemoved;

    History(Connection& connection, QString user, QString program, QString screen);
    // The recorder of a batch writer such as kt410-admin: the connection's
    // database user (the system user when it has none), the program
    // "kt410-admin" and the given task as its screen.
    static History forAdmin(Connection& connection, const QString& task);

    void record(const HistoryEntry& entry) const;
    // Many entries, a few dozen per statement.
    void record(const QList<HistoryEntry>& entries) const;
    // The entries of an account row written from before to after (empty
    // before: created) recorded at once: see accountChanges.
    void accountWritten(const QString& account, const QVariantMap& before,
                        const QVariantMap& after) const;

    // Entries of an account row written from before to after: a new row is
    // one Created entry with its values; otherwise one entry per column whose
    // value changed, the stamps (fechahora_*) apart, where Dada_De_Baja going
    // on is Dropped and going off Reused. Equal rows give none.
    static QList<HistoryEntry> accountChanges(const QString& account, const QVariantMap& before,
                                              const QVariantMap& after);
    // The same for the additional data of an account: every entry is
    // ExtraDataSaved (the new row's one with its values).
    static QList<HistoryEntry> extraDataChanges(const QString& account, const QVariantMap& before,
                                                const QVariantMap& after);
    // The values of a row set's current row by column name in capitals, as
    // entries name them on every kind (empty without a current row).
    static QVariantMap rowValues(const RecordSet& rs);
    // "COLUMN=value; ..." of a row, stamps left out, in name order.
    static QString rowText(const QVariantMap& row);
    // A stored value as the history shows it: Null is the empty text, a
    // date-time "yyyy-MM-dd HH:mm:ss", bytes in hexadecimal.
    static QString text(const QVariant& value);
    // The operating-system user who runs the program.
    static QString systemUser();

    // Only for benchmarks that compare a save with and without its history:
    // off, record() writes nothing.
    static void setEnabled(bool on);
    static bool enabled();

    // Reading: entries between two days of the reader's zone (both included,
    // either may be null) of one account (all when empty), newest first (by
    // instant, then by entry). Each row holds FECHAHORA (a date-time in the
    // reader's zone), USUARIO, PROGRAMA, PANTALLA, CUENTA, QUE, COLUMNA,
    // ANTES, DESPUES.
    static QStringList columns();
    static QList<QVariantList> read(Connection& connection, const QString& account,
                                    const QDate& from = {}, const QDate& to = {});
    // The same handed row by row as read, none kept: for listings of any size.
    static void forEach(Connection& connection, const QString& account, const QDate& from,
                        const QDate& to, const std::function<void(const QVariantList&)>& row);

    // Whether the table stores instants (else the wall-clock times of an
    // earlier kt410); asked of the database once per connection.
    static bool storesInstants(Connection& connection);
    // An instant as SQLite's entries store it: UTC, "yyyy-MM-dd HH:mm:ss.zzzZ".
    static QString instantText(const QDateTime& at);
    // Turns the wall-clock times of an earlier kt410 into instants, taking
    // them as times of zone (each with the offset of its own date), inside
    // the caller's transaction. PostgreSQL's column becomes a TIMESTAMP WITH
    // TIME ZONE; on SQLite the entries without the "Z" are rewritten, so that
    // it can run again after an earlier program wrote more. Answers how many
    // entries it converted, or nothing when there was nothing to convert.
    static std::optional<qint64> convertToInstants(Connection& connection, const QTimeZone& zone);

private:
    void insert(const QList<HistoryEntry>& entries) const;
    Connection& connection_;
    QString user_, program_, screen_;
};

// The recorder of a batch writer such as kt410-admin import (History::
// forAdmin's user and program): it gathers the entries of the accounts it is
// told of and writes them a few hundred at a time, so that a batch costs a
// few statements more, not one per account. Create it with the batch's
// transaction and call write() before the commit; entries not yet written
// when it goes are dropped with it, as a rolled-back batch must.
class HistoryBatch {
public:
    explicit HistoryBatch(Connection& connection, const QString& task = QStringLiteral("import"));
    // An account row written from before (empty: created) to after; see
    // History::accountChanges.
    void accountWritten(const QString& account, const QVariantMap& before,
                        const QVariantMap& after);
    // Writes what was gathered.
    void write();

private:
    History history_;
    QList<HistoryEntry> pending_;
};
