/*
 * Runs the built admin command as a separate process, the way an operator would, and checks its
 * exit codes, standard output and standard error for create, upgrade, historial and path. Every
 * run goes through a QProcess started on KT410_ADMIN_PATH, with the password handed over in
 * KT410_PASSWORD and, where a case needs it, TZ or XDG_DATA_HOME set as well. Databases come from
 * the TestDb fixture; PostgreSQL rows are skipped when TestDb reports no server. After each run
 * the test opens the database itself to see what the command left behind, so the checks cover both
 * the messages and the stored rows.
 */
#include "connection.h"
#include "dbadmin.h"
#include "testdb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// The kt410-admin command, run as the operator runs it.
class TestAdmin : public QObject {
    Q_OBJECT

    const QString password = QStringLiteral("s3creto-no-visible");

    // Outcome of one run. code stays -1 when the process timed out or did not exit normally, so a
    // hang or a crash never matches an expected 0, 1 or 2.
    struct Result {
        int code = -1;
        QString out, err;
        // Kept apart from out so a test can check the exact leading bytes of the output, such as
        // the UTF-8 byte-order mark.
        QByteArray bytes; // standard output as written
    };

    // zone: the time zone the command runs in (TZ), when given.
    Result run(const QStringList& arguments, const QString& secret = {}, const QString& zone = {}) {
        // Waits up to two minutes. On timeout it returns a default Result: code -1 and empty
        // output.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty secret falls back to the class's fixed password. SQLite connection values carry
        // no password, so those runs still pass a known value that the error checks can look for.
        env.insert(QStringLiteral("KT410_PASSWORD"), secret.isEmpty() ? password : secret);
        // Without a zone the child inherits the test's own TZ.
        if (!zone.isEmpty())
            env.insert(QStringLiteral("TZ"), zone);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KT410_ADMIN_PATH), arguments);
        if (!process.waitForFinished(120000))
            return {};
        // Standard output is read once and kept both decoded and as raw bytes.
        const QByteArray out = process.readAllStandardOutput();
        // A crash or a kill maps to -1 instead of whatever exit code Qt reports for it.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(out), QString::fromUtf8(process.readAllStandardError()), out};
    }

    // Returns the server field unchanged, because for PostgreSQL it is already the first target
    // argument the command takes.
    static QString pgServer(const ConnectionValues& values) {
        return values.server; // "pg:HOST:PORT"
    }

