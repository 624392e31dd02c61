#pragma once

#include <QString>

// The database password is the one secret the programs hold. It stays in
// memory (a lost connection is opened again with it, and the report program
// is handed it), so nothing else may copy it out of the process.

// No core dump, and no other user's debugger, can read the process's memory:
// the process is not dumpable and its core size limit is 0. Called first thing
// in every program, before any password is read.
void KeepSecretsOutOfCoreDumps();

// The password of KT410_PASSWORD ("" when unset), taken out of the
// environment: its text is overwritten where it lay and the variable
// removed, so that no program started afterwards (the PDF viewer) inherits it.
QString TakeEnvironmentPassword();

// The name of the environment variable that carries the password.
inline constexpr const char* kPasswordVariable = "KT410_PASSWORD";
