#include "estructura.h"

#include "session.h"
#include "systemparams.h"

AccountStructure Estructura;

namespace {

// The six width parameters, level 1 to 6. The counts are read under these
// names and the ends under their capitals; both name the same parameters.
const std::array<QString, 6>& WidthNames() {
    static const std::array<QString, 6> names = {
        QStringLiteral("Digitos_Capitulo"), QStringLiteral("Digitos_SubCapitulo"),
        QStringLiteral("Digitos_Rubro"),    QStringLiteral("Digitos_SubRubro"),
        QStringLiteral("Digitos_Cuenta"),   QStringLiteral("Digitos_SubCuenta")};
    return names;
}

// Reads every width before anything is changed, so a failing read or an
// overflow leaves the structure as it was.
AccountStructure ReadStructure(bool capitals) {
    std::array<qint16, 6> widths{};
    const SystemParams& params = SystemParams::instance();
    for (int k = 0; k < 6; ++k) {
        const QString& name = WidthNames()[k];
        widths[k] = ParseWidth(params.GetParam(capitals ? name.toUpper() : name));
    }
    return StructureFromWidths(widths);
}

} // namespace

void CargarDigitos() {
    const AccountStructure read = ReadStructure(false);
    Estructura.count = read.count;
    Estructura.totalCount = read.totalCount;
    SystemParams& params = SystemParams::instance();
    for (int k = 1; k <= 6; ++k)
        params.SetLevelCount(k, Estructura.count[k - 1]);
    params.SetTotalCount(Estructura.totalCount);
}

void CargarPosiciones() {
    const AccountStructure read = ReadStructure(true);
    Estructura.end = read.end;
    Estructura.totalEnd = read.totalEnd;
    SystemParams& params = SystemParams::instance();
    for (int k = 1; k <= 6; ++k)
        params.SetLevelEnd(k, Estructura.end[k - 1]);
    params.SetTotalEnd(Estructura.totalEnd);
}

QString FormatearCuenta(const QString& code) {
    CargarDigitos();
    CargarPosiciones();
    return FormatCode(code, Estructura);
}

std::function<QString(const QString&)> CodeFormatter() {
    CargarDigitos();
    CargarPosiciones();
    return [structure = Estructura](const QString& code) { return FormatCode(code, structure); };
}

int AjustarTecla(int key) {
    // Keys outside the 16-bit character range (none typed by hand) pass as they are.
    if (key < 0 || key > 0xFFFF)
        return key;
    return AdjustKey(QChar(static_cast<char16_t>(key)), SoloMayusculas).unicode();
}
