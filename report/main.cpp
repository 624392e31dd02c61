#include "consoledialogs.h"
#include "kt410version.h"
#include "qtdialogs.h"
#include "reportprogram.h"
#include "spanish.h"
#include "secrets.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <stdexcept>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char* argv[]) {
    KeepSecretsOutOfCoreDumps(); // before the password is read
#ifdef __GLIBC__
    // The PDF writer builds every page in a buffer of its own and frees it at
    // the next page; by default the allocator hands that memory back to the
    // system each time and takes it again, which on a long chart costs more
    // than the drawing. Keeping it costs a few megabytes.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
    // The options are read before anything of the window system starts, so
    // --help, --version and a wrong option answer without a display and
    // without the window system's warnings.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ReportOptions options;
    try {
        options = ParseReportArguments(arguments);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "kt410r: %s\n%s", error.what(), qPrintable(ReportUsage()));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(ReportUsage()), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs("kt410r " KT410_VERSION "\n", stdout);
        return 0;
    }

    // Without a display (scripts, a terminal), or with --output, which shows
    // nothing, the document is made without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (!options.output.isEmpty() || (qEnvironmentVariableIsEmpty("DISPLAY") &&
                                       qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kt410r"));
    QApplication::setApplicationVersion(QStringLiteral(KT410_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kt410.kt410"));
    // Qt's own texts in Spanish too ("QPSQL: Unable to connect" ...), with a
    // window or without.
    LoadSpanishTranslations(app);

    // Messages go to an operator only when one started the report from a
    // screen; a script's run never waits on a window.
    const QString platform = QGuiApplication::platformName();
    const bool interactive = options.output.isEmpty() && platform != QLatin1String("offscreen") &&
                             platform != QLatin1String("minimal");
    if (!interactive)
        Dialogs::install(std::make_unique<ConsoleDialogs>());
    return RunReport(options, interactive);
}
