/*
 * Tests the data layer's Connection, Dialect, Transaction, error mapping and password masking on
 * SQLite, on PostgreSQL and on PostgreSQL through ODBC. Most slots get a kind from a _data table
 * filled by addKindRows. KT_FRESH_DB then builds a FreshDb holding the parent, child and
 * "odd-name" tables, and skips the non-SQLite rows when KT410_TEST_PG is unset. Failures are
 * checked with KT_EXPECT_ERROR against DataError numbers. The PostgreSQL rows share the one
 * database made by SharedPgDatabase, so each test relies on FreshDb dropping and recreating the
 * tables before it runs. A few slots need no server at all: they call MaskPasswords or toDataError
 * directly, or build a SQLite file in a temporary folder.
 */
#include "datafixture.h"

#include "dialect.h"
#include "recordset.h"

#include "sqlerrors.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace testdata;

// QtTest runs the private slots in the order they are declared. For a slot X with a companion
// X_data, the companion fills a table first and X then runs once per row of it, reading each
// column with QFETCH.
class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void badValuesGiveClearErrors_data();
    void badValuesGiveClearErrors();
    void sqliteFileIsCreatedOnlyOnRequest();
    void wrongPasswordIsNotShown();

    void dialectSpellings();
    // Each slot that only calls addKindRows makes its test run three times, as the rows sqlite,
    // postgres and odbc. The PostgreSQL and ODBC rows skip themselves inside KT_FRESH_DB when no
    // server is configured.
    void dialectRunsOnEveryKind_data() { addKindRows(); }
    void dialectRunsOnEveryKind();

    void failureInTransactionLeavesNothing_data() { addKindRows(); }
    void failureInTransactionLeavesNothing();
    void nestedTransactionsJoin_data() { addKindRows(); }
    void nestedTransactionsJoin();
    void guardRollsBackUnlessCommitted_data() { addKindRows(); }
    void guardRollsBackUnlessCommitted();

    void foreignKeyRefusalIs3200_data() { addKindRows(); }
    void foreignKeyRefusalIs3200();
    void serverTypeErrorIs3421_data() { addKindRows(); }
    void serverTypeErrorIs3421();
    void otherFailuresKeepDatabaseText_data() { addKindRows(); }
    void otherFailuresKeepDatabaseText();

    void boundValuesAreStoredAsTyped_data() { addKindRows(); }
    void boundValuesAreStoredAsTyped();

    void dateTimesRoundTripWhateverTheZones_data() { addKindRows(); }
    void dateTimesRoundTripWhateverTheZones();
    // Has no _data table, so it runs once. It needs both KT410_TEST_PG and a DSN named by
    // KT410_TEST_ODBC_DSN.
    void odbcDataSourceName();
    void passwordsNeverGarbleMessages();
    void maskPasswords_data();
    void maskPasswords();
    void commonFailuresAreNamed_data();
    void commonFailuresAreNamed();
    void readOnlyDatabaseIsNamed();
    // Its data table lists only postgres and odbc, because the test ends a server process through
    // pg_terminate_backend and SQLite has no server process to end.
    void lostConnectionIsSaidThenReopened_data();
    void lostConnectionIsSaidThenReopened();
    // Its data table leaves out odbc, for the reason given above the function that fills it.
    void refusedStatementLeavesNoWarning_data();
    void refusedStatementLeavesNoWarning();
    void keptStatementsRunAgainCorrectly_data() { addKindRows(); }
    void keptStatementsRunAgainCorrectly();
    void rowIntegerIsValueToInt_data() { addKindRows(); }
    void rowIntegerIsValueToInt();
};

// Each row gives a server value and a database that Connection::open must refuse, with a fragment
// of the message expected. The rows cover an unknown prefix, the SQLite forms, "pg:" with bad or
// missing parts, "odbc:" forms and a raw DRIVER= connect string.
void TestConnection::badValuesGiveClearErrors_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected"); // part of the message

    QTest::newRow("unknown kind")
        << "mysql:host"
        << "db"
        << "no es válido: use sqlite, pg:SERVIDOR[:PUERTO] u odbc:ORIGEN.";
    // An empty server value is treated as SQLite, as the other SQLite tests show when they pass {}
    // for it. With no database given, the message asks for the file name.
    QTest::newRow("sqlite without file name") << ""
                                              << ""
                                              << "Falta el nombre";
    QTest::newRow("sqlite missing file") << "sqlite"
                                         << "/nonexistent/kt410.db"
                                         << "No existe";
    QTest::newRow("sqlite folder") << "sqlite"
                                   << "/tmp"
                                   << "carpeta";
    QTest::newRow("pg without host") << "pg:"
                                     << "db"
                                     << "Falta el servidor";
    // 99999 is larger than 65535, the highest TCP port, so the port is refused before any
    // connection is tried.
    QTest::newRow("pg bad port") << "pg:localhost:99999"
                                 << "db"
                                 << "puerto";
    QTest::newRow("pg without database") << "pg:localhost"
                                         << ""
                                         << "Falta el nombre";
    // Loopback port 1 has nothing listening in the usual test setup, so the failure comes from the
    // open itself rather than from checking the values.
    QTest::newRow("pg nobody listening") << "pg:127.0.0.1:1"
                                         << "db"
                                         << "No se pudo abrir";
    QTest::newRow("odbc without source") << "odbc:"
                                         << ""
                                         << "Falta el origen";
    QTest::newRow("odbc unknown source") << "odbc:kt410-no-such-dsn"
                                         << ""
                                         << "No se pudo abrir";
    // A bare DRIVER= value is accepted as an ODBC connect string, which is the form FreshDb's odbc
    // rows use. Here only the driver lookup fails.
    QTest::newRow("odbc unknown driver") << "DRIVER={No Such Driver}"
                                         << ""
                                         << "No se pudo abrir";
}

