#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class Connection;
class QTimeZone;
struct ConnectionValues;

// Creates the schema and the demo company on a database of any kind.
namespace DbAdmin {
// Every table, view, key and index the program reads, on an empty database.
void CreateSchema(Connection& connection);
// A believable demo company: chart of accounts, parameters, cost centres...
void LoadDemo(Connection& connection);
// A new company with the demo company's parameters under another name and
// with other level widths, and its look-up tables (provinces, document types,
// cost centres...); no account, and no row that names one.
void LoadCompany(Connection& connection, const QString& name, const std::array<qint16, 6>& widths);
// The embedded default database: a SQLite file in the user's data folder.
QString DefaultDatabasePath();
// Makes the embedded default database at path, with the schema and the demo
// company: built aside in its folder and moved into place only when complete,
// so that a start killed meanwhile leaves no half-made database behind. When
// another start put a database there meanwhile, that one is kept.
void CreateDefaultDatabase(const QString& path);
// What a database lacks to be worked on ("" when nothing): the parameter and
// account tables, and a code structure whose first level has digits.
QString MissingPieces(Connection& connection);
// What an upgrade did.
struct UpgradeReport {
    QStringList added; // tables and indexes; empty when it had them all
    // Entries of the history whose wall-clock times became instants, taken
    // as times of the zone given; none when there were none to convert.
    std::optional<qint64> converted;
};
// Adds to a database made by an earlier kt410 the tables it lacks (the
// account history) and the indexes (the codes' order on PostgreSQL), as the
// schema makes them, and turns the history's wall-clock times into instants
// taking them as times of zone (History::convertToInstants), all in one
// transaction. Running it again is safe: what is done is not done again.
UpgradeReport Upgrade(Connection& connection, const QTimeZone& zone);
// Whether the database already holds tables or views of its own.
bool HasTables(Connection& connection);
// Whether a PostgreSQL server (pg:HOST[:PORT] in server, with user and
// password) holds a database of that name. Asks its "postgres" database.
bool DatabaseExists(const ConnectionValues& server, const QString& name);
// Creates an empty PostgreSQL database for kt410 on that server: UTF-8, with
// codes ordered byte by byte ("C" collation) as the program compares them.
// The name must be a plain identifier; it is kept exactly as given.
void CreateDatabase(const ConnectionValues& server, const QString& name);
// Drops a PostgreSQL database, closing whatever sessions still use it.
void DropDatabase(const ConnectionValues& server, const QString& name);
} // namespace DbAdmin
