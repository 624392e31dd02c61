// Opening of the additional-data screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"

#include "extradatascreen.h"

void ChartScreen::OpenExtraDataScreen() {
    AbrirDatosAdicionales();
}
