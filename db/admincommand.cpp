/*
 * Runs the kt410-admin commands. RunAdminCommand takes out and checks --ssl, then dispatches on
 * the first argument to create, export, import, upgrade, historial or path. Each command removes
 * its own options, parses what remains as a connection with parseTarget, opens the database, and
 * reports in Spanish on out or err. Exit codes are 0 done, 1 failed and 2 wrong usage; each
 * command catches DataError and turns it into a message and code 1. parseTarget reads the
 * file-scope sslMode, so RunAdminCommand sets it before dispatching.
 */
#include "admincommand.h"

#include "chartfile.h"
#include "connection.h"
#include "csvwriter.h"
#include "dataerror.h"
#include "dbadmin.h"
#include "history.h"
#include "paddedcodes.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QTimeZone>
#include <optional>

namespace {

// Printed on err with exit code 2 on any wrong usage, and on out with code 0 for --help or -h.
const char* const Usage =
    "Uso:\n"
    "  kt410-admin create [--demo] sqlite:ARCHIVO\n"
    "  kt410-admin create [--demo] pg:SERVIDOR[:PUERTO] BASE USUARIO\n"
    "  kt410-admin create [--demo] odbc:ORIGEN [BASE [USUARIO]]\n"
    "  kt410-admin create --plan ARCHIVO.csv --niveles 1,1,2,2,2,2 [--nombre EMPRESA] CONEXIÓN\n"
    "  kt410-admin export ARCHIVO.csv CONEXIÓN\n"
    "  kt410-admin import ARCHIVO.csv CONEXIÓN [--probar] [--actualizar] [--latin1 | --utf8]\n"
    "  kt410-admin upgrade CONEXIÓN [--zona ZONA]\n"
    "  kt410-admin historial CONEXIÓN [--desde FECHA] [--hasta FECHA] [--cuenta CÓDIGO]\n"
    "  kt410-admin path\n"
    "  kt410-admin --help | --version\n"
    "Toda orden con CONEXIÓN de PostgreSQL admite --ssl MODO (disable, require, verify-ca\n"
    "o verify-full): la conexión cifrada que se pide al servidor; los certificados se\n"
    "toman de PGSSLROOTCERT, PGSSLCERT y PGSSLKEY. Sin --ssl rige PGSSLMODE.\n"
    "CONEXIÓN es sqlite:ARCHIVO, pg:SERVIDOR[:PUERTO] BASE USUARIO u odbc:ORIGEN [BASE "
    "[USUARIO]];\n"
    "FECHA, DD/MM/AAAA.\n"
    "create crea el esquema de kt410 en una base nueva o vacía (una base de PostgreSQL\n"
    "que no existe se crea); --demo le agrega la empresa de demostración y --plan el plan\n"
    "de cuentas de un archivo. export escribe el plan de cuentas en un archivo CSV; import\n"
    "agrega las cuentas de un archivo CSV, revisadas fila por fila (todo o nada). upgrade\n"
    "agrega a una base anterior lo que le falta (el historial de cambios y, en PostgreSQL,\n"
    "el índice del orden de los códigos), recorta los códigos que una versión anterior\n"
    "guardó con blancos en datos adicionales y distribuciones, y pasa las horas del\n"
    "historial a instantes, tomándolas como de la zona horaria ZONA (por omisión, la de\n"
    "esta máquina; por ejemplo America/Argentina/Buenos_Aires); historial escribe el\n"
    "historial de cambios como CSV, con las horas en la zona de esta máquina (el código,\n"
    "con o sin guiones). path muestra el archivo de la base SQLite propia de kt410.\n"
    "La contraseña se toma de la variable de entorno KT410_PASSWORD; sin ella, de las\n"
    "vías propias de PostgreSQL (PGPASSWORD, ~/.pgpass, PGSERVICE).\n"
    "Códigos de salida: 0 hecho, 1 no se pudo (el motivo sale por la salida de errores),\n"
    "2 uso equivocado.\n";

struct Target {
    ConnectionValues values;
    QString shown; // what the messages call it
};

// The --ssl mode of the command being run ("" when not given).
QString sslMode;

// Accepts sqlite:FILE alone, pg:SERVER[:PORT] followed by exactly a database and a user, and
// odbc:SOURCE with up to two more arguments. Anything else, or an empty list, is wrong usage.
bool parseTarget(const QStringList& args, Target& target) {
    if (args.isEmpty())
        return false;
    const QString first = args.first();
    ConnectionValues& v = target.values;
    // The password and the --ssl mode are filled in for every kind of connection.
    v.password = qEnvironmentVariable("KT410_PASSWORD");
    v.sslMode = sslMode;
    if (first.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        // "sqlite:" is 7 chars, so a file name must follow it: "sqlite:a.db" gives the database
        // a.db, while a bare "sqlite:" fails.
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
        // mid(3) drops the "pg:" prefix, leaving the server and port for the message.
        target.shown = QStringLiteral("PostgreSQL \"%1\" en %2").arg(v.database, first.mid(3));
        return true;
    }
    if (first.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        if (args.size() > 3)
            return false;
        v.server = first;
        // An ODBC source may come without a database or user; value() then gives empty strings.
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
        // Recorded before the file is made, so that create() later removes only a file this run
        // created.
        createdFile = !QFileInfo::exists(v.database);
        return Connection::create(v);
    }
    // ODBC connections are only opened, never created.
    if (!v.server.startsWith(QLatin1String("pg:"), Qt::CaseInsensitive))
        return Connection::open(v);
    try {
        return Connection::open(v);
    } catch (const DataError& openError) {
        bool exists = true;
        try {
            exists = DbAdmin::DatabaseExists(v, v.database);
        } catch (const DataError&) {
            // When even the existence check fails, the original open error is the one reported.
            throw openError; // the server itself cannot be reached
        }
        // throw; rethrows the open error when the database exists, since the failure was then
        // something else.
        if (exists)
            throw;
    }
    // Reached only when the database does not exist.
    DbAdmin::CreateDatabase(v, v.database);
    return Connection::open(v);
}

// Takes "--name VALUE" out of args; false when the option has no value.
bool takeOption(QStringList& args, const QString& name, QString& value) {
    // Only the first occurrence is taken. An absent option leaves value as it was, which keeps
    // defaults such as the company name. An option that comes last or has an empty value is an
    // error.
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return !value.isEmpty();
}

// "1,1,2,2,2,2": six level widths, the first not zero, that fit the code column.
bool parseWidths(const QString& text, std::array<qint16, 6>& widths) {
    // Example: "1,1,2,2,2,2" gives six widths totalling 10 and passes; "0,1,1,1,1,1" fails because
    // its first width is zero, and "5,5,5,1,0,0" because it totals 16.
    const QStringList parts = text.split(u',');
    if (parts.size() != 6)
        return false;
    int total = 0;
    for (int k = 0; k < 6; ++k) {
        bool ok = false;
        const int width = parts.at(k).trimmed().toInt(&ok);
        if (!ok || width < 0 || width > 15)
            return false;
        widths[size_t(k)] = qint16(width);
        total += width;
    }
    return widths[0] > 0 && total <= 15;
}

bool readFile(const QString& path, QByteArray& bytes, QTextStream& err) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("kt410-admin: no se pudo leer \"%1\": %2\n")
                   .arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

void printReport(const ChartFile::ImportReport& report, bool dryRun, QTextStream& out,
                 QTextStream& err) {
    for (const QString& message : report.errors)
        err << message << '\n';
    // The report may list only some of its messages; the count of the rest is given.
    if (report.errorCount > report.errors.size())
        err << QStringLiteral("... y %1 errores más.\n")
                   .arg(report.errorCount - report.errors.size());
    // Any error means nothing was saved, so this summary gives zero counts and only the number of
    // refused rows.
    if (report.errorCount > 0)
        out << QStringLiteral("Cuentas agregadas: 0, actualizadas: 0, filas rechazadas: %1. Hay "
                              "errores: no se grabó nada.\n")
                   .arg(report.refused);
    else if (dryRun)
        out << QStringLiteral("Prueba (--probar): se agregarían %1 cuentas y se actualizarían %2 "
                              "(%3 sin cambios); no se grabó nada.\n")
                   .arg(report.added)
                   .arg(report.updated)
                   .arg(report.unchanged);
    else
        out << QStringLiteral("Cuentas agregadas: %1, actualizadas: %2, sin cambios: %3, filas "
                              "rechazadas: 0.\n")
                   .arg(report.added)
                   .arg(report.updated)
                   .arg(report.unchanged);
}

int create(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    // Options are removed first, so rest ends up holding only the connection arguments.
    const bool demo = rest.removeAll(QStringLiteral("--demo")) > 0;
    QString planPath, levels, name = QStringLiteral("EMPRESA NUEVA");
    if (!takeOption(rest, QStringLiteral("--plan"), planPath) ||
        !takeOption(rest, QStringLiteral("--niveles"), levels) ||
        !takeOption(rest, QStringLiteral("--nombre"), name)) {
        err << Usage;
        return 2;
    }
    const bool plan = !planPath.isEmpty();
    std::array<qint16, 6> widths{};
    Target target;
    // --plan and --demo exclude each other, and --plan and --niveles must come together: plan !=
    // !levels.isEmpty() is true when exactly one of them is given.
    if (!parseTarget(rest, target) || (plan && demo) || plan != !levels.isEmpty() ||
        (plan && !parseWidths(levels, widths))) {
        // The widths are parsed again only to add a specific message before the usage text.
        if (plan && !levels.isEmpty() && !parseWidths(levels, widths))
            err << QStringLiteral("kt410-admin: --niveles lleva seis anchos separados por comas, "
                                  "el primero mayor que 0 y que sumen a lo sumo 15.\n");
        err << Usage;
        return 2;
    }
    QByteArray planFile;
    // The plan file is read before any database is touched, so an unreadable file creates nothing.
    if (plan && !readFile(planPath, planFile, err))
        return 1;
    bool createdFile = false;
    bool createdDatabase = false;
    // Captures the flags by reference, so it undoes whatever has been created by the time it runs.
    auto undo = [&] {
        // A database this run created and could not fill is not left behind.
        if (createdFile)
            QFile::remove(target.values.database);
        if (createdDatabase) {
            // A failed drop is ignored so that the error that led here is the one reported.
            try {
                DbAdmin::DropDatabase(target.values, target.values.database);
            } catch (const DataError&) {
            }
        }
    };
    try {
        const bool pg = target.values.server.startsWith(QLatin1String("pg:"), Qt::CaseInsensitive);
        // Only a company made from a file can fail after the database was made.
        const bool existed =
            !(pg && plan) || DbAdmin::DatabaseExists(target.values, target.values.database);
        auto db = openTarget(target, createdFile);
        createdDatabase = pg && !existed;
        // A database that already has tables is refused before anything is written.
        if (DbAdmin::HasTables(*db)) {
            err << QStringLiteral("kt410-admin: la base de datos %1 ya tiene tablas; el esquema "
                                  "sólo se crea en una base vacía.\n")
                       .arg(target.shown);
            return 1;
        }
        if (!plan) {
            DbAdmin::CreateSchema(*db);
            if (demo)
                DbAdmin::LoadDemo(*db);
        } else {
            // The schema, the company and its chart in one transaction (both
            // kinds take tables in one): a refused file leaves the database
            // as it was, ready for the mended file.
            ChartFile::ImportReport report;
            {
                Transaction transaction(*db);
                DbAdmin::CreateSchema(*db);
                DbAdmin::LoadCompany(*db, name, widths);
                // The import runs inside the transaction, so its errors decide whether the schema
                // and the company are committed too.
                report = ChartFile::Import(*db, planFile, {});
                if (report.errorCount == 0)
                    transaction.commit();
            }
            if (report.errorCount > 0) {
                printReport(report, false, out, err);
                // The connection is closed before undo deletes the file or drops the database.
                db.reset();
                undo();
                return 1;
            }
            out << QStringLiteral("Plan de cuentas de \"%1\": %2 cuentas.\n")
                       .arg(planPath)
                       .arg(report.added);
        }
    } catch (const DataError& e) {
        undo();
        err << QStringLiteral("kt410-admin: no se pudo crear la base de datos %1: %2\n")
                   .arg(target.shown, e.description());
        return 1;
    }
    // The suffix names the demo company, the company from the file, or nothing for a bare schema.
    out << QStringLiteral("Base de datos %1 creada%2.\n")
               .arg(target.shown, demo   ? QStringLiteral(" con la empresa de demostración")
                                  : plan ? QStringLiteral(" para la empresa \"%1\"").arg(name)
                                         : QString());
    return 0;
}

// Opens an existing database that has what kt410 works on.
std::unique_ptr<Connection> openExisting(const Target& target) {
    auto db = Connection::open(target.values);
    // A non-empty text names what is missing and completes the sentence of the error message.
    const QString missing = DbAdmin::MissingPieces(*db);
    if (!missing.isEmpty())
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("la base de datos %1 %2").arg(target.shown, missing));
    return db;
}

