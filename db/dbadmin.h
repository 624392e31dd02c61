#pragma once

#include <QString>

class Connection;

// Creates the schema and the demo company on a database of any kind.
namespace DbAdmin {
// Every table, view, key and index the program reads, on an empty database.
void CreateSchema(Connection& connection);
// A believable demo company: chart of accounts, parameters, cost centres...
void LoadDemo(Connection& connection);
// The embedded default database: a SQLite file in the user's data folder.
QString DefaultDatabasePath();
} // namespace DbAdmin
