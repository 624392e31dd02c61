#pragma once

#include <QString>

// What a look-up window says in the operator's words instead of the names
// of the database.
//
// Its title: "Consulta de " and what the table holds ("Consulta de cuentas"
// for MA_CUENTAS, "Consulta de centros de costo" for TA_CCOSTO); a table the
// program does not know is named by what follows its prefix (MA_, TA_, MV_,
// P_, V_), in small letters with spaces for underscores.
QString LookupTitle(const QString& table);

// A column's heading: the key column (the first) is "Código"; a description
// "Descripción", a name "Nombre"; any other column its name with a capital
// first letter, the rest small, spaces for underscores.
QString LookupHeading(const QString& column, bool key);
