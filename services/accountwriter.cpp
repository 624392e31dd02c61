/*
 * Writes accounts of MA_CUENTAS under row locks, each operation inside RowWrite::InTransaction,
 * and records each change in History. save inserts a new account, or updates one after checking
 * that the columns it changes still hold what the operator read. remove deletes an account nobody
 * refers to. Otherwise drop marks it DADA_DE_BAJA when its period has no movements and no nonzero
 * opening balance. Conflicts with other operators come out as DataError carrying the Spanish
 * messages defined here.
 */
#include "accountwriter.h"

#include "connection.h"
#include "recordset.h"

namespace {

const QString kAccounts = QStringLiteral("MA_CUENTAS");
const QString kCode = QStringLiteral("CODIGO");

// The tables whose rows refer to an account: a delete of an account they
// name becomes a drop.
struct Reference {
    const char* table;
    const char* column;
};
// referred() probes each of these tables; a referring table not listed still blocks the delete
// through the database's RowReferenced error, which remove catches.
constexpr Reference kReferences[] = {{"MV_ASIENTOS", "CUENTA"},
                                     {"MV_ASIENTOSCCOSTO", "CUENTA"},
                                     {"MA_CUENTASADIC", "CODIGO"},
                                     {"MA_CUENTASCCOSTO", "CODIGO"}};

// An amount as stored is zero: Null, or digits that are all 0.
bool IsZeroAmount(const QVariant& v) {
    if (v.isNull())
        return true;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that converts to a number is zero only when it equals 0 ("0.00" is zero, "5" is
    // not); one that does not convert counts as zero only when blank.
    return ok ? d == 0 : v.toString().trimmed().isEmpty();
}

} // namespace

const QString AccountWriter::Changed = QStringLiteral(
    "La cuenta fue modificada por otro operador. Vuelva a consultarla antes de grabar.");
const QString AccountWriter::Deleted =
    QStringLiteral("La cuenta fue eliminada por otro operador: no se grabó nada.");
const QString AccountWriter::Existing = QStringLiteral(
    "La cuenta Ingresada ya existe en el Plan General de Cuentas. Consúltela antes de grabar.");
const QString AccountWriter::NoParent = QStringLiteral(
    "La cuenta de nivel superior fue eliminada por otro operador: no se grabó nada.");

AccountWriter::AccountWriter(Connection& db, History history)
    : db_(db), history_(std::move(history)) {}

// Matches on the trimmed code; reads every column, so the history also holds the ones
// request.after did not set.
QVariantMap AccountWriter::storedRow(const QString& code) const {
    RecordSet rs;
    rs.open(db_,
            QStringLiteral("SELECT * FROM MA_CUENTAS WHERE %1 = ?").arg(db_.dialect().trim(kCode)),
            {code});
    return History::rowValues(rs);
}

RowWrite::Result AccountWriter::save(const AccountSave& request) const {
    return RowWrite::InTransaction(db_, [&] {
        // An empty before marks a new account.
        const bool isNew = request.before.isEmpty();
        // Locking the parent keeps it from being deleted while the child is inserted; an empty
        // parent skips the check.
        if (isNew && !request.parent.isEmpty() &&
            RowWrite::LockAndRead(db_, kAccounts, kCode, request.parent, {kCode}).isEmpty())
            throw DataError(DataError::ChangedByOther, NoParent);
        const QVariantMap stored =
            RowWrite::LockAndRead(db_, kAccounts, kCode, request.code, request.after.keys());
        // A row that already holds every value of after is not written again, so repeating the
        // same save answers AlreadyWritten, for a new account too.
        if (!stored.isEmpty() && RowWrite::Holds(stored, request.after))
            return RowWrite::Result::AlreadyWritten;
        if (isNew) {
            if (!stored.isEmpty())
                throw DataError(DataError::DuplicateKey, Existing);
            // Another operator may still insert the same code between the read and this insert;
            // that duplicate gets the same Existing message.
            try {
                RowWrite::Insert(db_, kAccounts, request.after);
            } catch (const DataError& e) {
                if (e.number() == DataError::DuplicateKey)
                    throw DataError(DataError::DuplicateKey, Existing);
                throw;
            }
            history_.accountWritten(request.code, {}, storedRow(request.code));
            return RowWrite::Result::Written;
        }
        if (stored.isEmpty())
            throw DataError(DataError::ChangedByOther, Deleted);
        // Only the columns being written that the operator also read are compared, so a change
        // elsewhere in the row does not block the save.
        QVariantMap read;
        for (const QString& column : request.after.keys())
            if (request.before.contains(column))
                read.insert(column, request.before.value(column));
        if (!RowWrite::Holds(stored, read))
            throw DataError(DataError::ChangedByOther, Changed);
        // Any count other than one is reported as a deletion by another operator.
        if (RowWrite::Update(db_, kAccounts, kCode, request.code, request.after) != 1)
            throw DataError(DataError::ChangedByOther, Deleted);
        // The full row for the history: the values read, overlaid with the ones written.
        QVariantMap written = request.before;
        for (auto it = request.after.constBegin(); it != request.after.constEnd(); ++it)
            written.insert(it.key(), *it);
        history_.accountWritten(request.code, request.before, written);
        return RowWrite::Result::Written;
    });
}

bool AccountWriter::referred(const QString& code) const {
    const Dialect& d = db_.dialect();
    QStringList probes;
    QVariantList binds;
    for (const Reference& r : kReferences) {
        probes << QStringLiteral("(%1)").arg(
            d.selectFirst(1, QStringLiteral("1 FROM %1 WHERE %2 = ?")
                                 .arg(QLatin1String(r.table), d.trim(QLatin1String(r.column)))));
        binds << code;
    }
    // COALESCE over one sub-select per table yields the first 1 found, so one round trip answers,
    // and it is null only when no table names code.
    return !db_.scalar(QStringLiteral("SELECT COALESCE(%1)").arg(probes.join(QStringLiteral(", "))),
                       binds)
                .isNull();
}

AccountWriter::Removal AccountWriter::remove(const AccountDelete& request) const {
    // A reference the program does not know of (another program's table)
    // refuses the delete itself: the account is then dropped in a second try.
    try {
        return RowWrite::InTransaction(db_, [&] {
            const QVariantMap stored =
                RowWrite::LockAndRead(db_, kAccounts, kCode, request.code, request.before.keys());
            if (stored.isEmpty())
                throw DataError(DataError::ChangedByOther, Deleted);
            if (!RowWrite::Holds(stored, request.before))
                throw DataError(DataError::ChangedByOther, Changed);
            if (referred(request.code))
                return drop(request, stored);
            // The cash-flow rows are deleted before the account, and history is recorded only when
            // some went.
            if (request.cashFlow) {
                if (RowWrite::Delete(db_, QStringLiteral("MA_CASH-DETALLE"),
                                     QStringLiteral("CUENTA"), request.code) > 0)
                    history_.record({request.code, History::CashFlowRemoved, {}, {}, {}});
            }
            RowWrite::Delete(db_, kAccounts, kCode, request.code);
            history_.record(
                {request.code, History::Deleted, {}, History::rowText(request.before), {}});
            return Removal::Deleted;
        });
    } catch (const DataError& e) {
        // Errors other than RowReferenced pass on; RowReferenced falls through to a second
        // transaction that drops the account instead.
        if (e.number() != DataError::RowReferenced)
            throw;
    }
    return RowWrite::InTransaction(db_, [&] {
        // This retry checks only that the row still exists before dropping it.
        const QVariantMap stored =
            RowWrite::LockAndRead(db_, kAccounts, kCode, request.code, request.before.keys());
        if (stored.isEmpty())
            throw DataError(DataError::ChangedByOther, Deleted);
        return drop(request, stored);
    });
}

// Runs inside remove's transaction, with the account locked.
AccountWriter::Removal AccountWriter::drop(const AccountDelete& request,
                                           const QVariantMap& stored) const {
    const Dialect& d = db_.dialect();
    // The statement is left open after "ES_SALDO_APERTURA = " and closed with "0)" for movements
    // or "1)" for the opening balance; PERIODO is compared as an integer.
    const QString lines =
        QStringLiteral("Importe FROM MV_ASIENTOS WHERE %1 = ? AND %2 = ? AND (ES_SALDO_APERTURA = ")
            .arg(d.trim(QStringLiteral("CUENTA")), d.toInt(QStringLiteral("PERIODO")));
    const QVariantList binds{request.code, request.period};
    bool movements = false;
    db_.forEachRow(d.selectFirst(1, lines + QStringLiteral("0)")), binds,
                   [&](const Connection::Row&) { movements = true; });
    if (movements)
        return Removal::HasMovements;
    QVariant opening;
    bool hasOpening = false;
    db_.forEachRow(d.selectFirst(1, lines + QStringLiteral("1)")), binds,
                   [&](const Connection::Row& r) {
                       hasOpening = true;
                       opening = r.value(0);
                   });
    // A missing opening line, or one whose Importe is Null or 0, allows the drop; an Importe of
    // 1500 answers OpeningBalance.
    if (hasOpening && !IsZeroAmount(opening))
        return Removal::OpeningBalance;
    const QVariantMap dropped{{QStringLiteral("DADA_DE_BAJA"), 1}};
    // An account already dropped is neither updated nor recorded again, but still answers Dropped.
    if (!RowWrite::Holds(stored, dropped)) {
        RowWrite::Update(db_, kAccounts, kCode, request.code, dropped);
        QVariantMap after = stored;
        after.insert(QStringLiteral("DADA_DE_BAJA"), 1);
        history_.accountWritten(request.code, stored, after);
    }
    return Removal::Dropped;
}