// Every failure to open must raise DataError::DatabaseFailure. Its description must hold the row's
// fragment and must never contain the password or the word DRIVER.
void TestConnection::badValuesGiveClearErrors() {
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    // The password is distinctive enough that finding it anywhere in the message means it leaked;
    // it cannot turn up by chance in ordinary words.
    const QString password = QStringLiteral("Secr3t-Pw");
    try {
        Connection::open({server, database, QStringLiteral("someone"), password});
        QFAIL("the connection opened");
    } catch (const DataError& e) {
        QCOMPARE(e.number(), int(DataError::DatabaseFailure));
        QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
        QVERIFY(!e.description().contains(password));
        // The command line cannot carry a connect string: it is never offered.
        QVERIFY(!e.description().contains(QLatin1String("DRIVER")));
    }
}

// Connection::open refuses a SQLite file that does not exist and leaves no file behind.
// Connection::create makes the file and turns foreign keys on, and after that a plain open
// succeeds on it.
void TestConnection::sqliteFileIsCreatedOnlyOnRequest() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.db"));
    KT_EXPECT_ERROR(DataError::DatabaseFailure, Connection::open({{}, path, {}, {}}));
    QVERIFY(!QFile::exists(path));

    // The kind is matched regardless of case: "SQLite" gives DbKind::Sqlite just as "sqlite" does.
    auto created = Connection::create({QStringLiteral("SQLite"), path, {}, {}});
    QCOMPARE(created->kind(), DbKind::Sqlite);
    QVERIFY(QFile::exists(path));
    QCOMPARE(created->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);

    // A date-time bound to a statement is kept as the row sets write it, so
    // stamps of both origins compare and sort as text.
    created->execute(QStringLiteral("CREATE TABLE stamps (at TIMESTAMP)"));
    // The bound time has no milliseconds, so the stored text stops at the seconds.
    // dateTimesRoundTripWhateverTheZones shows ".450" kept when milliseconds are present.
    created->execute(QStringLiteral("INSERT INTO stamps (at) VALUES (?)"),
                     {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))});
    QCOMPARE(created->scalar(QStringLiteral("SELECT at FROM stamps")).toString(),
             QStringLiteral("2026-01-02 03:04:05"));
    // The created connection is closed before the reopen, so the open below has to work from the
    // file alone.
    created.reset();
    QVERIFY(Connection::open({{}, path, {}, {}}) != nullptr);

    // A file that is not a database is refused, not overwritten.
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writing 4096 'x' bytes gives a non-empty file that is not a database. Connection::open must
    // refuse it and leave its content as it was.
    file.write(QByteArray(4096, 'x'));
    file.close();
    KT_EXPECT_ERROR(DataError::DatabaseFailure, Connection::open({{}, other, {}, {}}));
}

// Tries both the direct PostgreSQL form and the ODBC form against the server's postgres database,
// using a password that holds ';' and braces. Those characters need quoting inside an ODBC connect
// string, and the message must not show any of the password.
void TestConnection::wrongPasswordIsNotShown() {
    const PgServer pg = PgServer::fromEnvironment();
    if (!pg.valid())
        QSKIP("KT410_TEST_PG is not set");
    const QString wrong = QStringLiteral("Wr0ng;Pa{ss}");
    // v is taken by value, so setting its password changes only this attempt and leaves the
    // PgServer values as they were.
    for (ConnectionValues v :
         {pg.values(QStringLiteral("postgres")), pg.odbcValues(QStringLiteral("postgres"))}) {
        v.password = wrong;
        try {
            Connection::open(v);
            QFAIL("opened with a wrong password");
        } catch (const DataError& e) {
            QVERIFY2(e.description().contains(QLatin1String("No se pudo abrir")),
                     qPrintable(e.description()));
            QVERIFY(!e.description().contains(wrong));
        }
    }
}

