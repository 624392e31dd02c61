/*
 * Opens a Qt SQL connection to SQLite, PostgreSQL or an ODBC source from ConnectionValues and runs
 * statements and transactions on it. connect picks and fills the driver from the server text,
 * opens it under a numbered Qt connection name, and chooses the dialect. Every statement goes
 * through run, which first calls ready to refuse work in a failed transaction or to reconnect
 * after a lost connection, and which keeps prepared queries for reuse. Failures pass through fail,
 * which marks an open transaction failed and rolls it back at once. begin, commit and rollback
 * count nesting in depth_, and only the outermost level reaches the server.
 */
#include "connection.h"

#include "columns.h"
#include "dialectfactory.h"
#include "pgprobe.h"
#include "sqlerrors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <atomic>

#ifdef KT410_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace {

QString nextQtName() {
    // Each call yields a new name, so connections open at the same time, even from several
    // threads, never share a Qt registration.
    static std::atomic<int> counter{0};
    return QStringLiteral("kt410-data-%1").arg(++counter);
}

} // namespace

// A connection text or a driver's message shows the value of a password key
// ("PWD=…", "Password=…", braced or not) as "****" and leaves every other
// character as it was. The program never puts the password into a message;
// this covers drivers that echo the connection text.
QString MaskPasswords(const QString& text) {
    // PWD or PASSWORD as a whole word, with blanks allowed around "=". The value is either braced,
    // where "}}" is a literal brace and the closing brace may be missing, or runs up to the next
    // ";". Example: "UID=a;PWD={x;y};DSN=b" becomes "UID=a;PWD=****;DSN=b".
    static const QRegularExpression key(
        QStringLiteral("\\b(PWD|PASSWORD)(\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(key, QStringLiteral("\\1\\2****"));
    return masked;
}

QString CheckedSslMode(const QString& text) {
    // Only the four listed modes pass, lower-cased; anything else gives empty text, which callers
    // read as no valid mode.
    const QString mode = text.trimmed().toLower();
    for (const char* known : {"disable", "require", "verify-ca", "verify-full"})
        if (mode == QLatin1String(known))
            return mode;
    return {};
}

namespace {

[[noreturn]] void refuse(const QString& text) {
    // Every refusal of connection values is a DatabaseFailure.
    throw DataError(DataError::DatabaseFailure, text);
}

// An ODBC connect-string value, braced when it holds characters that would
// end or confuse the attribute.
QString odbcValue(const QString& value) {
    // Plain values go as they are. A value with a leading or trailing blank, or any of ; { } =, is
    // braced with each "}" doubled: "a;b}" becomes "{a;b}}}".
    static const QString special = QStringLiteral(";{}=");
    bool plain = !value.startsWith(u' ') && !value.endsWith(u' ');
    for (QChar c : value)
        plain = plain && !special.contains(c);
    if (plain)
        return value;
    QString inner = value;
    inner.replace(u'}', QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

DbKind kindByName(const QString& dbmsName) {
    // Matched by substring on the reported name; a name holding neither falls back to SqlServer.
    if (dbmsName.contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return DbKind::Sqlite;
    if (dbmsName.contains(QLatin1String("postgres"), Qt::CaseInsensitive))
        return DbKind::Postgres;
    return DbKind::SqlServer;
}

// The database behind an ODBC source decides the dialect.
DbKind odbcKind(const QSqlDatabase& db) {
    // Qt's own classification comes first. A database it cannot place is asked for its name
    // through the native handle when ODBC headers are built in, and SqlServer remains the
    // fallback.
    switch (db.driver()->dbmsType()) {
    case QSqlDriver::PostgreSQL:
        return DbKind::Postgres;
    case QSqlDriver::SQLite:
        return DbKind::Sqlite;
    case QSqlDriver::MSSqlServer:
    case QSqlDriver::Sybase:
        return DbKind::SqlServer;
    default:
        break;
    }
#ifdef KT410_HAVE_ODBC
    const QVariant handle = db.driver()->handle();
    if (handle.isValid()) {
        SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(handle.constData());
        SQLCHAR name[128] = {};
        SQLSMALLINT length = 0;
        if (hdbc && SQL_SUCCEEDED(SQLGetInfoA(hdbc, SQL_DBMS_NAME, name, sizeof name, &length)))
            return kindByName(QString::fromLatin1(reinterpret_cast<const char*>(name)));
    }
#endif
    return DbKind::SqlServer;
}

// What prepareTarget learned from the values: the Qt driver, a description for messages, the
// dialect kind (provisional for ODBC until the source is open) and, for PostgreSQL, the values a
// second libpq attempt needs.
struct Target {
    QString driver;
    QString description; // what the messages call it (never the password)
    DbKind kind = DbKind::Sqlite;
    bool odbc = false;
    PgProbe::Values pg; // PostgreSQL: what libpq is asked for
};

Target sqliteTarget(QSqlDatabase& db, const ConnectionValues& values, bool createFile) {
    const QString path = values.database.trimmed();
    if (path.isEmpty())
        refuse(QStringLiteral("Falta el nombre del archivo de la base de datos SQLite."));
    const QFileInfo info(path);
    if (info.isDir())
        refuse(QStringLiteral("\"%1\" es una carpeta, no una base de datos SQLite.").arg(path));
    // SQLite creates a missing file on open, so a missing one is accepted only when createFile
    // asks for it.
    if (!createFile && !info.exists())
        refuse(QStringLiteral("No existe la base de datos SQLite \"%1\".").arg(path));
    db.setDatabaseName(path);
    // Waits up to 5000 ms on a locked database before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return {QStringLiteral("QSQLITE"),
            QStringLiteral("SQLite \"%1\"").arg(path),
            DbKind::Sqlite,
            false,
            {}};
}

Target postgresTarget(QSqlDatabase& db, const ConnectionValues& values) {
    // mid(3) drops the "pg:" prefix and the last colon splits off the port: "pg:db1:5433" gives
    // host db1 and port 5433, while "pg:db1" keeps 5432.
    const QString address = values.server.trimmed().mid(3).trimmed();
    QString host = address;
    int port = 5432;
    const int colon = address.lastIndexOf(u':');
    if (colon >= 0) {
        host = address.left(colon).trimmed();
        bool ok = false;
        port = address.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            refuse(QStringLiteral("El puerto \"%1\" del servidor PostgreSQL no es válido.")
                       .arg(address.mid(colon + 1)));
    }
    if (host.isEmpty())
        refuse(QStringLiteral("Falta el servidor PostgreSQL: use pg:SERVIDOR[:PUERTO]."));
    if (values.database.trimmed().isEmpty())
        refuse(QStringLiteral("Falta el nombre de la base de datos PostgreSQL."));
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(values.database.trimmed());
    db.setUserName(values.user);
    db.setPassword(values.password);
    const QString mode =
        values.sslMode.trimmed().isEmpty() ? QString() : CheckedSslMode(values.sslMode);
    // A mode that is given but is not one of the four is refused rather than ignored.
    if (!values.sslMode.trimmed().isEmpty() && mode.isEmpty())
        refuse(QStringLiteral("El modo de cifrado \"%1\" no es válido: use disable, require, "
                              "verify-ca o verify-full.")
                   .arg(values.sslMode.trimmed()));
    // libpq waits at most 10 seconds for the server; a checked mode is passed on as sslmode.
    db.setConnectOptions(mode.isEmpty() ? QStringLiteral("connect_timeout=10")
                                        : QStringLiteral("connect_timeout=10;sslmode=") + mode);
    Target target{
        QStringLiteral("QPSQL"),
        QStringLiteral("PostgreSQL \"%1\" en %2:%3").arg(values.database.trimmed(), host).arg(port),
        DbKind::Postgres,
        false,
        {}};
    // Without a mode, libpq's PGSSLMODE holds: a refusal is told by it too.
    const QString probed =
        mode.isEmpty() ? CheckedSslMode(qEnvironmentVariable("PGSSLMODE")) : mode;
    // Kept for refusePostgres, which repeats the attempt with these values.
    target.pg = {host, values.database.trimmed(), values.user, values.password, probed, port, 10};
    return target;
}

Target odbcTarget(QSqlDatabase& db, const ConnectionValues& values) {
    const QString server = values.server.trimmed();
    // The source is what follows "odbc:", or the whole text when it began with "driver=".
    const QString source = server.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)
                               ? server.mid(5).trimmed()
                               : server;
    if (source.isEmpty())
        refuse(QStringLiteral("Falta el origen de datos ODBC: use odbc:ORIGEN."));
    // Any "=" marks a full connect string; otherwise the source is a data source name.
    const bool connectString = source.contains(u'=');
    // Adds "KEY=value" after a ";" (added only when missing), with the value braced as odbcValue
    // decides.
    const auto append = [](QString& text, const char* key, const QString& value) {
        if (!text.endsWith(u';'))
            text += u';';
        text += QLatin1String(key) + u'=' + odbcValue(value);
    };
    if (connectString) {
        QString text = source;
        // A DATABASE already in the connect string is left as given; user and password are
        // appended whenever they are set.
        if (!values.database.trimmed().isEmpty() &&
            !text.contains(QLatin1String("DATABASE="), Qt::CaseInsensitive))
            append(text, "DATABASE", values.database.trimmed());
        if (!values.user.isEmpty())
            append(text, "UID", values.user);
        if (!values.password.isEmpty())
            append(text, "PWD", values.password);
        db.setDatabaseName(text);
    } else {
        // Qt's driver puts "DSN=" before a name itself, unless the text holds
        // "DRIVER=" or "SERVER="; it then adds ";UID=" and ";PWD=" with the
        // user and password as given, so those go braced where they must.
        QString text = odbcValue(source);
        // Example: source Ventas with database X gives "Ventas;DATABASE=X".
        if (!values.database.trimmed().isEmpty())
            append(text, "DATABASE", values.database.trimmed());
        // Text holding DRIVER= or SERVER= would get no DSN= prefix from Qt, so the prefix is added
        // here.
        if (text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
            text.prepend(QStringLiteral("DSN="));
        db.setDatabaseName(text);
        if (!values.user.isEmpty())
            db.setUserName(odbcValue(values.user));
        if (!values.password.isEmpty())
            db.setPassword(odbcValue(values.password));
    }
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    // A connect string is never quoted in messages, since it may hold the password.
    const QString description = connectString ? QStringLiteral("ODBC (cadena de conexión)")
                                              : QStringLiteral("ODBC \"%1\"").arg(source);
    // SqlServer is provisional: connect asks odbcKind once the source is open.
    return {QStringLiteral("QODBC"), description, DbKind::SqlServer, true, {}};
}

// A PostgreSQL connection refused: libpq, asked once more, tells a missing or
// wrong password and a failed encrypted channel, said plainly.
[[noreturn]] void refusePostgres(const Target& target, const QString& reason) {
    const PgProbe::Values& pg = target.pg;
    const QString opening =
        QStringLiteral("No se pudo abrir la base de datos %1: ").arg(target.description);
    const QString who = pg.user.isEmpty() ? QStringLiteral("del usuario")
                                          : QStringLiteral("del usuario \"%1\"").arg(pg.user);
    // A fresh libpq attempt classifies the refusal; Connected and Other fall back to the driver's
    // own reason.
    switch (PgProbe::attempt(pg)) {
    case PgProbe::Outcome::PasswordRequired:
        throw DataError(DataError::PasswordRequired,
                        opening + QStringLiteral("el servidor pide la contraseña %1 y no se dio "
                                                 "ninguna.")
                                      .arg(who));
    case PgProbe::Outcome::PasswordRefused:
        throw DataError(DataError::PasswordRefused,
                        opening +
                            QStringLiteral("el servidor no aceptó la contraseña %1.").arg(who));
    case PgProbe::Outcome::SecureChannel: {
        // Which check failed, asked of the server step by step, without the password.
        const QString mode = QStringLiteral(" (modo %1)").arg(pg.sslMode);
        QString why;
        // If the channel fails even with plain require, the server offers no encryption. For
        // verify-full, success with verify-ca means the certificate is trusted but names another
        // host. Otherwise the certificate's signer is not trusted.
        if (!PgProbe::channelStands(pg, QStringLiteral("require")))
            why = QStringLiteral("el servidor no ofrece una conexión cifrada");
        else if (pg.sslMode == QLatin1String("verify-full") &&
                 PgProbe::channelStands(pg, QStringLiteral("verify-ca")))
            why = QStringLiteral("el certificado del servidor no es el del nombre \"%1\"")
                      .arg(pg.host);
        else
            why = QStringLiteral("el certificado del servidor no está firmado por una autoridad "
                                 "de confianza (PGSSLROOTCERT, o ~/.postgresql/root.crt)");
        // refuse never returns, so this case does not fall into the next.
        refuse(opening + why + mode + QStringLiteral(". Detalle: ") + reason);
    }
    case PgProbe::Outcome::Connected:
    case PgProbe::Outcome::Other:
        break;
    }
    refuse(opening + reason);
}

// Fills db for the values; throws on values that name nothing usable.
Target prepareTarget(const QString& qtName, const ConnectionValues& values, bool createFile) {
    const QString server = values.server.trimmed();
    const QString lower = server.toLower();
    QString driver;
    // The server text picks the driver, compared without regard to case: empty or sqlite for
    // SQLite, pg: for PostgreSQL, odbc: or a driver= connect string for ODBC. A refused text is
    // masked because a driver= string may carry a password.
    if (lower.isEmpty() || lower == QLatin1String("sqlite"))
        driver = QStringLiteral("QSQLITE");
    else if (lower.startsWith(QLatin1String("pg:")))
        driver = QStringLiteral("QPSQL");
    else if (lower.startsWith(QLatin1String("odbc:")) || lower.startsWith(QLatin1String("driver=")))
        driver = QStringLiteral("QODBC");
    else
        refuse(QStringLiteral("El servidor \"%1\" no es válido: use sqlite, pg:SERVIDOR[:PUERTO] "
                              "u odbc:ORIGEN.")
                   .arg(MaskPasswords(server)));
    // An SSL mode is refused for anything but PostgreSQL instead of being silently dropped.
    if (!values.sslMode.trimmed().isEmpty() && driver != QLatin1String("QPSQL"))
        refuse(QStringLiteral("El modo de cifrado (@SSL, --ssl) sólo se aplica a PostgreSQL "
                              "(pg:SERVIDOR); el de un origen ODBC se configura en el origen."));
    // Checked before registering, so a missing driver adds no Qt connection.
    if (!QSqlDatabase::isDriverAvailable(driver))
        refuse(QStringLiteral("El controlador %1 de Qt no está instalado.").arg(driver));

    // Registered under qtName; connect removes the registration again if anything later throws.
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, qtName);
    if (driver == QLatin1String("QSQLITE"))
        return sqliteTarget(db, values, createFile);
    if (driver == QLatin1String("QPSQL"))
        return postgresTarget(db, values);
    return odbcTarget(db, values);
}

} // namespace

Connection::Connection(QString qtName, ConnectionValues values, std::unique_ptr<Dialect> dialect)
    : qtName_(std::move(qtName)), values_(std::move(values)), dialect_(std::move(dialect)) {}

// Only SQLite reads createFile: open needs an existing file, while create accepts a missing one.
std::unique_ptr<Connection> Connection::open(const ConnectionValues& values) {
    return connect(values, false);
}

std::unique_ptr<Connection> Connection::create(const ConnectionValues& values) {
    return connect(values, true);
}

std::unique_ptr<Connection> Connection::connect(const ConnectionValues& values, bool createFile) {
    const QString qtName = nextQtName();
    // Whatever goes wrong, the Qt connection name is given back.
    struct Registration {
        QString name;
        bool keep = false;
        // Runs on every exit from connect; keep is set only once the Connection owns the name, and
        // its destructor then removes it.
        ~Registration() {
            if (!keep && QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        }
    } registration{qtName};

    Target target;
    {
        target = prepareTarget(qtName, values, createFile);
        QSqlDatabase db = QSqlDatabase::database(qtName, false);
        if (!db.open()) {
            const QString reason = MaskPasswords(db.lastError().text());
            // The handle is released before throwing, so the registration's removeDatabase finds
            // the connection no longer in use.
            db = QSqlDatabase();
            // refusePostgres explains a PostgreSQL refusal further; other drivers give their
            // masked text.
            if (target.driver == QLatin1String("QPSQL"))
                refusePostgres(target, reason.trimmed());
            refuse(QStringLiteral("No se pudo abrir la base de datos %1: %2")
                       .arg(target.description, reason.trimmed()));
        }
        // Only once the source is open can ODBC tell which database it reaches.
        if (target.odbc)
            target.kind = odbcKind(db);
    }

    std::unique_ptr<Connection> connection(
        new Connection(qtName, values, makeDialect(target.kind)));
    registration.keep = true;
    connection->odbc_ = target.odbc;
    if (target.kind == DbKind::Sqlite) {
        try {
            // Foreign keys are a per-connection SQLite setting, so they are turned on at each
            // open.
            connection->execute(QStringLiteral("PRAGMA foreign_keys=ON"));
            // Reading the catalogue tells a database from any other file.
            connection->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        } catch (const DataError& e) {
            // Reported as an opening failure; the Connection is destroyed on the way out and
            // removes the Qt name.
            throw DataError(DataError::DatabaseFailure,
                            QStringLiteral("No se pudo abrir la base de datos %1: %2")
                                .arg(target.description, e.description()));
        }
    }
    return connection;
}

Connection::~Connection() {
    prepared_.clear(); // statements go before their connection
    {
        QSqlDatabase db = QSqlDatabase::database(qtName_, false);
        // A transaction still open at destruction is rolled back before the close.
        if (depth_ > 0 && db.isOpen())
            db.rollback();
        db.close();
    }
    // The db handle's scope has ended, so removeDatabase sees no copy still in use.
    QSqlDatabase::removeDatabase(qtName_);
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(qtName_, false);
}

namespace {
// Thrown for any work or commit after a statement of the transaction has failed.
DataError doomedTransaction() {
    return DataError(DataError::DatabaseFailure,
                     QStringLiteral("La transacción se deshizo entera porque una de sus "
                                    "operaciones falló."));
}
} // namespace

void Connection::fail(const DataError& error) {
    // A lost connection is remembered so that the next ready reconnects.
    if (error.number() == DataError::ConnectionLost)
        lost_ = true;
    // Only the first failure of a transaction rolls back. rolledBack_ records whether that
    // happened, and a lost connection counts as rolled back.
    if (depth_ > 0 && !failed_) {
        failed_ = true;
        // At once, so that nothing more runs in a transaction the server has
        // aborted (PostgreSQL also refuses to free the failed statement there).
        rolledBack_ = lost_ || database().rollback();
    }
    throw error;
}

DataError Connection::lostOr(const DataError& error) {
    // Only a generic failure on a server database is tested. If SELECT 1 still runs, the error
    // stands; if it fails as a lost connection, or outside ODBC with no native code, the error
    // becomes ConnectionLost and keeps its description.
    if (kind() == DbKind::Sqlite || error.number() != DataError::DatabaseFailure)
        return error;
    QSqlQuery probe(database());
    if (probe.exec(QStringLiteral("SELECT 1")))
        return error;
    // QPSQL gives no SQLSTATE when no server answered.
    const bool gone = toDataError(probe, odbc_).number() == DataError::ConnectionLost ||
                      (!odbc_ && probe.lastError().nativeErrorCode().isEmpty());
    return gone ? DataError(DataError::ConnectionLost, error.description()) : error;
}

void Connection::fail(const QSqlQuery& query) {
    fail(lostOr(toDataError(query, odbc_)));
}

void Connection::ready() {
    // In a failed transaction every statement is refused until the outermost commit or rollback
    // ends it.
    if (depth_ > 0 && failed_)
        throw lost_ ? DataError(DataError::ConnectionLost,
                                QStringLiteral("Se perdió la conexión durante la transacción."))
                    : doomedTransaction();
    // Outside that, a lost connection is reopened. A failed reopen throws and leaves lost_ set, so
    // the next call tries again.
    if (!lost_)
        return;
    forgetSchema(); // kept statements belong to the connection being closed
    QSqlDatabase db = database();
    db.close();
    if (!db.open())
        throw DataError(DataError::ConnectionLost,
                        QStringLiteral("No se pudo volver a conectar: %1")
                            .arg(MaskPasswords(db.lastError().text()).trimmed()));
    lost_ = false;
}

// QPSQL would send a date-time as an instant in the client's zone, which the
// server turns into its own zone's wall-clock time: the wall-clock text goes
// instead, as SQLite stores it.
QVariant Connection::bindable(const QVariant& value) const {
    // Flags go as 1 or 0 to every kind.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // ODBC and SQL Server receive the QDateTime itself.
    if (value.typeId() == QMetaType::QDateTime && !odbc_ && kind() != DbKind::SqlServer)
        return sqliteDateTime(value.toDateTime());
    return value;
}

void Connection::forgetSchema() {
    // Drops the kept prepared queries and the cached catalogue and facts together.
    prepared_.clear();
    catalogue_.clear();
    facts_.clear();
}

namespace {
Connection::FaultHook& faultHook() {
    // One hook for the whole program, empty until setFaultHook sets it.
    static Connection::FaultHook hook;
    return hook;
}
std::optional<DataError> injectedFault(const QString& step) {
    // The hook sees the SQL text, or COMMIT and COMMITTED around a commit; an error it returns is
    // raised as though that step had failed.
    return faultHook() ? faultHook()(step) : std::nullopt;
}
} // namespace

void Connection::setFaultHook(FaultHook hook) {
    faultHook() = std::move(hook);
}

Connection::Ran Connection::run(const QString& sql, const QVariantList& binds) {
    ready();
    // An injected fault goes through fail like a real one and marks the transaction failed.
    if (const std::optional<DataError> fault = injectedFault(sql))
        fail(*fault);
    if (binds.isEmpty()) {
        // Unprepared, so that statements PostgreSQL cannot prepare also run.
        auto query = std::make_shared<QSqlQuery>(database());
        query->setForwardOnly(true);
        // CREATE, ALTER or DROP may change what kept statements and cached facts describe, so
        // those are dropped before the statement runs.
        static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (ddl.match(sql).hasMatch())
            forgetSchema();
        if (!query->exec(sql))
            fail(*query);
        return Ran(std::move(query), false);
    }
    // ODBC drivers are left to prepare each statement afresh. A kept query
    // still in use (a statement run again while its rows are being read)
    // leaves this run a query of its own.
    constexpr int kKept = 64;
    std::shared_ptr<QSqlQuery> query;
    bool kept = false;
    if (!odbc_) {
        const auto it = prepared_.constFind(sql);
        // A use_count() of 1 means only the cache holds the query, so no Ran of an earlier run is
        // still reading its rows.
        if (it != prepared_.constEnd() && it->use_count() == 1) {
            query = *it;
            kept = true;
        }
    }
    if (!query) {
        query = std::make_shared<QSqlQuery>(database());
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            fail(*query);
        // A statement that is cached but busy gets an uncached query. A full cache is emptied
        // whole rather than trimmed, so the 65th distinct statement starts a cache of one.
        if (!odbc_ && !prepared_.contains(sql)) {
            if (prepared_.size() >= kKept)
                prepared_.clear();
            prepared_.insert(sql, query);
            kept = true;
        }
    }
    // Binds are positional, each passed through bindable.
    for (int i = 0; i < binds.size(); ++i)
        query->bindValue(i, bindable(binds[i]));
    if (!query->exec()) {
        // Prepared afresh next time (the schema may have changed under it).
        if (kept)
            prepared_.remove(sql);
        fail(*query);
    }
    return Ran(std::move(query), kept);
}

int Connection::execute(const QString& sql, const QVariantList& binds) {
    Ran query = run(sql, binds);
    const int affected = query->numRowsAffected();
    // finish releases the query's result before the query is reused.
    query->finish();
    return affected;
}

// Reads an int or 64-bit payload directly, narrowing the latter to int; other types go through
// toInt.
int Connection::Row::integer(int column) const {
    const QVariant value = query_.value(column);
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    case QMetaType::LongLong:
        return int(*static_cast<const qlonglong*>(value.constData()));
    default:
        return value.toInt();
    }
}

void Connection::forEachRow(const QString& sql, const QVariantList& binds,
                            const std::function<void(const Row&)>& fn) {
    Ran query = run(sql, binds);
    const Row row(*query);
    while (query->next())
        fn(row);
    // An error met while fetching ends the loop as if the rows had run out, so it is checked
    // afterwards and raised through fail.
    if (query->lastError().isValid())
        fail(*query);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& binds) {
    Ran query = run(sql, binds);
    QVariant result;
    // The first column of the first row, or a null QVariant when the statement returns no row.
    if (query->next())
        result = query->value(0);
    query->finish();
    return result;
}

void Connection::begin() {
    // Only the outermost begin opens a server transaction; inner ones only raise depth_.
    if (depth_ == 0) {
        ready();
        QSqlDatabase db = database();
        if (!db.transaction())
            fail(lostOr(toDataError(db.lastError())));
        // A new transaction starts unfailed.
        failed_ = false;
    }
    ++depth_;
}

void Connection::commit() {
    if (depth_ == 0)
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("No hay una transacción abierta que confirmar."));
    const DataError doomed = doomedTransaction();
    // An inner commit writes nothing; it only reports that a part of the transaction already
    // failed.
    if (depth_ > 1) {
        --depth_;
        if (failed_)
            throw doomed;
        return;
    }
    QSqlDatabase db = database();
    // Depth is reset before any throw below, so the transaction is over whatever happens and the
    // next begin starts afresh.
    depth_ = 0;
    if (failed_) {
        failed_ = false;
        if (!rolledBack_) // when the statement failed, the rollback could not be done
            db.rollback();
        throw lost_ ? DataError(DataError::ConnectionLost,
                                QStringLiteral("Se perdió la conexión: no se grabó nada."))
                    : doomed;
    }
    // An injected fault at COMMIT leaves nothing written; one at COMMITTED is raised after the
    // data was committed.
    if (const std::optional<DataError> fault = injectedFault(QStringLiteral("COMMIT"))) {
        db.rollback();
        throw *fault;
    }
    // On a lost connection nothing can be rolled back; otherwise the server transaction is ended
    // before the error is thrown.
    if (!db.commit()) {
        const DataError error = lostOr(toDataError(db.lastError()));
        if (error.number() == DataError::ConnectionLost)
            lost_ = true;
        else
            db.rollback();
        throw error;
    }
    if (const std::optional<DataError> fault = injectedFault(QStringLiteral("COMMITTED")))
        throw *fault;
}

void Connection::rollback() {
    if (depth_ == 0)
        return;
    if (depth_ > 1) {
        // The outer work cannot be committed without this part.
        --depth_;
        // An inner rollback undoes the server work at once, unless a failure already did, and
        // marks the transaction failed so that the outer commit throws.
        if (!failed_)
            rolledBack_ = lost_ || database().rollback();
        failed_ = true;
        return;
    }
    depth_ = 0;
    const bool done = lost_ || (failed_ && rolledBack_); // nothing left at the server
    failed_ = false;
    if (done)
        return;
    QSqlDatabase db = database();
    if (!db.rollback())
        throw toDataError(db.lastError());
}

// Begins on construction; the work stays only if commit is called.
Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.begin();
}

Transaction::~Transaction() {
    // When not committed, the destructor rolls back, which also covers a throw between begin and
    // commit.
    if (done_)
        return;
    try {
        connection_.rollback();
    } catch (...) {
        // A destructor must not throw; the database ends the transaction anyway.
    }
}

void Transaction::commit() {
    // Set before committing: a commit that throws has already ended or rolled back its level, so
    // the destructor must not roll back again.
    done_ = true;
    connection_.commit();
}
