// The database rights of db/roles_pg.sql on a PostgreSQL server, directly and
// through ODBC: what an operator may do, what a user with read rights only
// is told when a save reaches the database (at the row lock or at the
// write), and that nothing is written then.

#include "connection.h"
#include "dataerror.h"
#include "history.h"
#include "recordset.h"
#include "testdb.h"

#include <QTest>

namespace {

// Checks a PostgreSQL test database's role rights, once over a direct connection and once through
// ODBC. rights_data pairs both routes with a table of cases. For each row, rights logs in with the
// case's role and runs the action through act. The action must then either pass, or fail with
// DataError::PermissionDenied and a local-language message. written takes a snapshot, through the
// owner, of what the actions could touch, so a refused action must leave it unchanged. Afterwards
// the refused connection must still answer a query.
enum class Via { Direct, Odbc };

// The same login through psqlODBC.
ConnectionValues throughOdbc(const ConnectionValues& values) {
    // Drops the first three characters of the server string and splits the rest at colons, so
    // "xyzdb1:5433" gives host "db1" and port "5433"; a missing part becomes an empty string
    // through value().
    const QStringList address = values.server.mid(3).split(u':');
    // Only the server becomes an ODBC connection string; the database, user and password pass
    // through unchanged.
    return {QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2")
                .arg(address.value(0), address.value(1)),
            values.database, values.user, values.password};
}

// The account every keyword action works on; written reads its DESCRIPCION, so a refused update
// would show there.
const QString kCode = QStringLiteral("1");

// What a save does at the database, step by step.
void act(Connection& db, const QString& action) {
    // Four keywords, plus "read", name the steps a save takes; any other text is run as SQL.
    if (action == QLatin1String("lock")) {
        // A writer's first step: the account's row locked before anything is compared.
        Transaction transaction(db);
        // Each bound statement from the dialect runs inside the transaction, and commit comes only
        // after all of them, so a refused lock throws before anything is committed.
        for (const Dialect::Bound& step : db.dialect().lockRow(
                 QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), kCode, 2000))
            db.scalar(step.sql, step.binds);
        transaction.commit();
    } else if (action == QLatin1String("update")) {
        RecordSet rs;
        // Opened updatable on the single row, so a reader's refusal can come at update() rather
        // than at the read.
        rs.open(db, QStringLiteral("SELECT * FROM MA_CUENTAS WHERE CODIGO = ?"), {kCode},
                RecordSet::Mode::Updatable);
        rs.setValue(QStringLiteral("DESCRIPCION"), QStringLiteral("CAMBIADA"));
        rs.update();
    } else if (action == QLatin1String("insert")) {
        RecordSet rs;
        // WHERE 1 = 0 gives an empty set that still carries the table's columns, so addNew can
        // build account "9" from them.
        rs.open(db, QStringLiteral("SELECT * FROM MA_CUENTAS WHERE 1 = 0"), {},
                RecordSet::Mode::Updatable);
        rs.addNew();
        rs.setValue(QStringLiteral("CODIGO"), QStringLiteral("9"));
        rs.setValue(QStringLiteral("DESCRIPCION"), QStringLiteral("NUEVA"));
        rs.setValue(QStringLiteral("TITULO"), 1);
        rs.update();
    } else if (action == QLatin1String("history")) {
        Transaction transaction(db);
        // The history entry is written inside the transaction and committed only after record
        // returns.
        History(db, QStringLiteral("ana"), QStringLiteral("kt410"), QStringLiteral("prueba"))
            .record(HistoryEntry{kCode, History::Modified, QStringLiteral("DESCRIPCION"),
                                 QStringLiteral("a"), QStringLiteral("b")});
        transaction.commit();
    } else if (action == QLatin1String("read")) {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"));
    } else {
        // A statement containing '?' gets kCode as its one bind, so "DELETE FROM MV_ASIENTOS WHERE
        // CUENTA = ?" runs with "1"; statements without one run unbound.
        db.execute(action, action.contains(u'?') ? QVariantList{kCode} : QVariantList{});
    }
}

// Everything a refused action could have touched, as text.
QString written(Connection& db) {
    QStringList parts;
    // Three row counts, the PERIODO parameter and account 1's description together cover every
    // table a refused case aims at.
    for (const char* sql :
         {"SELECT COUNT(*) FROM MA_CUENTAS", "SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL",
          "SELECT COUNT(*) FROM MV_ASIENTOS",
          "SELECT VALOR FROM TA_PARAMETROS WHERE NOMBRE = "
          "'PERIODO'",
          "SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '1'"})
        parts << db.scalar(QLatin1String(sql)).toString();
    // Joined into one string, so a change in any single part makes the before and after comparison
    // fail.
    return parts.join(u'|');
}

} // namespace

// Data-driven test: rights_data supplies the rows and rights runs once for each row.
class TestRoles : public QObject {
    Q_OBJECT
private slots:
    void rights_data();
    void rights();
};

