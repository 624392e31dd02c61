/*
 * Tests the program's start-up: taking keys out of the "@Key=value;" command line, opening the
 * session from it, creating the embedded default database, ending with exit code 1 when the line
 * cannot be read or opened, and finding the password. Most cases run the start-up in a child
 * process: main re-enters this same executable as the child when KT410_STARTUP_CHILD is set, and
 * the child prints the session's state on one line that the parent compares. The other cases call
 * IniciarSesion in this process, with an end-program handler that throws Ended instead of exiting.
 */
#include "dialogs.h"
#include "scripteddialogs.h"
#include "session.h"
#include "sessioninfo.h"
#include "startup.h"
#include "systemparams.h"
#include "testdb.h"

#include "connection.h"
#include "dbadmin.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

namespace {

// The command line this test process pretends to have been started with: its
// password has no closing ";", so reading it would fail.
const char* const OwnCommandLine = "@Server=pg:nowhere;@DbName=X;@Password=sin-fin";

// Thrown by the end-program handler of the in-process tests, so that an end of the program unwinds
// back to the test with its exit code.
struct Ended {
    int code;
};

// The program's start-up in a process of its own: its exit code and what it
// printed.
struct Run {
    // Stays -1 until the child is run; startProgram stores -2 when the child did not exit
    // normally, such as after a crash.
    int exitCode = -1;
    QString out, err;
};

// Starts this test executable again with the child marker set, so main goes to runStartupChild and
// the arguments become the child's command line; waits up to 60 seconds.
Run startProgram(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KT410_STARTUP_CHILD"), QStringLiteral("1"));
    // Inserted after the system environment, so a Home's HOME or XDG folders replace the tester's
    // own.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A database with the schema and the parameters start-up reads.
ConnectionValues databaseWith(const QString& upper, const QString& period,
                              TestDb::Kind kind = TestDb::Kind::Sqlite) {
    // Only the two parameters are inserted; the caller uses the returned values, such as the
    // database file of an SQLite database.
    auto connection = TestDb::create(kind, false);
    const QString sql = QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)");
    connection->execute(sql, {QStringLiteral("ESCRIBE_SOLO_MAYUSCULAS"), upper});
    connection->execute(sql, {QStringLiteral("PERIODO"), period});
    return connection->values();
}

// A home of its own, so that the embedded default database starts absent.
struct Home {
    // Removed with the Home, together with anything the program wrote into it.
    QTemporaryDir dir;
    // Holds only the variables to override; startProgram lays them over the system environment.
    QProcessEnvironment env() const {
        QProcessEnvironment e;
        e.insert(QStringLiteral("HOME"), dir.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        return e;
    }
    QString dataFolder() const { return dir.path() + QStringLiteral("/data"); }
    // The path under XDG_DATA_HOME where the tests expect the embedded default database.
    QString defaultDatabase() const { return dataFolder() + QStringLiteral("/kt410/kt410.sqlite"); }
    // Every file the program may have left in the home.
    QStringList files() const {
        QStringList found;
        // Files only, at any depth, so folders the program made without files do not count.
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
};

} // namespace

// QTest runs each private slot as a test, feeding those with a matching _data slot once per row.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void extraction_data();
    void extraction();
    void keyWithoutTerminatorFails();
    void commandLineOpensTheSession();
    void noConnectionKeysOpenTheEmbeddedDefault();
    void failedConnectionEndsTheProgram_data();
    void failedConnectionEndsTheProgram();
    void connectedSessionSkipsTheCommandLine();
    void badCommandLineEndsLikeAFailedConnection_data();
    void badCommandLineEndsLikeAFailedConnection();
    void unusableDefaultDatabaseIsRefused_data();
    void unusableDefaultDatabaseIsRefused();
    void killedFirstStartLeavesNoHalfMadeDatabase();
    void odbcDataSourceFromTheCommandLine();
    void iniContable_data();
    void iniContable();
    void passwordWithoutTheCommandLine_data();
    void passwordWithoutTheCommandLine();
    void environmentPasswordLeavesTheEnvironment();
};

// Each row shows one rule of ExtraerClave: the key is matched whatever its case, "a=b==c" loses
// every "=" and gives "abc", blanks around the value are trimmed, the first occurrence wins, and a
// missing key gives "".
void TestStartup::extraction_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString suite =
        QStringLiteral("@Server=SRV1;@DbName=CONTA;@Usuario=ANA;@Password=clave;");
    QTest::newRow("server") << suite << "@Server"
                            << "SRV1";
    QTest::newRow("database") << suite << "@DbName"
                              << "CONTA";
    QTest::newRow("user") << suite << "@Usuario"
                          << "ANA";
    QTest::newRow("password") << suite << "@Password"
                              << "clave";
    QTest::newRow("missing key is empty") << suite << "@Menu"
                                          << "";
    QTest::newRow("lower-case key in the line") << "@server=SRV1;"
                                                << "@Server"
                                                << "SRV1";
    QTest::newRow("every = of the password removed") << "@Password=a=b==c;"
                                                     << "@Password"
                                                     << "abc";
    QTest::newRow("blanks trimmed") << "@Usuario= ANA ;"
                                    << "@Usuario"
                                    << "ANA";
    QTest::newRow("any order") << "@Menu=M1;@Server=S;"
                               << "@Server"
                               << "S";
    QTest::newRow("first occurrence wins") << "@Server=A;@Server=B;"
                                           << "@Server"
                                           << "A";
    QTest::newRow("empty value") << "@Server=;@DbName=X;"
                                 << "@Server"
                                 << "";
}

