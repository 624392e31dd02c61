// Opening of the additional-data screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"

#include "extradatascreen.h"

// An open screen is only brought to the front: it keeps the account it was
// loaded for.
void ChartScreen::OpenExtraDataScreen() {
    if (ExtraDataScreen* abierta = ExtraDataScreen::Abierta()) {
        abierta->showNormal();
        abierta->raise();
        abierta->activateWindow();
        return;
    }
    auto* screen = new ExtraDataScreen;
    screen->Form_Load();
    screen->show();
    screen->activateWindow();
}
