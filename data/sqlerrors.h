#pragma once

#include "dataerror.h"

class QSqlError;
class QSqlQuery;

// Turns a failure reported by a Qt driver into the DataError the screens act
// on: foreign-key refusals become 3200, the server's own type errors 3421,
// a refused right (SQLSTATE 42501) 3033 with a plain text of its own, anything
// else 3146 with the database's text.
DataError toDataError(const QSqlError& error, const QString& sqlState = QString());

// The text of a refused right: to write (a change, or a lock taken to
// change) or to read.
QString PermissionDeniedText(bool writing);

// The same for a failed statement (a plain read refused is told as such); through ODBC the
// SQLSTATE, which Qt does not pass on, is read from the statement's diagnostics.
DataError toDataError(const QSqlQuery& query, bool odbc);