// Checks the SQL each Dialect writes, without touching any database: row limits, string length,
// integer casts, trimming and the quoting of names.
void TestConnection::dialectSpellings() {
    const Dialect& sqlite = Dialect::forKind(DbKind::Sqlite);
    const Dialect& pg = Dialect::forKind(DbKind::Postgres);
    const Dialect& ms = Dialect::forKind(DbKind::SqlServer);
    QCOMPARE(sqlite.selectFirst(1, QStringLiteral("* FROM T WHERE A = 0")),
             QStringLiteral("SELECT * FROM T WHERE A = 0 LIMIT 1"));
    QCOMPARE(pg.selectFirst(3, QStringLiteral("* FROM T")),
             QStringLiteral("SELECT * FROM T LIMIT 3"));
    QCOMPARE(ms.selectFirst(1, QStringLiteral("* FROM T")),
             QStringLiteral("SELECT TOP 1 * FROM T"));
    QCOMPARE(sqlite.length(QStringLiteral("X")), QStringLiteral("LENGTH(X)"));
    QCOMPARE(ms.length(QStringLiteral("X")), QStringLiteral("LEN(X)"));
    QCOMPARE(pg.toInt(QStringLiteral("P")), QStringLiteral("CAST(P AS INTEGER)"));
    QCOMPARE(ms.toInt(QStringLiteral("P")), QStringLiteral("CONVERT(INT, P)"));
    // A name made of letters, digits and underscores stays bare. A name with a hyphen or a space
    // is quoted, in double quotes on SQLite and PostgreSQL and in brackets on SqlServer.
    QCOMPARE(pg.name(QStringLiteral("MA_CUENTAS")), QStringLiteral("MA_CUENTAS"));
    QCOMPARE(pg.name(QStringLiteral("MA_CASH-DETALLE")), QStringLiteral("\"MA_CASH-DETALLE\""));
    QCOMPARE(sqlite.name(QStringLiteral("C COSTOS")), QStringLiteral("\"C COSTOS\""));
    QCOMPARE(ms.name(QStringLiteral("CUENTA-DESDE")), QStringLiteral("[CUENTA-DESDE]"));
    // A quote character inside a name is doubled: a"b becomes "a""b", and a]b becomes [a]]b].
    QCOMPARE(sqlite.name(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    QCOMPARE(ms.name(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    QCOMPARE(ms.trim(QStringLiteral("CODIGO")), QStringLiteral("LTRIM(RTRIM(CODIGO))"));
    // forKind returns the same object on every call, so a Dialect reference can be kept and
    // compared by its address.
    QCOMPARE(&Dialect::forKind(DbKind::Postgres), &pg);
}

void TestConnection::dialectRunsOnEveryKind() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    // The odbc row also reports DbKind::Postgres, because its DRIVER string reaches a PostgreSQL
    // server.
    const DbKind expected = Kind(kind) == Kind::Sqlite ? DbKind::Sqlite : DbKind::Postgres;
    QCOMPARE(c.kind(), expected);
    const Dialect& d = c.dialect();
    // Quoting both the table and the column through the dialect lets the same statement text run
    // on every kind.
    const QString table = d.name(QStringLiteral("odd-name"));
    const QString column = d.name(QStringLiteral("c d"));
    c.execute(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)").arg(table, column),
              {1, QStringLiteral(" 42 ")});
    c.execute(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)").arg(table, column),
              {2, QStringLiteral("7")});
    // Trimming " 42 " gives "42" and the cast gives 42. The query is ordered by id and limited to
    // one row, so row 1 is picked rather than row 2, which holds "7".
    const QVariant first = c.scalar(d.selectFirst(
        1, QStringLiteral("%1 FROM %2 ORDER BY id").arg(d.toInt(d.trim(column)), table)));
    QCOMPARE(first.toInt(), 42);
    // The length of the trimmed " 42 " is 2, so a space left over by the trim would show up as 3
    // or 4.
    QCOMPARE(
        c.scalar(
             QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(d.length(d.trim(column)), table),
             {1})
            .toInt(),
        2);
    // Comparing the trimmed column with "42" finds the row stored as " 42 ". execute returns the
    // number of rows changed, which is 1 here.
    QCOMPARE(c.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, d.trim(column)),
                       {QStringLiteral("42")}),
             1);
}

// A statement refused after begin leaves the transaction open but unable to commit. commit then
// throws DatabaseFailure, closes the transaction and discards the parent row inserted before the
// failure.
void TestConnection::failureInTransactionLeavesNothing() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    c.begin();
    c.execute(QStringLiteral("INSERT INTO parent (code, name) VALUES (?, ?)"),
              {QStringLiteral("A"), QStringLiteral("kept?")});
    // No parent row has the code NONE, so the foreign key refuses the child row and the error is
    // RowReferenced.
    KT_EXPECT_ERROR(DataError::RowReferenced,
                    c.execute(QStringLiteral("INSERT INTO child (id, code) VALUES (?, ?)"),
                              {1, QStringLiteral("NONE")}));
    QVERIFY(c.inTransaction());
    KT_EXPECT_ERROR(DataError::DatabaseFailure, c.commit());
    QVERIFY(!c.inTransaction());
    // A count of 0 shows that row A was rolled back along with the rest of the failed transaction.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 0);

    // The connection is usable afterwards and commits normally.
    c.begin();
    c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("B")});
    c.commit();
    // Counting through a second connection shows B was really committed, not just visible inside
    // c's own session.
    QCOMPARE(f.another().scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 1);
}