private slots:
    // Exit code 2 marks a call the command rejects from its arguments alone: no command, an
    // unknown kind, or a PostgreSQL target without a user. Exit code 1 marks a target it tried and
    // could not use.
    void failsCleanlyOnABadTarget_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown kind") << QStringList{"create", "mysql:db"} << 2;
        QTest::newRow("pg without user") << QStringList{"create", "pg:127.0.0.1:1", "CONTA"} << 2;
        // Port 1 on the loopback address refuses the connection, which is a runtime failure rather
        // than a usage error.
        QTest::newRow("unreachable server")
            << QStringList{"create", "--demo", "pg:127.0.0.1:1", "CONTA", "ana"} << 1;
        // A SQLite file cannot be made in a folder that does not exist.
        QTest::newRow("folder that does not exist")
            << QStringList{"create", "--demo", "sqlite:/nonexistent-kt410/conta.sqlite"} << 1;
    }
    void failsCleanlyOnABadTarget() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        const Result result = run(arguments);
        QCOMPARE(result.code, code);
        // A failing run writes nothing to standard output; the whole message goes to standard
        // error.
        QVERIFY(result.out.isEmpty());
        QVERIFY(!result.err.trimmed().isEmpty());
        // The password came in through the environment and must not be echoed back in the message.
        QVERIFY(!result.err.contains(password));
        // Qt's own part of the message in Spanish too ("QPSQL: Unable to connect").
        QVERIFY2(!result.err.contains(QStringLiteral("Unable to")), qPrintable(result.err));
    }

    void refusesADatabaseThatHasTables_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
        QTest::newRow("postgres") << TestDb::Kind::Postgres;
    }
    void refusesADatabaseThatHasTables() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, false);
        const ConnectionValues v = db->values();
        // One row gives the database content the command must not overwrite. The count of 1 at the
        // end shows TA_PARAMETROS held only this row before and after.
        db->execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES ('X', 'Y')"));
        // A SQLite target is one argument, sqlite: followed by the file. A PostgreSQL target is
        // three: server, database and user.
        const QStringList arguments =
            kind == TestDb::Kind::Sqlite
                ? QStringList{"create", "--demo", "sqlite:" + v.database}
                : QStringList{"create", "--demo", pgServer(v), v.database, v.user};
        // v.password is empty for SQLite, so run() falls back to the fixed password there.
        const Result result = run(arguments, v.password);
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains(QStringLiteral("ya tiene tablas")), qPrintable(result.err));
        // An empty password is skipped, because every string contains the empty one.
        QVERIFY(v.password.isEmpty() || !result.err.contains(v.password));
        // Nothing was touched.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TA_PARAMETROS")).toInt(), 1);
    }

    void createsTheDemoOnSqlite() {
        // The folder and the file made inside it are removed when folder goes out of scope at the
        // end of the test.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("conta.sqlite"));
        const Result result = run({"create", "--demo", "sqlite:" + path});
        QCOMPARE(result.code, 0);
        // A successful run prints nothing on standard error.
        QVERIFY(result.err.isEmpty());
        // Opens the new file directly, with server sqlite and no user or password.
        auto db = Connection::open({QStringLiteral("sqlite"), path, {}, {}});
        // With --demo the chart holds at least 150 accounts.
        QVERIFY(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt() >= 150);
    }

    // A database that does not exist yet is made on the server.
    void createsANewPostgresDatabase() {
        if (!TestDb::available(TestDb::Kind::Postgres))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        // The fixture's fresh database gives the server and its user.
        ConnectionValues server = TestDb::freshDatabase(TestDb::Kind::Postgres);
        // A random base-36 suffix makes a clash with an existing database on the server unlikely.
        const QString name =
            QStringLiteral("kt410_admin_%1").arg(QRandomGenerator::global()->generate(), 0, 36);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QProcess process;
        env.insert(QStringLiteral("KT410_PASSWORD"), server.password);
        process.setProcessEnvironment(env);
        // Without --demo the command makes the database and its tables but no accounts, as the
        // checks below show.
        process.start(QStringLiteral(KT410_ADMIN_PATH),
                      {"create", pgServer(server), name, server.user});
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        {
            // The block closes this connection before the drop below, because PostgreSQL does not
            // drop a database while a session is connected to it.
            ConnectionValues values = server;
            values.database = name;
            auto db = Connection::open(values);
            // HasTables true with an empty MA_CUENTAS means the schema was made but no chart was
            // loaded.
            QVERIFY(DbAdmin::HasTables(*db));
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), 0);
        }
        // Removes the database the command made, so the server is left as it was.
        DbAdmin::DropDatabase(server, name);
    }

    // upgrade adds the history (and on PostgreSQL the codes' order index) to a
    // database made without them, and a second
    // run changes nothing; historial writes what was recorded as CSV.
    void upgradeAndHistory_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
        QTest::newRow("postgres") << TestDb::Kind::Postgres;
    }
    void upgradeAndHistory() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, false);
        const ConnectionValues v = db->values();
        // With the history table gone, the database looks like one made before that table existed.
        db->execute(QStringLiteral("DROP TABLE MA_CUENTAS_HISTORIAL"));
        // An earlier kt410's codes' order index, without the columns it carries now.
        if (kind == TestDb::Kind::Postgres) {
            // The index is rebuilt on the trimmed code alone, with no INCLUDE columns, so the
            // upgrade has an index to replace.
            db->execute(QStringLiteral("DROP INDEX IX_MA_CUENTAS_CODIGO_ORDEN"));
            db->execute(QStringLiteral("CREATE INDEX IX_MA_CUENTAS_CODIGO_ORDEN ON MA_CUENTAS "
                                       "((LTRIM(RTRIM(CODIGO))) COLLATE \"C\")"));
        }
        // The same target serves every upgrade and historial run below.
        const QStringList target = kind == TestDb::Kind::Sqlite
                                       ? QStringList{"sqlite:" + v.database}
                                       : QStringList{pgServer(v), v.database, v.user};
        // The first upgrade must report the table it added.
        Result result = run(QStringList{"upgrade"} + target, v.password);
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("se agregó MA_CUENTAS_HISTORIAL")),
                 qPrintable(result.out));
        if (kind == TestDb::Kind::Postgres) {
            QVERIFY2(result.out.contains(QStringLiteral("el índice IX_MA_CUENTAS_CODIGO_ORDEN")),
                     qPrintable(result.out));
            // pg_indexes keeps unquoted names folded to lower case, hence the lowercase name. The
            // rebuilt definition must carry both INCLUDE columns.
            QVERIFY(db->scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                              "'ix_ma_cuentas_codigo_orden'"))
                        .toString()
                        .contains(QStringLiteral("INCLUDE (codigo, descripcion)")));
        }
        // A second run finds nothing to do, which shows the upgrade can be repeated safely.
        result = run(QStringList{"upgrade"} + target, v.password);
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("ya estaba al día")), qPrintable(result.out));

        // An earlier kt410's history: wall-clock times, written in Madrid.
        if (kind == TestDb::Kind::Postgres)
            db->execute(QStringLiteral(
                "ALTER TABLE MA_CUENTAS_HISTORIAL ALTER COLUMN FECHAHORA TYPE TIMESTAMP"));
        // The time, user, account, old value and new value are bound in that order; program,
        // screen, QUE and COLUMNA are fixed in the text.
        const QString insert = QStringLiteral(
            "INSERT INTO MA_CUENTAS_HISTORIAL (FECHAHORA, USUARIO, PROGRAMA, PANTALLA, CUENTA, "
            "QUE, COLUMNA, ANTES, DESPUES) VALUES (?, ?, 'kt410', 'ChartScreen', ?, "
            "'CUENTA MODIFICADA', 'DESCRIPCION', ?, ?)");
        // add binds its five arguments to the five placeholders in order and runs the insert.
        const auto add = [&](const char* when, const QString& user, const char* account,
                             const char* before, const char* after) {
            db->execute(insert, {QString::fromLatin1(when), user, account, before, after});
        };
        add("2025-01-15 12:00:00", "ANA", "110101", "CAJA", "CAJA; CHICA");
        add("2025-03-02 11:30:00", "ANA", "110101", "CAJA; CHICA", "CAJA");
        // The user is a spreadsheet formula and the new value begins with a minus sign; both must
        // come out protected in the listing. The time also carries milliseconds that must survive
        // conversion.
        add("2025-07-15 12:00:00.250", "=HYPERLINK(\"http://x\")", "110101", "CAJA", "-2+3");
        add("2025-03-02 12:00:00", "ANA", "110102", "BANCOS", "BANCO");
        // That wall-clock time has no Madrid reading. The expected instant applies the winter
        // offset: 02:30 minus one hour is 01:30 UTC.
        add("2025-03-30 02:30:00", "ANA", "110102", "BANCO", "BANCOS"); // skipped by the clocks
        // Each time takes the offset of its own date (Madrid: +1 in winter, +2 in summer).
        const QList<QDateTime> instants = {
            QDateTime(QDate(2025, 1, 15), QTime(11, 0), Qt::UTC),
            QDateTime(QDate(2025, 3, 2), QTime(10, 30), Qt::UTC),
            QDateTime(QDate(2025, 7, 15), QTime(10, 0, 0, 250), Qt::UTC),
            QDateTime(QDate(2025, 3, 2), QTime(11, 0), Qt::UTC),
            QDateTime(QDate(2025, 3, 30), QTime(1, 30), Qt::UTC)};
        // stored reads the history back in ID order as UTC instants. PostgreSQL gives epoch
        // seconds as a number, which is scaled to milliseconds and rounded so that .250 survives.
        // SQLite text counts only when it ends in Z; it is parsed as ISO with milliseconds after
        // its space becomes a T. Anything else becomes an invalid QDateTime, which never equals an
        // expected instant.
        const auto stored = [&] {
            QList<QDateTime> at;
            db->forEachRow(
                kind == TestDb::Kind::Postgres
                    ? QStringLiteral("SELECT EXTRACT(EPOCH FROM FECHAHORA) FROM "
                                     "MA_CUENTAS_HISTORIAL ORDER BY ID")
                    : QStringLiteral("SELECT FECHAHORA FROM MA_CUENTAS_HISTORIAL ORDER BY ID"),
                {}, [&](const Connection::Row& r) {
                    // EXTRACT(EPOCH ...) works for both column types, so PostgreSQL needs no text
                    // parsing.
                    if (kind == TestDb::Kind::Postgres)
                        at << QDateTime::fromMSecsSinceEpoch(qRound64(r.value(0).toDouble() * 1000),
                                                             Qt::UTC);
                    else if (r.text(0).endsWith(u'Z'))
                        at << QDateTime::fromString(r.text(0).replace(u' ', u'T'),
                                                    Qt::ISODateWithMs);
                    else
                        at << QDateTime();
                });
            return at;
        };
        // --zona names the zone the old wall-clock times were written in. 12:00 in a Madrid winter
        // becomes 11:00 UTC; 12:00:00.250 in summer, at +2, becomes 10:00:00.250 UTC.
        result = run(QStringList{"upgrade"} + target + QStringList{"--zona", "Europe/Madrid"},
                     v.password);
        QCOMPARE(result.code, 0);
        // All five entries inserted above are reported as converted.
        QVERIFY2(result.out.contains(QStringLiteral("zona horaria Europe/Madrid")) &&
                     result.out.contains(QStringLiteral("se convirtieron 5 entradas")),
                 qPrintable(result.out));
        QCOMPARE(stored(), instants);
        // A second run with the same zone converts nothing again, so already converted entries are
        // recognised.
        result = run(QStringList{"upgrade"} + target + QStringList{"--zona", "Europe/Madrid"},
                     v.password);
        QVERIFY2(result.out.contains(QStringLiteral("ya estaba al día")), qPrintable(result.out));
        if (kind == TestDb::Kind::Sqlite) {
            // An earlier kt410 still saving: only its new entry is converted.
            add("2025-03-03 09:00:00", "LUIS", "110102", "BANCO", "BANCOS");
            // No --zona here, so the command takes its zone from TZ, which run() sets to UTC.
            // 09:00 therefore stays 09:00 UTC, and the message counts this one entry as the only
            // one converted.
            result = run(QStringList{"upgrade"} + target, v.password, QStringLiteral("UTC"));
            QVERIFY2(result.out.contains(QStringLiteral("zona horaria UTC")) &&
                         result.out.contains(QStringLiteral("se convirtió 1 entrada")),
                     qPrintable(result.out));
            QCOMPARE(stored(), instants + QList<QDateTime>{
                                              QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC)});
        }
        // An unknown zone name is a usage error, exit code 2.
        result = run(QStringList{"upgrade"} + target + QStringList{"--zona", "Marte/Olimpo"},
                     v.password);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(QStringLiteral("\"Marte/Olimpo\" no existe")),
                 qPrintable(result.err));

        // Read in two zones: each shows its own hours and days. The code may
        // come formatted; a user name a spreadsheet would evaluate is protected.
        const QStringList listing =
            QStringList{"historial"} + target +
            QStringList{"--cuenta", "1-1-01-01", "--desde", "02/03/2025", "--hasta", "2025-07-15"};
        // Semicolon-separated, with CRLF line ends, in the column order of the stored history.
        const QString header = QStringLiteral(
            "Fecha y hora;Usuario;Programa;Pantalla;Cuenta;Qué;Columna;Antes;Después\r\n");
        // Buenos Aires is UTC-3, so the summer entry at 10:00:00.250 UTC reads 07:00:00 and the
        // 10:30 UTC entry reads 07:30:00. --cuenta, given as a formatted code, selects 110101. The
        // day bounds in that zone leave out the earliest 110101 entry and every 110102 one. The
        // newer entry is listed first.
        result = run(listing, v.password, QStringLiteral("America/Argentina/Buenos_Aires"));
        QCOMPARE(result.code, 0);
        // The CSV starts with the UTF-8 byte-order mark, checked on the raw bytes.
        QVERIFY(result.bytes.startsWith("\xEF\xBB\xBF"));
        // The formula-like user gets a leading apostrophe and, since it holds quotes, is quoted
        // with them doubled. -2+3 gets the apostrophe. CAJA; CHICA is quoted because it holds the
        // separator.
        QCOMPARE(result.out,
                 header +
                     QStringLiteral(
                         "15/07/2025 07:00:00;\"'=HYPERLINK(\"\"http://x\"\")\";kt410;ChartScreen;"
                         "110101;CUENTA MODIFICADA;DESCRIPCION;CAJA;'-2+3\r\n"
                         "02/03/2025 07:30:00;ANA;kt410;ChartScreen;110101;CUENTA "
                         "MODIFICADA;DESCRIPCION;\"CAJA; CHICA\";CAJA\r\n"));
        // In Tokyo, UTC+9, the same summer instant reads 19:00:00 on the same day. It is the only
        // entry of that day.
        result = run(QStringList{"historial"} + target +
                         QStringList{"--desde", "15/07/2025", "--hasta", "15/07/2025"},
                     v.password, QStringLiteral("Asia/Tokyo"));
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, header + QStringLiteral("15/07/2025 19:00:00;\"'=HYPERLINK(\"\"http://"
                                                     "x\"\")\";kt410;ChartScreen;110101;CUENTA "
                                                     "MODIFICADA;DESCRIPCION;CAJA;'-2+3\r\n"));
        // A day 32 of month 13 is refused as a usage error, not as a runtime failure.
        result = run(QStringList{"historial"} + target + QStringList{"--desde", "32/13/2025"},
                     v.password);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(QStringLiteral("no es válida")), qPrintable(result.err));
    }

    // upgrade trims the codes an earlier version stored padded in additional
    // data and distributions, once, where the trimmed code names a row; a row
    // that would become another is named and left; the chart is not touched.
    void upgradeTrimsPaddedCodes_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
        QTest::newRow("postgres") << TestDb::Kind::Postgres;
    }
    void upgradeTrimsPaddedCodes() {
        QFETCH(TestDb::Kind, kind);
        if (!TestDb::available(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = TestDb::create(kind, true);
        const ConnectionValues v = db->values();
        const bool sqlite = kind == TestDb::Kind::Sqlite;
        // As an earlier version stored them, when keys did not hold the codes.
        db->execute(sqlite ? QStringLiteral("PRAGMA foreign_keys=OFF")
                           : QStringLiteral("SET session_replication_role = replica"));
        db->execute(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, PROVINCIA, PAIS, IVA) "
                                   "VALUES ('110301001  ', ' 01', 'ZZ ', ' ')"));
        const QString line = QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, "
                                            "PORCENTAJE) VALUES (?, ?, 10)");
        // Trimmed, this line would become one that already exists. It must be named on standard
        // error and left padded.
        db->execute(line, {QStringLiteral("530101001 "), QStringLiteral("ADMN")}); // is another
        // This line trims cleanly, in both CODIGO and CCOSTO, and is one of the two rows counted
        // below.
        db->execute(line, {QStringLiteral("530101001 "), QStringLiteral("FINZ ")});
        // A padded code in the chart itself, which the upgrade does not touch.
        db->execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES "
                                   "(' 7', 'RELLENO', 1)"));
        // Checks are switched back on before the command runs.
        db->execute(sqlite ? QStringLiteral("PRAGMA foreign_keys=ON")
                           : QStringLiteral("SET session_replication_role = DEFAULT"));
        const QStringList target = sqlite ? QStringList{"sqlite:" + v.database}
                                          : QStringList{pgServer(v), v.database, v.user};

        Result result = run(QStringList{"upgrade"} + target, v.password);
        QCOMPARE(result.code, 0);
        // The two rows are the MA_CUENTASADIC row and the FINZ line.
        QVERIFY2(result.out.contains(QStringLiteral("recortados en 2 filas")),
                 qPrintable(result.out));
        // The line that was left is named with its values quoted, blanks included.
        QVERIFY2(result.err.contains(QStringLiteral("MA_CUENTASCCOSTO (CODIGO \"530101001 \", "
                                                    "CCOSTO \"ADMN\")")),
                 qPrintable(result.err));
        QStringList adic;
        db->forEachRow(QStringLiteral("SELECT CODIGO, PROVINCIA, PAIS, IVA FROM MA_CUENTASADIC "
                                      "WHERE LTRIM(RTRIM(CODIGO)) = '110301001'"),
                       {}, [&](const Connection::Row& r) {
                           for (int i = 0; i < 4; ++i)
                               adic << r.text(i);
                       });
        // The WHERE trims the code, so the row is found whether or not it was trimmed; the
        // expected values prove that it was.
        QCOMPARE(adic, (QStringList{"110301001", "01", "ZZ ", " "}));
        QStringList lines;
        db->forEachRow(QStringLiteral("SELECT CODIGO, CCOSTO FROM MA_CUENTASCCOSTO WHERE "
                                      "PORCENTAJE = 10 ORDER BY CCOSTO"),
                       {},
                       [&](const Connection::Row& r) { lines << r.text(0) + u'|' + r.text(1); });
        // Ordered by CCOSTO, ADMN keeps the trailing blank in its code, while FINZ lost blanks in
        // both columns.
        QCOMPARE(lines, (QStringList{"530101001 |ADMN", "530101001|FINZ"}));
        // The padded chart code is still stored exactly as written.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO = ' 7'"))
                     .toInt(),
                 1);

        // A second run reports no trimmed rows.
        result = run(QStringList{"upgrade"} + target, v.password);
        QCOMPARE(result.code, 0);
        QVERIFY2(!result.out.contains(QStringLiteral("recortados")), qPrintable(result.out));
    }

    void printsTheDefaultPath() {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME points at an empty temporary folder, so the default path the command
        // prints must lie inside it.
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KT410_ADMIN_PATH), {"path"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // trimmed drops the newline the command ends its line with.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                 home.filePath(QStringLiteral("kt410/kt410.sqlite")));
    }
};

// Runs the tests without a GUI application object. The moc include below is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
