#pragma once

class QString;

// Start-up of the session from the suite's command line (the program's
// arguments joined with blanks); a PostgreSQL server that wants a password
// nobody gave gets it from the operator (Dialogs::password).
void IniciarSesion();
// The same start-up from a given command line (the report program's, without
// its own options); mayAsk lets it ask the operator for the password.
void IniciarSesion(const QString& commandLine, bool mayAsk = false);
void IniContable();

// One keyed value of a command line ("@Server" ...), "" when absent.
QString ExtraerClave(const QString& commandLine, const QString& key);