// begin nests by counting. Only the outermost commit writes anything, and an inner rollback or an
// inner failure makes the outer commit throw.
void TestConnection::nestedTransactionsJoin() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    Connection& other = f.another();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM parent");

    c.begin();
    c.begin();
    c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("A")});
    c.commit(); // inner: nothing reaches the database yet
    QVERIFY(c.inTransaction());
    // The other connection still sees 0 rows after the inner commit, because only the outermost
    // level writes.
    QCOMPARE(other.scalar(count).toInt(), 0);
    c.commit();
    QCOMPARE(other.scalar(count).toInt(), 1);

    // An inner rollback dooms the outer transaction.
    c.begin();
    c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("B")});
    c.begin();
    c.rollback();
    // After the inner rollback the outer commit throws and B is lost, so the count stays at the 1
    // left by A.
    KT_EXPECT_ERROR(DataError::DatabaseFailure, c.commit());
    QCOMPARE(other.scalar(count).toInt(), 1);

    // A failure inside an inner transaction also reaches the outer one.
    c.begin();
    c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("C")});
    c.begin();
    // A was committed earlier, so inserting it again inside the inner level gives DuplicateKey.
    KT_EXPECT_ERROR(
        DataError::DuplicateKey,
        c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("A")}));
    // The first commit closes the inner level and throws; the second closes the outer level and
    // throws as well. Both levels report the failure, and C is never written.
    KT_EXPECT_ERROR(DataError::DatabaseFailure, c.commit());
    KT_EXPECT_ERROR(DataError::DatabaseFailure, c.commit());
    QCOMPARE(other.scalar(count).toInt(), 1);
}

// Transaction rolls back in its destructor unless commit was called, and that includes leaving its
// scope through an exception.
void TestConnection::guardRollsBackUnlessCommitted() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    try {
        Transaction t(c);
        c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("A")});
        throw std::runtime_error("leaving the scope by an error");
    } catch (const std::runtime_error&) {
    }
    // Once the guard's destructor has run, no transaction is left open on c.
    QVERIFY(!c.inTransaction());
    {
        Transaction t(c);
        c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("B")});
        t.commit();
    }
    // Only B is in the table; the insert of A was undone when its guard left scope.
    QCOMPARE(c.scalar(QStringLiteral("SELECT code FROM parent")).toString(), QStringLiteral("B"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 1);
}

// A foreign-key refusal maps to RowReferenced in both directions: deleting a parent that a child
// still refers to, and pointing a child at a parent that does not exist.
void TestConnection::foreignKeyRefusalIs3200() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("P1")});
    c.execute(QStringLiteral("INSERT INTO child (id, code) VALUES (?, ?)"),
              {1, QStringLiteral("P1")});
    KT_EXPECT_ERROR(
        DataError::RowReferenced,
        c.execute(QStringLiteral("DELETE FROM parent WHERE code = ?"), {QStringLiteral("P1")}));
    KT_EXPECT_ERROR(DataError::RowReferenced,
                    c.execute(QStringLiteral("UPDATE child SET code = ? WHERE id = ?"),
                              {QStringLiteral("NONE"), 1}));
    // The refused delete left parent P1 in place.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 1);
}

// The server refuses text in an INTEGER column, an impossible date in a TIMESTAMP column and 70000
// in a SMALLINT column, whose range ends at 32767. Each refusal must map to WrongType.
void TestConnection::serverTypeErrorIs3421() {
    KT_FRESH_DB(f);
    // kind is the variable that KT_FRESH_DB fetched, so this check can only come after the macro.
    if (Kind(kind) == Kind::Sqlite)
        QSKIP("SQLite stores any value; the row set checks types itself");
    Connection& c = f.db();
    KT_EXPECT_ERROR(DataError::WrongType,
                    c.execute(QStringLiteral("INSERT INTO parent (code, qty) VALUES (?, ?)"),
                              {QStringLiteral("A"), QStringLiteral("doce")}));
    KT_EXPECT_ERROR(DataError::WrongType,
                    c.execute(QStringLiteral("INSERT INTO parent (code, born) VALUES (?, ?)"),
                              {QStringLiteral("A"), QStringLiteral("31/31/2024")}));
    KT_EXPECT_ERROR(DataError::WrongType,
                    c.execute(QStringLiteral("INSERT INTO parent (code, flag) VALUES (?, ?)"),
                              {QStringLiteral("A"), 70000}));
}

// A failure with no number of its own is DatabaseFailure, and its description keeps the database's
// own text, which names the missing table.
void TestConnection::otherFailuresKeepDatabaseText() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    try {
        c.execute(QStringLiteral("SELECT * FROM no_such_table"));
        QFAIL("no error");
    } catch (const DataError& e) {
        QCOMPARE(e.number(), int(DataError::DatabaseFailure));
        QVERIFY2(e.description().contains(QLatin1String("no_such_table")),
                 qPrintable(e.description()));
    }
}

