#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Percentages of a distribution, added exactly. A percentage is held as a
// whole number of trillionths (10^-12): exact for anything an operator types
// and within half a trillionth of any stored double, so a total compared
// after rounding to six decimals is never refused for binary noise (10.2 +
// 73.9 + 15.9 is 100, and so are three stored 100/3 of 33.333333333333336).
//
// An operator's percentage has no thousands: "," and "." both separate the
// decimals. The grid shows every percentage with a decimal comma, in the
// fewest digits that read back as the same double, so a line saved unedited
// writes back what was stored.
namespace porcentaje {

using Unidades = qint64;
constexpr Unidades PorUnidad = 1'000'000'000'000; // trillionths in 1
constexpr Unidades Cien = 100 * PorUnidad;

// The text read as a percentage: an optional sign, digits and at most one
// decimal separator ("," or "."), blanks around it ignored; the empty text
// is 0. Nothing when the text is not such a number ("ABC", "12,5,5", "1e3").
std::optional<Unidades> Leer(const QString& texto);

// The double a line's text stands for, as it is written to the database
// (the empty text is 0). The text must be one Leer accepts.
double Numero(const QString& texto);

// A stored value as the grid shows it: no exponent, decimal comma.
QString Mostrar(double valor);

// The total rounded to six decimals lies within 0 and 100.
bool TotalEnRango(Unidades total);

// "99,99": the total rounded to six decimals, with a decimal comma and
// without trailing zeros.
QString MostrarTotal(Unidades total);

} // namespace porcentaje