void TestRoles::rights_data() {
    QTest::addColumn<int>("via");
    QTest::addColumn<QString>("group"); // "" reads only, "-" has no rights
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("writing"); // what the refusal says: to write, or to read

    const struct {
        const char* name;
        const char* group;
        const char* action;
        bool allowed;
    } cases[] = {
        // An operator saves the chart and adds to its history...
        {"operator locks an account", "kt410_operador", "lock", true},
        {"operator changes an account", "kt410_operador", "update", true},
        {"operator adds an account", "kt410_operador", "insert", true},
        {"operator records history", "kt410_operador", "history", true},
        {"operator writes additional data", "kt410_operador",
         "UPDATE MA_CUENTASADIC SET CODIGO = CODIGO WHERE CODIGO = ?", true},
        {"operator writes a distribution", "kt410_operador",
         "DELETE FROM MA_CUENTASCCOSTO WHERE CODIGO = ? AND 1 = 0", true},
        {"operator deletes an account's cash-flow detail", "kt410_operador",
         "DELETE FROM \"MA_CASH-DETALLE\" WHERE CUENTA = ?", true},
        // ...and changes nothing else.
        {"operator changes cash-flow detail", "kt410_operador",
         "UPDATE \"MA_CASH-DETALLE\" SET CUENTA = ?", false},
        {"operator rewrites history", "kt410_operador",
         "UPDATE MA_CUENTAS_HISTORIAL SET DESPUES = 'x'", false},
        {"operator deletes history", "kt410_operador", "DELETE FROM MA_CUENTAS_HISTORIAL", false},
        {"operator writes the journal", "kt410_operador",
         "DELETE FROM MV_ASIENTOS WHERE CUENTA = ?", false},
        {"operator writes the parameters", "kt410_operador",
         "UPDATE TA_PARAMETROS SET VALOR = 'x' WHERE NOMBRE = 'PERIODO'", false},
        {"operator creates a table", "kt410_operador", "CREATE TABLE intrusa (id INTEGER)", false},
        {"operator alters the chart", "kt410_operador",
         "ALTER TABLE MA_CUENTAS ADD COLUMN intrusa INTEGER", false},
        // Read rights only: every save is refused, wherever it reaches.
        {"reader reads", "", "read", true},
        {"reader's save refused at the lock", "", "lock", false},
        {"reader's change refused at the write", "", "update", false},
        {"reader's new account refused", "", "insert", false},
        {"reader's history refused", "", "history", false},
        {"nobody's read refused as a read", "-", "read", false},
    };
    // Each of the 20 cases appears twice, named "postgres: ..." and "odbc: ...", giving 40 rows;
    // writing is true for every action except "read".
    for (Via via : {Via::Direct, Via::Odbc})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(
                via == Via::Direct ? QStringLiteral("postgres") : QStringLiteral("odbc"),
                QLatin1String(c.name))))
                << int(via) << QString::fromLatin1(c.group) << QString::fromLatin1(c.action)
                << c.allowed << (QByteArray(c.action) != "read");
}

void TestRoles::rights() {
    QFETCH(int, via);
    QFETCH(QString, group);
    QFETCH(QString, action);
    QFETCH(bool, allowed);
    QFETCH(bool, writing);
    // Rows are skipped, not failed, when no PostgreSQL server or ODBC driver list is configured.
    if (!TestDb::available(TestDb::Kind::Postgres))
        QSKIP("KT410_TEST_PG is not set");
    if (Via(via) == Via::Odbc && qEnvironmentVariableIsEmpty("ODBCSYSINI"))
        QSKIP("no ODBC driver list (ODBCSYSINI) for the test cluster");

    // The owner connection is used to set up the login role and to take the snapshots, so the
    // snapshots do not depend on the rights being tested.
    auto owner = TestDb::create(TestDb::Kind::Postgres, true);
    ConnectionValues login = TestDb::loginRole(*owner, group);
    if (Via(via) == Via::Odbc)
        login = throughOdbc(login);
    auto db = Connection::open(login);
    // Taken before the action, so the comparison after a refusal shows whether anything was
    // written.
    const QString before = written(*owner);
    try {
        act(*db, action);
        // Reached only when act did not throw, so a case expected to be refused fails here.
        QVERIFY2(allowed, "the database let it through");
    } catch (const DataError& error) {
        QVERIFY2(!allowed, qPrintable(error.description()));
        // Any other kind of error counts as a failure, even when the case is expected to be
        // refused.
        QCOMPARE(error.number(), int(DataError::PermissionDenied));
        // Plain words, not the server's.
        QVERIFY2(error.description().startsWith(writing
                                                    ? QStringLiteral("no tiene permiso para grabar")
                                                    : QStringLiteral("no tiene permiso para leer")),
                 qPrintable(error.description()));
        // The server's own English wording must not reach the user.
        QVERIFY2(!error.description().contains(QStringLiteral("permission"), Qt::CaseInsensitive),
                 qPrintable(error.description()));
        // Checked only on refusal; allowed cases such as the insert do change the snapshot.
        QCOMPARE(written(*owner), before);
    }
    // A refusal leaves the connection usable.
    QCOMPARE(db->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// Runs the test without creating a GUI application.
QTEST_GUILESS_MAIN(TestRoles)
#include "test_roles.moc"