void TestConnection::boundValuesAreStoredAsTyped() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    // These texts hold quotes, a SQL comment, a backslash and the LIKE wildcards. Because they are
    // bound as values, they must be stored and matched exactly as written.
    const QStringList texts = {QStringLiteral("O'Brien"), QStringLiteral("'; DROP TABLE child; --"),
                               QStringLiteral("Ñandú \"x\" \\ %_")};
    int n = 0;
    for (const QString& t : texts)
        c.execute(QStringLiteral("INSERT INTO parent (code, name, flag) VALUES (?, ?, ?)"),
                  {QStringLiteral("C%1").arg(++n), t, true});
    for (const QString& t : texts)
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent WHERE name = ? AND flag = ?"),
                          {t, 1})
                     .toInt(),
                 1);
    QCOMPARE(
        c.scalar(QStringLiteral("SELECT name FROM parent WHERE code = ?"), {QStringLiteral("C2")})
            .toString(),
        texts[1]);
    // A count of 0 from child, rather than an error, shows the DROP TABLE text stayed plain data.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM child")).toInt(), 0); // still there
    // scalar returns a null QVariant when the query finds no row.
    QVERIFY(
        c.scalar(QStringLiteral("SELECT name FROM parent WHERE code = ?"), {QStringLiteral("none")})
            .isNull());
}

// A stamp written and read back is the same wall-clock time, and a statement
// finds the row by the value read (as the optimistic checks do), even when
// the server's session sits in another zone than the client.
void TestConnection::dateTimesRoundTripWhateverTheZones() {
    // Each kind stores a timestamp and reads it back; on the server kinds the session is first set
    // to a different time zone from the client's.
    KT_FRESH_DB(f);
    Connection& c = f.db();
    if (Kind(kind) != Kind::Sqlite) {
        // offsetFromUtc is the client's local offset in seconds. Tokyo's offset is 9 hours, so a
        // client already at +9 gets UTC instead, which keeps the session zone different from the
        // client's in every case.
        const int local = QDateTime::currentDateTime().offsetFromUtc();
        c.execute(local == 9 * 3600 ? QStringLiteral("SET TIME ZONE 'UTC'")
                                    : QStringLiteral("SET TIME ZONE 'Asia/Tokyo'"));
    }
    // The 450 milliseconds check that the fraction of a second survives the round trip.
    const QDateTime stamp(QDate(2026, 12, 13), QTime(10, 20, 30, 450));
    c.execute(QStringLiteral("INSERT INTO parent (code, born) VALUES (?, ?)"),
              {QStringLiteral("A"), stamp});
    const QDateTime read =
        c.scalar(QStringLiteral("SELECT born FROM parent WHERE code = ?"), {QStringLiteral("A")})
            .toDateTime();
    QCOMPARE(read.date(), stamp.date());
    QCOMPARE(read.time(), stamp.time());
    // Binding the value read back must find the row, which needs the value read to equal the
    // stored one down to the millisecond.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent WHERE born = ?"), {read}).toInt(),
             1);
    // On PostgreSQL the CAST to VARCHAR shows the stored text itself. On SQLite the column already
    // holds text.
    const QString text = c.scalar(Kind(kind) == Kind::Sqlite
                                      ? QStringLiteral("SELECT born FROM parent")
                                      : QStringLiteral("SELECT CAST(born AS VARCHAR) FROM parent"))
                             .toString();
    // Stored as the wall-clock time given (PostgreSQL drops the last zero).
    QCOMPARE(text, Kind(kind) == Kind::Sqlite ? QStringLiteral("2026-12-13 10:20:30.450")
                                              : QStringLiteral("2026-12-13 10:20:30.45"));
}

// "odbc:NAME" reaches the data source of that name (a real odbc.ini entry
// pointing at the test cluster), with the database, user and password given.
void TestConnection::odbcDataSourceName() {
    // Needs both the server from KT410_TEST_PG and a DSN that points at the same server.
    const PgServer pg = PgServer::fromEnvironment();
    const QString dsn = qEnvironmentVariable("KT410_TEST_ODBC_DSN");
    if (!pg.valid() || dsn.isEmpty())
        QSKIP("KT410_TEST_PG or KT410_TEST_ODBC_DSN is not set");
    const QString name = SharedPgDatabase::name();
    // With a DSN, the database, user and password come from the other fields. current_database and
    // current_user confirm that each of them was used.
    auto c = Connection::open({QStringLiteral("odbc:") + dsn, name, pg.user, pg.password});
    QCOMPARE(c->kind(), DbKind::Postgres);
    QCOMPARE(c->scalar(QStringLiteral("SELECT current_database()")).toString(), name);
    QCOMPARE(c->scalar(QStringLiteral("SELECT current_user")).toString(), pg.user);

    // A wrong password is refused without showing it.
    try {
        Connection::open({QStringLiteral("odbc:") + dsn, name, pg.user, QStringLiteral("x;y")});
        QFAIL("opened with a wrong password");
    } catch (const DataError& e) {
        QVERIFY2(e.description().contains(QLatin1String("No se pudo abrir")),
                 qPrintable(e.description()));
        QVERIFY(!e.description().contains(QLatin1String("x;y")));
    }
}

