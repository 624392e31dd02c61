#pragma once

#include <QString>

// Which columns describe a row of a lookup source and which one is its key.
// The outputs are set only when a rule matches the table name.
void CamposConsulta(const QString& tabla, QString& campoDescripcion, QString& campoCodigo,
                    QString& campoSecundario);
