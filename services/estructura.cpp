/*
 * Reads the six level widths from the session's system parameters and lets the structure derive
 * each level's digit count or end position. It writes those results back to SystemParams and
 * formats account codes with them. FormatearCuenta and CodeFormatter both reload counts, then
 * ends, before formatting.
 */
#include "estructura.h"

#include "systemparams.h"

namespace {

// The counts are read under the parameters' names and the ends under their
// capitals; both name the same parameters.
AnchosDeNiveles ReadWidths(bool capitals) {
    AnchosDeNiveles widths;
    const SystemParams& params = SystemParams::instance();
    for (int k = 0; k < 6; ++k) {
        const QString& name = NombresDeNiveles()[k];
        widths[k] = params.GetParam(capitals ? name.toUpper() : name);
    }
    return widths;
}

} // namespace

void CargarDigitos() {
    CargarDigitos(ReadWidths(false));
    SystemParams& params = SystemParams::instance();
    for (int k = 1; k <= 6; ++k)
        params.SetLevelCount(k, Estructura.count[k - 1]);
    params.SetTotalCount(Estructura.totalCount);
}

void CargarPosiciones() {
    CargarPosiciones(ReadWidths(true));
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
    // The lambda keeps its own copy of Estructura taken now, so a later reload does not change how
    // this listing's codes are formatted.
    return [structure = Estructura](const QString& code) { return FormatCode(code, structure); };
}