int exportChart(const QStringList& args, QTextStream& out, QTextStream& err) {
    Target target;
    // The file path comes first; everything after it is the connection.
    if (args.size() < 2 || !parseTarget(args.mid(1), target)) {
        err << Usage;
        return 2;
    }
    const QString path = args.first();
    try {
        auto db = openExisting(target);
        const QByteArray bytes = ChartFile::Export(*db);
        // The file is replaced only once complete; unbuffered, so that a full
        // disk is seen before the commit.
        QSaveFile file(path);
        // A short write or a failed commit leaves any existing file in place and is reported with
        // the file's error text.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            file.write(bytes) != bytes.size() || !file.commit()) {
            err << QStringLiteral("kt410-admin: no se pudo escribir \"%1\": %2\n")
                       .arg(path, file.errorString());
            return 1;
        }
        // The count assumes one header line and one line per account: a header plus three accounts
        // gives 4 newlines, reported as 3.
        out << QStringLiteral("Plan de cuentas exportado a \"%1\": %2 cuentas.\n")
                   .arg(path)
                   .arg(bytes.count('\n') - 1);
    } catch (const DataError& e) {
        err << QStringLiteral("kt410-admin: no se pudo exportar el plan de cuentas: %1\n")
                   .arg(e.description());
        return 1;
    }
    return 0;
}

