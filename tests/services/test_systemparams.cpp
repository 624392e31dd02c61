/*
 * Tests the chart-of-accounts rules kept by SystemParams: parameter lookup, check digits, code
 * lengths against the level structure, and which codes may be titles or postable. It also covers
 * lower levels, movements, data ranges, the account tree and the account dialogs. Each test starts
 * from a SQLite session seeded by attach with a six-level structure and six accounts. Rows marked
 * postgres attach and seed a PostgreSQL session instead, or are skipped when TestDb::available
 * says none is reachable. setStructure writes the level widths, their total and each level's end
 * into the SystemParams singleton, which the length and parent rules read.
 */
#include "accounttree.h"
#include "dialogs.h"
#include "misc.h"
#include "recordset.h"
#include "scripteddialogs.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "testdb.h"

#include <QTest>

// Level widths 1, 1, 2, 2, 3, 2: ends 1, 2, 4, 6, 9, 11.
static void setStructure(const std::array<qint16, 6>& widths) {
    auto& params = SystemParams::instance();
    // end accumulates the widths, so each level's end is the length at which its codes stop; with
    // the usual widths the total and the last end are both 11.
    qint16 end = 0, total = 0;
    for (int level = 1; level <= 6; ++level) {
        params.SetLevelCount(level, widths[level - 1]);
        total += widths[level - 1];
    }
    params.SetTotalCount(total);
    for (int level = 1; level <= 6; ++level) {
        end += widths[level - 1];
        params.SetLevelEnd(level, end);
    }
    params.SetTotalEnd(end);
}

class TestSystemParams : public QObject {
    Q_OBJECT
private slots:
    void init();
    void paramsWithoutRegardToCase();
    void checkDigit_data();
    void checkDigit();
    void checkCodeLength_data();
    void checkCodeLength();
    void checkPostableCode_data();
    void checkPostableCode();
    void checkTitleCode_data();
    void checkTitleCode();
    void hasLowerLevels_data();
    void hasLowerLevels();
    void hasMovements();
    void subledgerAccountTest();
    void inExtraDataRange_data();
    void inExtraDataRange();
    void accountTreeNestsByLevel();
    void findAccount();
    void hierarchiesAndCashFlowTellTheOperator();
    void sheetShowsTheQueryRows();
    void accountPicker();

private:
    static void attach(TestDb::Kind kind);
    // Titles get TITULO 1 and postable accounts 0; the children added later in the file hang below
    // the titles seeded here.
    static void addAccount(const QString& code, const QString& name, int title) {
        SessionInfo::instance().Execute(
            QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES (?, ?, ?)"),
            {code, name, title});
    }
};

void TestSystemParams::init() {
    // Every test begins on SQLite; slots with postgres rows call attach again themselves.
    attach(TestDb::Kind::Sqlite);
}

void TestSystemParams::attach(TestDb::Kind kind) {
    TestDb::attachSession(kind, false);
    // With widths 1 1 2 2 3 2, codes of 1, 2, 4, 6, 9 and 11 characters sit on a level.
    setStructure({1, 1, 2, 2, 3, 2});
    addAccount(QStringLiteral("1"), QStringLiteral("Activo"), 1);
    addAccount(QStringLiteral("11"), QStringLiteral("Disponibilidades"), 1);
    // 1101 is the only postable account seeded; 1, 11, 1102, 110201 and 2 are titles.
    addAccount(QStringLiteral("1101"), QStringLiteral("Caja"), 0);
    addAccount(QStringLiteral("1102"), QStringLiteral("Bancos"), 1);
    addAccount(QStringLiteral("110201"), QStringLiteral("Banco Nación"), 1);
    addAccount(QStringLiteral("2"), QStringLiteral("Pasivo"), 1);
}

