/*
 * Tests the session's name checking, existence checks, text lookups and pick lists against a
 * SQLite session that is seeded afresh before every test with four accounts: two titles and two
 * postable ones. Each slot reaches the database only through SessionInfo::instance(), so init must
 * attach the session before the seed inserts run. The lookup tests answer their dialogs through
 * the ScriptedDialogs installed in init. A key is queued with pickKey before the call, and the
 * request the code built is read back from the recorded calls.
 */
#include "dataerror.h"
#include "recordset.h"
#include "scripteddialogs.h"
#include "sessioninfo.h"
#include "testdb.h"

#include <QTest>

class TestSessionInfo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void checkedName_data();
    void checkedName();
    void existsBindsTheTrimmedValue();
    void existsWithExtraCondition();
    void existsFillsTheRecordSet();
    void lookupText();
    void showLookupAnswersThePickedKey();
    void showLookupWithCondition();
    void lookupQueryAnswersTheKeyColumn();
    void columnTypesOfTheAdditionalData();

private:
    // Inserts through the session singleton with bound values, so codes and descriptions holding
    // quotes go in as data; TITULO 1 seeds a title account and 0 a postable one.
    static void addAccount(const QString& code, const QString& name, int title) {
        SessionInfo::instance().Execute(
            QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES (?, ?, ?)"),
            {code, name, title});
    }
    // Set anew by init before every test; it points at the instance installNew returned, and the
    // lookup tests read their recorded calls from it.
    ScriptedDialogs* dialogs = nullptr;
};

void TestSessionInfo::init() {
    // Attaches a fresh SQLite session first, because addAccount writes through the session
    // singleton and needs it in place.
    TestDb::attachSession(TestDb::Kind::Sqlite, false);
    // A new scripted dialog set per test, so calls[0] always belongs to the test that reads it.
    dialogs = &ScriptedDialogs::installNew();
    addAccount(QStringLiteral("1"), QStringLiteral("Activo"), 1);
    addAccount(QStringLiteral("11"), QStringLiteral("Disponibilidades"), 1);
    // Its description holds an apostrophe, which existsBindsTheTrimmedValue later finds by value.
    addAccount(QStringLiteral("1101"), QStringLiteral("Banco O'Higgins"), 0);
    addAccount(QStringLiteral("1102"), QStringLiteral("Caja"), 0);
}

void TestSessionInfo::checkedName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("checked"); // empty: refused
    QTest::newRow("plain") << "MA_CUENTAS"
                           << "MA_CUENTAS";
    QTest::newRow("leading underscore, digits") << "_P_1"
                                                << "_P_1";
    // Brackets are stripped from the answer and let a dash or a blank stand in the name; the same
    // dash without brackets is refused further down.
    QTest::newRow("bracketed with a dash") << "[MA_CASH-DETALLE]"
                                           << "MA_CASH-DETALLE";
    QTest::newRow("bracketed with a blank") << "[C COSTOS]"
                                            << "C COSTOS";
    QTest::newRow("statement appended") << "X; DROP"
                                        << "";
    QTest::newRow("comment") << "MA_CUENTAS--"
                             << "";
    QTest::newRow("dash without brackets") << "MA_CASH-DETALLE"
                                           << "";
    // Text after the closing bracket is refused even though the bracketed part alone would pass.
    QTest::newRow("bracket closed early") << "[A]; DROP TABLE B"
                                          << "";
    QTest::newRow("quote") << "A'B"
                           << "";
    QTest::newRow("leading digit") << "1A"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSessionInfo::checkedName() {
    QFETCH(QString, name);
    QFETCH(QString, checked);
    // An empty expected name means refusal, and the same name is also given to Exists as its
    // table, showing that path runs the same check.
    if (checked.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DataError, CheckedName(name));
        QVERIFY_THROWS_EXCEPTION(
            DataError,
            SessionInfo::instance().Exists(name, QStringLiteral("1"), QStringLiteral("CODIGO")));
    } else {
        QCOMPARE(CheckedName(name), checked);
    }
}

