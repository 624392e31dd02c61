#include "sqlerrors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>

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
    const QSqlResult* result = query.result();
    if (!result)
        return {};
    const QVariant handle = result->handle();
    if (!handle.isValid())
        return {};
    SQLHANDLE stmt = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!stmt)
        return {};
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[16];
    SQLSMALLINT textLength = 0;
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

} // namespace

DataError toDataError(const QSqlError& error, const QString& sqlState) {
    const QString native = error.nativeErrorCode();
    const QString dbText = error.databaseText();
    const QString text = dbText.isEmpty() ? error.text() : dbText;
    const QString state = sqlState.isEmpty() ? native : sqlState;

    const bool foreignKey =
        native == QLatin1String("787") || state == QLatin1String("23503") ||
        native == QLatin1String("547") || // SQL Server reference constraint
        text.contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("violates foreign key constraint"), Qt::CaseInsensitive) ||
        (sqlState.isEmpty() && text.contains(QLatin1String("23503")));
    if (foreignKey)
        return DataError(DataError::RowReferenced, text);

    if (isTypeState(state) || native == QLatin1String("245") || native == QLatin1String("8114") ||
        native == QLatin1String("241"))
        return DataError(DataError::WrongType, text);

    return DataError(DataError::DatabaseFailure, text.trimmed());
}

DataError toDataError(const QSqlQuery& query, bool odbc) {
    return toDataError(query.lastError(), odbc ? odbcSqlState(query) : QString());
}
