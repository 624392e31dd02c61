// Opening of the additional-data screen from the chart screen. It learns its account
// from CuentaActual and runs beside the chart screen, not modal.

#include "chartscreen.h"

// The additional-data screen is not part of the program yet: nothing opens.
void ChartScreen::OpenExtraDataScreen() {}
