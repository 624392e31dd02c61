#pragma once

#include <QString>
#include <functional>

// Session values shared by every screen for the whole process.
extern QString CuentaActual;  // account the other screens work on
extern QString PeriodoActual; // system parameter "PERIODO"
extern bool SoloMayusculas;   // typed letters become capitals
// Kept from the suite's command line; nothing here depends on them.
extern QString MenuLlamador;       // "@Menu": the suite's menu entry that started us
extern QString ParametroAdicional; // "@ParametroAdicional"

// Ends the program at once with the exit code (open screens close with it).
// Tests replace the handler to see the end without losing the process.
[[noreturn]] void EndProgram(int code);
void SetEndProgramHandler(std::function<void(int code)> handler);