// Trims the codes an earlier kt410 stored padded in the additional data and
// the distributions; says what it did, and false when there was nothing.
bool trimPaddedCodes(Connection& db, QTextStream& out, QTextStream& err) {
    const PaddedCodes::Result result = PaddedCodes::Trim(db);
    for (const QString& row : result.collisions)
        err << QStringLiteral("kt410-admin: no se recortaron los códigos de %1: sería otra fila "
                              "que ya está.\n")
                   .arg(row);
    if (result.trimmed > 0)
        out << QStringLiteral("Códigos con blancos recortados en %1 filas de datos adicionales y "
                              "distribuciones.\n")
                   .arg(result.trimmed);
    // Collisions count as something done, so upgrade does not then call the database already up to
    // date.
    return result.trimmed > 0 || !result.collisions.isEmpty();
}

int upgrade(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    QString zoneName;
    Target target;
    if (!takeOption(rest, QStringLiteral("--zona"), zoneName) || !parseTarget(rest, target)) {
        err << Usage;
        return 2;
    }
    // The history's earlier times were written on the clocks of the machines
    // that saved: by default this one's zone is taken for all of them.
    if (zoneName.isEmpty())
        zoneName = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // An unknown zone is wrong usage and stops the command before any connection is made.
    const QTimeZone zone(zoneName.toUtf8());
    if (!zone.isValid()) {
        err << QStringLiteral("kt410-admin: la zona horaria \"%1\" no existe: dé su nombre "
                              "(por ejemplo America/Argentina/Buenos_Aires o UTC).\n")
                   .arg(zoneName);
        return 2;
    }
    try {
        auto db = Connection::open(target.values);
        const DbAdmin::UpgradeReport report = DbAdmin::Upgrade(*db, zone);
        // The codes are trimmed even when Upgrade had nothing to add.
        const bool trimmed = trimPaddedCodes(*db, out, err);
        // The up-to-date message appears only when nothing was added, converted or trimmed.
        if (report.added.isEmpty() && !report.converted && !trimmed)
            out << QStringLiteral("La base de datos %1 ya estaba al día.\n").arg(target.shown);
        if (!report.added.isEmpty())
            out << QStringLiteral("Base de datos %1 actualizada: se agregó %2.\n")
                       .arg(target.shown, report.added.join(QStringLiteral(", ")));
        // converted is set only when history entries were converted; a single entry gets the
        // singular wording.
        if (report.converted)
            out << QStringLiteral("Historial: se tomaron sus fechas y horas como de la zona "
                                  "horaria %1 y %2.\n")
                       .arg(QString::fromUtf8(zone.id()),
                            *report.converted == 1 ? QStringLiteral("se convirtió 1 entrada")
                                                   : QStringLiteral("se convirtieron %1 entradas")
                                                         .arg(*report.converted));
    } catch (const DataError& e) {
        err << QStringLiteral("kt410-admin: no se pudo actualizar la base de datos %1: %2\n")
                   .arg(target.shown, e.description());
        return 1;
    }
    return 0;
}

