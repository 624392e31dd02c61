#include "dialect.h"
#include "dialectfactory.h"

#include <QRegularExpression>

namespace {

bool isPlainName(const QString& identifier) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(identifier).hasMatch();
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
        if (isPlainName(identifier))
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
    QString codeOrderDescending(const QString& expr) const override {
        return expr + QStringLiteral(" DESC");
    }
};

// The pattern operators (~<~ and kin) compare bytes in any collation; the
// schema's text_pattern_ops index on the trimmed code serves them.
class PostgresDialect : public StandardDialect {
public:
    DbKind kind() const override { return DbKind::Postgres; }
    QString codeCompare(const QString& expr, const QString& op) const override {
        return QStringLiteral("%1 ~%2~ ?").arg(expr, op);
    }
    QString codeOrder(const QString& expr) const override {
        return QStringLiteral("%1 USING ~<~").arg(expr);
    }
    QString codeOrderDescending(const QString& expr) const override {
        return QStringLiteral("%1 USING ~>~").arg(expr);
    }
};

class SqlServerDialect : public Dialect {
public:
    DbKind kind() const override { return DbKind::SqlServer; }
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
        if (isPlainName(identifier))
            return identifier;
        QString inner = identifier;
        inner.replace(u']', QStringLiteral("]]"));
        return u'[' + inner + u']';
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
