#pragma once

#include "dialect.h"
#include "recordset.h"

#include <QDateTime>
#include <QSqlField>
#include <QVariant>

// What the row set knows of one of its columns: its FieldInfo, the range of a
// whole-number column, and whether its values can be compared in a WHERE
// clause (blobs and unbounded long texts cannot on every kind).
struct Column {
    FieldInfo info;
    qint64 minimum = 0;
    qint64 maximum = 0;
    bool comparable = true;
    bool timestamp = false; // a date and time column
};

// A column described by its declared SQL type, e.g. "VARCHAR(30)" or "SMALLINT".
// A date-time as SQLite files keep it (ISO text with a blank, as written by
// row sets and statements alike, so stored stamps compare and sort as text).
QString sqliteDateTime(const QDateTime& dt);

Column columnFromDeclared(const QString& name, const QString& declaredType);

// A column described by the driver's field (PostgreSQL and ODBC).
Column columnFromField(const QSqlField& field, DbKind kind, bool odbc);

// The value to write for an assignment, converted to the column's type.
// Throws DataError 3421 when the value cannot be of that type and 3163 when a
// text is longer than the column's defined size. Empty or blank text given to
// a column that is not text becomes NULL.
QVariant toColumnValue(const Column& column, const QVariant& value, DbKind kind);

// A value as the driver returned it, given the column's type (SQLite hands
// back dates as text and every whole number as a 64-bit one).
QVariant fromColumnValue(const Column& column, QVariant raw);
