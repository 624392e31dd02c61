// Opening of the account manual screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"

#include "manualscreen.h"

// An open screen is only brought to the front, on the account it shows.
void ChartScreen::OpenManualScreen() {
    if (ManualScreen* abierta = ManualScreen::Abierta()) {
        abierta->showNormal();
        abierta->raise();
        abierta->activateWindow();
        return;
    }
    auto* screen = new ManualScreen;
    screen->Form_Load();
    screen->show();
    screen->activateWindow();
}
