/*
 * Implements the additional-data rules as stateless functions over the session's recordsets and
 * plain values. The range and view lookups read TA_RANGOS_DATOS_ADIC and TA_VISTAS through
 * SessionInfo, and each call opens its own recordset. The write helpers turn a box's text into the
 * value a save stores, and the display helpers turn a stored value back into box or grid text.
 * Amount text goes through AmountText::read and AmountText::show. A text with more decimals than
 * its column takes, and in the grid a text that fails to read, is raised as DataError WrongType
 * carrying MensajeImporte's wording.
 */
#include "extradatarules.h"

#include "connection.h"
#include "dataerror.h"
#include "errorreporter.h"
#include "sessioninfo.h"

namespace ExtraDataRules {

namespace {

// Reads a column of the current row with Null turned into empty and the result trimmed, so padded
// bounds and names compare by their content.
QString TextOf(const RecordSet& rs, const QString& column) {
    return ErrorReporter::instance().NullToEmpty(rs.value(column)).trimmed();
}

// Only a is trimmed before the case-insensitive comparison; b is compared exactly as written.
bool Is(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// Takes the first matching row and returns at once. The comparison is string order, not numeric,
// so "10" lies between the bounds "1" and "2". An empty range table, or no match, gives a null
// QString.
QString VistaDeCuenta(const QString& code) {
    SessionInfo& session = SessionInfo::instance();
    RecordSet ranges;
    session.OpenRecordset(QStringLiteral("SELECT * FROM TA_RANGOS_DATOS_ADIC"), ranges);
    const QString account = code.trimmed();
    for (; !ranges.eof(); ranges.moveNext()) {
        const QString from = TextOf(ranges, QStringLiteral("CUENTA-DESDE"));
        const QString to = TextOf(ranges, QStringLiteral("CUENTA-HASTA"));
        if (account.compare(from, Qt::CaseInsensitive) >= 0 &&
            account.compare(to, Qt::CaseInsensitive) <= 0)
            return TextOf(ranges, QStringLiteral("Vista"));
    }
    return QString();
}

// The view name is bound as a parameter and compared with NOMBRE through the dialect's trim, so
// padding stored in NOMBRE does not stop the match. Rows Categoría and Límite give
// "|Categoría|Límite|".
QString CamposDeVista(const QString& view) {
    SessionInfo& session = SessionInfo::instance();
    const Dialect& dialect = session.Connection().dialect();
    RecordSet fields;
    session.OpenRecordset(QStringLiteral("SELECT * FROM TA_VISTAS WHERE %1 = ?")
                              .arg(dialect.trim(QStringLiteral("NOMBRE"))),
                          fields, RecordSet::Mode::ReadOnly, {view.trimmed()});
    QString list = QStringLiteral("|");
    for (; !fields.eof(); fields.moveNext())
        list += TextOf(fields, QStringLiteral("Campo")) + u'|';
    return list;
}

bool VistaMuestra(const QString& fieldList, const QString& label) {
    return fieldList.contains(label, Qt::CaseInsensitive);
}

// Each range adds one bracketed pair to the text and its two bounds to binds, in placeholder
// order, so the text and binds must reach the query together. Entries already in binds stay in
// front. Two ranges give two pairs joined by " OR " and four appended values.
QString Rangos_Adicionales(QVariantList& binds) {
    SessionInfo& session = SessionInfo::instance();
    // The column is wrapped by the dialect's trim so that padded codes compare by their content,
    // as the trimmed bounds do.
    const QString code = session.Connection().dialect().trim(QStringLiteral("CODIGO"));
    RecordSet ranges;
    session.OpenRecordset(QStringLiteral("SELECT * FROM TA_RANGOS_DATOS_ADIC ORDER BY DESCRIPCION"),
                          ranges);
    QString condition;
    for (; !ranges.eof(); ranges.moveNext()) {
        // The separator goes only between pairs; an empty table leaves the condition empty.
        if (!condition.isEmpty())
            condition += QStringLiteral(" OR ");
        condition += QStringLiteral(" (%1>= ? AND %1<= ? ) ").arg(code);
        binds << TextOf(ranges, QStringLiteral("CUENTA-DESDE"))
              << TextOf(ranges, QStringLiteral("CUENTA-HASTA"));
    }
    return condition;
}

// All three names are compared trimmed and without regard to case, so the layout's "idcategoria"
// counts as IDCATEGORIA.
bool EsCodigoComercial(const QString& dataField) {
    return Is(dataField, "IDCATEGORIA") || Is(dataField, "IDCOND_Cpra_Vta") ||
           Is(dataField, "DOCUMENTO_TIPO");
}

// A changed box is always written. An unchanged one is written only when it is hidden and
// commercial, and ValorAEscribir then gives Null, which clears a code the view no longer shows.
bool SeEscribe(const Caja& caja) {
    return caja.changed || (caja.hidden && EsCodigoComercial(caja.dataField));
}

// The data field is checked before the column type, so CODIGO and the commercial codes are trimmed
// even when their columns are text. Only for other fields does the type choose between cut text,
// an amount and trimmed text.
QVariant ValorAEscribir(const Caja& caja, const FieldInfo& column) {
    ErrorReporter& er = ErrorReporter::instance();
    SessionInfo& session = SessionInfo::instance();
    const QString trimmed = caja.text.trimmed();
    // A Null typed as a string, so a blank code can be told apart from an empty string.
    const QVariant null(QMetaType::fromType<QString>());
    if (Is(caja.dataField, "CODIGO"))
        return trimmed.isEmpty() ? null : QVariant(trimmed);
    if (EsCodigoComercial(caja.dataField))
        return trimmed.isEmpty() || caja.hidden ? null : QVariant(trimmed);
    if (session.IsTextType(column.type)) {
        // Cut to the column, never filled: blanks added here would come back
        // into the box and leave no room to type.
        const int width = column.size > 0 ? int(qMin<qsizetype>(caja.text.size(), column.size))
                                          : int(caja.text.size());
        return er.FitToWidth(caja.text, width);
    }
    // Both numeric kinds take the amount path, so a whole-number column also goes through
    // ImporteEscrito.
    if (session.IsNumericTypeA(column.type) || session.IsNumericTypeB(column.type)) {
        // A blank amount was not given: Null, not a limit of 0.
        if (trimmed.isEmpty())
            return QVariant(QMetaType::fromType<double>());
        // ImporteEscrito throws for a text with too many decimals, and the throw leaves this
        // function for the caller to report.
        return ImporteEscrito(caja.text, column).toMachineText();
    }
    return trimmed;
}

// A Null shows as empty. A value Decimal cannot take shows as its plain text rather than failing.
// A column with a negative (unknown) scale shows two decimals.
QString ImporteAMostrar(const QVariant& stored, const FieldInfo& column) {
    if (stored.isNull())
        return QString();
    const std::optional<Decimal> amount = Decimal::fromStored(stored);
    if (!amount)
        return ErrorReporter::instance().NullToEmpty(stored);
    return AmountText::show(*amount, column.scale >= 0 ? column.scale : 2);
}

// A negative scale lets any number of decimals through. With scale 2, "1,505" throws and "1,50"
// passes.
Decimal ImporteEscrito(const QString& text, const FieldInfo& column) {
    const Decimal amount = AmountText::read(text);
    if (column.scale >= 0 && amount.decimals() > column.scale)
        throw DataError(DataError::WrongType,
                        QStringLiteral("El importe \"%1\" tiene más de %2 decimales.")
                            .arg(text.trimmed())
                            .arg(column.scale));
    return amount;
}

namespace {

// The amount a refused text most likely means, read with its only point or
// comma (or the last of one of each) as the decimal separator and the other
// as the thousands one; nothing for any other text.
std::optional<Decimal> ImporteProbable(const QString& text) {
    QString t = text.trimmed();
    const qsizetype points = t.count(u'.'), commas = t.count(u',');
    // Two of the same mark could be thousands groups, so no reading is guessed.
    if (points > 1 || commas > 1)
        return std::nullopt;
    // With one of each, the later mark is the decimal one. "1,500.50" drops the comma to
    // "1500.50", and "1.500,50" drops the point to "1500,50".
    if (points == 1 && commas == 1) {
        const bool pointLast = t.lastIndexOf(u'.') > t.lastIndexOf(u',');
        t.remove(pointLast ? u',' : u'.');
    }
    // Machine text uses the point, so "0,5" becomes "0.5".
    t.replace(u',', u'.');
    // A mark at either end, as in ".5" or "5.", is not taken as an amount.
    if (t.startsWith(u'.') || t.endsWith(u'.'))
        return std::nullopt;
    return Decimal::fromMachineText(t);
}

// Gives the Spanish wording for none, one, or several decimals.
QString Admite(int decimals) {
    if (decimals == 0)
        return QStringLiteral("no admite decimales");
    if (decimals == 1)
        return QStringLiteral("admite 1 decimal");
    return QStringLiteral("admite %1 decimales").arg(decimals);
}

} // namespace

// The strict reader runs first. A text it reads with too many decimals gets only the decimals
// message and returns early. A failed read leaves leido empty, and only then is a guess from
// ImporteProbable offered. A text that reads within the decimals gets the generic example.
QString MensajeImporte(const QString& caption, const QString& text, int decimals) {
    const QString typed = text.trimmed();
    QString leido;
    try {
        const Decimal amount = AmountText::read(typed);
        if (decimals >= 0 && amount.decimals() > decimals)
            return QStringLiteral("El importe \"%1\" del campo %2 tiene %3: el campo %4.")
                .arg(typed, caption,
                     amount.decimals() == 1 ? QStringLiteral("1 decimal")
                                            : QStringLiteral("%1 decimales").arg(amount.decimals()),
                     Admite(decimals));
        // Set only on a successful read; a non-empty leido marks the text as readable.
        leido = AmountText::show(amount, amount.scale());
    } catch (const DataError&) {
    }
    QString mensaje =
        QStringLiteral("El campo %1 no puede leer el importe \"%2\": ").arg(caption, typed);
    if (const std::optional<Decimal> probable = ImporteProbable(typed);
        probable && leido.isEmpty()) {
        // With as many decimals as were typed ("1,500.50": "1.500,50").
        const qsizetype separador = qMax(typed.lastIndexOf(u'.'), typed.lastIndexOf(u','));
        // The typed decimals are the characters after the last point or comma. "1,500.50" has its
        // last mark at index 5 of 8 characters, so 8 - 1 - 5 = 2. A text with no mark gives 0.
        const int tecleados = separador < 0 ? 0 : int(typed.size() - 1 - separador);
        mensaje += QStringLiteral("escriba %1").arg(AmountText::show(*probable, tecleados));
    } else
        mensaje += QStringLiteral("escriba un importe como 1.500,50");
    mensaje += QStringLiteral(" (coma antes de los decimales, punto entre los miles)");
    if (decimals >= 0)
        mensaje += QStringLiteral("; el campo ") + Admite(decimals);
    return mensaje + u'.';
}

// Machine text has a point, which is swapped for the decimal comma, so a stored 1.5 shows "1,5". A
// numeric value Decimal cannot take, and any non-numeric one, falls back to trimmed text.
QString ValorDeGrilla(const QVariant& stored, bool numerico) {
    if (numerico && !stored.isNull())
        if (const std::optional<Decimal> number = Decimal::fromStored(stored))
            return number->toMachineText().replace(u'.', u',');
    return ErrorReporter::instance().NullToEmpty(stored).trimmed();
}

// A type A column takes no decimals whatever its scale says. Any other column keeps its scale, and
// a negative scale lets any count through in NumeroDeGrilla.
int DecimalesDe(const FieldInfo& column) {
    return SessionInfo::instance().IsNumericTypeA(column.type) ? 0 : column.scale;
}

// A blank cell gives a Null typed as a string.
QVariant NumeroDeGrilla(const QString& text, const FieldInfo& column) {
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    const int decimales = DecimalesDe(column);
    try {
        const Decimal number = AmountText::read(text);
        if (decimales < 0 || number.decimals() <= decimales)
            return number.toMachineText();
    } catch (const DataError&) {
    }
    // A read failure is caught above and ends here too, so unreadable text and too many decimals
    // both reach the operator in MensajeImporte's wording, naming the column.
    throw DataError(DataError::WrongType, MensajeImporte(column.name.trimmed(), text, decimales));
}

QString MensajeConversion(const QString& tag, const QString& dataField) {
    return ConversionMessage(tag + u'/' + dataField);
}

// Only the first two characters are compared, so a name shorter than two never matches.
bool EsPersonalizado(const QString& column) {
    return column.left(2).compare(QLatin1String("P_"), Qt::CaseInsensitive) == 0;
}

} // namespace ExtraDataRules
