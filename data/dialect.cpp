#include "dialect.h"
#include "dialectfactory.h"

#include <algorithm>

// Statements name many columns: a plain loop rather than a pattern.
bool IsPlainName(QStringView identifier) {
    if (identifier.isEmpty() || identifier.front().isDigit())
        return false;
    return std::all_of(identifier.begin(), identifier.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    });
}

namespace {

QString NamedColumns(const Dialect& d, const QStringList& columns) {
    QStringList named;
    for (const QString& c : columns)
        named << d.name(c);
    return named.join(QStringLiteral(", "));
}

// SQLite and PostgreSQL share the standard spellings.
class StandardDialect : public Dialect {
public:
    QString selectFirst(int n, const QString& body) const override {
        return QStringLiteral("SELECT %1 LIMIT %2").arg(body).arg(n);
    }
    QString length(const QString& expr) const override {
        return QStringLiteral("LENGTH(%1)").arg(expr);
    }
    QString toInt(const QString& expr) const override {
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(expr);
    }
    QString name(const QString& identifier) const override {
        if (IsPlainName(identifier))
            return identifier;
        QString inner = identifier;
        inner.replace(u'"', QStringLiteral("\"\""));
        return u'"' + inner + u'"';
    }
};

// Texts compare byte by byte unless a collation is declared, and the schema declares none.
class SqliteDialect : public StandardDialect {
public:
    DbKind kind() const override { return DbKind::Sqlite; }
    QString codeCompare(const QString& expr, const QString& op) const override {
        return QStringLiteral("%1 %2 ?").arg(expr, op);
    }
    QString codeOrder(const QString& expr) const override { return expr; }
    // An update takes the database's write lock as it starts, even one that
    // matches no row (so no foreign key is looked at): as the transaction's
    // first statement it waits for the lock, and holds it to the end.
    std::vector<Bound> lockRow(const QString& table, const QString& keyColumn, const QString& key,
                               int) const override {
        return {{QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3 = ? AND 0 = 1")
                     .arg(name(table), name(keyColumn), trim(name(keyColumn))),
                 {key}}};
    }
    QString codeOrderDescending(const QString& expr) const override {
        return expr + QStringLiteral(" DESC");
    }
    std::vector<Bound> lockAndRead(const QString& table, const QString& keyColumn,
                                   const QString& key, const QStringList& columns,
                                   int waitMs) const override {
        std::vector<Bound> statements = lockRow(table, keyColumn, key, waitMs);
        statements.push_back(
            {QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                 .arg(NamedColumns(*this, columns), name(table), trim(name(keyColumn))),
             {key}});
        return statements;
    }
    // The same write lock: on SQLite it is the whole database's anyway.
    std::vector<Bound> lockTable(const QString& table, const QString& keyColumn,
                                 int) const override {
        return {
            {QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0 = 1").arg(name(table), name(keyColumn)),
             {}}};
    }
};

// Codes compare byte by byte in the "C" collation whatever the database's
// own; the schema's index on the trimmed code in that collation serves both
// the comparisons and the order, so a branch comes in index order, unsorted.
class PostgresDialect : public StandardDialect {
public:
    DbKind kind() const override { return DbKind::Postgres; }
    QString codeCompare(const QString& expr, const QString& op) const override {
        return QStringLiteral("%1 COLLATE \"C\" %2 ?").arg(expr, op);
    }
    QString codeOrder(const QString& expr) const override {
        return QStringLiteral("%1 COLLATE \"C\"").arg(expr);
    }
    // The wait is this transaction's only; NO KEY UPDATE leaves rows that
    // refer to the locked one free to be inserted meanwhile.
    std::vector<Bound> lockRow(const QString& table, const QString& keyColumn, const QString& key,
                               int waitMs) const override {
        return {{QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
                 {QStringLiteral("%1ms").arg(waitMs)}},
                {QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? FOR NO KEY UPDATE")
                     .arg(name(table), trim(name(keyColumn))),
                 {key}}};
    }
    QString codeOrderDescending(const QString& expr) const override {
        return QStringLiteral("%1 COLLATE \"C\" DESC").arg(expr);
    }
    // One round trip: the bound is set (in the joined one-row subquery) before
    // the row is locked, which happens once the join has produced it.
    std::vector<Bound> lockAndRead(const QString& table, const QString& keyColumn,
                                   const QString& key, const QStringList& columns,
                                   int waitMs) const override {
        QStringList qualified;
        for (const QString& c : columns)
            qualified << QStringLiteral("t.") + name(c);
        return {{QStringLiteral("SELECT %1 FROM (SELECT set_config('lock_timeout', ?, true)) w, "
                                "%2 t WHERE %3 = ? FOR NO KEY UPDATE OF t")
                     .arg(qualified.join(QStringLiteral(", ")), name(table),
                          trim(QStringLiteral("t.") + name(keyColumn))),
                 {QStringLiteral("%1ms").arg(waitMs), key}}};
    }
    // SHARE ROW EXCLUSIVE waits for every open writer of the table and keeps
    // new ones out, but lets plain reads through.
    std::vector<Bound> lockTable(const QString& table, const QString&, int waitMs) const override {
        return {{QStringLiteral("SELECT set_config('lock_timeout', ?, true)"),
                 {QStringLiteral("%1ms").arg(waitMs)}},
                {QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(name(table)), {}}};
    }
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    QString serverNowAtClientOffset() const override {
        return QStringLiteral(
            "(CURRENT_TIMESTAMP AT TIME ZONE make_interval(secs => CAST(? AS DOUBLE PRECISION)))");
    }
};

class SqlServerDialect : public Dialect {
public:
    DbKind kind() const override { return DbKind::SqlServer; }
    QString serverNowAtClientOffset() const override {
        return QStringLiteral("DATEADD(SECOND, CAST(? AS INT), SYSUTCDATETIME())");
    }
    QString selectFirst(int n, const QString& body) const override {
        return QStringLiteral("SELECT TOP %1 %2").arg(n).arg(body);
    }
    QString length(const QString& expr) const override {
        return QStringLiteral("LEN(%1)").arg(expr);
    }
    QString toInt(const QString& expr) const override {
        return QStringLiteral("CONVERT(INT, %1)").arg(expr);
    }
    QString name(const QString& identifier) const override {
        if (IsPlainName(identifier))
            return identifier;
        QString inner = identifier;
        inner.replace(u']', QStringLiteral("]]"));
        return u'[' + inner + u']';
    }
    // The bound is the session's: every transaction that locks sets it anew.
    std::vector<Bound> lockRow(const QString& table, const QString& keyColumn, const QString& key,
                               int waitMs) const override {
        return {{QStringLiteral("SET LOCK_TIMEOUT %1").arg(qMax(0, waitMs)), {}},
                {QStringLiteral("SELECT 1 FROM %1 WITH (UPDLOCK, ROWLOCK) WHERE %2 = ?")
                     .arg(name(table), trim(name(keyColumn))),
                 {key}}};
    }
    std::vector<Bound> lockAndRead(const QString& table, const QString& keyColumn,
                                   const QString& key, const QStringList& columns,
                                   int waitMs) const override {
        return {{QStringLiteral("SET LOCK_TIMEOUT %1").arg(qMax(0, waitMs)), {}},
                {QStringLiteral("SELECT %1 FROM %2 WITH (UPDLOCK, ROWLOCK) WHERE %3 = ?")
                     .arg(NamedColumns(*this, columns), name(table), trim(name(keyColumn))),
                 {key}}};
    }
    std::vector<Bound> lockTable(const QString& table, const QString& keyColumn,
                                 int) const override {
        return {
            {QStringLiteral("SELECT 1 FROM %1 WITH (UPDLOCK, TABLOCK, HOLDLOCK) WHERE %2 IS NULL")
                 .arg(name(table), name(keyColumn)),
             {}}};
    }
};

} // namespace

std::unique_ptr<Dialect> makeDialect(DbKind kind) {
    switch (kind) {
    case DbKind::Sqlite:
        return std::make_unique<SqliteDialect>();
    case DbKind::Postgres:
        return std::make_unique<PostgresDialect>();
    case DbKind::SqlServer:
        break;
    }
    return std::make_unique<SqlServerDialect>();
}

const Dialect& Dialect::forKind(DbKind kind) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    static const SqlServerDialect sqlServer;
    switch (kind) {
    case DbKind::Sqlite:
        return sqlite;
    case DbKind::Postgres:
        return postgres;
    case DbKind::SqlServer:
        break;
    }
    return sqlServer;
}
