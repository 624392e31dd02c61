/*
 * Creates, checks and upgrades kt410 databases. Schema work reads the kind's SQL script from the
 * Qt resources, splits it with SplitSqlScript and runs the statements inside one Transaction.
 * CreateDefaultDatabase builds a SQLite file under a temporary name with CreateSchema then
 * LoadDemo, and renames it into place. Upgrade reruns only the script statements that name what is
 * missing, then History::convertToInstants, before a single commit. The PostgreSQL database
 * functions work through a session on the server's "postgres" database, and every failure is
 * thrown as DataError with a message for the user.
 */
#include "dbadmin.h"

#include "connection.h"
#include "dataerror.h"
#include "history.h"
#include "sqlscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimeZone>

namespace {

// SQL Server breaks out to an empty string, which callers turn into a DataError rather than
// running no statements.
QString schemaResource(DbKind kind) {
    switch (kind) {
    case DbKind::Sqlite:
        return QStringLiteral(":/db/schema_sqlite.sql");
    case DbKind::Postgres:
        return QStringLiteral(":/db/schema_pg.sql");
    case DbKind::SqlServer:
        break;
    }
    return {};
}

QString readScript(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("No se encontró el esquema %1.").arg(resource));
    return QString::fromUtf8(file.readAll());
}

// The database names kt410 creates or drops: a plain identifier, quoted so
// that PostgreSQL keeps it exactly as given.
QString quotedDatabaseName(const QString& name) {
    // Accepts a letter or underscore followed by up to 62 letters, digits or underscores, so 63
    // characters at most. No double quote can pass, so wrapping the name in quotes needs no
    // escaping.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw DataError(
            DataError::DatabaseFailure,
            QStringLiteral("El nombre de base de datos \"%1\" no es válido: use letras, "
                           "dígitos y \"_\", empezando por una letra.")
                .arg(name));
    return u'"' + name + u'"';
}

// Keeps the caller's host, port, user and password and swaps only the database. The target may not
// exist yet, and PostgreSQL refuses to drop the database a session is connected to.
std::unique_ptr<Connection> openMaintenance(const ConnectionValues& server) {
    ConnectionValues values = server;
    values.database = QStringLiteral("postgres");
    return Connection::open(values);
}

} // namespace

namespace DbAdmin {

void CreateSchema(Connection& connection) {
    const QString resource = schemaResource(connection.kind());
    if (resource.isEmpty())
        throw DataError(
            DataError::DatabaseFailure,
            QStringLiteral("No hay un esquema de kt410 para este tipo de base de "
                           "datos; cree las tablas con las herramientas del servidor."));
    // The script is read and split before the transaction opens, so a missing script throws with
    // nothing begun.
    const QStringList statements = SplitSqlScript(readScript(resource));
    // Both kinds create tables inside a transaction: a failure leaves nothing.
    Transaction transaction(connection);
    for (const QString& statement : statements)
        connection.execute(statement);
    transaction.commit();
}

QString DefaultDatabasePath() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one: with XDG_DATA_HOME=data the file
    // becomes <home>/.local/share/kt410/kt410.sqlite.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/kt410"));
    // The file can only be created in an existing folder.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/kt410.sqlite");
}

void CreateDefaultDatabase(const QString& path) {
    const QFileInfo target(path);
    // QTemporaryFile fills XXXXXX with random characters, giving for example
    // kt410.sqlite.ab12cd.parcial beside the target, so concurrent starts never share a half-built
    // file.
    QTemporaryFile part(
        target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.parcial")));
    if (!part.open())
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("No se pudo crear la base de datos en la carpeta \"%1\": %2")
                            .arg(target.absolutePath(), part.errorString()));
    // Closed so the connection can open the file by name. The part object still removes the file
    // when destroyed, which also discards it when the rename below loses to an existing database.
    part.close();
    {
        // The inner block destroys the connection before the file is moved.
        auto connection = Connection::create({QStringLiteral("sqlite"), part.fileName(), {}, {}});
        CreateSchema(*connection);
        LoadDemo(*connection);
    }
    // rename() never replaces a file: a database another start made is kept.
    if (!QFile::rename(part.fileName(), path) && !QFileInfo::exists(path))
        throw DataError(
            DataError::DatabaseFailure,
            QStringLiteral("No se pudo poner la base de datos nueva en \"%1\".").arg(path));
}

QString MissingPieces(Connection& connection) {
    // Each probe throws DataError when its table is absent, so the first missing table in this
    // order is the one reported.
    for (const char* table : {"TA_PARAMETROS", "MA_CUENTAS"}) {
        try {
            connection.scalar(
                connection.dialect().selectFirst(1, QStringLiteral("1 FROM ") + table));
        } catch (const DataError&) {
            return QStringLiteral("no tiene la tabla %1").arg(QLatin1String(table));
        }
    }
    // NOMBRE is matched through UPPER because the demo stores the name as Digitos_Capitulo. A
    // null, blank, non-numeric or zero value reads as 0 and fails, while " 2 " passes.
    const QVariant digits =
        connection.scalar(QStringLiteral("SELECT VALOR FROM TA_PARAMETROS WHERE UPPER(NOMBRE) = ?"),
                          {QStringLiteral("DIGITOS_CAPITULO")});
    if (digits.toString().trimmed().toInt() <= 0)
        return QStringLiteral("no tiene la estructura de los códigos de cuenta");
    return {};
}