void TestSessionInfo::existsBindsTheTrimmedValue() {
    auto& session = SessionInfo::instance();
    // Lower-case table and column names are accepted, and the value is trimmed before it is bound:
    // " 1101 " matches the stored 1101.
    QVERIFY(session.Exists(QStringLiteral("ma_cuentas"), QStringLiteral(" 1101 "),
                           QStringLiteral("codigo")));
    // A shorter code is no match, so the comparison is by equality, not by prefix.
    QVERIFY(!session.Exists(QStringLiteral("MA_CUENTAS"), QStringLiteral("110"),
                            QStringLiteral("CODIGO")));
    // A quote in the value is data, never SQL.
    QVERIFY(session.Exists(QStringLiteral("MA_CUENTAS"), QStringLiteral("Banco O'Higgins "),
                           QStringLiteral("DESCRIPCION")));
    // Bound as a value, this text with quotes and OR matches no description; spliced into the SQL,
    // it would select every row.
    QVERIFY(!session.Exists(QStringLiteral("MA_CUENTAS"), QStringLiteral("x' OR '1'='1"),
                            QStringLiteral("DESCRIPCION")));
}

void TestSessionInfo::existsWithExtraCondition() {
    auto& session = SessionInfo::instance();
    const QString table = QStringLiteral("MA_CUENTAS");
    // Account 1101 was seeded with TITULO 0, so the extra condition bound to 0 keeps it and bound
    // to 1 finds nothing.
    QVERIFY(session.Exists(table, QStringLiteral("1101"), QStringLiteral("CODIGO"), nullptr, 8,
                           QStringLiteral("TITULO = ?"), {0}));
    QVERIFY(!session.Exists(table, QStringLiteral("1101"), QStringLiteral("CODIGO"), nullptr, 8,
                            QStringLiteral("TITULO = ?"), {1}));
    // An empty value leaves the rows to the condition, which may bring its WHERE.
    QVERIFY(session.Exists(table, QString(), QStringLiteral("CODIGO"), nullptr, 8,
                           QStringLiteral(" WHERE LTRIM(RTRIM(CODIGO)) = ?"),
                           {QStringLiteral("1102")}));
    // The condition is accepted with or without a blank before WHERE; code 9 does not exist, so
    // nothing is found.
    QVERIFY(!session.Exists(table, QString(), QStringLiteral("CODIGO"), nullptr, 8,
                            QStringLiteral("WHERE LTRIM(RTRIM(CODIGO)) = ?"),
                            {QStringLiteral("9")}));
}

void TestSessionInfo::existsFillsTheRecordSet() {
    RecordSet rs;
    // The row found is loaded into the record set passed as fourth argument, whose columns are
    // then read by a lower-case name.
    QVERIFY(SessionInfo::instance().Exists(QStringLiteral("MA_CUENTAS"), QStringLiteral("1102"),
                                           QStringLiteral("CODIGO"), &rs));
    QCOMPARE(rs.value(QStringLiteral("descripcion")).toString(), QStringLiteral("Caja"));
    // A miss leaves the record set at both ends, with no row from the previous hit still current.
    QVERIFY(!SessionInfo::instance().Exists(QStringLiteral("MA_CUENTAS"), QStringLiteral("77"),
                                            QStringLiteral("CODIGO"), &rs));
    QVERIFY(rs.eof() && rs.bof());
}

void TestSessionInfo::lookupText() {
    auto& session = SessionInfo::instance();
    // The trailing blank of "1102 " is trimmed before the lookup.
    QCOMPARE(session.LookupText(QStringLiteral("MA_CUENTAS"), QStringLiteral("1102 "),
                                QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO")),
             QStringLiteral("Caja"));
    // No code equals O', so the last argument comes back as the answer; the quote in the key is
    // bound, not spliced.
    QCOMPARE(session.LookupText(QStringLiteral("MA_CUENTAS"), QStringLiteral("O'"),
                                QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), 8,
                                QStringLiteral("ninguna")),
             QStringLiteral("ninguna"));
}

