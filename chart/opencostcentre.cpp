// Opening of the cost-centre screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"

#include "costcentrescreen.h"

// An open screen is only brought to the front: its account and lines stay.
void ChartScreen::OpenCostCentreScreen() {
    if (CostCentreScreen* abierta = CostCentreScreen::Abierta()) {
        abierta->showNormal();
        abierta->raise();
        abierta->activateWindow();
        return;
    }
    auto* screen = new CostCentreScreen;
    screen->Menu = false;
    screen->Form_Load();
    screen->show();
    screen->activateWindow();
}
