#pragma once

#include <QString>

// Session values shared by every screen for the whole process.
extern QString CuentaActual;   // account the other screens work on
extern QString PeriodoActual;  // system parameter "PERIODO"
extern bool SoloMayusculas;    // typed letters become capitals
