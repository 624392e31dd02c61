/*
 * Sorts database failures into DataError numbers using a native error code, an SQLSTATE and the
 * driver's text. The QSqlQuery overload fetches the SQLSTATE itself through ODBC when asked, hands
 * it to the QSqlError overload, and then rewords a permission refusal for a statement that only
 * reads. The checks run in a fixed order: foreign key, duplicate key, permission, wrong type, then
 * failureNumber's busy, disk, read-only and connection cases, ending at a general failure.
 */
#include "sqlerrors.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <initializer_list>

#ifdef KT410_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace {

// SQLSTATEs of values the column's type cannot take (PostgreSQL and ODBC).
bool isTypeState(const QString& state) {
    static const QStringList states = {
        QStringLiteral("22P02"), // invalid text representation
        QStringLiteral("22007"), // invalid date-time format
        QStringLiteral("22008"), // date-time field overflow
        QStringLiteral("22003"), // numeric value out of range
        QStringLiteral("22005"), // error in assignment
        QStringLiteral("22018"), // invalid character value for cast
        QStringLiteral("42804"), // data type mismatch
    };
    return states.contains(state);
}

QString odbcSqlState([[maybe_unused]] const QSqlQuery& query) {
#ifdef KT410_HAVE_ODBC
    // Without the ODBC build this always returns an empty state, and callers then compare the
    // native code instead.
    const QSqlResult* result = query.result();
    if (!result)
        return {};
    const QVariant handle = result->handle();
    if (!handle.isValid())
        return {};
    // The result's handle QVariant holds the ODBC statement handle.
    SQLHANDLE stmt = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!stmt)
        return {};
    // Five state chars plus the terminating null that SQLGetDiagRecA writes.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    // Only the state is used, so the message buffer is small; a truncated message still comes back
    // as SQL_SUCCESS_WITH_INFO, which the loop accepts.
    SQLCHAR text[16];
    SQLSMALLINT textLength = 0;
    // At most five diagnostic records are read. A failed call after the last record ends the loop,
    // and the first state not of class 01 (a warning) is returned.
    for (SQLSMALLINT i = 1; i <= 5; ++i) {
        const SQLRETURN r = SQLGetDiagRecA(SQL_HANDLE_STMT, stmt, i, state, &native, text,
                                           sizeof text, &textLength);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        const QString s = QString::fromLatin1(reinterpret_cast<const char*>(state), 5);
        if (!s.startsWith(QLatin1String("01"))) // skip warnings
            return s;
    }
#endif
    return {};
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The failures an operator can act on, told apart by SQLite's result code
// (its low byte; extended codes keep it), by SQLSTATE (PostgreSQL, ODBC) or,
// failing both, by the driver's text.
int failureNumber(const QString& native, const QString& state, const QString& text) {
    // SQLSTATEs have five characters; SQLite's codes at most four digits.
    bool numeric = false;
    // Extended SQLite codes carry the primary code in their low byte: 517 & 0xFF = 5, a busy code.
    const int sqliteCode = native.toInt(&numeric) & 0xFF;
    // A code counts as SQLite's only when no separate SQLSTATE was given, so state equals native,
    // and it has fewer than five chars. "22003" is numeric but five chars long, so it is read as
    // an SQLSTATE.
    const bool sqlite = numeric && native.size() < 5 && state == native;
    // Busy is tested first, so a failure matching several groups is reported as busy.
    if ((sqlite && (sqliteCode == 5 || sqliteCode == 6)) || // SQLITE_BUSY, SQLITE_LOCKED
        state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001") || state.startsWith(QLatin1String("HYT")) ||
        containsAny(text, {"database is locked", "database table is locked",
                           "could not obtain lock", "deadlock detected", "lock timeout"}))
        return DataError::DatabaseBusy;
    if ((sqlite && sqliteCode == 13) || state == QLatin1String("53100") ||
        containsAny(
            text, {"database or disk is full", "no space left on device", "could not extend file"}))
        return DataError::DiskFull;
    if ((sqlite && sqliteCode == 8) || state == QLatin1String("25006") ||
        containsAny(text, {"readonly database", "read-only transaction", "read-only database"}))
        return DataError::ReadOnly;
    // Every SQLSTATE of class 08 is taken as a lost connection.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03") ||
        containsAny(text, {"server closed the connection", "no connection to the server",
                           "terminating connection", "could not send data to server",
                           "could not receive data from server", "connection to server was lost",
                           "connection dead", "communication link failure"}))
        return DataError::ConnectionLost;
    return DataError::DatabaseFailure;
}

