/*
 * Dresses a screen's window in steps: the icon from this library's resources, an F1 shortcut that
 * opens the user guide at the section matched to the screen's class, and, except for the main
 * FRMMDI window, WindowTools' preparation. Each step swallows its own exceptions, so a failure in
 * one still lets the later ones run.
 */
#include "prepararventana.h"

#include "dialogs.h"
#include "misc.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

// The icon lives in this static library; its resource must be registered
// before the first use.
static void registerResources() {
    // The function-local static runs Q_INIT_RESOURCE only on the first call; later calls just read
    // the flag.
    static const bool registered = [] {
        Q_INIT_RESOURCE(services);
        return true;
    }();
    (void)registered;
}

QString UserGuidePath() {
    // cleanPath folds the relative segments of the compile-time doc folder into a plain path.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" KT410_DOCDIR_FROM_BINDIR "/guia-del-usuario.md"));
}

// The guide's headings for the four screens; a window not listed opens the
// guide at its top.
QString UserGuideSection(const QWidget* window) {
    static const struct {
        const char* className;
        const char* section;
    } sections[] = {{"ChartScreen", "Plan de cuentas"},
                    {"ExtraDataScreen", "Datos adicionales"},
                    {"CostCentreScreen", "Centros de costo"},
                    {"ManualScreen", "Manual de cuentas"}};
    if (!window)
        return QString();
    // inherits walks the meta-object chain, so a subclass of a listed screen gets its parent's
    // section; the first listed match wins.
    for (const auto& entry : sections)
        if (window->inherits(entry.className))
            return QString::fromUtf8(entry.section);
    return QString();
}

void PrepararVentana(QWidget* window) {
    if (!window)
        return;
    try {
        registerResources();
        window->setWindowIcon(QIcon(QStringLiteral(":/ICONVEX")));
    } catch (...) {
    }
    try {
        // One shortcut per window, however often the window is prepared.
        if (!window->findChild<QShortcut*>(QStringLiteral("kt410F1"), Qt::FindDirectChildrenOnly)) {
            auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
            help->setObjectName(QStringLiteral("kt410F1"));
            // WindowShortcut makes F1 fire anywhere inside this window while it is active.
            help->setContext(Qt::WindowShortcut);
            // The window is the connection's context, so the slot goes away with the window and
            // never runs with a destroyed pointer.
            QObject::connect(help, &QShortcut::activated, window, [window] {
                Dialogs::get().help(UserGuidePath(), UserGuideSection(window));
            });
        }
    } catch (...) {
    }
    try {
        const QString frmMdi = QStringLiteral("FRMMDI");
        // The main FRMMDI window, matched by class name or object name in any case, returns here
        // and skips WindowTools, though it has already taken the icon and F1.
        if (QString::fromLatin1(window->metaObject()->className())
                    .compare(frmMdi, Qt::CaseInsensitive) == 0 ||
            window->objectName().compare(frmMdi, Qt::CaseInsensitive) == 0)
            return;
    } catch (...) {
    }
    try {
        WindowTools::instance().PrepareWindow(window);
    } catch (...) {
    }
}
