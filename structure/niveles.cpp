/*
 * Keeps the session's account structure in Estructura, filled from the six width texts the caller
 * hands in. CargarDigitos and CargarPosiciones each parse all six texts into a fresh structure
 * first and copy only their own half (counts or ends) afterwards, so a width that throws leaves
 * Estructura untouched. AjustarTecla passes keys through AdjustKey under SoloMayusculas.
 */
#include "niveles.h"

#include "session.h"

AccountStructure Estructura;

namespace {

// ParseWidth and StructureFromWidths may throw std::overflow_error here, before the callers assign
// anything.
AccountStructure FromTexts(const AnchosDeNiveles& anchos) {
    std::array<qint16, 6> widths{};
    for (int k = 0; k < 6; ++k)
        widths[k] = ParseWidth(anchos[k]);
    return StructureFromWidths(widths);
}

} // namespace

const AnchosDeNiveles& NombresDeNiveles() {
    static const AnchosDeNiveles names = {
        QStringLiteral("Digitos_Capitulo"), QStringLiteral("Digitos_SubCapitulo"),
        QStringLiteral("Digitos_Rubro"),    QStringLiteral("Digitos_SubRubro"),
        QStringLiteral("Digitos_Cuenta"),   QStringLiteral("Digitos_SubCuenta")};
    return names;
}

void CargarDigitos(const AnchosDeNiveles& anchos) {
    const AccountStructure read = FromTexts(anchos);
    Estructura.count = read.count;
    Estructura.totalCount = read.totalCount;
}

void CargarPosiciones(const AnchosDeNiveles& anchos) {
    const AccountStructure read = FromTexts(anchos);
    Estructura.end = read.end;
    Estructura.totalEnd = read.totalEnd;
}

int AjustarTecla(int key) {
    // Keys outside the 16-bit character range (none typed by hand) pass as they are.
    if (key < 0 || key > 0xFFFF)
        return key;
    return AdjustKey(QChar(static_cast<char16_t>(key)), SoloMayusculas).unicode();
}
