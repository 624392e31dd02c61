#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// The kinds of database the program speaks to. ODBC sources are spoken to in
// the dialect of the database behind them.
enum class DbKind { Sqlite, Postgres, SqlServer };

// True for a name of letters, digits and "_" (ASCII) not starting with a
// digit: one that every kind takes unquoted.
bool IsPlainName(QStringView identifier);

// Every SQL difference between the kinds that the program's statements meet
// lives here; statements are written once and ask the dialect for the parts
// that differ.
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual DbKind kind() const = 0;

    // A complete statement "SELECT <body>" that returns at most the first n rows.
    // body is what follows SELECT, e.g. "* FROM MA_CUENTAS WHERE TITULO = 0".
    virtual QString selectFirst(int n, const QString& body) const = 0;

    // Length of a text expression (LEN / LENGTH).
    virtual QString length(const QString& expr) const = 0;

    // An expression converted to a whole number (CONVERT(INT, x)).
    virtual QString toInt(const QString& expr) const = 0;

    // A table, column or alias name, quoted when it holds anything but letters,
    // digits and "_" (e.g. "MA_CASH-DETALLE", "CUENTA-DESDE", "C COSTOS").
    virtual QString name(const QString& identifier) const = 0;

    // Codes compared and ordered by their characters' numbers, whatever the
    // database's collation, in a form the index on the trimmed code serves:
    // codeCompare(expr, op) compares expr with a bound value (op one of <, <=,
    // >, >=), codeOrder(expr) is the item of an ORDER BY. Empty where the kind
    // has no such form: callers then read in the database's order and sort.
    virtual QString codeCompare(const QString& expr, const QString& op) const {
        Q_UNUSED(expr)
        Q_UNUSED(op)
        return {};
    }
    virtual QString codeOrder(const QString& expr) const {
        Q_UNUSED(expr)
        return {};
    }
    // The same order, last code first (empty where codeOrder is).
    virtual QString codeOrderDescending(const QString& expr) const {
        Q_UNUSED(expr)
        return {};
    }

    // A statement with its bound values.
    struct Bound {
        QString sql;
        QVariantList binds;
    };
    // Statements that, run first in a transaction, make it hold the row of
    // table whose trimmed keyColumn is key until the transaction ends, so
    // that a check made after them and the write it guards are one step:
    // another transaction doing the same waits, at most waitMs (SQLite: the
    // connection's busy timeout; its lock is the whole database's), then
    // fails as DatabaseBusy. table and keyColumn are the program's own names.
    virtual std::vector<Bound> lockRow(const QString& table, const QString& keyColumn,
                                       const QString& key, int waitMs) const = 0;

    // The same hold, and then the row's columns read: the last statement
    // returns the row (no row: there is none). Waits are bounded as lockRow's.
    // columns are the program's own names.
    virtual std::vector<Bound> lockAndRead(const QString& table, const QString& keyColumn,
                                           const QString& key, const QStringList& columns,
                                           int waitMs) const = 0;
    // Statements that, run first in a transaction, keep other transactions
    // from writing to table until it ends, while they may still read it:
    // another writer waits, at most waitMs (SQLite: the connection's busy
    // timeout), then fails as DatabaseBusy. table is the program's own name.
    virtual std::vector<Bound> lockTable(const QString& table, const QString& keyColumn,
                                         int waitMs) const = 0;

    // What a SELECT ends with to hold the rows it reads until the transaction
    // ends (empty where the kind has no such clause).
    virtual QString forUpdate() const { return {}; }

    // The server's current time as the client's wall clock reads it (so it
    // agrees with the stamps the program writes from the client's clock,
    // whatever zone the server runs in), taking one parameter: the client's
    // offset from UTC in seconds. Empty where the kind has no server clock:
    // the client's time is bound instead.
    virtual QString serverNowAtClientOffset() const { return {}; }

    // LTRIM(RTRIM(expr)): how codes are compared on every kind.
    QString trim(const QString& expr) const { return QStringLiteral("LTRIM(RTRIM(%1))").arg(expr); }

    static const Dialect& forKind(DbKind kind);
};
