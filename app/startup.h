#pragma once

class QString;

// Start-up of the session from the suite's command line (the program's
// arguments joined with blanks).
void IniciarSesion();
// The same start-up from a given command line (the report program's, without
// its own options).
void IniciarSesion(const QString& commandLine);
void IniContable();

// One keyed value of a command line ("@Server" ...), "" when absent.
QString ExtraerClave(const QString& commandLine, const QString& key);