void TestSessionInfo::showLookupAnswersThePickedKey() {
    // Queues the key the scripted dialog answers with on the next lookup.
    dialogs->pickKey(QStringLiteral("1101"));
    const auto picked =
        SessionInfo::instance().ShowLookup(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"),
                                           QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    QCOMPARE(picked.value_or(QString()), QStringLiteral("1101"));
    // One lookup shows one dialog, and its request is read back from that recorded call.
    QCOMPARE(dialogs->calls.size(), 1);
    const LookupRequest& request = dialogs->calls[0].lookup;
    // In the operator's words, not the database's.
    QCOMPARE(request.title, QStringLiteral("Consulta de cuentas"));
    QCOMPARE(request.columns, (QStringList{"Código", "Descripción"}));
    // All four seeded accounts are listed in code order: row 0 is account 1 and row 3 is 1102.
    QCOMPARE(request.rows.size(), 4);
    QCOMPARE(request.rows.texts(0), (QStringList{"1", "Activo"}));
    QCOMPARE(request.rows.texts(3), (QStringList{"1102", "Caja"}));

    // Nothing picked.
    QVERIFY(!SessionInfo::instance()
                 .ShowLookup(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), QString(),
                             QStringLiteral("DESCRIPCION"))
                 .has_value());
}

void TestSessionInfo::showLookupWithCondition() {
    dialogs->pickKey(QStringLiteral("11"));
    // The titles are 1 and 11; the condition keeps TITULO = 1 and drops the one described Activo,
    // leaving 11 as the only row.
    const auto picked = SessionInfo::instance().ShowLookup(
        QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), QString(),
        QStringLiteral("DESCRIPCION"), QStringLiteral("WHERE TITULO = ? AND DESCRIPCION <> ?"),
        {1, QStringLiteral("Activo")});
    QCOMPARE(picked.value_or(QString()), QStringLiteral("11"));
    QCOMPARE(dialogs->calls[0].lookup.rows.size(), 1);
}

void TestSessionInfo::lookupQueryAnswersTheKeyColumn() {
    auto& session = SessionInfo::instance();
    const QString sql = QStringLiteral(
        "SELECT DESCRIPCION, CODIGO FROM MA_CUENTAS WHERE TITULO = ? ORDER BY CODIGO");
    dialogs->pickKey(QStringLiteral("Caja")); // the scripted list picks by the key column...
    // The query lists DESCRIPCION before CODIGO, and the key column is named in lower case; a
    // description is not a key, so this pick yields nothing.
    QCOMPARE(session.LookupQuery(sql, QStringLiteral("codigo"), {0}), std::nullopt);
    dialogs->pickKey(QStringLiteral("1102")); // ...which is CODIGO, wherever it stands
    QCOMPARE(session.LookupQuery(sql, QStringLiteral("codigo"), {0}).value_or(QString()),
             QStringLiteral("1102"));
    // calls[1] is the second lookup; TITULO = 0 leaves accounts 1101 and 1102.
    QCOMPARE(dialogs->calls[1].lookup.rows.size(), 2);
    // A key column that is not among the query's columns is refused with a DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, session.LookupQuery(sql, QStringLiteral("NOMBRE"), {0}));
}

QTEST_MAIN(TestSessionInfo)
// The type tests that choose how a box is written, on the columns of the
// additional data as a row set reports them.
void TestSessionInfo::columnTypesOfTheAdditionalData() {
    auto& session = SessionInfo::instance();
    RecordSet rs;
    // Every column of MA_CUENTASADIC is opened, so each field carries the type the row set reports
    // for it.
    session.OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC"), rs);
    struct Case {
        const char* column;
        bool text, wholeNumber, decimal;
    };
    // Each row names the one test expected to answer true, or none for fechahora_grabacion; a type
    // claimed by two tests fails the loop.
    const Case cases[] = {{"CALLE", true, false, false},
                          {"LIMITE_CREDITO", false, false, true},
                          {"P_DIAS_ENTREGA", false, true, false},
                          {"fechahora_grabacion", false, false, false}};
    for (const Case& c : cases) {
        const QMetaType::Type type = rs.field(QString::fromLatin1(c.column)).type;
        // The column name is the failure message, so a broken case says which column it was.
        QVERIFY2(session.IsTextType(type) == c.text, c.column);
        QVERIFY2(session.IsNumericTypeA(type) == c.wholeNumber, c.column);
        QVERIFY2(session.IsNumericTypeB(type) == c.decimal, c.column);
    }
}

#include "test_sessioninfo.moc"