// A statement that only reads: a SELECT that locks nothing.
bool onlyReads(const QString& sql) {
    // The statement must begin with SELECT or WITH and hold no locking clause anywhere, so SELECT
    // ... FOR UPDATE counts as writing.
    static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression locking(
        QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY)\\b|\\bUPDLOCK\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !locking.match(sql).hasMatch();
}

} // namespace

QString PermissionDeniedText(bool writing) {
    return writing
               ? QStringLiteral("no tiene permiso para grabar en esta base de datos: su usuario "
                                "sólo puede leerla. No se grabó nada; pida a quien administra "
                                "la base el permiso de operador de kt410.")
               : QStringLiteral("no tiene permiso para leer estos datos de la base de datos; "
                                "pida a quien administra la base el permiso de operador de "
                                "kt410.");
}

DataError toDataError(const QSqlError& error, const QString& sqlState) {
    const QString native = error.nativeErrorCode();
    const QString dbText = error.databaseText();
    // The database's own text is preferred; the driver's composed text is used only when that is
    // empty.
    const QString text = dbText.isEmpty() ? error.text() : dbText;
    // Without a separate SQLSTATE, the native code is compared as the state, so a native code that
    // is itself an SQLSTATE still matches.
    const QString state = sqlState.isEmpty() ? native : sqlState;

    // The bare "23503" found in the text counts only when no SQLSTATE was given.
    const bool foreignKey =
        native == QLatin1String("787") || state == QLatin1String("23503") ||
        native == QLatin1String("547") || // SQL Server reference constraint
        text.contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("violates foreign key constraint"), Qt::CaseInsensitive) ||
        (sqlState.isEmpty() && text.contains(QLatin1String("23503")));
    if (foreignKey)
        return DataError(DataError::RowReferenced, text);

    // Duplicate keys are checked after foreign keys, so a failure matching both is reported as a
    // reference.
    const bool duplicate =
        native == QLatin1String("2067") || native == QLatin1String("1555") || // SQLite unique, key
        state == QLatin1String("23505") || native == QLatin1String("2627") ||
        native == QLatin1String("2601") || // SQL Server
        text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("duplicate key value"), Qt::CaseInsensitive) ||
        (sqlState.isEmpty() && text.contains(QLatin1String("23505")));
    if (duplicate)
        return DataError(DataError::DuplicateKey, text);
    // The server's own text names its objects in its own language: the
    // operator reads what it means instead.
    if (state == QLatin1String("42501"))
        return DataError(DataError::PermissionDenied, PermissionDeniedText(true));

    // Type errors keep the database's text; three native codes are accepted alongside the
    // SQLSTATEs.
    if (isTypeState(state) || native == QLatin1String("245") || native == QLatin1String("8114") ||
        native == QLatin1String("241"))
        return DataError(DataError::WrongType, text);

    // Every other failure gets the number failureNumber picks, with surrounding whitespace trimmed
    // from the text.
    return DataError(failureNumber(native, state, text), text.trimmed());
}

DataError toDataError(const QSqlQuery& query, bool odbc) {
    const DataError error = toDataError(query.lastError(), odbc ? odbcSqlState(query) : QString());
    // The error alone only shows a refusal; the statement's text, through onlyReads, decides
    // whether it was a read or a write.
    if (error.number() == DataError::PermissionDenied && onlyReads(query.lastQuery()))
        return DataError(DataError::PermissionDenied, PermissionDeniedText(false));
    return error;
}