void TestStartup::extraction() {
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(ExtraerClave(line, key), value);
}

// A value with no ";" after it throws instead of running to the end of the line.
void TestStartup::keyWithoutTerminatorFails() {
    QVERIFY_THROWS_EXCEPTION(
        std::exception,
        ExtraerClave(QStringLiteral("@Server=SRV1;@Password=clave"), QStringLiteral("@Password")));
}

// The ESCRIBE_SOLO_MAYUSCULAS value "si" is expected to show as mayusculas=1 in the child's line.
void TestStartup::commandLineOpensTheSession() {
    const QString file = databaseWith(QStringLiteral("si"), QStringLiteral("2024")).database;
    // The keys are spread over two arguments and written in mixed case; all of them are found, and
    // " ANA " arrives trimmed.
    const Run run = startProgram({QStringLiteral("@server=sqlite;@DBNAME=%1;").arg(file),
                                  QStringLiteral("@Usuario= ANA ;@Menu=M;")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(), QStringLiteral("mayusculas=1 periodo=2024 usuario=ANA menu=M"));

    // Without "@Menu" the menu entry stays empty and nothing else changes.
    const Run noMenu =
        startProgram({QStringLiteral("@Server=sqlite;@DbName=%1;@Usuario=ANA;").arg(file)});
    QVERIFY2(noMenu.exitCode == 0, qPrintable(noMenu.err));
    QCOMPARE(noMenu.out.trimmed(), QStringLiteral("mayusculas=1 periodo=2024 usuario=ANA menu="));
}

// With no arguments at all the child creates the default database inside the temporary home and
// names it on the first line of its output.
void TestStartup::noConnectionKeysOpenTheEmbeddedDefault() {
    QTemporaryDir home;
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    const Run first = startProgram({}, env);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.out.startsWith(QStringLiteral("kt410: base de datos ")), qPrintable(first.out));
    // The path is what follows the prefix on the first output line.
    const QString path =
        first.out.section(u'\n', 0, 0).mid(QStringLiteral("kt410: base de datos ").size());
    QVERIFY(path.startsWith(home.path()));
    QVERIFY(QFileInfo::exists(path));
    // The second start finds it and does not make it again.
    const Run second = startProgram({}, env);
    QCOMPARE(second.exitCode, 0);
    QVERIFY(second.out.contains(path));
}

// Both passwords are "se=cre=to", which reads as "secreto" once its "=" are removed; the test
// checks that word never appears in the output.
void TestStartup::failedConnectionEndsTheProgram_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("sqlite file in a missing folder")
        << "@Server=sqlite;@DbName=/sin/carpeta/alguna/conta.db;@Usuario=ANA;@Password=se=cre=to;";
    QTest::newRow("server that does not answer")
        << "@Server=pg:127.0.0.1:1;@DbName=CONTA;@Usuario=ANA;@Password=se=cre=to;";
}

