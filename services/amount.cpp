/*
 * Converts amounts between an exact decimal, the machine text that programs and the database use,
 * and the Argentine text that operators type and see. Every path from text to a Decimal goes
 * through FromDigits, which strips needless zeros and enforces MaxDigits. The constructor then
 * keeps the smallest scale, which is why equality can compare the two parts directly.
 * AmountText::read and AmountText::show work on the same Decimal, so a shown amount reads back to
 * its value.
 */
#include "amount.h"

#include "dataerror.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

// Builds a decimal from its sign and digit strings; nullopt past MaxDigits.
std::optional<Decimal> FromDigits(bool negative, QString whole, QString fraction) {
    // Example: whole "007" and fraction "250" become "7" and "25", giving units 725 at scale 2,
    // that is 7.25. The zeros go before the digit count, so padding never pushes a value past
    // MaxDigits.
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (whole.size() + fraction.size() > Decimal::MaxDigits)
        return std::nullopt;
    bool ok = false;
    const qint64 units = (whole + fraction).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Decimal(negative ? -units : units, int(fraction.size()));
}

} // namespace

// Decimal(2500, 3) ends as units 25 at scale 1 (2.5), and Decimal(-40, 1) as -4 at scale 0, since
// a negative multiple of ten also leaves remainder zero.
Decimal::Decimal(qint64 units, int scale) : units_(units), scale_(scale) {
    // Trailing zeros carry nothing: keep the smallest scale.
    while (scale_ > 0 && units_ % 10 == 0) {
        units_ /= 10;
        --scale_;
    }
}

std::optional<Decimal> Decimal::fromMachineText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = form.match(text.trimmed());
    // Texts with no digit at all, such as "", "+", "." or "-.", match the pattern but name no
    // number, so they are refused; "5." and ".5" pass.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    return FromDigits(m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3));
}

std::optional<Decimal> Decimal::fromStored(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Example: 0.1 prints as "0.1" and reads as units 1 at scale 1. A double needing more than
        // MaxDigits digits gives nullopt through FromDigits.
        return fromMachineText(QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Decimal(value.toLongLong(), 0);
    case QMetaType::Bool:
        return std::nullopt;
    default:
        return fromMachineText(value.toString());
    }
}

int Decimal::decimals() const {
    return scale_;
}

QString Decimal::toMachineText() const {
    QString digits = QString::number(qAbs(units_));
    if (scale_ > 0) {
        // Example: units 5 at scale 3 gives "5", padded to "0005", then "0.005", so a digit always
        // stands before the point.
        if (digits.size() <= scale_)
            digits = QString(scale_ - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale_, u'.');
    }
    return units_ < 0 ? u'-' + digits : digits;
}

double Decimal::toDouble() const {
    // Through the text: the conversion of a decimal text rounds correctly.
    return toMachineText().toDouble();
}

bool operator==(const Decimal& a, const Decimal& b) {
    // Both are kept at their smallest scale, so equal values have equal parts.
    return a.units_ == b.units_ && a.scale_ == b.scale_;
}

namespace AmountText {

Decimal read(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d+))?$"));
    const QString t = text.trimmed();
    const auto m = form.match(t);
    std::optional<Decimal> amount;
    // The group dots go before the digits are counted. "1.500,50" gives whole "1500" and fraction
    // "50", hence 1500.5. "0.5" fails because a dot must be followed by exactly three digits,
    // while ",5" reads as 0.5.
    if (m.hasMatch() && !(m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        amount = FromDigits(m.captured(1) == QLatin1String("-"), m.captured(2).remove(u'.'),
                            m.captured(3));
    if (!amount)
        throw DataError(DataError::WrongType,
                        QStringLiteral("El importe \"%1\" no es válido: escriba solo dígitos, un "
                                       "signo delante, la coma antes de los decimales y, si "
                                       "quiere, puntos entre los miles (por ejemplo 1.500,50).")
                            .arg(t));
    return *amount;
}

QString show(const Decimal& amount, int minDecimals) {
    const QString machine = amount.toMachineText();
    const bool negative = machine.startsWith(u'-');
    const QString unsignedText = negative ? machine.mid(1) : machine;
    const qsizetype point = unsignedText.indexOf(u'.');
    const QString whole = point < 0 ? unsignedText : unsignedText.left(point);
    QString fraction = point < 0 ? QString() : unsignedText.mid(point + 1);
    if (fraction.size() < minDecimals)
        fraction += QString(minDecimals - fraction.size(), u'0');
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A dot goes before each digit that has a multiple of three digits after it. For "1234567"
        // that is before indices 1 and 4, so 1234567.5 with minDecimals 2 shows as "1.234.567,50".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += whole[i];
    }
    QString result = negative ? u'-' + grouped : grouped;
    if (!fraction.isEmpty())
        result += u',' + fraction;
    return result;
}

} // namespace AmountText