void TestSystemParams::paramsWithoutRegardToCase() {
    SessionInfo::instance().Execute(
        QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
        {QStringLiteral("UsaPrueba"), QStringLiteral("si")});
    auto& params = SystemParams::instance();
    // LoadParams runs after the insert, so the new row is among the parameters it reads.
    params.LoadParams();
    QCOMPARE(params.GetParam(QStringLiteral("USAPRUEBA")), QStringLiteral("si"));
    QCOMPARE(params.GetParam(QStringLiteral("usaprueba")), QStringLiteral("si"));
    QVERIFY(params.IsSet(QStringLiteral("UsaPrueba")));
    QCOMPARE(params.GetParam(QStringLiteral("NO_EXISTE")), QString());
    QVERIFY(!params.IsSet(QStringLiteral("NO_EXISTE")));
}

void TestSystemParams::checkDigit_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("digit");
    QTest::newRow("1102: 2*2+0*3+1*4+1*5 = 13, 11 - 2") << "1102" << 9;
    QTest::newRow("separators are skipped") << "1-1-02" << 9;
    // Weights 2 to 7 run from the rightmost digit and then repeat: 1111111 sums 2+3+4+5+6+7+2 =
    // 29, 29 mod 11 = 7, and 11 - 7 = 4.
    QTest::newRow("weights start again after 7") << "1111111" << 4;
    // A counts 10 at weight 2: 20 + 1*3 + 1*4 = 27, 27 mod 11 = 5, and 11 - 5 = 6.
    QTest::newRow("letter A counts 10") << "11A" << 6;
    QTest::newRow("lower-case letter alike") << "11a" << 6;
    QTest::newRow("remainder 0 gives 0") << "0" << 0;
    // 6*2 = 12 leaves remainder 1, which answers 1 itself rather than 11 - 1.
    QTest::newRow("remainder 1 gives 1") << "6" << 1;
    QTest::newRow("empty code") << "" << 0;
}

void TestSystemParams::checkDigit() {
    QFETCH(QString, code);
    QFETCH(int, digit);
    QCOMPARE(SystemParams::instance().CheckDigit(code), digit);
}

void TestSystemParams::checkCodeLength_data() {
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    const QString usual = QStringLiteral("1 1 2 2 3 2");
    // With the usual widths the level ends are 1, 2, 4, 6, 9 and 11, and only those lengths are
    // valid.
    QTest::newRow("level 1") << usual << "1" << true;
    QTest::newRow("level 3") << usual << "1101" << true;
    QTest::newRow("level 6") << usual << "11010100101" << true;
    QTest::newRow("between levels") << usual << "110" << false;
    // Twelve characters is one past the last end of 11.
    QTest::newRow("longer than the structure") << usual << "110101001011" << false;
    QTest::newRow("empty") << usual << "" << false;
    // Widths 1 1 0 2 0 3 give ends 1, 2, 2, 4, 4, 7, so the valid lengths are 1, 2, 4 and 7; a
    // zero width repeats the previous end.
    const QString gap = QStringLiteral("1 1 0 2 0 3");
    QTest::newRow("level after an empty one") << gap << "1101" << true;
    QTest::newRow("last level") << gap << "1101001" << true;
    QTest::newRow("not an end") << gap << "110" << false;
}

void TestSystemParams::checkCodeLength() {
    QFETCH(QString, widths);
    QFETCH(QString, code);
    QFETCH(bool, valid);
    // Each data row carries its own widths as six blank-separated numbers, and setStructure
    // rewrites the singleton before the check.
    std::array<qint16, 6> w{};
    const QStringList parts = widths.split(u' ');
    for (int i = 0; i < 6; ++i)
        w[i] = qint16(parts[i].toInt());
    setStructure(w);
    QCOMPARE(SystemParams::instance().CheckCodeLength(code), valid);
}

