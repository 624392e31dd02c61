// Opening of the companion screens from the chart screen. They learn their
// account from CuentaActual and run beside the chart screen, not modal.

#include "chartscreen.h"

// The additional-data screen is not part of the program yet: nothing opens.
void ChartScreen::OpenExtraDataScreen() {}

// The account manual screen is not part of the program yet: nothing opens.
void ChartScreen::OpenManualScreen() {}

// The cost-centre screen is not part of the program yet: nothing opens.
void ChartScreen::OpenCostCentreScreen() {}
