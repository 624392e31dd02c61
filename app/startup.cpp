#include "startup.h"

#include "errorreporter.h"
#include "misc.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>

QString ExtraerClave(const QString& commandLine, const QString& key) {
    const qsizetype start = commandLine.indexOf(key, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    const qsizetype end = commandLine.indexOf(u';', start);
    if (end < 0)
        throw std::invalid_argument(
            QStringLiteral("la clave %1 de la línea de órdenes no termina en \";\"")
                .arg(key)
                .toStdString());
    const qsizetype valueStart = start + key.size();
    const QString raw = commandLine.mid(valueStart, std::max<qsizetype>(0, end - valueStart));
    return ErrorReporter::instance().ReplaceText(raw, QStringLiteral("=")).trimmed();
}

namespace {
// The keys that name the connection; without any of them the embedded default opens.
const char* const ConnectionKeys[] = {"@Server", "@DbName", "@Usuario", "@Password"};

bool NamesAConnection(const QString& commandLine) {
    return std::any_of(std::begin(ConnectionKeys), std::end(ConnectionKeys), [&](const char* key) {
        return commandLine.contains(QLatin1String(key), Qt::CaseInsensitive);
    });
}
} // namespace

// A command line that cannot be read or a connection that cannot be opened
// ends the program before any screen: nothing is shown and nothing written.
// Any other failure leaves the session half made and reaches the screen's
// load, which reports it.
void IniciarSesion() {
    IniciarSesion(QCoreApplication::arguments().mid(1).join(u' '));
}

void IniciarSesion(const QString& commandLine) {
    auto& reporter = ErrorReporter::instance();
    FolderInfo::instance().SetFolder(reporter.FolderPath());

    auto& session = SessionInfo::instance();
    if (!session.Connected()) {
        try {
            // Kept for the suite's sake; they change nothing here.
            ParametroAdicional = ExtraerClave(commandLine, QStringLiteral("@ParametroAdicional"));
            MenuLlamador = ExtraerClave(commandLine, QStringLiteral("@Menu"));
            const QString server = ExtraerClave(commandLine, QStringLiteral("@Server"));
            const QString database = ExtraerClave(commandLine, QStringLiteral("@DbName"));
            const QString user = ExtraerClave(commandLine, QStringLiteral("@Usuario"));
            const QString password = ExtraerClave(commandLine, QStringLiteral("@Password"));
            session.user = user;
            session.database = database;
            session.password = password;
            session.server = server;
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         error.what());
            EndProgram(1);
        }
        if (NamesAConnection(commandLine))
            session.Connect(0, 3);
        else
            session.ConnectDefault();
        if (!session.Connected())
            EndProgram(1); // Connect has said why on standard error
    }

    auto& params = SystemParams::instance();
    params.SetServer(session.server);
    params.SetDatabase(session.database);
    params.SetConnectionText(session.ConnectionText());
    params.SetUser(session.user);
    params.SetPassword(session.password);
    params.LoadParams();
    IniContable();
}

void IniContable() {
    ErrorSteps steps(QStringLiteral("IniContable"));
    const auto& params = SystemParams::instance();
    if (!steps.run([&] {
            SoloMayusculas = params.GetParam(QStringLiteral("ESCRIBE_SOLO_MAYUSCULAS"))
                                 .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
        }))
        return;
    steps.run([&] { PeriodoActual = params.GetParam(QStringLiteral("PERIODO")); });
}