int importChart(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList rest = args;
    ChartFile::ImportOptions options;
    // Flags are removed wherever they appear, before the file and the connection are taken from
    // what is left.
    options.dryRun = rest.removeAll(QStringLiteral("--probar")) > 0;
    options.update = rest.removeAll(QStringLiteral("--actualizar")) > 0;
    const bool latin1 = rest.removeAll(QStringLiteral("--latin1")) > 0;
    const bool utf8 = rest.removeAll(QStringLiteral("--utf8")) > 0;
    Target target;
    if ((latin1 && utf8) || rest.size() < 2 || !parseTarget(rest.mid(1), target)) {
        err << Usage;
        return 2;
    }
    // With neither flag, options.encoding keeps the default of ImportOptions.
    if (latin1)
        options.encoding = CsvReader::Encoding::Latin1;
    else if (utf8)
        options.encoding = CsvReader::Encoding::Utf8;
    QByteArray bytes;
    // The file is read before connecting, so a missing file fails without touching the database.
    if (!readFile(rest.first(), bytes, err))
        return 1;
    try {
        auto db = openExisting(target);
        const ChartFile::ImportReport report = ChartFile::Import(*db, bytes, options);
        printReport(report, options.dryRun, out, err);
        // Refused rows give exit code 1, in a dry run too.
        return report.errorCount > 0 ? 1 : 0;
    } catch (const DataError& e) {
        err << QStringLiteral("kt410-admin: no se pudo importar el plan de cuentas (no se grabó "
                              "nada): %1\n")
                   .arg(e.description());
        return 1;
    }
}

