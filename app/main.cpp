#include "chartscreen.h"
#include "commandline.h"
#include "kt410version.h"
#include "qtdialogs.h"
#include "spanish.h"
#include "secrets.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    KeepSecretsOutOfCoreDumps(); // before the password is read
    QCoreApplication::setApplicationName(QStringLiteral("kt410"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT410_VERSION));

    // --help and --version answer without a window or a database (and
    // without a display).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (HasProgramOptions(arguments)) {
        QCoreApplication app(argc, argv);
        LoadSpanishTranslations(app);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunProgramOptions(QCoreApplication::arguments(), out, err);
    }

    QApplication app(argc, argv);
    // The desktop matches the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kt410.kt410"));

    // Standard buttons read "Sí", "No", "Aceptar", "Cancelar".
    LoadSpanishTranslations(app);

    ChartScreen screen;
    screen.Form_Load();
    screen.show();
    screen.activateWindow(); // the operator types at once, with or without a window manager
    return app.exec();
}
