/*
 * Writes an account's two manual texts under a row lock and records each written text in the
 * history. save runs inside RowWrite::InTransaction: it locks and reads MANUAL and MANUAL_HABER,
 * lets RowWrite::Merge pick the columns to write from the texts as read and as changed, and
 * updates only those. AccountDeleted and changedText supply the operator sentences.
 */
#include "manualwriter.h"

#include "connection.h"

const QString ManualWriter::AccountDeleted =
    QStringLiteral("La cuenta fue eliminada por otro operador: no se grabó su manual.");

QString ManualWriter::changedText(const QString& account) {
    return QStringLiteral("El manual de la cuenta %1 fue modificado por otro operador")
        .arg(account);
}

ManualWriter::ManualWriter(Connection& db, History history)
    : db_(db), history_(std::move(history)) {}

RowWrite::Result ManualWriter::save(const QString& account, const QVariantMap& before,
                                    const QVariantMap& after, QVariantMap* stored) const {
    QVariantMap row;
    const RowWrite::Result result = RowWrite::InTransaction(db_, [&] {
        const QString code = QStringLiteral("CODIGO");
        row = RowWrite::LockAndRead(db_, QStringLiteral("MA_CUENTAS"), code, account,
                                    {QStringLiteral("MANUAL"), QStringLiteral("MANUAL_HABER")});
        if (row.isEmpty())
            throw DataError(DataError::ChangedByOther, AccountDeleted);
        const QVariantMap write = RowWrite::Merge(row, before, after, changedText(account));
        // An empty merge means nothing is left to write, so a repeated save reports AlreadyWritten
        // without updating or recording.
        if (write.isEmpty())
            return RowWrite::Result::AlreadyWritten;
        RowWrite::Update(db_, QStringLiteral("MA_CUENTAS"), code, account, write);
        for (auto it = write.constBegin(); it != write.constEnd(); ++it) {
            history_.record({account, History::ManualChanged, it.key(),
                             History::text(row.value(it.key())), History::text(*it)});
            // Inserted only after recording, so the entry's old value is the one read under the
            // lock.
            row.insert(it.key(), *it);
        }
        return RowWrite::Result::Written;
    });
    if (stored)
        *stored = row;
    return result;
}
