#pragma once

#include "codeformat.h"

#include <functional>

// The code structure of the session's company, read from the system
// parameters and handed to SystemParams.
extern AccountStructure Estructura;

void CargarDigitos();
void CargarPosiciones();
QString FormatearCuenta(const QString& code);
// FormatearCuenta for a long listing: the structure is read once, here, and
// every code of the listing is formatted by it.
std::function<QString(const QString&)> CodeFormatter();
int AjustarTecla(int key);
