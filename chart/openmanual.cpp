// Opening of the account manual screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"

// The account manual screen is not part of the program yet: nothing opens.
void ChartScreen::OpenManualScreen() {}
