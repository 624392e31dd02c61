#include "chartscreen.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kt410"));

    // Standard buttons read "Sí", "No", "Aceptar", "Cancelar".
    QTranslator qtSpanish;
    if (qtSpanish.load(QStringLiteral("qtbase_es"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtSpanish);

    ChartScreen screen;
    screen.Form_Load();
    screen.show();
    return app.exec();
}
