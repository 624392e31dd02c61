// The account tree read by branches: top accounts at once, each branch when
// it is opened, and the same tree as a whole read gives.
#include "accountreader.h"
#include "accounttree.h"
#include "scripteddialogs.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "testdb.h"

#include <QTest>
#include <algorithm>

namespace {

void addAccounts(const QStringList& codes) {
    auto& db = SessionInfo::instance().Connection();
    db.begin();
    for (const QString& code : codes)
        db.execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES "
                                  "(?, ?, 0)"),
                   {code, QStringLiteral("Cuenta ") + code.trimmed()});
    db.commit();
}

// Every node as "key < parent's key", in key order: the tree whatever the
// order its nodes were read in.
QStringList listing(const AccountNodes& nodes) {
    QStringList lines;
    for (int i = 0; i < nodes.size(); ++i) {
        const int p = nodes.parent(i);
        lines << QStringLiteral("%1 %2 < %3")
                     .arg(nodes.key(i), nodes.name(i), p < 0 ? QString() : nodes.key(p).toString());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class TestAccountReader : public QObject {
    Q_OBJECT
private slots:
    void branchesMakeTheWholeTree_data();
    void branchesMakeTheWholeTree();
    void treeReadsBranchesWhenOpened();
    void failedBranchIsReportedAndReadLater();
    void openingAndClosingKeepTheTree_data() { stepsThroughTheChart_data(); }
    void openingAndClosingKeepTheTree();
    void stepsThroughTheChart_data();
    void stepsThroughTheChart();
    void searchMatches_data();
    void searchMatches();
    void matchingKeepsTheTitlesAbove_data() { stepsThroughTheChart_data(); }
    void matchingKeepsTheTitlesAbove();
};

void TestAccountReader::stepsThroughTheChart_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
    QTest::newRow("postgres") << TestDb::Kind::Postgres;
}

// First, previous, next and last by code, letters, stored blanks and a
// longer code after its prefix included; none past either end.
void TestAccountReader::stepsThroughTheChart() {
    QFETCH(TestDb::Kind, kind);
    if (!TestDb::available(kind))
        QSKIP("no PostgreSQL server named by KT410_TEST_PG");
    TestDb::attachSession(kind, false);
    AccountReader reader(SessionInfo::instance().Connection());
    using Step = AccountReader::Step;
    QCOMPARE(reader.step(Step::First), std::nullopt);
    QCOMPARE(reader.step(Step::Last), std::nullopt);
    addAccounts({"2", " 11 ", "1", "1A", "110", "B"});
    QCOMPARE(reader.step(Step::First), QStringLiteral("1"));
    QCOMPARE(reader.step(Step::Last), QStringLiteral("B"));
    const QStringList order{"1", "11", "110", "1A", "2", "B"};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QCOMPARE(reader.step(Step::Next, order[i]), order[i + 1]);
        QCOMPARE(reader.step(Step::Previous, order[i + 1]), order[i]);
    }
    QCOMPARE(reader.step(Step::Next, QStringLiteral("B")), std::nullopt);
    QCOMPARE(reader.step(Step::Previous, QStringLiteral("1")), std::nullopt);
    QCOMPARE(reader.step(Step::Next, QStringLiteral("105")), QStringLiteral("11")); // not stored
}

void TestAccountReader::searchMatches_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("part of a name") << "banc"
                                    << "110102"
                                    << "BANCOS" << true;
    QTest::newRow("accent in the name") << "nacion"
                                        << "110103"
                                        << "BANCO NACIÓN" << true;
    QTest::newRow("accent in the search") << "Nación"
                                          << "110103"
                                          << "BANCO NACION" << true;
    QTest::newRow("ñ folded") << "espana"
                              << "1"
                              << "BANCO ESPAÑA" << true;
    QTest::newRow("code part") << "0102"
                               << "110102"
                               << "BANCOS" << true;
    QTest::newRow("code formatted") << "1-1-01-02"
                                    << "110102"
                                    << "BANCOS" << true;
    QTest::newRow("no match") << "caja"
                              << "110102"
                              << "BANCOS" << false;
    QTest::newRow("empty search") << "  "
                                  << "110102"
                                  << "BANCOS" << false;
}

void TestAccountReader::searchMatches() {
    QFETCH(QString, search);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(AccountSearch(search).matches(code, name), matches);
}

