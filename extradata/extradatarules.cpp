#include "extradatarules.h"

#include "connection.h"
#include "dataerror.h"
#include "errorreporter.h"
#include "sessioninfo.h"

namespace ExtraDataRules {

namespace {

QString TextOf(const RecordSet& rs, const QString& column) {
    return ErrorReporter::instance().NullToEmpty(rs.value(column)).trimmed();
}

bool Is(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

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

QString Rangos_Adicionales(QVariantList& binds) {
    SessionInfo& session = SessionInfo::instance();
    const QString code = session.Connection().dialect().trim(QStringLiteral("CODIGO"));
    RecordSet ranges;
    session.OpenRecordset(QStringLiteral("SELECT * FROM TA_RANGOS_DATOS_ADIC ORDER BY DESCRIPCION"),
                          ranges);
    QString condition;
    for (; !ranges.eof(); ranges.moveNext()) {
        if (!condition.isEmpty())
            condition += QStringLiteral(" OR ");
        condition += QStringLiteral(" (%1>= ? AND %1<= ? ) ").arg(code);
        binds << TextOf(ranges, QStringLiteral("CUENTA-DESDE"))
              << TextOf(ranges, QStringLiteral("CUENTA-HASTA"));
    }
    return condition;
}

bool EsCodigoComercial(const QString& dataField) {
    return Is(dataField, "IDCATEGORIA") || Is(dataField, "IDCOND_Cpra_Vta") ||
           Is(dataField, "DOCUMENTO_TIPO");
}

bool SeEscribe(const Caja& caja) {
    return caja.changed || (caja.hidden && EsCodigoComercial(caja.dataField));
}

QVariant ValorAEscribir(const Caja& caja, const FieldInfo& column) {
    ErrorReporter& er = ErrorReporter::instance();
    SessionInfo& session = SessionInfo::instance();
    const QString trimmed = caja.text.trimmed();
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
    if (session.IsNumericTypeA(column.type) || session.IsNumericTypeB(column.type)) {
        // A blank amount was not given: Null, not a limit of 0.
        if (trimmed.isEmpty())
            return QVariant(QMetaType::fromType<double>());
        return ImporteEscrito(caja.text, column).toMachineText();
    }
    return trimmed;
}

QString ImporteAMostrar(const QVariant& stored, const FieldInfo& column) {
    if (stored.isNull())
        return QString();
    const std::optional<Decimal> amount = Decimal::fromStored(stored);
    if (!amount)
        return ErrorReporter::instance().NullToEmpty(stored);
    return AmountText::show(*amount, column.scale >= 0 ? column.scale : 2);
}

Decimal ImporteEscrito(const QString& text, const FieldInfo& column) {
    const Decimal amount = AmountText::read(text);
    if (column.scale >= 0 && amount.decimals() > column.scale)
        throw DataError(DataError::WrongType,
                        QStringLiteral("El importe \"%1\" tiene más de %2 decimales.")
                            .arg(text.trimmed())
                            .arg(column.scale));
    return amount;
}

QString ValorDeGrilla(const QVariant& stored, bool numerico) {
    if (numerico && !stored.isNull())
        if (const std::optional<Decimal> number = Decimal::fromStored(stored))
            return number->toMachineText().replace(u'.', u',');
    return ErrorReporter::instance().NullToEmpty(stored).trimmed();
}

QVariant NumeroDeGrilla(const QString& text, const QString& column) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    if (t.count(u',') + t.count(u'.') <= 1)
        t.replace(u',', u'.');
    const std::optional<Decimal> number = Decimal::fromMachineText(t);
    if (!number || t.startsWith(u'.') || t.endsWith(u'.'))
        throw DataError(DataError::WrongType,
                        ConversionMessage(u'/' + column) +
                            QStringLiteral(" (\"%1\" no es un número)").arg(text.trimmed()));
    return number->toMachineText();
}

QString MensajeConversion(const QString& tag, const QString& dataField) {
    return ConversionMessage(tag + u'/' + dataField);
}

bool EsPersonalizado(const QString& column) {
    return column.left(2).compare(QLatin1String("P_"), Qt::CaseInsensitive) == 0;
}

} // namespace ExtraDataRules