void TestSystemParams::checkPostableCode_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const std::pair<const char*, TestDb::Kind> kinds[] = {{"sqlite", TestDb::Kind::Sqlite},
                                                          {"postgres", TestDb::Kind::Postgres}};
    for (const auto& [name, kind] : kinds) {
        // Prefixes the row name with the kind and puts the kind in the first column; the caller
        // chains the other columns.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, what))) << kind;
        };
        // Separators are dropped before the rules apply: 1-1-02-01 is 110201, level 4, and its
        // parent at the level 3 end is 1102, a title.
        row("parent is a title") << "1-1-02-01" << true << "";
        row("parent level 2 is a title") << "1-1-03" << true << "";
        row("first level has no parent") << "3" << true << "";
        // Parent 1101 was seeded postable; the message writes the parent with level separators.
        row("parent is postable") << "1-1-01-01" << false
                                  << "La cuenta de nivel superior 1-1-01 no es una cuenta Título";
        row("parent missing") << "1-2-01" << false << "La cuenta de nivel superior 1-2 no existe";
        // 110201001 has 9 characters, level 5; its parent is the code cut at the previous end, 6,
        // giving 110201, a title seeded in attach.
        row("nearest level end, not the level above it") << "1-1-02-01-001" << true << "";
        // Three digits fall between the ends 2 and 4; this message shows the code without
        // separators.
        row("length between levels")
            << "1-1-0" << false << "La cuenta 110 no tiene una cantidad de dígitos válida";
    }
}

void TestSystemParams::checkPostableCode() {
    QFETCH(TestDb::Kind, kind);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    // init attached SQLite; another kind needs its own attach, which also seeds the structure and
    // accounts again.
    if (kind != TestDb::Kind::Sqlite) {
        if (!TestDb::available(kind))
            QSKIP("no PostgreSQL server named by KT410_TEST_PG");
        attach(kind);
    }
    SystemParams& params = SystemParams::instance();
    // The answer starts non-empty, so the test shows that a valid code clears it.
    QString answer = QStringLiteral("previo");
    QCOMPARE(params.CheckPostableCode(text, answer), valid);
    QCOMPARE(answer, message);

    // In two steps, the parent's type read as one scalar of a larger
    // statement, as a save reads it: the same answers.
    answer = QStringLiteral("previo");
    QVariantList binds;
    // PostableCheck either decides without reading and returns no SQL, or returns a statement for
    // the parent's type plus the binds the caller must run it with.
    const QString sql = params.PostableCheck(text, binds, answer);
    if (sql.isEmpty()) {
        QCOMPARE(answer.isEmpty(), valid);
    } else {
        // Preset to a text no row gives, so the value compared has to come from the row read.
        QVariant type = QStringLiteral("sin leer");
        // Run as a parenthesized scalar beside a constant column, so the check must also work as a
        // subquery of a larger SELECT on each database.
        SessionInfo::instance().Connection().forEachRow(
            QStringLiteral("SELECT (%1), 1").arg(sql), binds,
            [&](const Connection::Row& r) { type = r.value(0); });
        QCOMPARE(params.PostableCheckAnswer(text, type, answer), valid);
    }
    QCOMPARE(answer, message);
}

void TestSystemParams::checkTitleCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    QTest::newRow("first level") << "1" << true << "";
    // The trailing blank is trimmed: 110201001 is level 5, and its parent 110201 is a title.
    QTest::newRow("parent is a title, blanks around") << "110201001 " << true << "";
    // Eleven characters is the last level end, which answers false and leaves no message.
    QTest::newRow("last level is never a title") << "11010100101" << false << "";
    QTest::newRow("blank") << "   " << false << "";
    // 1299 is level 3; its parent 12 does not exist, and the message writes it as 1-2.
    QTest::newRow("parent missing")
        << "1299" << false << "La cuenta de nivel superior 1-2 no existe";
    QTest::newRow("parent is postable")
        << "110101" << false << "La cuenta de nivel superior 1-1-01 no es una cuenta Título";
}

void TestSystemParams::checkTitleCode() {
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    QString answer = QStringLiteral("previo");
    QCOMPARE(SystemParams::instance().CheckTitleCode(code, answer), valid);
    QCOMPARE(answer, message);
}

