#pragma once

#include "amount.h"
#include "recordset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The rules of the additional data of an account (MA_CUENTASADIC) that do
// not depend on the screen's widgets: which view an account's range selects,
// the range condition of the account lookup, and what a save writes.
namespace ExtraDataRules {

// The view of the first range (in the order the database returns them) that
// holds the trimmed code between its trimmed bounds, both included, compared
// as text without regard to case; "" when no range holds it.
QString VistaDeCuenta(const QString& code);

// The fields a view lists, each trimmed and followed by "|", after a leading
// "|": "|Categoría|" ("|" alone for a view without rows).
QString CamposDeVista(const QString& view);

// Whether the view's field list names the label anywhere (a substring match
// without regard to case, so "Categoría del cliente" names "Categoría").
bool VistaMuestra(const QString& fieldList, const QString& label);

// The condition that selects every account code inside some range, ranges
// ordered by their description, with the bounds bound in binds (appended):
// " (LTRIM(RTRIM(CODIGO))>= ? AND LTRIM(RTRIM(CODIGO))<= ? ) " joined with
// " OR ". "" when there is no range.
QString Rangos_Adicionales(QVariantList& binds);

// A field box as a save sees it.
struct Caja {
    QString dataField;
    QString text;
    bool hidden = false; // hidden by the account's view
    bool changed = true; // differs from what was loaded (always, for a new row)
};

// Whether a save writes the box: a box the operator left as loaded keeps its
// stored value whole, except the coded boxes the view hides, which are
// written Null.
bool SeEscribe(const Caja& caja);

// Whether the box holds one of the three codes of the commercial tables.
bool EsCodigoComercial(const QString& dataField);

// The value a box writes into its column:
//  - CODIGO: Null when blank, else the trimmed text;
//  - IDCATEGORIA, IDCOND_Cpra_Vta, DOCUMENTO_TIPO: Null when blank or hidden,
//    else the trimmed text (as the code tables spell it, so joins find it);
//  - other text columns: the text, not trimmed, cut to the column's defined
//    size (never filled with blanks past its own length);
//  - whole-number and decimal columns: Null when blank (not given), else
//    the amount AmountText reads in the text, given as its machine text
//    (DataError 3421 when it cannot be read or has more decimals than the
//    column holds);
//  - any other column: the trimmed text.
QVariant ValorAEscribir(const Caja& caja, const FieldInfo& column);

// A stored amount as an amount box shows it: AmountText::show with the
// column's decimals (2 when the database gives none); "" for a Null.
QString ImporteAMostrar(const QVariant& stored, const FieldInfo& column);

// The amount typed into an amount box (DataError 3421 when AmountText cannot
// read it, or when it has more decimals than the column holds).
Decimal ImporteEscrito(const QString& text, const FieldInfo& column);

// The message for an amount a box refuses, naming the box by its caption:
// for a text the reader cannot read, the form that reads as the operator
// most likely meant, with a point or comma the other way round ("0.5":
// "escriba 0,5"; "1,500.50": "escriba 1.500,50"), or an example when there
// is none; then, when the column's decimals are known (decimals >= 0), how
// many it takes ("admite 2 decimales"), which is all that is said of a text
// that reads but has too many.
QString MensajeImporte(const QString& caption, const QString& text, int decimals);

// A stored custom value as the grid shows it: numbers with the decimal comma
// and every stored decimal ("1,5"), anything else as its text, trimmed.
QString ValorDeGrilla(const QVariant& stored, bool numerico);

// The decimals a numeric column takes: none for a whole-number column, the
// database's figure for a decimal one (-1 when it gives none).
int DecimalesDe(const FieldInfo& column);

// The value a grid cell of a numeric custom column writes: its number as
// machine text, read by the rule of the amount boxes (AmountText::read:
// "1.500" is 1500, "1,5" one and a half); Null when blank. DataError 3421
// with MensajeImporte, naming the column, for a text that rule refuses or a
// number with more decimals than the column takes.
QVariant NumeroDeGrilla(const QString& text, const FieldInfo& column);

// The message of a value of the wrong type for its column, naming the box by
// its tag and data field ("En el campo: /LIMITE_CREDITO" for a box without tag).
QString MensajeConversion(const QString& tag, const QString& dataField);

// Whether a column of the table is a custom one ("P_" in any case).
bool EsPersonalizado(const QString& column);

} // namespace ExtraDataRules