// One-character passwords are letters of every message: the message must
// read as written, with nothing masked inside its words.
void TestConnection::passwordsNeverGarbleMessages() {
    // Each target fails for a different reason: an unknown kind, no listener, a SQLite folder that
    // does not exist, and an unknown DSN.
    const QList<ConnectionValues> targets = {
        {QStringLiteral("mysql:host"), QStringLiteral("db"), QStringLiteral("u"), {}},
        {QStringLiteral("pg:127.0.0.1:1"), QStringLiteral("base"), QStringLiteral("u"), {}},
        {QStringLiteral("sqlite"), QStringLiteral("/sin/carpeta/base.db"), {}, {}},
        {QStringLiteral("odbc:kt410-no-such-dsn"), QStringLiteral("base"), QStringLiteral("u"), {}},
    };
    for (ConnectionValues values : targets) {
        // Each one-letter password is a letter that occurs in the messages' words. A masker that
        // replaced every occurrence of the password would put **** inside those words.
        for (const char* password : {"a", "e", "o", "s"}) {
            values.password = QString::fromLatin1(password);
            try {
                Connection::open(values);
                QFAIL("the connection opened");
            } catch (const DataError& e) {
                QVERIFY2(!e.description().contains(QLatin1String("****")),
                         qPrintable(e.description()));
                // Whatever the target, the message must be one of the three expected failures,
                // read as written.
                QVERIFY2(e.description().contains(QStringLiteral("no es válido")) ||
                             e.description().contains(QStringLiteral("No se pudo abrir la base")) ||
                             e.description().contains(QStringLiteral("No existe la base")),
                         qPrintable(e.description()));
            }
        }
    }
}

void TestConnection::maskPasswords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // Only the value after PWD= is replaced; the keys around it and UID=ana stay as they were.
    QTest::newRow("value of PWD") << "DRIVER={PostgreSQL};PWD=a;UID=ana"
                                  << "DRIVER={PostgreSQL};PWD=****;UID=ana";
    // A braced value runs to its closing brace, with }} standing for a literal }. So {x;y}}z} is a
    // single value, it is masked whole, and ;DATABASE=c after it is kept.
    QTest::newRow("braced with ; and }}") << "pwd = {x;y}}z};DATABASE=c"
                                          << "pwd = ****;DATABASE=c";
    // In the libpq form everything after password= is masked, so dbname=c disappears as well.
    QTest::newRow("libpq's password=") << "host=h password=a dbname=c"
                                       << "host=h password=****";
    // A text with no password key comes back unchanged.
    QTest::newRow("words keep their letters") << "No se pudo abrir la base de datos"
                                              << "No se pudo abrir la base de datos";
}

void TestConnection::maskPasswords() {
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(MaskPasswords(text), masked);
}

// Each row gives a QSqlError native code, an optional ODBC SQLSTATE, the error text and the
// DataError number that toDataError must produce.
void TestConnection::commonFailuresAreNamed_data() {
    QTest::addColumn<QString>("native");
    QTest::addColumn<QString>("state"); // ODBC's SQLSTATE
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("sqlite busy") << "5"
                                 << ""
                                 << "database is locked" << 3260;
    QTest::newRow("sqlite locked table") << "6"
                                         << ""
                                         << "database table is locked" << 3260;
    // 517 equals 5 + 2×256 and 1032 equals 8 + 4×256. Each expects the same number as the row
    // whose code is its low byte.
    QTest::newRow("sqlite busy, extended") << "517"
                                           << ""
                                           << "database is locked" << 3260;
    QTest::newRow("sqlite full") << "13"
                                 << ""
                                 << "database or disk is full" << 3026;
    QTest::newRow("sqlite read-only") << "8"
                                      << ""
                                      << "attempt to write a readonly database" << 3027;
    QTest::newRow("sqlite read-only, extended") << "1032"
                                                << ""
                                                << "readonly" << 3027;
    // PostgreSQL rows carry the five-character SQLSTATE as the native code.
    QTest::newRow("pg lock timeout") << "55P03"
                                     << ""
                                     << "canceling statement" << 3260;
    QTest::newRow("pg deadlock") << "40P01"
                                 << ""
                                 << "deadlock detected" << 3260;
    QTest::newRow("pg disk full") << "53100"
                                  << ""
                                  << "could not extend file" << 3026;
    QTest::newRow("pg read-only") << "25006"
                                  << ""
                                  << "cannot execute UPDATE" << 3027;
    QTest::newRow("pg shut down") << "57P01"
                                  << ""
                                  << "terminating connection" << 3151;
    // With an empty native code, the row must still map to 3151 from the text alone.
    QTest::newRow("pg connection gone") << ""
                                        << ""
                                        << "server closed the connection unexpectedly" << 3151;
    // ODBC rows pass the SQLSTATE separately from the driver's native code.
    QTest::newRow("odbc link failure") << "35"
                                       << "08S01"
                                       << "Could not send Query" << 3151;
    // An ordinary SQLite error with no named case expects 3146.
    QTest::newRow("sqlite other") << "1"
                                  << ""
                                  << "no such table: x" << 3146;
    QTest::newRow("pg unique key") << "23505"
                                   << ""
                                   << "duplicate key" << 3022;
    QTest::newRow("sqlite unique key") << "2067"
                                       << ""
                                       << "UNIQUE constraint failed: t.code" << 3022;
}

