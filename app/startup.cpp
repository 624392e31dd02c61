#include "startup.h"

#include "dialogs.h"
#include "errorreporter.h"
#include "misc.h"
#include "secrets.h"
#include "session.h"
#include "sessioninfo.h"
#include "systemparams.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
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
const char* const ConnectionKeys[] = {"@Server", "@DbName", "@Usuario", "@Password", "@SSL"};

bool NamesAConnection(const QString& commandLine) {
    return std::any_of(std::begin(ConnectionKeys), std::end(ConnectionKeys), [&](const char* key) {
        return commandLine.contains(QLatin1String(key), Qt::CaseInsensitive);
    });
}
bool IsPostgres(const QString& server) {
    return server.trimmed().startsWith(QLatin1String("pg:"), Qt::CaseInsensitive);
}

constexpr int kPasswordTries = 3;

void Refuse(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(text));
    std::fflush(stderr);
}

// Opens the session's connection; a PostgreSQL server that asks for a
// password nobody gave is answered from a masked dialog (mayAsk), three tries
// at most. Answers whether the connection is open; a failure has been told.
bool ConnectAsking(SessionInfo& session, bool mayAsk) {
    std::optional<DataError> failure = session.TryConnect();
    if (!failure)
        return true;
    if (!mayAsk || !IsPostgres(session.server) ||
        failure->number() != DataError::PasswordRequired) {
        session.ReportConnectFailure(*failure);
        return false;
    }
    const QString address = session.server.trimmed().mid(3).trimmed();
    const QString title = QStringLiteral("Contraseña de la base de datos");
    const QString request =
        QStringLiteral("El servidor PostgreSQL %1 pide la contraseña del usuario \"%2\" para la "
                       "base de datos \"%3\".\n\nContraseña:")
            .arg(address, session.user, session.database.trimmed());
    for (int tries = 1; tries <= kPasswordTries; ++tries) {
        const QString label =
            tries == 1 ? request
                       : QStringLiteral("La contraseña no es correcta (intento %1 de %2).\n\n")
                                 .arg(tries)
                                 .arg(kPasswordTries) +
                             request;
        const std::optional<QString> typed = Dialogs::get().password(title, label);
        if (!typed) {
            Refuse(QStringLiteral("no se dio la contraseña de la base de datos; el programa "
                                  "termina."));
            return false;
        }
        session.password = *typed;
        failure = session.TryConnect();
        if (!failure)
            return true;
        if (failure->number() != DataError::PasswordRefused) {
            session.ReportConnectFailure(*failure);
            return false;
        }
    }
    session.password.clear();
    const QString text = QStringLiteral("El servidor no aceptó la contraseña del usuario \"%1\" "
                                        "en %2 intentos; el programa termina.")
                             .arg(session.user)
                             .arg(kPasswordTries);
    Refuse(text);
    MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador"));
    return false;
}
} // namespace

// A command line that cannot be read or a connection that cannot be opened
// ends the program before any screen: nothing is shown and nothing written.
// Any other failure leaves the session half made and reaches the screen's
// load, which reports it.
void IniciarSesion() {
    IniciarSesion(QCoreApplication::arguments().mid(1).join(u' '), true);
}

// The password: @Password when given, else KT410_PASSWORD, else libpq's own
// ways (PGPASSWORD, ~/.pgpass, PGSERVICE), else (PostgreSQL, mayAsk) the
// operator types it. KT410_PASSWORD leaves the environment in any case.
void IniciarSesion(const QString& commandLine, bool mayAsk) {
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
            const QString fromEnvironment = TakeEnvironmentPassword();
            session.user = user;
            session.database = database;
            session.password = password.isEmpty() ? fromEnvironment : password;
            session.server = server;
            session.sslMode = ExtraerClave(commandLine, QStringLiteral("@SSL"));
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         error.what());
            EndProgram(1);
        }
        if (NamesAConnection(commandLine))
            ConnectAsking(session, mayAsk);
        else
            session.ConnectDefault();
        if (!session.Connected())
            EndProgram(1); // it has been said why on standard error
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