void TestAccountReader::matchingKeepsTheTitlesAbove() {
    QFETCH(TestDb::Kind, kind);
    if (!TestDb::available(kind))
        QSKIP("no PostgreSQL server named by KT410_TEST_PG");
    TestDb::attachSession(kind, false);
    auto& db = SessionInfo::instance().Connection();
    const QStringList rows[] = {{"1", "ACTIVO"},
                                {"11", "DISPONIBILIDADES"},
                                {"1101", "BANCOS"},
                                {"110101", "BANCO NACIÓN"},
                                {"110102", "BANCO CIUDAD"},
                                {"12", "CRÉDITOS"},
                                {"1201", "DEUDORES NACIÓN"},
                                {"2", "PASIVO"}};
    for (const QStringList& r : rows)
        db.execute(
            QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES (?, ?, 0)"),
            {r[0], r[1]});
    AccountReader reader(db);
    QCOMPARE(listing(reader.matching(QStringLiteral("nacion"))),
             QStringList({"C1 ACTIVO < ", "C11 DISPONIBILIDADES < C1", "C1101 BANCOS < C11",
                          "C110101 BANCO NACIÓN < C1101", "C12 CRÉDITOS < C1",
                          "C1201 DEUDORES NACIÓN < C12"}));
    QCOMPARE(reader.matching(QStringLiteral("inexistente")).size(), 0);
}

void TestAccountReader::branchesMakeTheWholeTree_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
    QTest::newRow("postgres") << TestDb::Kind::Postgres;
}

// Levels missing between an account and its parent, accounts without any
// parent, letters, stored blanks, and more top accounts than are read one
// by one.
void TestAccountReader::branchesMakeTheWholeTree() {
    QFETCH(TestDb::Kind, kind);
    if (!TestDb::available(kind))
        QSKIP("no PostgreSQL server named by KT410_TEST_PG");
    TestDb::attachSession(kind, false);
    QStringList codes{"1",    "11", "1101", "110201", "1A",  " 12 ", "1201",
                      "2101", "3",  "9",    "99",     "999", "9A"};
    for (int i = 0; i < 70; ++i)
        codes << QStringLiteral("50%1").arg(i, 2, 10, QChar('0'));
    addAccounts(codes);

    AccountReader reader(SessionInfo::instance().Connection());
    QVERIFY(reader.readsBranches());
    const QStringList whole = listing(reader.all());
    QCOMPARE(whole.size(), codes.size());
    QVERIFY(whole.contains(QStringLiteral("C110201 Cuenta 110201 < C11")));
    QVERIFY(whole.contains(QStringLiteral("C1201 Cuenta 1201 < C12")));
    QVERIFY(whole.contains(QStringLiteral("C2101 Cuenta 2101 < ")));

    // A small chart comes whole at once.
    AccountReader::Tops small = reader.tops();
    QVERIFY(small.unread.empty());
    QCOMPARE(listing(small.nodes), whole);

    // A large one comes by its top accounts, then each branch.
    AccountReader::Tops tops = reader.tops(0);
    QStringList unread;
    for (int i : tops.unread)
        unread << tops.nodes.key(i).toString();
    QCOMPARE(unread, QStringList{"C1"}); // 9's branch comes with the rest, past 64 top accounts
    for (int i : tops.unread)
        reader.branch(tops.nodes.key(i).mid(1).toString(), tops.nodes, i);
    QCOMPARE(listing(tops.nodes), whole);
}

// A large chart's tree shows its top accounts; a branch is read when its
// node is opened or a key in it is looked for, and every node is there.
void TestAccountReader::treeReadsBranchesWhenOpened() {
    TestDb::attachSession(TestDb::Kind::Sqlite, false);
    QStringList codes{"1", "2", "3"};
    for (int i = 0; i < AccountReader::kWholeChart; ++i)
        codes << QStringLiteral("1%1").arg(i, 4, 10, QChar('0'));
    codes << "20"
          << "2001";
    addAccounts(codes);

    AccountTree tree;
    SystemParams::instance().FillAccountTree(tree);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QAbstractItemModel* m = tree.model();
    QCOMPARE(m->rowCount(), 3);
    const QModelIndex one = m->index(0, 0);
    QVERIFY(m->hasChildren(one));
    QVERIFY(!m->hasChildren(m->index(2, 0)));
    QCOMPARE(m->rowCount(one), 0); // not read yet

    tree.expand(one);
    QCOMPARE(m->rowCount(one), AccountReader::kWholeChart);
    QCOMPARE(tree.keyAt(m->index(999, 0, one)), QStringLiteral("C10999"));

    const QModelIndex deep = tree.indexOfKey(QStringLiteral("C2001"));
    QVERIFY(deep.isValid());
    QCOMPARE(tree.keyAt(deep.parent()), QStringLiteral("C20"));
    QVERIFY(deep.data().toString().endsWith(QStringLiteral("  Cuenta 2001")));
    QVERIFY(!tree.indexOfKey(QStringLiteral("C2002")).isValid());
    QCOMPARE(tree.nodeCount(), codes.size());
}

