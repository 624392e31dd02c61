#pragma once

#include "connection.h"

#include <QMetaType>
#include <QString>
#include <memory>

// Test fixture: a fresh database with the program's schema.
//  - Sqlite: a new file in a temporary folder of its own.
//  - Postgres: a new database on the server KT410_TEST_PG names
//    ("HOST:PORT:USER[:PASSWORD]"); tests QSKIP when it is not set. With
//    KT410_TEST_PG_ROLE=operador, attachSession's session logs in as an
//    operator (a member of kt410_operador, db/roles_pg.sql) instead of the
//    server's administrator: the screens then run with an operator's rights
//    (and, for the fixtures' own rows, writes to the tables they only read).
class TestDb {
public:
    enum class Kind { Sqlite, Postgres };

    // Whether the kind can be tested here (Postgres needs KT410_TEST_PG).
    static bool available(Kind kind);
    // Connection values of a fresh, empty database of that kind.
    static ConnectionValues freshDatabase(Kind kind);
    // A fresh database with the schema, and the demo company when demo is set.
    static std::unique_ptr<Connection> create(Kind kind = Kind::Sqlite, bool demo = false);
    // Same, handed to SessionInfo (its parameters loaded) with ScriptedDialogs installed.
    static void attachSession(Kind kind = Kind::Sqlite, bool demo = false);

    // PostgreSQL: applies the roles of db/roles_pg.sql to the database of
    // `owner` and answers the values of a new login role in it (dropped when
    // the process ends): a member of `group` ("kt410_operador"), or, with an
    // empty group, a user who may only read every table; with "-", one with
    // no rights at all.
    static ConnectionValues loginRole(Connection& owner, const QString& group);
};

// Test data tables carry the kind in a column.
Q_DECLARE_METATYPE(TestDb::Kind)
