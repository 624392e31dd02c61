#pragma once

#include "niveles.h"

#include <functional>

// The company's code structure read from the session's system parameters:
// each call reads the six widths again, hands them to the structure and the
// result to SystemParams (level 1 to 6, then the total).
void CargarDigitos();
void CargarPosiciones();
// The code with "-" between its levels, by the structure read afresh.
QString FormatearCuenta(const QString& code);
// FormatearCuenta for a long listing: the structure is read once, here, and
// every code of the listing is formatted by it.
std::function<QString(const QString&)> CodeFormatter();
