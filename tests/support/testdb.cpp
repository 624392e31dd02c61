/*
 * Gives tests a fresh database. It can be a SQLite file in a temporary folder or a PostgreSQL
 * database on the server that KT410_TEST_PG names. It can also load the schema and demo rows, make
 * a login role with limited rights, and attach the connection as the global session and
 * SystemParams. PostgreSQL databases and roles are listed as they are made, and a post routine
 * registered once drops them when QCoreApplication is destroyed, databases first.
 */
#include "testdb.h"

#include "dataerror.h"
#include "dbadmin.h"
#include "scripteddialogs.h"
#include "sessioninfo.h"
#include "sqlscript.h"
#include "systemparams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

// Temporary folders of the SQLite databases: kept until the process ends, as
// connections and sessions may outlive the test function that made them.
std::vector<std::unique_ptr<QTemporaryDir>>& sqliteFolders() {
    // A function-local static, built on first use, so the list lives until the process exits.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

// The server KT410_TEST_PG names: "HOST:PORT:USER[:PASSWORD]".
bool postgresServer(ConnectionValues& server) {
    // For example, "db:5432:tester:a:b" gives server "pg:db:5432", user "tester" and password
    // "a:b": parts after the third are joined back with colons. An empty or unset value means no
    // server, and fewer than three parts throws.
    const QString named = qEnvironmentVariable("KT410_TEST_PG").trimmed();
    if (named.isEmpty())
        return false;
    const QStringList parts = named.split(u':');
    if (parts.size() < 3)
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("KT410_TEST_PG debe ser SERVIDOR:PUERTO:USUARIO[:CLAVE]"));
    server.server = QStringLiteral("pg:%1:%2").arg(parts.at(0), parts.at(1));
    server.user = parts.at(2);
    server.password = parts.mid(3).join(u':');
    return true;
}

// The PostgreSQL databases made by this process, dropped when it ends.
QStringList& postgresDatabases() {
    static QStringList names;
    return names;
}

// The login roles made by this process, dropped after its databases.
QStringList& postgresRoles() {
    static QStringList names;
    return names;
}

// Each failed database drop is logged and the loop goes on. The role drops share one try block on
// a connection to the "postgres" database, so the first failure skips the roles that remain.
void dropPostgresDatabases() {
    ConnectionValues server;
    if (!postgresServer(server))
        return;
    for (const QString& name : std::as_const(postgresDatabases())) {
        try {
            DbAdmin::DropDatabase(server, name);
        } catch (const DataError& e) {
            qWarning("No se pudo borrar la base de prueba %s: %s", qPrintable(name),
                     qPrintable(e.description()));
        }
    }
    postgresDatabases().clear();
    if (postgresRoles().isEmpty())
        return;
    try {
        server.database = QStringLiteral("postgres");
        auto admin = Connection::open(server);
        for (const QString& role : std::as_const(postgresRoles()))
            admin->execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    } catch (const DataError& e) {
        qWarning("No se pudieron borrar los usuarios de prueba: %s", qPrintable(e.description()));
    }
    postgresRoles().clear();
}

} // namespace

// SQLite is always available. PostgreSQL is available only when KT410_TEST_PG is set, and a
// malformed value throws here too.
bool TestDb::available(Kind kind) {
    if (kind == Kind::Sqlite)
        return true;
    ConnectionValues server;
    return postgresServer(server);
}

ConnectionValues TestDb::freshDatabase(Kind kind) {
    ConnectionValues values;
    if (kind == Kind::Sqlite) {
        auto folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            throw DataError(DataError::DatabaseFailure,
                            QStringLiteral("No se pudo crear una carpeta temporal."));
        values.server = QStringLiteral("sqlite");
        values.database = folder->filePath(QStringLiteral("kt410.sqlite"));
        // Moving the folder into the static list keeps it alive. A QTemporaryDir removes its
        // folder when it is destroyed, and that would delete the database.
        sqliteFolders().push_back(std::move(folder));
        return values;
    }
    if (!postgresServer(values))
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("KT410_TEST_PG no nombra un servidor PostgreSQL."));
    // The process id plus a random 64-bit value in base 36 keep names apart across parallel runs
    // and across calls.
    const QString name = QStringLiteral("kt410_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 0, 36);
    DbAdmin::CreateDatabase(values, name);
    // The cleanup is registered only when the first database is made. The name is recorded only
    // after CreateDatabase succeeds.
    if (postgresDatabases().isEmpty())
        qAddPostRoutine(dropPostgresDatabases);
    postgresDatabases() << name;
    values.database = name;
    return values;
}