void TestConnection::commonFailuresAreNamed() {
    QFETCH(QString, native);
    QFETCH(QString, state);
    QFETCH(QString, text);
    QFETCH(int, number);
    const DataError e =
        toDataError(QSqlError(QString(), text, QSqlError::StatementError, native), state);
    QCOMPARE(e.number(), number);
    QCOMPARE(e.description(), text); // the database's own text is kept
}

void TestConnection::readOnlyDatabaseIsNamed() {
    QTemporaryDir dir;
    auto c = Connection::create({{}, dir.filePath(QStringLiteral("ro.db")), {}, {}});
    c->execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    c->execute(QStringLiteral("PRAGMA query_only = 1"));
    KT_EXPECT_ERROR(DataError::ReadOnly, c->execute(QStringLiteral("INSERT INTO t VALUES (1)")));
}

namespace {
// Ends the server process of a connection, as a restart of the server would.
void dropServerSide(Connection& victim, Connection& other) {
    // pg_backend_pid gives the server process behind victim's own session.
    const QVariant pid = victim.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    other.execute(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"), {pid.toInt()});
    // QTRY_VERIFY polls until the process has gone from pg_stat_activity, so victim's next
    // statement is sure to meet a closed session.
    QTRY_VERIFY(other
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = "
                                           "CAST(? AS INTEGER)"),
                            {pid.toInt()})
                    .toInt() == 0);
}
} // namespace

void TestConnection::lostConnectionIsSaidThenReopened_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("postgres") << int(Kind::Postgres);
    QTest::newRow("odbc") << int(Kind::Odbc);
}

// A session ended on the server side is reported once as ConnectionLost, and the next statement
// reconnects on its own, unless a transaction is open.
void TestConnection::lostConnectionIsSaidThenReopened() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    Connection& other = f.another();
    const QString insert = QStringLiteral("INSERT INTO parent (code) VALUES (?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM parent");

    dropServerSide(c, other);
    // The first statement after the drop reports ConnectionLost and A is not written. The next one
    // reconnects and writes B, so the count is 1.
    KT_EXPECT_ERROR(DataError::ConnectionLost, c.execute(insert, {QStringLiteral("A")}));
    c.execute(insert, {QStringLiteral("B")}); // connected again
    QCOMPARE(other.scalar(count).toInt(), 1);

    // Lost inside a transaction: nothing of it is written, and the
    // connection comes back once the transaction is over.
    c.begin();
    c.execute(insert, {QStringLiteral("C")});
    dropServerSide(c, other);
    // While the transaction is open, each statement and then the commit report ConnectionLost
    // rather than reconnecting. The commit ends the transaction.
    KT_EXPECT_ERROR(DataError::ConnectionLost, c.execute(insert, {QStringLiteral("D")}));
    KT_EXPECT_ERROR(DataError::ConnectionLost, c.execute(insert, {QStringLiteral("E")}));
    KT_EXPECT_ERROR(DataError::ConnectionLost, c.commit());
    QVERIFY(!c.inTransaction());
    // C was never written; the single row counted is B.
    QCOMPARE(c.scalar(count).toInt(), 1);
    {
        Transaction t(c);
        c.execute(insert, {QStringLiteral("F")});
        t.commit();
    }
    // F was committed after the reconnect, so B and F make 2.
    QCOMPARE(other.scalar(count).toInt(), 2);
}

namespace {
// The list is a function-local static, so the plain message-handler function can reach it without
// captures.
QStringList& capturedWarnings() {
    static QStringList warnings;
    return warnings;
}
// Only debug and info messages are ignored; warnings and anything more severe are recorded.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        capturedWarnings() << text;
}
} // namespace

// Qt's ODBC driver warns of every failed statement itself.
void TestConnection::refusedStatementLeavesNoWarning_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("sqlite") << int(Kind::Sqlite);
    QTest::newRow("postgres") << int(Kind::Postgres);
}

// A refusal inside a transaction (a delete of a referred row) says nothing on
// standard error and leaves the transaction with nothing more to run.
void TestConnection::refusedStatementLeavesNoWarning() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    c.execute(QStringLiteral("INSERT INTO parent (code) VALUES (?)"), {QStringLiteral("P")});
    c.execute(QStringLiteral("INSERT INTO child (id, code) VALUES (?, ?)"),
              {1, QStringLiteral("P")});
    // The list is cleared before the handler goes in, so only messages from the statements below
    // are counted.
    capturedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    // Two guarded rounds: each update succeeds, the delete is refused, and the guard rolls back,
    // which leaves name null.
    for (int i = 0; i < 2; ++i) {
        try {
            Transaction t(c);
            c.execute(QStringLiteral("UPDATE parent SET name = ? WHERE code = ?"),
                      {QStringLiteral("x"), QStringLiteral("P")});
            c.execute(QStringLiteral("DELETE FROM parent WHERE code = ?"), {QStringLiteral("P")});
            t.commit();
        } catch (const DataError& e) {
            // The refusal comes from the delete, so t.commit is never reached and the guard rolls
            // back.
            QCOMPARE(e.number(), int(DataError::RowReferenced));
        }
    }
    c.begin();
    // The same refusal after a plain begin. After it, any further statement in the same
    // transaction fails with DatabaseFailure.
    KT_EXPECT_ERROR(
        DataError::RowReferenced,
        c.execute(QStringLiteral("DELETE FROM parent WHERE code = ?"), {QStringLiteral("P")}));
    // Nothing more runs in a transaction that failed.
    KT_EXPECT_ERROR(DataError::DatabaseFailure,
                    c.execute(QStringLiteral("UPDATE parent SET name = ?"), {QStringLiteral("y")}));
    // The rollback ends the failed transaction before the previous message handler is put back.
    c.rollback();
    qInstallMessageHandler(previous);
    QVERIFY2(capturedWarnings().isEmpty(), qPrintable(capturedWarnings().join(u'\n')));
    // The null name shows that every update was rolled back, in the guarded rounds and in the last
    // transaction alike.
    QVERIFY(c.scalar(QStringLiteral("SELECT name FROM parent")).isNull());
}

