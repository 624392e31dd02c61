#include "admincommand.h"

#include "connection.h"
#include "csvwriter.h"
#include "dataerror.h"
#include "dbadmin.h"
#include "history.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <optional>

namespace {

const char* const Usage = "Uso:\n"
                          "  kt410-admin create [--demo] sqlite:ARCHIVO\n"
                          "  kt410-admin create [--demo] pg:SERVIDOR[:PUERTO] BASE USUARIO\n"
                          "  kt410-admin create [--demo] odbc:ORIGEN [BASE [USUARIO]]\n"
                          "  kt410-admin upgrade CONEXIÓN\n"
                          "  kt410-admin historial CONEXIÓN [--desde FECHA] [--hasta FECHA] "
                          "[--cuenta CÓDIGO]\n"
                          "  kt410-admin path\n"
                          "CONEXIÓN es sqlite:ARCHIVO, pg:SERVIDOR[:PUERTO] BASE USUARIO u "
                          "odbc:ORIGEN [BASE [USUARIO]]; FECHA, DD/MM/AAAA.\n"
                          "La contraseña se toma de la variable de entorno KT410_PASSWORD.\n";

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

int upgrade(const QStringList& args, QTextStream& out, QTextStream& err) {
    Target target;
    if (!parseTarget(args, target)) {
        err << Usage;
        return 2;
    }
    try {
        auto db = Connection::open(target.values);
        const QStringList added = DbAdmin::Upgrade(*db);
        if (added.isEmpty())
            out << QStringLiteral("La base de datos %1 ya estaba al día.\n").arg(target.shown);
        else
            out << QStringLiteral("Base de datos %1 actualizada: se agregó %2.\n")
                       .arg(target.shown, added.join(QStringLiteral(", ")));
    } catch (const DataError& e) {
        err << QStringLiteral("kt410-admin: no se pudo actualizar la base de datos %1: %2\n")
                   .arg(target.shown, e.description());
        return 1;
    }
    return 0;
}

// The value of an option ("--desde FECHA") taken out of args; false when the
// option has no value.
bool takeOption(QStringList& args, const QString& option, QString& value) {
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

std::optional<QDate> parseDay(const QString& text) {
    if (text.isEmpty())
        return QDate();
    for (const QString& format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate day = QDate::fromString(text.trimmed(), format);
        if (day.isValid())
            return day;
    }
    return std::nullopt;
}

int history(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    QString from, to, account;
    Target target;
    if (!takeOption(rest, QStringLiteral("--desde"), from) ||
        !takeOption(rest, QStringLiteral("--hasta"), to) ||
        !takeOption(rest, QStringLiteral("--cuenta"), account) || !parseTarget(rest, target)) {
        err << Usage;
        return 2;
    }
    const auto fromDay = parseDay(from), toDay = parseDay(to);
    if (!fromDay || !toDay) {
        err << QStringLiteral("kt410-admin: la fecha \"%1\" no es válida: escríbala DD/MM/AAAA.\n")
                   .arg(fromDay ? to : from);
        return 2;
    }
    try {
        auto db = Connection::open(target.values);
        const QByteArray csv =
            CsvWriter::document(History::columns(), History::read(*db, account, *fromDay, *toDay));
        // As bytes: the text stream would drop the byte-order mark.
        out.flush();
        if (QIODevice* device = out.device())
            device->write(csv);
        else
            out << QString::fromUtf8(csv);
    } catch (const DataError& e) {
        err << QStringLiteral("kt410-admin: no se pudo leer el historial de %1: %2\n")
                   .arg(target.shown, e.description());
        return 1;
    }
    return 0;
}

} // namespace

int RunAdminCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString command = arguments.value(0);
    if (command == QLatin1String("create"))
        return create(arguments.mid(1), out, err);
    if (command == QLatin1String("upgrade"))
        return upgrade(arguments.mid(1), out, err);
    if (command == QLatin1String("historial"))
        return history(arguments.mid(1), out, err);
    if (command == QLatin1String("path") && arguments.size() == 1) {
        out << DbAdmin::DefaultDatabasePath() << '\n';
        return 0;
    }
    err << Usage;
    return 2;
}
