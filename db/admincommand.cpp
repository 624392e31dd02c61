#include "admincommand.h"

#include "connection.h"
#include "dataerror.h"
#include "dbadmin.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char* const Usage =
    "Uso:\n"
    "  kt410-admin create [--demo] sqlite:ARCHIVO\n"
    "  kt410-admin create [--demo] pg:SERVIDOR[:PUERTO] BASE USUARIO\n"
    "  kt410-admin create [--demo] odbc:ORIGEN [BASE [USUARIO]]\n"
    "  kt410-admin path\n"
    "  kt410-admin --help | --version\n"
    "create crea el esquema de kt410 en una base nueva o vacía (una base de PostgreSQL\n"
    "que no existe se crea); --demo le agrega la empresa de demostración. path muestra\n"
    "el archivo de la base SQLite propia de kt410.\n"
    "La contraseña se toma de la variable de entorno KT410_PASSWORD.\n"
    "Códigos de salida: 0 hecho, 1 no se pudo (el motivo sale por la salida de errores),\n"
    "2 uso equivocado.\n";

struct Target {
    ConnectionValues values;
    QString shown; // what the messages call it
};

bool parseTarget(const QStringList& args, Target& target) {
    if (args.isEmpty())
        return false;
    const QString first = args.first();
    ConnectionValues& v = target.values;
    v.password = qEnvironmentVariable("KT410_PASSWORD");
    if (first.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        if (args.size() != 1 || first.size() <= 7)
            return false;
        v.server = QStringLiteral("sqlite");
        v.database = first.mid(7);
        target.shown = QStringLiteral("SQLite \"%1\"").arg(v.database);
        return true;
    }
    if (first.startsWith(QLatin1String("pg:"), Qt::CaseInsensitive)) {
        if (args.size() != 3)
            return false;
        v.server = first;
        v.database = args.at(1);
        v.user = args.at(2);
        target.shown = QStringLiteral("PostgreSQL \"%1\" en %2").arg(v.database, first.mid(3));
        return true;
    }
    if (first.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        if (args.size() > 3)
            return false;
        v.server = first;
        v.database = args.value(1);
        v.user = args.value(2);
        target.shown = QStringLiteral("ODBC \"%1\"").arg(first.mid(5));
        return true;
    }
    return false;
}

// Opens the target, creating the SQLite file or the PostgreSQL database
// when it does not exist yet.
std::unique_ptr<Connection> openTarget(const Target& target, bool& createdFile) {
    const ConnectionValues& v = target.values;
    if (v.server == QLatin1String("sqlite")) {
        createdFile = !QFileInfo::exists(v.database);
        return Connection::create(v);
    }
    if (!v.server.startsWith(QLatin1String("pg:"), Qt::CaseInsensitive))
        return Connection::open(v);
    try {
        return Connection::open(v);
    } catch (const DataError& openError) {
        bool exists = true;
        try {
            exists = DbAdmin::DatabaseExists(v, v.database);
        } catch (const DataError&) {
            throw openError; // the server itself cannot be reached
        }
        if (exists)
            throw;
    }
    DbAdmin::CreateDatabase(v, v.database);
    return Connection::open(v);
}

int create(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    const bool demo = rest.removeAll(QStringLiteral("--demo")) > 0;
    Target target;
    if (!parseTarget(rest, target)) {
        err << Usage;
        return 2;
    }
    bool createdFile = false;
    try {
        auto db = openTarget(target, createdFile);
        if (DbAdmin::HasTables(*db)) {
            err << QStringLiteral("kt410-admin: la base de datos %1 ya tiene tablas; el esquema "
                                  "sólo se crea en una base vacía.\n")
                       .arg(target.shown);
            return 1;
        }
        DbAdmin::CreateSchema(*db);
        if (demo)
            DbAdmin::LoadDemo(*db);
    } catch (const DataError& e) {
        // A file this run created and could not fill is not left behind.
        if (createdFile)
            QFile::remove(target.values.database);
        err << QStringLiteral("kt410-admin: no se pudo crear la base de datos %1: %2\n")
                   .arg(target.shown, e.description());
        return 1;
    }
    out << QStringLiteral("Base de datos %1 creada%2.\n")
               .arg(target.shown,
                    demo ? QStringLiteral(" con la empresa de demostración") : QString());
    return 0;
}

} // namespace

int RunAdminCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString command = arguments.value(0);
    if (arguments.size() == 1 &&
        (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
        out << Usage;
        return 0;
    }
    if (command == QLatin1String("create"))
        return create(arguments.mid(1), out, err);
    if (command == QLatin1String("path") && arguments.size() == 1) {
        out << DbAdmin::DefaultDatabasePath() << '\n';
        return 0;
    }
    err << Usage;
    return 2;
}