void TestSystemParams::hasLowerLevels_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("lower");
    const std::pair<const char*, TestDb::Kind> kinds[] = {{"sqlite", TestDb::Kind::Sqlite},
                                                          {"postgres", TestDb::Kind::Postgres}};
    for (const auto& [name, kind] : kinds) {
        auto row = [&](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, what))) << kind;
        };
        // Account 1 has 11, 1101 and more below it, while 1101 has none.
        row("chapter") << "1" << true;
        row("with blanks") << " 11 " << true;
        row("a leaf") << "1101" << false;
        // 1102 has 110201 below it, even though its neighbour 1101 has no children.
        row("a leaf next to a parent") << "1102" << true;
        row("no such account") << "12" << false;
        row("chapter without accounts") << "2" << false;
        // Read as LIKE wildcards, 1_ and 1% would match 11 and 1101; the answer false shows these
        // characters are matched literally.
        row("underscore is no wildcard") << "1_" << false;
        row("percent is no wildcard") << "1%" << false;
        // Only codes that really begin with 3% or 4! match, and the accounts added in
        // hasLowerLevels provide them.
        row("percent matches itself") << "3%" << true;
        row("escape character") << "4!" << true;
        row("empty") << "" << false;
    }
}

void TestSystemParams::hasLowerLevels() {
    QFETCH(TestDb::Kind, kind);
    QFETCH(QString, code);
    QFETCH(bool, lower);
    if (kind != TestDb::Kind::Sqlite) {
        if (!TestDb::available(kind))
            QSKIP("no PostgreSQL server named by KT410_TEST_PG");
        attach(kind);
    }
    // Adds codes with a percent sign, an exclamation mark and a plain letter in the same place;
    // they go in after attach so the postgres rows have them too.
    addAccount(QStringLiteral("3%01"), QStringLiteral("Con comodín"), 0);
    addAccount(QStringLiteral("4!01"), QStringLiteral("Con escape"), 0);
    addAccount(QStringLiteral("4X01"), QStringLiteral("Sin escape"), 0);
    QCOMPARE(SystemParams::instance().HasLowerLevels(code), lower);
}

void TestSystemParams::hasMovements() {
    // One journal line, for 1101 only.
    SessionInfo::instance().Execute(
        QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, CUENTA, IMPORTE) "
                       "VALUES (1, 1, '2020-01-31', ?, ?, ?)"),
        {QStringLiteral("2020"), QStringLiteral("1101"), 10.5});
    // The leading blank is trimmed; 11 is the parent of 1101 but has no line of its own, so it has
    // no movements.
    QVERIFY(SystemParams::instance().HasMovements(QStringLiteral(" 1101")));
    QVERIFY(!SystemParams::instance().HasMovements(QStringLiteral("11")));
}

void TestSystemParams::subledgerAccountTest() {
    auto& params = SystemParams::instance();
    // Only the last level's length, 11 characters once trimmed, passes; 3 and 9 characters fail.
    QVERIFY(params.SubledgerAccountTest(QStringLiteral("11010100101")));
    QVERIFY(params.SubledgerAccountTest(QStringLiteral(" 11010100101 ")));
    QVERIFY(!params.SubledgerAccountTest(QStringLiteral("110")));
    QVERIFY(!params.SubledgerAccountTest(QStringLiteral("110101001")));
}

void TestSystemParams::inExtraDataRange_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("inside");
    QTest::newRow("inside") << "1105" << true;
    // Codes compare as text: 11 is a prefix of 110, so it sorts before the low bound, and 1190
    // sorts after 119.
    QTest::newRow("low bound") << "110" << true;
    QTest::newRow("high bound") << "119" << true;
    QTest::newRow("prefix of the low bound comes before") << "11" << false;
    QTest::newRow("longer than the high bound comes after") << "1190" << false;
    // a15 falls in A10..A19 only when case is ignored.
    QTest::newRow("letters without regard to case") << "a15" << true;
    QTest::newRow("outside every range") << "2" << false;
}