std::unique_ptr<Connection> TestDb::create(Kind kind, bool demo) {
    auto connection = Connection::create(freshDatabase(kind));
    DbAdmin::CreateSchema(*connection);
    if (demo)
        DbAdmin::LoadDemo(*connection);
    return connection;
}

ConnectionValues TestDb::loginRole(Connection& owner, const QString& group) {
    // The role script comes from the Qt resources, and its statements run one by one on the owner
    // connection at every call.
    QFile script(QStringLiteral(":/db/roles_pg.sql"));
    if (!script.open(QIODevice::ReadOnly))
        throw DataError(DataError::DatabaseFailure, QStringLiteral("Falta db/roles_pg.sql."));
    for (const QString& statement : SplitSqlScript(QString::fromUtf8(script.readAll())))
        owner.execute(statement);
    ConnectionValues values = owner.values();
    values.user = QStringLiteral("kt410_t_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    values.password = QStringLiteral("c%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    // This registers the cleanup only if neither list has entries yet, so dropPostgresDatabases is
    // registered once whichever helper runs first.
    if (postgresRoles().isEmpty() && postgresDatabases().isEmpty())
        qAddPostRoutine(dropPostgresDatabases);
    postgresRoles() << values.user;
    // A role's password is no bound value in PostgreSQL: it is made of
    // letters and digits only.
    owner.execute(
        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(values.user, values.password));
    // "-" grants nothing, an empty group grants read access to the public schema, and any other
    // value is granted as a role.
    if (group == QLatin1String("-")) {
        // no rights at all
    } else if (group.isEmpty()) {
        owner.execute(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(values.user));
        owner.execute(
            QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(values.user));
    } else {
        owner.execute(QStringLiteral("GRANT %1 TO %2").arg(group, values.user));
    }
    return values;
}

// When KT410_TEST_PG_ROLE is "operador", the session uses a new kt410_operador login in place of
// the owner. Assigning the new connection destroys the owner's.
void TestDb::attachSession(Kind kind, bool demo) {
    auto connection = create(kind, demo);
    if (kind == Kind::Postgres &&
        qEnvironmentVariable("KT410_TEST_PG_ROLE") == QLatin1String("operador")) {
        const ConnectionValues operador = loginRole(*connection, QStringLiteral("kt410_operador"));
        // The fixtures write their own rows into the tables the screens only
        // read (look-ups, parameters, the journal) through the session: those
        // rights are the test's, beside the recipe's.
        connection->execute(
            QStringLiteral("GRANT INSERT, UPDATE, DELETE ON TA_PARAMETROS, TA_ESTADOS, "
                           "TA_PAISES, TA_TIPODOCUMENTO, TA_CONDIVA, TA_CATEGORIA, "
                           "TA_CONDCPRAVTA, TA_CCOSTO, TA_RANGOS_DATOS_ADIC, TA_VISTAS, "
                           "MV_ASIENTOS, MV_ASIENTOSCCOSTO, \"MA_CASH-DETALLE\" TO %1")
                .arg(operador.user));
        connection = Connection::open(operador);
    }
    // The values are read from the final connection, so the session and parameters carry the
    // operador login when the connection was switched.
    const ConnectionValues values = connection->values();
    SessionInfo& session = SessionInfo::instance();
    session.server = values.server;
    session.database = values.database;
    session.user = values.user;
    session.password = values.password;
    session.Attach(std::move(connection));

    SystemParams& params = SystemParams::instance();
    params.SetServer(values.server);
    params.SetDatabase(values.database);
    params.SetConnectionText(session.ConnectionText());
    params.SetUser(values.user);
    params.SetPassword(values.password);
    // Parameters are loaded after the server, database and login are set.
    params.LoadParams();

    ScriptedDialogs::installNew();
}
