// Opening of the account manual screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"
#include "manualscreen.h"

#include <QApplication>

// One manual screen at a time: opening it again brings the open one to the
// front as it is, on the account it shows.
void ChartScreen::OpenManualScreen() {
    ManualScreen* screen = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = qobject_cast<ManualScreen*>(w);
        if (m && !m->Descargada()) {
            screen = m;
            break;
        }
    }
    if (!screen) {
        screen = new ManualScreen;
        screen->Form_Load();
    }
    screen->show();
    screen->raise();
    screen->activateWindow();
}
