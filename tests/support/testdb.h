#pragma once

#include "connection.h"

#include <QMetaType>
#include <QString>
#include <memory>

// Test fixture: a fresh database with the program's schema.
//  - Sqlite: a new file in a temporary folder of its own.
//  - Postgres: a new database on the server KT410_TEST_PG names
//    ("HOST:PORT:USER[:PASSWORD]"); tests QSKIP when it is not set.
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
};

// Test data tables carry the kind in a column.
Q_DECLARE_METATYPE(TestDb::Kind)
