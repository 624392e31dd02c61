#include "session.h"

#include <cstdio>
#include <cstdlib>

QString CuentaActual;
QString PeriodoActual;
bool SoloMayusculas = false;
QString MenuLlamador;
QString ParametroAdicional;

namespace {
std::function<void(int)>& endHandler() {
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

// A test's handler is expected to throw to get back to the test; when it
// returns, the process ends as usual.
void EndProgram(int code) {
    if (auto& handler = endHandler())
        handler(code);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

void SetEndProgramHandler(std::function<void(int)> handler) {
    endHandler() = std::move(handler);
}
