#pragma once

#include <QString>
#include <QStringList>

// The tables a SELECT reads from, as written (quotes removed), in order:
// the one after FROM, then those after commas and JOINs of the same level.
// Subqueries, literals and quoted names are stepped over.
struct SelectTables {
    QStringList tables;
    bool singleTable() const { return tables.size() == 1; }
};

SelectTables tablesOfSelect(const QString& sql);

// A table or column name the data layer may put into SQL: letters, digits,
// "_", "-", "." and blanks only.
bool isSafeName(const QString& name);