void TestStartup::failedConnectionEndsTheProgram() {
    QFETCH(QString, line);
    const Run run = startProgram({line});
    // No "mayusculas" line shows the child never reached its final print.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("kt410")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("secreto")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("secreto")));
    QVERIFY(!run.out.contains(QStringLiteral("mayusculas"))); // nothing ran after the end
}

void TestStartup::connectedSessionSkipsTheCommandLine() {
    // A session is already open in this process; this process's own command line, whose password
    // has no closing ";", would throw if it were read.
    TestDb::attachSession(TestDb::Kind::Sqlite, false);
    SessionInfo::instance().Execute(
        QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
        {QStringLiteral("PERIODO"), QStringLiteral("2031")});
    SetEndProgramHandler([](int code) { throw Ended{code}; });
    // Cleared so the comparison below can only pass if IniciarSesion loaded the period "2031" from
    // the attached session.
    PeriodoActual.clear();
    try {
        IniciarSesion();
    } catch (const Ended& ended) {
        QFAIL(qPrintable(QStringLiteral("el programa terminó con %1").arg(ended.code)));
    }
    SetEndProgramHandler({});
    QCOMPARE(PeriodoActual, QStringLiteral("2031"));
}

void TestStartup::badCommandLineEndsLikeAFailedConnection_data() {
    QTest::addColumn<QString>("line");
    // Each row pairs a bad line with the part of its message the child must print.
    QTest::addColumn<QString>("said"); // part of the message on standard error
    QTest::newRow("user and password only") << "@Usuario=ANA;@Password=secreto;"
                                            << "no se pudo abrir la base de datos";
    QTest::newRow("database without closing ;") << "@Server=sqlite;@DbName=/tmp/conta.db"
                                                << "la clave @DbName";
    QTest::newRow("password without closing ;") << "@Server=pg:nowhere;@DbName=X;@Password=secreto"
                                                << "no termina en \";\"";
    QTest::newRow("one-letter password") << "@Server=pg:127.0.0.1:1;@DbName=CONTA;@Password=a;"
                                         << "no se pudo abrir la base de datos \"CONTA\"";
    QTest::newRow("unknown server form") << "@Server=mssql:host;@DbName=C;@Password=e;"
                                         << "use sqlite, pg:SERVIDOR[:PUERTO] u odbc:ORIGEN.";
}