std::optional<QDate> parseDay(const QString& text) {
    // An empty text is a valid result holding a null QDate, which leaves that end of the range
    // open; nullopt alone means the text is not a date.
    if (text.isEmpty())
        return QDate();
    // Both the day-first form and the ISO year-first form are accepted, after trimming blanks.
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
        // Names the text that failed: when the start date parsed, the fault is in the end date.
        err << QStringLiteral("kt410-admin: la fecha \"%1\" no es válida: escríbala DD/MM/AAAA.\n")
                   .arg(fromDay ? to : from);
        return 2;
    }
    // The code as stored, or as shown with the separators between its levels.
    account = account.trimmed();
    // Removing dashes lets a code typed with separators, such as 1-01-02, match the stored 10102.
    account.remove(u'-');
    try {
        auto db = Connection::open(target.values);
        // Each line goes out as it is read, a few dozen kilobytes at a time,
        // as bytes: the text stream would drop the byte-order mark.
        out.flush();
        QIODevice* device = out.device();
        CsvDocument document(History::columns());
        bool written = true;
        // Sends the collected lines and empties the document. written stays false after the first
        // short write, and without a device the bytes go through the stream as UTF-8 text.
        const auto send = [&] {
            const QByteArrayView bytes = document.bytes(0, document.size());
            if (device)
                written = written && device->write(bytes.data(), bytes.size()) == bytes.size();
            else
                out << QString::fromUtf8(bytes);
            document.clear();
        };
        History::forEach(*db, account, *fromDay, *toDay, [&](const QVariantList& row) {
            for (const QVariant& value : row)
                document.addValue(value);
            document.endLine();
            // Lines are sent in chunks of 64 KiB, so memory stays bounded however long the history
            // is.
            if (document.size() >= 64 * 1024)
                send();
        });
        // Sends whatever is left after the last full chunk.
        send();
        if (!written) {
            // written only turns false on a device write, so device is set here.
            err << QStringLiteral("kt410-admin: no se pudo escribir el historial: %1\n")
                       .arg(device->errorString());
            return 1;
        }
    } catch (const DataError& e) {
        err << QStringLiteral("kt410-admin: no se pudo leer el historial de %1: %2\n")
                   .arg(target.shown, e.description());
        return 1;
    }
    return 0;
}

} // namespace