void TestSystemParams::inExtraDataRange() {
    QFETCH(QString, code);
    QFETCH(bool, inside);
    auto& session = SessionInfo::instance();
    // The range column names hold a dash, so they come from the dialect, which writes them in a
    // form the connected database accepts.
    const QString sql =
        QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (%1, %2, DESCRIPCION, VISTA, "
                       "PIDEVENCIMIENTO) VALUES (?, ?, ?, ?, 0)")
            .arg(session.Connection().dialect().name(QStringLiteral("CUENTA-DESDE")),
                 session.Connection().dialect().name(QStringLiteral("CUENTA-HASTA")));
    // The high bound is stored with a trailing blank, and the high bound row still matches 119.
    session.Execute(sql, {QStringLiteral("110"), QStringLiteral("119 "), QStringLiteral("Deudores"),
                          QStringLiteral("V_DEUDORES")});
    session.Execute(sql, {QStringLiteral("A10"), QStringLiteral("A19"), QStringLiteral("Letras"),
                          QStringLiteral("V_LETRAS")});
    QCOMPARE(SystemParams::instance().InExtraDataRange(code), inside);
}

void TestSystemParams::accountTreeNestsByLevel() {
    // Adds a level 5 account under 110201, so the tree holds the six seeded accounts plus this
    // one.
    addAccount(QStringLiteral("110201001"), QStringLiteral("Cuenta corriente"), 0);
    AccountTree tree;
    SystemParams::instance().FillAccountTree(tree);
    QCOMPARE(tree.nodeCount(), 7);
    // Returns ? for an unknown key, so a missing node can never pass as a root, whose parent key
    // is empty.
    const auto parentKey = [&](const QString& key) {
        const QModelIndex index = tree.indexOfKey(key);
        return index.isValid() ? tree.keyAt(index.parent()) : QStringLiteral("?");
    };
    // Keys are the code prefixed with C, and each account hangs from its nearest shorter code that
    // exists.
    QCOMPARE(parentKey(QStringLiteral("C1")), QString());
    QCOMPARE(parentKey(QStringLiteral("C11")), QStringLiteral("C1"));
    QCOMPARE(parentKey(QStringLiteral("C1101")), QStringLiteral("C11"));
    QCOMPARE(parentKey(QStringLiteral("C1102")), QStringLiteral("C11"));
    QCOMPARE(parentKey(QStringLiteral("C110201")), QStringLiteral("C1102"));
    QCOMPARE(parentKey(QStringLiteral("C110201001")), QStringLiteral("C110201"));
    QCOMPARE(parentKey(QStringLiteral("C2")), QString());
    // The node text is the code split by the level widths, then two blanks, then the description.
    QCOMPARE(tree.indexOfKey(QStringLiteral("C110201")).data().toString(),
             QStringLiteral("1-1-02-01  Banco Nación"));
}

void TestSystemParams::findAccount() {
    RecordSet rs;
    // The trailing blank is trimmed, and 110 is not an account.
    QVERIFY(SystemParams::instance().FindAccount(QStringLiteral("1101 "), rs));
    QCOMPARE(rs.value(QStringLiteral("DESCRIPCION")).toString(), QStringLiteral("Caja"));
    QVERIFY(!SystemParams::instance().FindAccount(QStringLiteral("110"), rs));
    // Asked about a table of account data, it answers for that table: an
    // account of the chart without a row there is not found.
    SessionInfo::instance().Execute(
        QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, CALLE) VALUES (?, ?)"),
        {QStringLiteral("1101"), QStringLiteral("Mitre")});
    // 1101 has a row in MA_CUENTASADIC and 1102 has none, although both are in the chart.
    QVERIFY(SystemParams::instance().FindAccount(QStringLiteral(" 1101"), rs,
                                                 QStringLiteral("MA_CUENTASADIC")));
    QCOMPARE(rs.value(QStringLiteral("CALLE")).toString(), QStringLiteral("Mitre"));
    QVERIFY(!SystemParams::instance().FindAccount(QStringLiteral("1102"), rs,
                                                  QStringLiteral("MA_CUENTASADIC")));
    QCOMPARE(SystemParams::instance().AccountDescription(QStringLiteral("1102")),
             QStringLiteral("Bancos"));
}

