/*
 * Writes and deletes an account's row of additional data in MA_CUENTASADIC, each in one
 * transaction that guards against other operators. save locks the account's MA_CUENTAS row, then
 * the data row. It inserts when the request read no row (before empty) and merges stored, before
 * and after otherwise. remove deletes only while the stored values still equal those read. Each
 * write records its change in History. A refusal throws DataError with one of the operator
 * sentences below, and a request already matching the stored row answers AlreadyWritten without
 * writing.
 */
#include "extradatawriter.h"

#include "connection.h"
#include "recordset.h"

namespace {
const QString kTable = QStringLiteral("MA_CUENTASADIC");
const QString kCode = QStringLiteral("CODIGO");
} // namespace

const QString ExtraDataWriter::AccountDeleted = QStringLiteral(
    "La cuenta fue eliminada por otro operador: no se grabaron sus datos adicionales.");
const QString ExtraDataWriter::RowDeleted = QStringLiteral(
    "Los datos adicionales de esta cuenta fueron eliminados por otro operador: no se grabó nada. "
    "Cierre la pantalla y vuelva a abrirla para cargarlos de nuevo.");
const QString ExtraDataWriter::RowCreated = QStringLiteral(
    "Otro operador grabó los datos adicionales de esta cuenta mientras usted los cargaba: no se "
    "grabó nada. Cierre la pantalla y vuelva a abrirla para verlos.");
const QString ExtraDataWriter::Conflict = QStringLiteral(
    "Otro operador modificó los mismos datos adicionales de esta cuenta: no se grabó nada. "
    "Cierre la pantalla y vuelva a abrirla antes de grabar.");
const QString ExtraDataWriter::ChangedBeforeDelete = QStringLiteral(
    "Los datos adicionales de esta cuenta fueron modificados por otro operador: no se eliminaron. "
    "Cierre la pantalla y vuelva a abrirla.");

ExtraDataWriter::ExtraDataWriter(Connection& db, History history)
    : db_(db), history_(std::move(history)) {}

RowWrite::Result ExtraDataWriter::save(const ExtraDataSave& request) const {
    return RowWrite::InTransaction(db_, [&] {
        // The account's row is the lock every writer of its data takes.
        if (RowWrite::LockAndRead(db_, QStringLiteral("MA_CUENTAS"), kCode, request.account,
                                  {kCode})
                .isEmpty())
            throw DataError(DataError::ChangedByOther, AccountDeleted);
        // CODIGO is added so the read asks for at least one column even when after is empty.
        QStringList columns = request.after.keys();
        if (!columns.contains(kCode))
            columns << kCode;
        const QVariantMap stored =
            RowWrite::LockAndRead(db_, kTable, kCode, request.account, columns);
        // An empty before means the screen read no row: a row stored now is another operator's,
        // unless it already holds after, as with a repeated save.
        if (request.before.isEmpty()) {
            if (!stored.isEmpty()) {
                if (RowWrite::Holds(stored, request.after))
                    return RowWrite::Result::AlreadyWritten;
                throw DataError(DataError::DuplicateKey, RowCreated);
            }
            QVariantMap row = request.after;
            for (auto it = request.stamps.constBegin(); it != request.stamps.constEnd(); ++it)
                row.insert(it.key(), *it);
            row.insert(kCode, request.account);
            // The insert can still meet another writer: a duplicate key means another operator's
            // row, and a referenced-row failure means the account was deleted.
            try {
                RowWrite::Insert(db_, kTable, row);
            } catch (const DataError& e) {
                if (e.number() == DataError::DuplicateKey)
                    throw DataError(DataError::DuplicateKey, RowCreated);
                if (e.number() == DataError::RowReferenced)
                    throw DataError(DataError::ChangedByOther, AccountDeleted);
                throw;
            }
            // The row is read back so History gets every stored column, stamps and code included,
            // not only after.
            RecordSet written;
            written.open(db_,
                         QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                             .arg(kTable, db_.dialect().trim(kCode)),
                         {request.account});
            history_.record(
                History::extraDataChanges(request.account, {}, History::rowValues(written)));
            return RowWrite::Result::Written;
        }
        if (stored.isEmpty())
            throw DataError(DataError::ChangedByOther, RowDeleted);
        // Merge yields the columns to write, with Conflict as its refusal text; an empty result
        // means nothing differs, so nothing is written.
        QVariantMap write = RowWrite::Merge(stored, request.before, request.after, Conflict);
        if (write.isEmpty())
            return RowWrite::Result::AlreadyWritten;
        // changes is kept before the stamps are added, so History lists only the operator's
        // columns, paired with their stored values as before.
        const QVariantMap changes = write;
        for (auto it = request.stamps.constBegin(); it != request.stamps.constEnd(); ++it)
            write.insert(it.key(), *it);
        RowWrite::Update(db_, kTable, kCode, request.account, write);
        QVariantMap before;
        for (const QString& column : changes.keys())
            before.insert(column, stored.value(column));
        history_.record(History::extraDataChanges(request.account, before, changes));
        return RowWrite::Result::Written;
    });
}

RowWrite::Result ExtraDataWriter::remove(const QString& account, const QVariantMap& before) const {
    return RowWrite::InTransaction(db_, [&] {
        const QVariantMap stored =
            RowWrite::LockAndRead(db_, kTable, kCode, account, before.keys());
        // With no stored row the data is already gone, so the delete counts as done.
        if (stored.isEmpty())
            return RowWrite::Result::AlreadyWritten;
        if (!RowWrite::Holds(stored, before))
            throw DataError(DataError::ChangedByOther, ChangedBeforeDelete);
        RowWrite::Delete(db_, kTable, kCode, account);
        history_.record({account, History::ExtraDataDeleted, {}, History::rowText(before), {}});
        return RowWrite::Result::Written;
    });
}
