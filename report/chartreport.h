#pragma once

#include "codeformat.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

class Connection;
class QIODevice;

// One line of the printed chart: an account that is not dropped.
struct ChartLine {
    enum class VatBook { None, Purchases, Sales };

    QString code; // trimmed, without separators
    QString description;
    int checkDigit = 0;
    bool title = false;
    int index = 0; // adjustment index 1 to 4; 0 when the account is not adjusted
    bool blocked = false;
    VatBook book = VatBook::None;
    bool fixedAsset = false;
};

using ChartLineSink = std::function<void(const ChartLine&)>;

// Hands sink, as they are read, the accounts of MA_CUENTAS that are not
// dropped (a Null drop flag counts as not dropped), ordered by the database by
// their trimmed codes: code order (codes compared trimmed, character by
// character) unless its collation or its trimming orders them otherwise.
// Accounts whose trimmed codes are equal come in the order of their stored
// codes.
void ReadChartLines(Connection& db, const ChartLineSink& sink);

// What the report shows besides the accounts.
struct ChartReportHeader {
    QString company; // system parameter "NOMBRE"
    QDate date;
    AccountStructure structure;
    bool checkDigits = false;          // the DV column ("USADIGITOVERIFICADOR")
    bool fixedAssets = false;          // the fixed-asset column ("USA BIENES DE USO")
    std::array<QString, 4> indexNames; // "Nombre_Indice1" to "Nombre_Indice4"
};

// The header as the session's system parameters give it, dated today.
ChartReportHeader SessionChartHeader();

// The level (1 to 6) of a code of that length: the first level whose end it
// does not pass; 6 beyond the last.
int CodeLevel(qsizetype length, const AccountStructure& structure);

// Writes the chart as an A4 PDF to device (open for writing): the company and
// the date on every page, column headings, one line per account with the code
// formatted by level, the description indented by level, titles in bold, and
// "Página N de M" at the foot. The lines come from readLines, called once,
// which hands each line to its argument (ReadChartLines, or any source: they
// are printed in code order whatever order they come in); they wait in a
// temporary file until the columns are sized, so the memory used does not
// grow with the chart. Throws std::runtime_error when it cannot write (the
// document or the temporary file).
void WriteChartPdf(QIODevice& device, const ChartReportHeader& header,
                   const std::function<void(const ChartLineSink&)>& readLines);