void TestSystemParams::hierarchiesAndCashFlowTellTheOperator() {
    auto& dialogs = ScriptedDialogs::installNew();
    // Shows every seeded account as a node, in code order, so node 1 is account 11.
    SystemParams::instance().ShowHierarchies();
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].kind, QStringLiteral("hierarchy"));
    QCOMPARE(dialogs.calls[0].nodes.size(), std::size_t(6));
    QCOMPARE(dialogs.calls[0].nodes[1].text, QStringLiteral("1-1  Disponibilidades"));

    // Nothing is written: the operator is told how many detail lines name the account.
    auto& session = SessionInfo::instance();
    // MA_CASH-DETALLE holds a dash, so the dialect writes its name.
    const QString detail =
        QStringLiteral("INSERT INTO %1 (Codigo, nombre, CUENTA) VALUES (?, ?, ?)")
            .arg(session.Connection().dialect().name(QStringLiteral("MA_CASH-DETALLE")));
    session.Execute(detail,
                    {QStringLiteral("A1"), QStringLiteral("Caja"), QStringLiteral("1101 ")});
    session.Execute(detail, {QStringLiteral("A2"), QStringLiteral("Otra"), QStringLiteral("1102")});
    // The stored 1101 has a trailing blank and the request a leading one, yet it is counted, so
    // both sides are trimmed; the line naming 1102 is not counted.
    SystemParams::instance().UpdateCashFlow(QStringLiteral(" 1101"));
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.messages()[0].message.text.contains(QStringLiteral("1101 está al día: 1 ")),
             qPrintable(dialogs.messages()[0].message.text));
}

void TestSystemParams::sheetShowsTheQueryRows() {
    auto& dialogs = ScriptedDialogs::installNew();
    // Only 1101 has TITULO 0, so the sheet has one row, and column 1 holds its description.
    SheetViewer::instance().ShowSheet(
        QStringLiteral(
            "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE TITULO = ? ORDER BY CODIGO"),
        SessionInfo::instance().ConnectionText(), QStringLiteral("Plan de Cuentas"), {0});
    QCOMPARE(dialogs.calls.size(), 1);
    const SheetRequest& sheet = dialogs.calls[0].sheet;
    QCOMPARE(sheet.title, QStringLiteral("Plan de Cuentas"));
    QCOMPARE(sheet.columns.size(), 2);
    QCOMPARE(sheet.rows.size(), 1);
    QCOMPARE(sheet.text(0, 1), QStringLiteral("Caja"));
}

void TestSystemParams::accountPicker() {
    auto& dialogs = ScriptedDialogs::installNew();
    dialogs.pickKey(QStringLiteral("1102"));
    QString code = QStringLiteral("previa");
    // The scripted key replaces the text held in code, and the call answers true.
    QVERIFY(SystemParams::instance().PickAccount(code));
    QCOMPARE(code, QStringLiteral("1102"));
    const LookupRequest& list = dialogs.calls[0].lookup;
    QCOMPARE(list.rows.size(), 6); // every account, titles included
    QCOMPARE(list.rows.texts(0), (QStringList{"1", "Activo"}));

    // Nothing picked: the text stays as it was.
    QVERIFY(!SystemParams::instance().PickAccount(code));
    QCOMPARE(code, QStringLiteral("1102"));
}

QTEST_MAIN(TestSystemParams)
#include "test_systemparams.moc"