// A branch the database fails to give is reported once the view is done,
// stays closed and unread, and is read when opened again.
void TestAccountReader::failedBranchIsReportedAndReadLater() {
    TestDb::attachSession(TestDb::Kind::Sqlite, false);
    QStringList codes{"1"};
    for (int i = 0; i <= AccountReader::kWholeChart; ++i)
        codes << QStringLiteral("1%1").arg(i, 4, 10, QChar('0'));
    addAccounts(codes);
    AccountTree tree;
    SystemParams::instance().FillAccountTree(tree);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QModelIndex one = tree.model()->index(0, 0);

    auto& session = SessionInfo::instance();
    session.Execute(QStringLiteral("ALTER TABLE MA_CUENTAS RENAME TO MA_CUENTAS_APARTE"));
    auto& dialogs = ScriptedDialogs::installNew();
    dialogs.answerError(ReportAnswer::Retry); // read again, and fail again
    tree.expand(one);
    QCOMPARE(tree.model()->rowCount(one), 0);
    QVERIFY(dialogs.calls.isEmpty()); // not while the view lays out its rows
    QTRY_COMPARE(dialogs.calls.size(), 2);
    for (const ScriptedDialogs::Call& call : dialogs.calls) {
        QCOMPARE(call.kind, QStringLiteral("error"));
        QCOMPARE(call.procedure, QStringLiteral("TreeV_Expand"));
    }
    QTest::qWait(50);
    QCOMPARE(dialogs.calls.size(), 2); // left: the open node is not read again
    QVERIFY(tree.model()->hasChildren(one));

    session.Execute(QStringLiteral("ALTER TABLE MA_CUENTAS_APARTE RENAME TO MA_CUENTAS"));
    tree.collapse(one);
    tree.expand(one);
    QCOMPARE(tree.model()->rowCount(one), AccountReader::kWholeChart + 1);
}

// The rows the tree shows, top to bottom, each indented by its depth.
static QStringList shownRows(const AccountTree& tree) {
    QStringList rows;
    for (QModelIndex i = tree.model()->index(0, 0); i.isValid(); i = tree.indexBelow(i)) {
        int depth = 0;
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
            ++depth;
        rows << QString(depth, u' ') + i.data().toString();
    }
    return rows;
}

// Read by branches, the tree opened node by node, all at once, closed all at
// once and opened again shows the nodes, order and texts of the whole chart;
// the view is told which nodes are leaves.
void TestAccountReader::openingAndClosingKeepTheTree() {
    QFETCH(TestDb::Kind, kind);
    if (!TestDb::available(kind))
        QSKIP("no PostgreSQL server named by KT410_TEST_PG");
    TestDb::attachSession(kind, false);
    QStringList codes{"1", "2", "201", "20101", "3"};
    for (int i = 0; i < AccountReader::kWholeChart; ++i)
        codes << QStringLiteral("1%1").arg(i / 10, 2, 10, QChar('0')) +
                     (i % 10 ? QStringLiteral("%1").arg(i % 10, 2, 10, QChar('0')) : QString());
    addAccounts(codes);

    // The whole chart, as one read gives it.
    AccountTree whole;
    whole.setAccounts(AccountReader(SessionInfo::instance().Connection()).all(),
                      [](const QString& code) { return code; });
    whole.expandAll();
    const QStringList every = shownRows(whole);
    QCOMPARE(every.size(), codes.size());

    AccountTree tree;
    SystemParams::instance().FillAccountTree(tree);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QStringList tops = shownRows(tree);
    QCOMPARE(tops.size(), 3);
    const QAbstractItemModel* m = tree.model();
    const QModelIndex one = m->index(0, 0);
    QVERIFY(!(m->flags(one) & Qt::ItemNeverHasChildren)); // not read yet

    // Node by node: "1", then each of its titles.
    tree.expand(one);
    for (int r = 0; r < m->rowCount(one); ++r)
        tree.expand(m->index(r, 0, one));
    tree.expand(m->index(1, 0));
    tree.expand(m->index(0, 0, m->index(1, 0)));
    QStringList byNode = shownRows(tree);
    QCOMPARE(byNode.size(), every.size());
    QCOMPARE(byNode.join(u'\n').remove(QStringLiteral("-")), every.join(u'\n'));
    const QModelIndex leaf = m->index(0, 0, m->index(0, 0, one));
    QCOMPARE(tree.keyAt(leaf), QStringLiteral("C10001"));
    QVERIFY(m->flags(leaf) & Qt::ItemNeverHasChildren);
    QVERIFY(!(m->flags(m->index(0, 0, one)) & Qt::ItemNeverHasChildren));

    tree.setCurrentIndex(leaf);
    tree.collapseAllNodes();
    QCOMPARE(shownRows(tree), tops);
    QCOMPARE(tree.keyAt(tree.currentIndex()), QStringLiteral("C10001")); // still current, closed
    tree.expandAllNodes();
    QCOMPARE(shownRows(tree), byNode);
    tree.collapseAllNodes();
    QCOMPARE(shownRows(tree), tops);
}

QTEST_MAIN(TestAccountReader)
#include "test_accountreader.moc"