int RunAdminCommand(const QStringList& given, QTextStream& out, QTextStream& err) {
    QStringList arguments = given;
    // sslMode outlives each call, so it is cleared first; a mode from an earlier call would
    // otherwise carry into this one.
    sslMode.clear();
    QString mode;
    // --ssl may stand anywhere on the line and is removed before the command is read.
    if (!takeOption(arguments, QStringLiteral("--ssl"), mode)) {
        err << Usage;
        return 2;
    }
    if (!mode.isEmpty()) {
        // An empty answer from CheckedSslMode means the mode is not one of the four accepted.
        sslMode = CheckedSslMode(mode);
        if (sslMode.isEmpty()) {
            err << QStringLiteral("kt410-admin: el modo de --ssl \"%1\" no es válido: use "
                                  "disable, require, verify-ca o verify-full.\n")
                       .arg(mode);
            return 2;
        }
    }
    const QString command = arguments.value(0);
    // --help and -h count only when they are given alone.
    if (arguments.size() == 1 &&
        (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
        out << Usage;
        return 0;
    }
    if (command == QLatin1String("create"))
        return create(arguments.mid(1), out, err);
    if (command == QLatin1String("export"))
        return exportChart(arguments.mid(1), out, err);
    if (command == QLatin1String("import"))
        return importChart(arguments.mid(1), out, err);
    if (command == QLatin1String("upgrade"))
        return upgrade(arguments.mid(1), out, err);
    if (command == QLatin1String("historial"))
        return history(arguments.mid(1), out, err);
    // path takes no arguments; with any extra ones it falls through to the usage text.
    if (command == QLatin1String("path") && arguments.size() == 1) {
        out << DbAdmin::DefaultDatabasePath() << '\n';
        return 0;
    }
    err << Usage;
    return 2;
}
