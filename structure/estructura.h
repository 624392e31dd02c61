#pragma once

#include "codeformat.h"

// The code structure of the session's company, read from the system
// parameters and handed to SystemParams.
extern AccountStructure Estructura;

void CargarDigitos();
void CargarPosiciones();
QString FormatearCuenta(const QString& code);
int AjustarTecla(int key);