UpgradeReport Upgrade(Connection& connection, const QTimeZone& zone) {
    const QString resource = schemaResource(connection.kind());
    if (resource.isEmpty())
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("No hay un esquema de kt410 para este tipo de base de "
                                       "datos; agregue las tablas con las herramientas del "
                                       "servidor."));
    // Names are compared lowercased because PostgreSQL stores unquoted names in lower case.
    const QString exists =
        connection.kind() == DbKind::Sqlite
            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                             "LOWER(name) = LOWER(?)")
            : QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                             "LOWER(table_name) = LOWER(?)");
    const QStringList statements = SplitSqlScript(readScript(resource));
    // The schema's own statements that name it: a table's CREATE TABLE and
    // its indexes, or an index's CREATE INDEX.
    const auto create = [&](const QString& name) {
        // \b treats "_" as a word character, so "MA_CUENTAS" would not match inside
        // "MA_CUENTAS_HISTORIAL". The name goes into the pattern as is, so it must hold only
        // letters, digits and underscores.
        const QRegularExpression names(QStringLiteral("\\b%1\\b").arg(name));
        for (const QString& statement : statements)
            if (names.match(statement).hasMatch())
                connection.execute(statement);
    };
    QStringList added;
    Transaction transaction(connection);
    for (const QString& table : {QStringLiteral("MA_CUENTAS_HISTORIAL")}) {
        if (connection.scalar(exists, {table}).toLongLong() > 0)
            continue;
        create(table);
        added << table;
    }
    // Indexes a later schema added to a table the database already had.
    if (connection.kind() == DbKind::Postgres) {
        const QString index = QStringLiteral("IX_MA_CUENTAS_CODIGO_ORDEN");
        const QVariant definition = connection.scalar(
            QStringLiteral("SELECT indexdef FROM pg_indexes WHERE LOWER(indexname) = LOWER(?)"),
            {index});
        // An earlier kt410 made it without the columns it now carries.
        const bool current =
            !definition.isNull() && definition.toString().contains(QLatin1String("INCLUDE"));
        // There are three cases. With no index, it is created; an index whose definition lacks
        // INCLUDE is dropped and recreated; one with INCLUDE is left alone, so a rerun adds
        // nothing.
        if (!current) {
            if (!definition.isNull())
                connection.execute(QStringLiteral("DROP INDEX ") + index);
            create(index);
            added << QStringLiteral("el índice %1").arg(index);
            // The planner reads the new index's order from its statistics.
            connection.execute(QStringLiteral("ANALYZE MA_CUENTAS"));
        }
    }
    // Runs before the commit, inside the same transaction as the table and index added above.
    const std::optional<qint64> converted = History::convertToInstants(connection, zone);
    transaction.commit();
    return {added, converted};
}

bool HasTables(Connection& connection) {
    QString sql;
    switch (connection.kind()) {
    case DbKind::Sqlite:
        // '!' escapes the underscore, so only names starting with "sqlite_" are skipped; a bare
        // '_' would match any single character.
        sql = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                             "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
        break;
    case DbKind::Postgres:
    case DbKind::SqlServer:
        sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema "
                             "NOT IN ('pg_catalog', 'information_schema', 'sys', "
                             "'INFORMATION_SCHEMA')");
        break;
    }
    return connection.scalar(sql).toLongLong() > 0;
}

} // namespace DbAdmin

namespace DbAdmin {

bool DatabaseExists(const ConnectionValues& server, const QString& name) {
    auto db = openMaintenance(server);
    // A null result, meaning no row, is read as absent. datname is compared case-sensitively,
    // matching the quoted names CreateDatabase keeps as given.
    return !db->scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name})
                .isNull();
}

void CreateDatabase(const ConnectionValues& server, const QString& name) {
    const QString quoted = quotedDatabaseName(name);
    auto db = openMaintenance(server);
    // template0 is required when the encoding or collation may differ from template1's. The name
    // is checked before any session is opened.
    db->execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                               "LC_COLLATE 'C'")
                    .arg(quoted));
}

void DropDatabase(const ConnectionValues& server, const QString& name) {
    const QString quoted = quotedDatabaseName(name);
    auto db = openMaintenance(server);
    try {
        // IF EXISTS makes a missing database no error. Any DataError here leads to the plain form,
        // and that form's own failure propagates.
        db->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
    } catch (const DataError&) {
        // Servers before PostgreSQL 13 know no FORCE.
        db->execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted));
    }
}

} // namespace DbAdmin
