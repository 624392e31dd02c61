/*
 * Separates kt410's own double-dash options from the suite's keyed command line and answers them
 * before any window opens. HasProgramOptions decides whether main takes this path at all.
 * RunProgramOptions then gives a QCommandLineParser only the program name and the double-dash
 * arguments, so text such as "@Server=...;" never reaches it. It prints Qt's help with its usage
 * line renamed to kt410 and the suite's keys appended, and returns the exit code for main to pass
 * on.
 */
#include "commandline.h"

#include "kt410version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>

namespace {

// A bare "--" has size 2 and fails the length test, so it stays with the suite's arguments; "--x"
// counts as an option.
bool IsOption(const QString& argument) {
    return argument.size() > 2 && argument.startsWith(QLatin1String("--"));
}

// What the suite's command line may carry, after Qt's own list of options.
const char* const Keys =
    "\nClaves de la línea de órdenes (cada una escrita clave=valor; en cualquier orden,\n"
    "sin distinguir mayúsculas):\n"
    "  @Server=...;      sqlite (o ausente), pg:SERVIDOR[:PUERTO] u odbc:ORIGEN\n"
    "  @DbName=...;      archivo SQLite, base de PostgreSQL o base del origen ODBC\n"
    "  @Usuario=...;     usuario de la base de datos\n"
    "  @SSL=...;         PostgreSQL: disable, require, verify-ca o verify-full (conexión\n"
    "                    cifrada; certificados en PGSSLROOTCERT, PGSSLCERT y PGSSLKEY)\n"
    "  @Password=...;    su contraseña (mejor no: queda en el historial del intérprete)\n"
    "  @Menu=...;        entrada del menú de la suite que lo llama (no cambia nada)\n"
    "  @ParametroAdicional=...;  parámetro adicional de la suite (no cambia nada)\n"
    "\n"
    "Sin ninguna de las cinco primeras abre la base SQLite propia\n"
    "($XDG_DATA_HOME/kt410/kt410.sqlite), creada con la empresa de demostración la\n"
    "primera vez. Escriba la línea entre comillas simples en el intérprete:\n"
    "  kt410 '@Server=pg:dbhost:5432;@DbName=conta;@Usuario=ana;@SSL=verify-full;'\n"
    "\n"
    "La contraseña: @Password si se da; si no, la variable de entorno KT410_PASSWORD;\n"
    "si no, las vías de PostgreSQL (PGPASSWORD, ~/.pgpass, PGSERVICE); si no, kt410 la\n"
    "pide en una ventana (tres intentos).\n"
    "\n"
    "Códigos de salida: 0 terminó bien, 1 la línea no se pudo leer o la base no se\n"
    "pudo abrir (el motivo sale por la salida de errores), 2 opción desconocida.\n";

} // namespace

bool HasProgramOptions(const QStringList& arguments) {
    // Index 0 is the program name and is skipped; the min keeps begin() plus one within range, so
    // an empty list answers false.
    return std::any_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()),
                       arguments.end(), IsOption);
}

int RunProgramOptions(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Mantiene el plan de cuentas de la contabilidad de la empresa: el árbol de "
                       "cuentas,\nsus datos adicionales, sus centros de costo y su manual."));
    const QCommandLineOption help(QStringLiteral("help"), QStringLiteral("Muestra esta ayuda."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Muestra la versión del programa."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("conexión"),
                                 QStringLiteral("Línea de órdenes de la suite: "
                                                "\"@Server=...;@DbName=...;@Usuario=...;\""),
                                 QStringLiteral("[conexión]"));

    // An empty argument list still gives the parser a name to stand first, as it expects; that
    // first entry is not parsed as an option.
    const QString program = arguments.value(0, QStringLiteral("kt410"));
    QStringList options{program};
    // Only options are copied, so positional suite arguments such as "@DbName=conta;" can never
    // make the parse fail.
    std::copy_if(arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(),
                 std::back_inserter(options), IsOption);
    if (!parser.parse(options)) {
        // Qt reports unknown names without their dashes, so "--%1" puts them back; only the first
        // unknown one is named.
        const QStringList unknown = parser.unknownOptionNames();
        err << "kt410: "
            << (unknown.isEmpty() ? parser.errorText()
                                  : QStringLiteral("opción desconocida: --%1").arg(unknown.first()))
            << '\n'
            << "Escriba «kt410 --help» para ver las opciones.\n";
        return 2;
    }
    // With both --help and --version given, only the help is printed.
    if (parser.isSet(help)) {
        // The usage line names the program, not the path it was started by.
        QString text = parser.helpText();
        // The usage line runs to the first newline, or is the whole text when there is none.
        qsizetype lineEnd = text.indexOf(u'\n');
        if (lineEnd < 0)
            lineEnd = text.size();
        QString usage = text.left(lineEnd);
        // Both the path Qt recorded at start and the name passed in are replaced, e.g.
        // "/usr/bin/kt410" becomes "kt410". Without a QCoreApplication the recorded path is left
        // empty, and empty entries are skipped.
        for (const QString& started :
             {QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString(),
              program})
            if (!started.isEmpty() && started != u"kt410")
                usage.replace(started, QStringLiteral("kt410"));
        out << usage << text.mid(lineEnd) << Keys;
        return 0;
    }
    if (parser.isSet(version)) {
        out << "kt410 " << KT410_VERSION << '\n';
        return 0;
    }
    return 2; // every option is one of the two above
}
