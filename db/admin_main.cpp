#include "admincommand.h"
#include "kt410version.h"
#include "spanish.h"
#include "secrets.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    KeepSecretsOutOfCoreDumps(); // before the password is read
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt410-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT410_VERSION));
    // The drivers' and files' own messages in Spanish, as the program's.
    LoadSpanishTranslations(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (app.arguments().value(1) == QLatin1String("--version") && app.arguments().size() == 2) {
        out << "kt410-admin " << KT410_VERSION << '\n';
        return 0;
    }
    const int code = RunAdminCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