// Only a command line without any connection key opens the embedded default;
// one that cannot be read or opened ends with a message on standard error and
// exit code 1, before anything is shown or written.
void TestStartup::badCommandLineEndsLikeAFailedConnection() {
    QFETCH(QString, line);
    QFETCH(QString, said);
    // A fresh home, so that any file the failed start wrote would show in home.files().
    const Home home;
    const Run run = startProgram({line}, home.env());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("kt410: ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    // Neither the password nor a masked form of it may appear in the message.
    QVERIFY2(!run.err.contains(QLatin1String("secreto")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("****")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("mayusculas")));
    QCOMPARE(home.files(), QStringList());
}

void TestStartup::unusableDefaultDatabaseIsRefused_data() {
    QTest::addColumn<bool>("schema");
    // The two half-made states: a file with no tables, and the tables without the parameter rows.
    QTest::newRow("empty file") << false;
    QTest::newRow("schema without parameters") << true;
}

// A default database a killed start left half made is not worked on: the
// start says so and what to do, and leaves the file for the user.
void TestStartup::unusableDefaultDatabaseIsRefused() {
    QFETCH(bool, schema);
    const Home home;
    // The folder must exist before the file can be placed where the program looks for it.
    QVERIFY(QDir().mkpath(QFileInfo(home.defaultDatabase()).absolutePath()));
    if (schema) {
        // CreateSchema makes the tables; no parameters are inserted, so TA_PARAMETROS stays empty.
        auto c = Connection::create({QStringLiteral("sqlite"), home.defaultDatabase(), {}, {}});
        DbAdmin::CreateSchema(*c);
    } else {
        QFile empty(home.defaultDatabase());
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // Taken before the start, so the last check shows the program left the file as it was.
    const qint64 size = QFileInfo(home.defaultDatabase()).size();
    const Run run = startProgram({}, home.env());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("está incompleta")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Bórrela o cámbiele el nombre")), qPrintable(run.err));
    QVERIFY2(run.err.contains(home.defaultDatabase()), qPrintable(run.err));
    QCOMPARE(QFileInfo(home.defaultDatabase()).size(), size);
}

// However early a first start is killed, the next start works.
void TestStartup::killedFirstStartLeavesNoHalfMadeDatabase() {
    // Each delay, in milliseconds, kills the first start at a later point after its first file
    // appears, with a fresh home every time.
    for (int delay : {0, 2, 5, 10, 20, 40, 80}) {
        const Home home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KT410_STARTUP_CHILD"), QStringLiteral("1"));
        const QProcessEnvironment own = home.env();
        for (const QString& key : own.keys())
            env.insert(key, own.value(key));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(process.waitForStarted());
        // From the moment the first file of the database shows.
        QElapsedTimer waited;
        waited.start();
        // Also stops waiting when the child has already exited or after 30 seconds, so a start
        // that never writes a file cannot hang the test.
        while (home.files().isEmpty() && process.state() == QProcess::Running &&
               waited.elapsed() < 30000)
            QThread::usleep(200);
        // With a delay of 0 the kill follows as soon as the first file shows.
        QThread::msleep(delay);
        process.kill();
        process.waitForFinished();

        // Same home, so this start meets whatever the killed one left behind.
        const Run next = startProgram({}, home.env());
        QVERIFY2(next.exitCode == 0,
                 qPrintable(QStringLiteral("después de %1 ms: %2").arg(delay).arg(next.err)));
        QVERIFY(next.out.contains(QStringLiteral("periodo=")));
    }
}

// "@Server=odbc:DSN" connects through the data source of that name.
void TestStartup::odbcDataSourceFromTheCommandLine() {
    const QString dsn = qEnvironmentVariable("KT410_TEST_ODBC_DSN");
    // Needs both a Postgres test server and an ODBC data source name; without either the test is
    // skipped.
    if (!TestDb::available(TestDb::Kind::Postgres) || dsn.isEmpty())
        QSKIP("KT410_TEST_PG or KT410_TEST_ODBC_DSN is not set");
    // "SI" in capitals still counts as yes, so the child is expected to print mayusculas=1.
    const ConnectionValues db =
        databaseWith(QStringLiteral("SI"), QStringLiteral("2027"), TestDb::Kind::Postgres);
    const Run run = startProgram({QStringLiteral("@Server=odbc:%1;@DbName=%2;@Usuario=%3;"
                                                 "@Password=%4;")
                                      .arg(dsn, db.database, db.user, db.password)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(),
             QStringLiteral("mayusculas=1 periodo=2027 usuario=%1 menu=").arg(db.user));
}

void TestStartup::iniContable_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("upper");
    // Only "si", in any case, turns capitals on; "SIEMPRE" starts with "SI" and still gives false.
    QTest::newRow("si") << "si" << true;
    QTest::newRow("SI") << "SI" << true;
    QTest::newRow("NO") << "NO" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("SI with more") << "SIEMPRE" << false;
}

void TestStartup::iniContable() {
    QFETCH(QString, answer);
    QFETCH(bool, upper);
    auto& params = SystemParams::instance();
    params.SetParam(QStringLiteral("ESCRIBE_SOLO_MAYUSCULAS"), answer);
    params.SetParam(QStringLiteral("periodo"), QStringLiteral("2025"));
    // Set to the opposite of the expected value, so the comparison proves IniContable wrote it.
    SoloMayusculas = !upper;
    IniContable();
    QCOMPARE(SoloMayusculas, upper);
    QCOMPARE(PeriodoActual, QStringLiteral("2025"));
}

// The child runs the program's start-up with the arguments it was given and
// says what the session became.
// Where the password comes from when the command line has none: KT410_PASSWORD,
// libpq's own ways, else the operator types it (three tries) when the
// program may ask. "RIGHT" and "WRONG" stand for the role's password and
// another one.
void TestStartup::passwordWithoutTheCommandLine_data() {
    QTest::addColumn<QString>("source"); // what holds a password before the start
    QTest::addColumn<QString>("given");  // that password
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<QStringList>("typed"); // the operator's answers, in order
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("opens");
    const QStringList none;
    // "operator gives up" scripts no answer, so its single prompt gets no password; "wrong three
    // times" scripts a fourth answer that must never be requested.
    QTest::newRow("typed at once") << ""
                                   << "" << true << QStringList{"RIGHT"} << 1 << true;
    QTest::newRow("wrong, then right") << ""
                                       << "" << true << QStringList{"WRONG", "RIGHT"} << 2 << true;
    QTest::newRow("wrong three times")
        << ""
        << "" << true << QStringList{"WRONG", "WRONG", "WRONG", "RIGHT"} << 3 << false;
    QTest::newRow("operator gives up") << ""
                                       << "" << true << none << 1 << false;
    QTest::newRow("report program does not ask") << ""
                                                 << "" << false << none << 0 << false;
    QTest::newRow("KT410_PASSWORD") << "KT410_PASSWORD"
                                    << "RIGHT" << true << none << 0 << true;
    QTest::newRow("PGPASSWORD") << "PGPASSWORD"
                                << "RIGHT" << true << none << 0 << true;
    QTest::newRow("~/.pgpass") << "PGPASSFILE"
                               << "RIGHT" << true << none << 0 << true;
    QTest::newRow("@Password first") << "@Password"
                                     << "RIGHT" << true << none << 0 << true;
    QTest::newRow("wrong @Password is not asked again") << "@Password"
                                                        << "WRONG" << true << none << 0 << false;
    QTest::newRow("wrong KT410_PASSWORD is not asked again")
        << "KT410_PASSWORD"
        << "WRONG" << true << none << 0 << false;
}

void TestStartup::passwordWithoutTheCommandLine() {
    if (!TestDb::available(TestDb::Kind::Postgres))
        QSKIP("KT410_TEST_PG is not set");
    QFETCH(QString, source);
    QFETCH(QString, given);
    QFETCH(bool, mayAsk);
    QFETCH(QStringList, typed);
    QFETCH(int, asked);
    QFETCH(bool, opens);

    // "NO" leaves capitals off; only the period "2028" is checked below.
    const ConnectionValues db =
        databaseWith(QStringLiteral("NO"), QStringLiteral("2028"), TestDb::Kind::Postgres);
    ConnectionValues login;
    {
        // The owner connection creates the login role and is closed at the end of the block,
        // before the start-up connects.
        auto owner = Connection::open(db);
        login = TestDb::loginRole(*owner, QStringLiteral("kt410_operador"));
    }
    // Turns the placeholders of a row into the role's real password or a wrong one.
    const auto real = [&](QString text) {
        return text.replace(QStringLiteral("RIGHT"), login.password)
            .replace(QStringLiteral("WRONG"), QStringLiteral("equivocada"));
    };

    // Nothing of the test's own environment may supply a password.
    QTemporaryDir home;
    // PGPASSFILE points at a file that does not exist yet, so libpq cannot fall back to the
    // tester's ~/.pgpass.
    const QByteArray passFile = home.filePath(QStringLiteral("pgpass")).toLocal8Bit();
    qunsetenv("KT410_PASSWORD");
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", passFile);
    QString line = QStringLiteral("@Server=%1;@DbName=%2;@Usuario=%3;")
                       .arg(login.server, login.database, login.user);
    if (source == QLatin1String("@Password")) {
        line += QStringLiteral("@Password=%1;").arg(real(given));
    } else if (source == QLatin1String("PGPASSFILE")) {
        QFile file(QString::fromLocal8Bit(passFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A password-file line of host:port:database:user:password, with "*" matching any host and
        // port.
        file.write(
            QStringLiteral("*:*:%1:%2:%3\n").arg(login.database, login.user, real(given)).toUtf8());
        file.close();
        // Owner-only permissions, since libpq ignores a password file that others can read.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (!source.isEmpty()) {
        // Sets KT410_PASSWORD or PGPASSWORD, as the row names.
        qputenv(source.toLatin1().constData(), real(given).toUtf8());
    }

    // Each typed answer is queued in order for the password prompts.
    ScriptedDialogs& dialogs = ScriptedDialogs::installNew();
    for (const QString& answer : std::as_const(typed))
        dialogs.answerPassword(real(answer));
    // Disconnected first, so that IniciarSesion opens the session itself rather than keeping one
    // already open.
    SessionInfo::instance().Disconnect();
    PeriodoActual.clear();
    SetEndProgramHandler([](int code) { throw Ended{code}; });
    // Stays -1 when the start-up never ends the program.
    int ended = -1;
    try {
        IniciarSesion(line, mayAsk);
    } catch (const Ended& e) {
        ended = e.code;
    }
    SetEndProgramHandler({});
    // Removed again so that no later test finds a password in the environment.
    qunsetenv("PGPASSWORD");
    qunsetenv("PGPASSFILE");
    qunsetenv("KT410_PASSWORD");

    // Only password prompts are counted; messages are checked separately.
    QList<ScriptedDialogs::Call> prompts;
    for (const auto& call : std::as_const(dialogs.calls))
        if (call.kind == QLatin1String("password"))
            prompts << call;
    QCOMPARE(prompts.size(), asked);
    QCOMPARE(SessionInfo::instance().Connected(), opens);
    QCOMPARE(ended, opens ? -1 : 1);
    if (asked > 0) {
        // The masked dialog names the server and the user.
        QVERIFY2(prompts[0].message.text.contains(login.server.mid(3)),
                 qPrintable(prompts[0].message.text));
        QVERIFY(prompts[0].message.text.contains(login.user));
    }
    if (asked > 1)
        QVERIFY2(prompts[1].message.text.contains(QStringLiteral("no es correcta")),
                 qPrintable(prompts[1].message.text));
    if (opens)
        QCOMPARE(PeriodoActual, QStringLiteral("2028"));
    // Only the "wrong three times" row scripts more than three answers.
    if (typed.size() > 3) {
        // Refused three times: said plainly, and the fourth answer never asked.
        const auto messages = dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].message.text.contains(QStringLiteral("no aceptó la contraseña")),
                 qPrintable(messages[0].message.text));
    }
    SessionInfo::instance().Disconnect();
}

// KT410_PASSWORD leaves the environment of the program that read it, so that
// no program it starts afterwards (kt410r's PDF viewer) inherits it.
void TestStartup::environmentPasswordLeavesTheEnvironment() {
    // An SQLite database, so the start-up reads the environment password without a Postgres
    // server.
    const ConnectionValues db = databaseWith(QStringLiteral("NO"), QStringLiteral("2029"));
    qputenv("KT410_PASSWORD", "Secreto99");
    SessionInfo::instance().Disconnect();
    ScriptedDialogs::installNew();
    // The line has no @Password, so the password can only come from KT410_PASSWORD.
    IniciarSesion(QStringLiteral("@Server=sqlite;@DbName=%1;@Usuario=ANA;").arg(db.database));
    QVERIFY(SessionInfo::instance().Connected());
    QCOMPARE(SessionInfo::instance().password, QStringLiteral("Secreto99"));
    QVERIFY(!qEnvironmentVariableIsSet("KT410_PASSWORD"));
    QProcess child;
    // ${KT410_PASSWORD-ninguna} prints "ninguna" only when the variable is unset, so an empty
    // value would still fail the comparison.
    child.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("echo \"${KT410_PASSWORD-ninguna}\"")});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("ninguna"));
    SessionInfo::instance().Disconnect();
}

