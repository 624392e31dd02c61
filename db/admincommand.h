#pragma once

#include <QStringList>
#include <QTextStream>

// The kt410-admin command (arguments without the program name):
//   create [--demo] sqlite:FILE
//   create [--demo] pg:HOST[:PORT] DBNAME USER
//   create [--demo] odbc:DSN [DBNAME [USER]]
//   create --plan FILE.csv --niveles W1,...,W6 [--nombre NAME] TARGET
//   export FILE.csv TARGET
//   import FILE.csv TARGET [--probar] [--actualizar] [--latin1 | --utf8]
//   upgrade TARGET
//   historial TARGET [--desde FECHA] [--hasta FECHA] [--cuenta CÓDIGO]
//   path
// Any command may carry --ssl MODE (ConnectionValues::sslMode) for a
// PostgreSQL target. The password comes from the environment variable
// KT410_PASSWORD, else from libpq's own ways, and is never written out. create makes the schema on
// a new or empty database (a PostgreSQL database that does not exist yet is created); --demo adds
// the demo company; --plan makes a company with the demo's parameters and look-up tables and the
// file's chart. export writes the chart as CSV; import adds a file's accounts, all or none, listing
// every refused row. upgrade adds what a database of an earlier kt410 lacks (the account history);
// historial writes the account history as CSV, newest first. TARGET is one of create's. path prints
// the embedded default database's file. Answers the exit code: 0 done, 1 failed (why, on err), 2
// wrong usage.
int RunAdminCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
