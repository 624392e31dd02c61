#pragma once

// Fresh databases of every kind for the data layer's tests, with a few small
// tables of their own. PostgreSQL (direct and through ODBC) needs
// KT410_TEST_PG = "HOST:PORT:USER[:PASSWORD]"; without it those rows skip.

#include "connection.h"
#include "dataerror.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>
#include <vector>

namespace testdata {

enum class Kind { Sqlite, Postgres, Odbc };

struct PgServer {
    QString host, port, user, password;
    static PgServer fromEnvironment() {
        const QStringList parts = qEnvironmentVariable("KT410_TEST_PG").split(u':');
        PgServer s;
        if (parts.size() >= 3) {
            s.host = parts[0];
            s.port = parts[1];
            s.user = parts[2];
            s.password = parts.mid(3).join(u':');
        }
        return s;
    }
    bool valid() const { return !host.isEmpty(); }
    ConnectionValues values(const QString& database) const {
        return {QStringLiteral("pg:%1:%2").arg(host, port), database, user, password};
    }
    ConnectionValues odbcValues(const QString& database) const {
        return {QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                    .arg(host, port, database),
                QString(), user, password};
    }
};

inline const char* kindName(Kind k) {
    switch (k) {
    case Kind::Sqlite:
        return "sqlite";
    case Kind::Postgres:
        return "postgres";
    case Kind::Odbc:
        break;
    }
    return "odbc";
}

// Adds one row per kind to the current _data table (column "kind").
inline void addKindRows() {
    QTest::addColumn<int>("kind");
    for (Kind k : {Kind::Sqlite, Kind::Postgres, Kind::Odbc})
        QTest::newRow(kindName(k)) << int(k);
}

// The PostgreSQL database of this test program: created on first use under a
// unique name, dropped when the program ends. Each test recreates its tables.
class SharedPgDatabase {
public:
    static QString name() {
        static QString created;
        if (created.isEmpty()) {
            created = QStringLiteral("kt410_data_%1")
                          .arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
            admin().execute(QStringLiteral("CREATE DATABASE %1").arg(created));
            qAddPostRoutine(&SharedPgDatabase::drop);
        }
        return created;
    }

private:
    static std::unique_ptr<Connection>& adminSlot() {
        static std::unique_ptr<Connection> admin;
        return admin;
    }
    static Connection& admin() {
        if (!adminSlot())
            adminSlot() =
                Connection::open(PgServer::fromEnvironment().values(QStringLiteral("postgres")));
        return *adminSlot();
    }
    static void drop() {
        try {
            admin().execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name()));
        } catch (const DataError& e) {
            qWarning("could not drop the test database: %s", e.what());
        }
        adminSlot().reset();
    }
};

// A database with no tables of the test's own; further connections to it on request.
class FreshDb {
public:
    explicit FreshDb(Kind kind) : kind_(kind) {
        if (kind == Kind::Sqlite) {
            values_ = {QStringLiteral("sqlite"), dir_.filePath(QStringLiteral("test.db")), {}, {}};
            first_ = Connection::create(values_);
        } else {
            const PgServer pg = PgServer::fromEnvironment();
            const QString name = SharedPgDatabase::name();
            values_ = kind == Kind::Postgres ? pg.values(name) : pg.odbcValues(name);
            first_ = Connection::open(values_);
            first_->execute(QStringLiteral("DROP TABLE IF EXISTS child, parent, \"odd-name\""));
        }
    }
    ~FreshDb() {
        extra_.clear();
        first_.reset();
    }
    Connection& db() { return *first_; }
    Connection& another() {
        extra_.push_back(Connection::open(values_));
        return *extra_.back();
    }
    Kind kind() const { return kind_; }
    const ConnectionValues& values() const { return values_; }

    // parent/child with a foreign key, and a table whose names need quoting.
    void createTables() {
        Connection& c = db();
        c.execute(QStringLiteral(
            "CREATE TABLE parent (code VARCHAR(10) NOT NULL PRIMARY KEY, name VARCHAR(30), "
            "flag SMALLINT NOT NULL DEFAULT 0, qty INTEGER, amount NUMERIC(12,2), born TIMESTAMP, "
            "note TEXT)"));
        c.execute(QStringLiteral("CREATE TABLE child (id INTEGER NOT NULL PRIMARY KEY, code "
                                 "VARCHAR(10) NOT NULL REFERENCES parent (code), qty INTEGER)"));
        c.execute(QStringLiteral("CREATE TABLE \"odd-name\" (id INTEGER NOT NULL PRIMARY KEY, "
                                 "\"c d\" VARCHAR(5))"));
    }

private:
    Kind kind_;
    QTemporaryDir dir_;
    ConnectionValues values_;
    std::unique_ptr<Connection> first_;
    std::vector<std::unique_ptr<Connection>> extra_;
};

// The fresh database for the row's kind, or QSKIP when the kind cannot run here.
#define KT_FRESH_DB(var)                                                                           \
    QFETCH(int, kind);                                                                             \
    if (Kind(kind) != Kind::Sqlite && !PgServer::fromEnvironment().valid())                        \
        QSKIP("KT410_TEST_PG is not set");                                                         \
    FreshDb var{Kind(kind)};                                                                       \
    var.createTables()

// Runs a statement that must fail with the given DataError number.
#define KT_EXPECT_ERROR(expectedNumber, statement)                                                 \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            QFAIL("no DataError raised by: " #statement);                                          \
        } catch (const DataError& e_) {                                                            \
            if (e_.number() != int(expectedNumber))                                                \
                qWarning("%s", e_.what());                                                         \
            QCOMPARE(e_.number(), int(expectedNumber));                                            \
        }                                                                                          \
    } while (false)

} // namespace testdata
