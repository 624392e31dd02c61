#include "testdb.h"

#include "dataerror.h"
#include "dbadmin.h"
#include "scripteddialogs.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

// Temporary folders of the SQLite databases: kept until the process ends, as
// connections and sessions may outlive the test function that made them.
std::vector<std::unique_ptr<QTemporaryDir>>& sqliteFolders() {
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

// The server KT410_TEST_PG names: "HOST:PORT:USER[:PASSWORD]".
bool postgresServer(ConnectionValues& server) {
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
}

} // namespace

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
        sqliteFolders().push_back(std::move(folder));
        return values;
    }
    if (!postgresServer(values))
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("KT410_TEST_PG no nombra un servidor PostgreSQL."));
    const QString name = QStringLiteral("kt410_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 0, 36);
    DbAdmin::CreateDatabase(values, name);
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

void TestDb::attachSession(Kind kind, bool demo) {
    auto connection = create(kind, demo);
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
    params.LoadParams();

    ScriptedDialogs::installNew();
}