// Runs in the child: IniciarSesion reads the arguments startProgram gave, and scripted dialogs
// stand in for any window. A thrown exception gives exit code 3, apart from the exit code 1 the
// tests expect when the start-up ends the program itself; success prints one line of the session's
// state.
static int runStartupChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kt410"));
    ScriptedDialogs::installNew();
    try {
        IniciarSesion();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fallo: %s\n", error.what());
        return 3;
    }
    std::printf("mayusculas=%d periodo=%s usuario=%s menu=%s\n", SoloMayusculas ? 1 : 0,
                qPrintable(PeriodoActual), qPrintable(SessionInfo::instance().user),
                qPrintable(MenuLlamador));
    return 0;
}

int main(int argc, char** argv) {
    // Checked before any QApplication exists, so the child builds its own from its real arguments.
    if (qEnvironmentVariableIsSet("KT410_STARTUP_CHILD"))
        return runStartupChild(argc, argv);
    // Kept in a local QByteArray so the argument QApplication points at outlives app.
    QByteArray own(OwnCommandLine);
    char* appArgv[] = {argv[0], own.data(), nullptr};
    int appArgc = 2;
    // QApplication sees only OwnCommandLine, while QTest::qExec still receives the real arguments,
    // so the options that select tests keep working.
    QApplication app(appArgc, appArgv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
