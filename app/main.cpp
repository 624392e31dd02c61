#include "chartscreen.h"
#include "qtdialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kt410"));

    // Standard buttons read "Sí", "No", "Aceptar", "Cancelar".
    LoadSpanishTranslations(app);

    ChartScreen screen;
    screen.Form_Load();
    screen.show();
    screen.activateWindow(); // the operator types at once, with or without a window manager
    return app.exec();
}
