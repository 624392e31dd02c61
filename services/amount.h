#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

// An exact decimal number: units × 10^-scale, with at most 18 digits, so that
// amounts pass between the database, the screen and the operator without the
// rounding of binary floating point.
class Decimal {
public:
    static constexpr int MaxDigits = 18;

    Decimal() = default; // zero
    // Units of the last decimal place: Decimal(2125, 3) is 2.125.
    Decimal(qint64 units, int scale);

    // A number as a program writes it: optional sign, digits, optionally "."
    // and more digits ("-1234.5", "0.125", "7"); nothing else. nullopt when the
    // text is not of that form or has more than MaxDigits digits.
    static std::optional<Decimal> fromMachineText(const QString& text);
    // A value as the database hands it back (whole or floating-point number, or
    // numeric text); a floating-point value is taken at its shortest exact
    // decimal form, which is the value the database was given. nullopt for a
    // Null or anything that is not a number.
    static std::optional<Decimal> fromStored(const QVariant& value);

    qint64 units() const { return units_; }
    int scale() const { return scale_; }
    // Decimal places that matter: 2.500 has one.
    int decimals() const;
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // "-1234.5": the machine form fromMachineText reads, without trailing zeros.
    QString toMachineText() const;
    // The nearest double (what a floating-point column will hold).
    double toDouble() const;

    // Equal values, whatever their scales (2.5 == 2.50).
    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    qint64 units_ = 0;
    int scale_ = 0;
};

// Amounts as Argentine operators write and read them: "," before the
// decimals and "." between groups of three digits ("12.345.678,90"). One rule
// both ways: reading what AmountText::show wrote gives the value back.
namespace AmountText {

// Reads an amount typed by an operator. Blanks around it are ignored; a sign
// may lead; "," is the decimal separator; "." may stand only between complete
// groups of three digits ("1.500", "1.234.567,89"). Anything else ("0.5",
// "1,500.50", "1.50.000", letters, a blank text) raises DataError 3421, so a
// text is never misread: an amount is never guessed.
Decimal read(const QString& text);

// The amount with "." between thousands and "," before the decimals, with at
// least minDecimals decimals and every further decimal it holds:
// show(2125, 2) is "2.125,00", show(2.125, 2) is "2,125".
QString show(const Decimal& amount, int minDecimals);

} // namespace AmountText
