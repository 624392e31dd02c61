/*
 * Reads operator-typed percentages into exact trillionths, turns their text into the double
 * written to the database, and shows stored doubles and totals with a decimal comma. Totals are
 * judged and shown only after AMillonesimas rounds them to millionths, so the exact sums Leer
 * makes and the six-decimal display agree.
 */
#include "porcentaje.h"

#include <QLocale>

namespace porcentaje {

namespace {

constexpr int Decimales = 12;
// One millionth expressed in trillionths: 1'000'000 units.
constexpr Unidades Millonesima = PorUnidad / 1'000'000;

// Rounded to whole millionths, halves away from zero.
Unidades AMillonesimas(Unidades u) {
    const Unidades mitad = Millonesima / 2;
    // Example: 99.999999999999 is 99'999'999'999'999 units; adding 500'000 and dividing gives
    // 100'000'000 millionths, which is 100. A negative value is rounded on its magnitude, so
    // -500'000 units goes to -1, not 0.
    return u >= 0 ? (u + mitad) / Millonesima : -((-u + mitad) / Millonesima);
}

} // namespace

std::optional<Unidades> Leer(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return Unidades(0);
    int i = 0;
    bool negativo = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negativo = t[0] == u'-';
        ++i;
    }
    Unidades entero = 0, fraccion = 0;
    int digitos = 0, decimales = 0;
    bool separador = false, redondeo = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',' || c == u'.') {
            if (separador)
                return std::nullopt;
            separador = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int d = c.unicode() - u'0';
        ++digitos;
        if (!separador) {
            // Far beyond any percentage: kept large, never overflowing.
            entero = entero < 1'000'000 ? entero * 10 + d : entero;
        } else if (decimales < Decimales) {
            fraccion = fraccion * 10 + d;
            ++decimales;
        } else if (decimales++ == Decimales) {
            redondeo = d >= 5;
        }
    }
    // A lone sign or a lone separator ("-", ",") has no digits and is refused.
    if (digitos == 0)
        return std::nullopt;
    // Pads the fraction to twelve digits: "12,5" leaves fraccion 5 with one decimal, multiplied by
    // 10 eleven times to 500'000'000'000, so the result is 12'500'000'000'000.
    for (int k = std::min(decimales, Decimales); k < Decimales; ++k)
        fraccion *= 10;
    const Unidades u = entero * PorUnidad + fraccion + (redondeo ? 1 : 0);
    return negativo ? -u : u;
}

double Numero(const QString& texto) {
    QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    t.replace(u',', u'.');
    // Digits on both sides of the point, as every reader takes them.
    const int punto = int(t.indexOf(u'.'));
    if (punto == t.size() - 1)
        t += u'0';
    // "-.5" has a sign before the point, so a 0 goes in to give "-0.5"; "5." already became "5.0"
    // just above.
    if (punto >= 0 && (punto == 0 || !t[punto - 1].isDigit()))
        t.insert(punto, u'0');
    // QString reads with the C locale: the double nearest to the decimal.
    return t.toDouble();
}

QString Mostrar(double valor) {
    // 'f' with FloatingPointShortest gives the fewest digits that read back as the same double,
    // without an exponent: 12.5 shows "12,5".
    QString t = QString::number(valor, 'f', QLocale::FloatingPointShortest);
    t.replace(u'.', u',');
    return t;
}

bool TotalEnRango(Unidades total) {
    const Unidades m = AMillonesimas(total);
    return m >= 0 && m <= AMillonesimas(Cien);
}

QString MostrarTotal(Unidades total) {
    const Unidades m = AMillonesimas(total);
    const Unidades a = m < 0 ? -m : m;
    QString t = QString::number(a / 1'000'000);
    // Example: -1'500'000 millionths gives "1" and "500000", trimmed to "5", shown "-1,5"; exactly
    // 100'000'000 leaves no decimals and shows "100".
    QString decimales = QStringLiteral("%1").arg(a % 1'000'000, 6, 10, QChar(u'0'));
    while (decimales.endsWith(u'0'))
        decimales.chop(1);
    if (!decimales.isEmpty())
        t += u',' + decimales;
    return m < 0 ? u'-' + t : t;
}

} // namespace porcentaje