// A row's integer() gives what value().toInt() gives, whatever type the
// driver hands: small and large integers, a null, a decimal, a text.
void TestConnection::rowIntegerIsValueToInt() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    c.execute(
        QStringLiteral("INSERT INTO parent (code, name, flag, qty, amount) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("A"), QStringLiteral("12"), 1, -70000, 3.75});
    c.execute(QStringLiteral("INSERT INTO parent (code, name) VALUES (?, ?)"),
              {QStringLiteral("B"), QStringLiteral("no")});
    int rows = 0;
    c.forEachRow(QStringLiteral("SELECT flag, qty, amount, name, code FROM parent ORDER BY code"),
                 {}, [&](const Connection::Row& r) {
                     ++rows;
                     // The five columns are flag, qty, amount, name and code. integer() must give
                     // whatever toInt() gives for each of them, nulls and text included.
                     for (int column = 0; column < 5; ++column)
                         QCOMPARE(r.integer(column), r.value(column).toInt());
                 });
    QCOMPARE(rows, 2);
}

// Makes main run every private slot on a QCoreApplication, whose shutdown triggers
// SharedPgDatabase's drop routine. The moc file is included because Q_OBJECT is used in this .cpp.
// The slot defined below is declared in the class, so it runs too.
QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"

// A bound statement is kept prepared for its next run: new values, the same
// statement run again while its rows are read, a failure, and a column added
// since must all give what a fresh statement gives.
void TestConnection::keptStatementsRunAgainCorrectly() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    const QString insert = QStringLiteral("INSERT INTO parent (code, name) VALUES (?, ?)");
    // Inserts A, B and C with the names NA, NB and NC through a single kept statement.
    for (const char* code : {"A", "B", "C"})
        c.execute(insert, {QString::fromLatin1(code), QStringLiteral("N") + QLatin1String(code)});
    const QString byCode = QStringLiteral("SELECT name FROM parent WHERE code = ?");
    QCOMPARE(c.scalar(byCode, {QStringLiteral("B")}).toString(), QStringLiteral("NB"));
    QCOMPARE(c.scalar(byCode, {QStringLiteral("C")}).toString(), QStringLiteral("NC"));
    QVERIFY(c.scalar(byCode, {QStringLiteral("none")}).isNull());

    // The same statement run again while its rows are read (SQLite only:
    // PostgreSQL's driver streams forward-only rows, so its connection runs
    // no second statement meanwhile).
    if (f.kind() == Kind::Sqlite) {
        const QString above =
            QStringLiteral("SELECT code FROM parent WHERE code > ? ORDER BY code");
        QStringList pairs;
        // The outer run uses "", so every code is above it. For each row the same statement runs
        // nested with that code, giving AB, AC and BC; C has no code above it.
        c.forEachRow(above, {QStringLiteral("")}, [&](const Connection::Row& row) {
            c.forEachRow(above, {row.text(0)}, [&](const Connection::Row& inner) {
                pairs << row.text(0) + inner.text(0);
            });
        });
        QCOMPARE(pairs, (QStringList{"AB", "AC", "BC"}));
    }

    // A failed run of the kept insert must not spoil it: D then goes in normally and can be read
    // back.
    KT_EXPECT_ERROR(DataError::DuplicateKey,
                    c.execute(insert, {QStringLiteral("A"), QStringLiteral("again")}));
    c.execute(insert, {QStringLiteral("D"), QStringLiteral("ND")});
    QCOMPARE(c.scalar(byCode, {QStringLiteral("D")}).toString(), QStringLiteral("ND"));

    const QString all = QStringLiteral("SELECT * FROM parent WHERE code = ?");
    RecordSet before;
    // Opening before the ALTER prepares this statement while the table still has its old columns.
    before.open(c, all, {QStringLiteral("A")});
    QVERIFY(!before.hasField(QStringLiteral("extra")));
    c.execute(QStringLiteral("ALTER TABLE parent ADD COLUMN extra VARCHAR(5)"));
    c.execute(QStringLiteral("UPDATE parent SET extra = ? WHERE code = ?"),
              {QStringLiteral("x"), QStringLiteral("A")});
    RecordSet after;
    // The same statement text, run after the ALTER, must see the added column and its value "x".
    after.open(c, all, {QStringLiteral("A")});
    QCOMPARE(after.value(QStringLiteral("extra")).toString(), QStringLiteral("x"));
}
