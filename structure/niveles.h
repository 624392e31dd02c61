#pragma once

#include "codeformat.h"

#include <QString>
#include <array>

// The code structure of the session's company. Whoever reads the company's
// parameters hands their texts here; this folder reads nothing itself.
extern AccountStructure Estructura;

// The width parameters' texts, level 1 to 6, as the company's parameters hold
// them (read as a leading number: "", "dos" count as 0).
using AnchosDeNiveles = std::array<QString, 6>;

// The names of the six width parameters, level 1 to 6 ("Digitos_Capitulo" ...
// "Digitos_SubCuenta"). The ends are read under the same names in capitals.
const AnchosDeNiveles& NombresDeNiveles();

// Fill the counts (and total) or the ends (and total end) of Estructura from
// the widths. Every width is read before anything changes, so a width out of
// range or an overflowing total throws std::overflow_error and leaves
// Estructura as it was.
void CargarDigitos(const AnchosDeNiveles& anchos);
void CargarPosiciones(const AnchosDeNiveles& anchos);

// The key filter of every text box: with SoloMayusculas, letters become
// capitals; every other key passes unchanged.
int AjustarTecla(int key);
