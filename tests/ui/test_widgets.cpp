/*
 * Exercises the shared widget helpers and the account tree through Qt Test slots: twips-to-pixel
 * conversion, a key preview that sees each key before the focused field, sending Tab, and
 * AccountTree's model. Most tree tests build the tree from a flat node list whose third field is
 * the index of the parent (-1 for the top level), then walk the model through index, parent and
 * rowCount. The tree is checked for nesting, key lookup, bad parent links, clicks and keys handed
 * out, branches read only when opened, and a chart of a hundred thousand nodes.
 */
#include "accounttree.h"
#include "fieldbox.h"
#include "widgets.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestWidgets : public QObject {
    Q_OBJECT

    static std::vector<TreeNode> sampleChart() {
        // 1 ACTIVO > 11 CAJA > 1101, 1102 ; 2 PASIVO
        return {{"C1", "1  ACTIVO", -1},
                {"C11", "1-1  CAJA", 0},
                {"C1101", "1-1-01  Caja chica", 1},
                {"C1102", "1-1-02  Caja grande", 1},
                {"C2", "2  PASIVO", -1}};
    }

private slots:
    void twips_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        // Every row expects 15 twips per pixel, rounded to the nearest: 735 / 15 = 49, while 7 /
        // 15 ≈ 0.47 gives 0 and 8 / 15 ≈ 0.53 gives 1.
        QTest::newRow("exact") << 735 << 49;
        QTest::newRow("rounds up") << 2895 << 193;
        QTest::newRow("rounds down") << 7 << 0;
        QTest::newRow("half") << 8 << 1;
        QTest::newRow("zero") << 0 << 0;
    }
    void twips() {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(Twips(twips), pixels);
    }
    void twipsRectAndBack() {
        // Each field is divided by 15 on its own: 3000 → 200, 720 → 48, 6375 → 425, 2415 → 161;
        // ToTwips multiplies back, 425 × 15 = 6375.
        QCOMPARE(TwipsRect(3000, 720, 6375, 2415), QRect(200, 48, 425, 161));
        QCOMPARE(ToTwips(425), 6375);
    }

    void keyPreviewSeesKeysFirst() {
        QStringList log;
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        auto* box = new FieldBox;
        layout->addWidget(box);
        InstallKeyPreview(screen, [&log](int key) { log << QStringLiteral("screen %1").arg(key); });
        box->keyDown = [&log](int key) {
            log << QStringLiteral("box %1").arg(key);
            return false;
        };
        screen->show();
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());

        // The box's keyDown returns false for both keys, and the expected log has the screen's
        // entry ahead of the box's for each one.
        QTest::keyClick(box, Qt::Key_F5); // ignored by the box: travels up to the screen
        QTest::keyClick(box, Qt::Key_A);
        QCOMPARE(log, (QStringList{QStringLiteral("screen %1").arg(int(Qt::Key_F5)),
                                   QStringLiteral("box %1").arg(int(Qt::Key_F5)),
                                   QStringLiteral("screen %1").arg(int(Qt::Key_A)),
                                   QStringLiteral("box %1").arg(int(Qt::Key_A))}));

        // Keys of other windows are not the screen's; a closed screen sees nothing.
        QWidget other;
        // A key sent to a window outside the screen, and one sent after the screen is deleted,
        // must both leave the log at four entries.
        QTest::keyClick(&other, Qt::Key_B);
        delete screen;
        QTest::keyClick(&other, Qt::Key_C);
        QCOMPARE(log.size(), 4);
    }

    // A command raised from a key may open a modal dialog; when it closes the
    // focus may not be back yet while the same key travels up to the screen.
    // The screen must still see that key once.
    void keyPreviewSeesAKeyOnceWhenTheFocusIsGone() {
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        auto* box = new FieldBox;
        layout->addWidget(box);
        int seen = 0;
        // The preview clears the box's focus while the key is still being delivered, which is the
        // state a closing modal dialog leaves behind.
        InstallKeyPreview(&screen, [&](int) {
            ++seen;
            box->clearFocus(); // as a modal dialog leaves it
        });
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());

        QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        press.setTimestamp(1234);
        // The press is sent straight to the box rather than through QTest, and exactly one preview
        // call must come of it.
        QApplication::sendEvent(box, &press);
        QCOMPARE(seen, 1);
    }

    void sendTabMovesTheFocus() {
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        auto* a = new FieldBox;
        auto* b = new FieldBox;
        layout->addWidget(a);
        layout->addWidget(b);
        QList<int> seen;
        a->keyDown = [&seen](int key) {
            seen << key;
            return false;
        };
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        // The Tab must pass through a's keyDown before the focus lands on b.
        SendTab();
        QTRY_VERIFY(b->hasFocus());
        QCOMPARE(seen, QList<int>{Qt::Key_Tab});
    }

    void treeNestsNodes() {
        AccountTree tree;
        tree.setNodes(sampleChart());
        // Keys are stored in place of codes; a node's parent is an index into the same list, so
        // C1102 (parent 1) sits under CAJA.
        QCOMPARE(tree.nodeCount(), 5);
        const QAbstractItemModel* m = tree.model();
        QCOMPARE(m->rowCount(), 2);
        const QModelIndex activo = m->index(0, 0);
        QCOMPARE(activo.data().toString(), QStringLiteral("1  ACTIVO"));
        QCOMPARE(m->rowCount(activo), 1);
        const QModelIndex caja = m->index(0, 0, activo);
        QCOMPARE(m->rowCount(caja), 2);
        QCOMPARE(tree.keyAt(m->index(1, 0, caja)), QStringLiteral("C1102"));
        QCOMPARE(m->parent(m->index(1, 0, caja)), caja);
        QCOMPARE(m->parent(caja), activo);
        QVERIFY(!m->parent(activo).isValid());
        QCOMPARE(tree.keyAt(m->index(1, 0)), QStringLiteral("C2"));

        QCOMPARE(tree.indexOfKey(QStringLiteral("C1102")), m->index(1, 0, caja));
        // The top keys C1 and C2 sort before C9, so the search lands on C2; C9 does not start with
        // C2, so nodeOfKey gives -1.
        QVERIFY(!tree.indexOfKey(QStringLiteral("C9")).isValid());

        // Replacing the nodes drops the old ones and their keys.
        tree.setNodes({{"C5", "5  RESULTADOS", -1}});
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(!tree.indexOfKey(QStringLiteral("C1")).isValid());
        QVERIFY(tree.indexOfKey(QStringLiteral("C5")).isValid());
    }

    // A name cut at the tree's edge can be read in full: in its tooltip, and
    // by scrolling the tree sideways to its end.
    void treeShowsLongNamesWhole() {
        const QString longText =
            QStringLiteral("1-1-01-01-0101  DEUDORES POR VENTAS DEL EXTERIOR EN MONEDA EXTRANJERA");
        AccountTree tree;
        tree.setNodes({{"C1", "1  ACTIVO", -1},
                       {"C11", "1-1  CORRIENTE", 0},
                       {"C1101", "1-1-01  CREDITOS", 1},
                       {"C110101", "1-1-01-01  DEUDORES", 2},
                       {"C1101010101", longText, 3}});
        tree.resize(150, 200);
        tree.expandAll();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const QModelIndex deep = tree.indexOfKey(QStringLiteral("C1101010101"));
        // The model answers the tooltip role with the same text it shows.
        QCOMPARE(deep.data(Qt::ToolTipRole).toString(), longText);
        QTRY_VERIFY(tree.horizontalScrollBar()->maximum() > 0);
        tree.horizontalScrollBar()->setValue(tree.horizontalScrollBar()->maximum());
        const int textEnd =
            tree.visualRect(deep).left() + tree.fontMetrics().horizontalAdvance(longText);
        // The column resizes to its contents, so once scrolled fully right the whole name fits,
        // with 8 pixels of slack.
        QVERIFY2(textEnd <= tree.viewport()->width() + 8,
                 qPrintable(QStringLiteral("text ends at %1 of %2")
                                .arg(textEnd)
                                .arg(tree.viewport()->width())));
    }

    void treeTakesBadParentsAsTopNodes() {
        AccountTree tree;
        // adopt keeps a parent only if it comes earlier in the list: a (parent 1 ≥ 0), c (7 ≥ 2)
        // and d (3 ≥ 3) all fail that test and go to the top level with b, giving 4 rows.
        tree.setNodes({{"Ca", "a", 1}, {"Cb", "b", -1}, {"Cc", "c", 7}, {"Cd", "d", 3}});
        QCOMPARE(tree.model()->rowCount(), 4);
    }

    void treeClickGivesTheKey() {
        AccountTree tree;
        tree.setNodes(sampleChart());
        tree.resize(300, 300);
        tree.expandAll();
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QSignalSpy spy(&tree, &AccountTree::nodeClicked);
        const QRect r = tree.visualRect(tree.indexOfKey(QStringLiteral("C1101")));
        // A click is turned into nodeClicked with the key from keyAt, not the model index.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("C1101"));
    }

    void treeHandsKeysOut() {
        AccountTree tree;
        tree.setNodes(sampleChart());
        tree.setCurrentIndex(tree.indexOfKey(QStringLiteral("C1")));
        QSignalSpy spy(&tree, &AccountTree::keyTyped);
        // In this state keyPressEvent emits keyTyped and accepts the key without passing it to
        // QTreeView, so Down leaves the current node on C1.
        QTest::keyClick(&tree, Qt::Key_Down);
        QTest::keyClick(&tree, Qt::Key_2);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), int(Qt::Key_Down));
        QCOMPARE(spy.at(1).at(0).toInt(), int(Qt::Key_2));
        QCOMPARE(tree.currentIndex(), tree.indexOfKey(QStringLiteral("C1")));
    }

    // A branch left unread is read once, when its node is first opened:
    // "*" opens it whole, and expanding every node reads what is left.
    void treeReadsBranchesOnDemand() {
        AccountNodes tops;
        tops.append(u'C', u"1", u"ACTIVO");
        tops.append(u'C', u"2", u"PASIVO");
        QStringList read;
        AccountTree tree;
        // With passing off, keys reach QTreeView, so "*" both reads and opens the branch.
        tree.setPassKeys(false);
        // Only nodes 0 and 1 are marked unread; the reader receives the code without its mark
        // letter and must parent new nodes to top or to nodes it added itself, else adopt moves
        // them under top.
        tree.setAccounts(std::move(tops), {}, {0, 1},
                         [&](const QString& code, AccountNodes& nodes, int top) {
                             read << code;
                             const int branch = nodes.append(u'C', code + u'1', u"RUBRO", top);
                             nodes.append(u'C', code + QStringLiteral("101"), u"CUENTA", branch);
                             return true;
                         });
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Showing the tree alone reads nothing, because no node is open yet.
        QVERIFY(read.isEmpty());
        tree.setCurrentIndex(tree.model()->index(0, 0));
        // fetchMore runs before QTreeView handles "*", so C11 already exists when the view opens
        // the branch beneath it.
        QTest::keyClick(&tree, Qt::Key_Asterisk);
        QCOMPARE(read, QStringList{"1"});
        QVERIFY(tree.isExpanded(tree.indexOfKey(QStringLiteral("C11"))));

        tree.collapseAll();
        // Nodes added by a read start as read, so readAll calls the reader only for node 1, the
        // one still unread.
        tree.expandAllNodes();
        QCOMPARE(read, QStringList({"1", "2"}));
        QVERIFY(tree.isExpanded(tree.indexOfKey(QStringLiteral("C21"))));
        // The two top nodes plus two nodes added by each of the two reads make 6.
        QCOMPARE(tree.nodeCount(), 6);
    }

    void largeTree() {
        // Ten chapters of 10,000 accounts each.
        std::vector<TreeNode> nodes;
        nodes.reserve(100000);
        for (int c = 0; c < 10; ++c) {
            const int top = int(nodes.size());
            nodes.push_back({QStringLiteral("C%1").arg(c), QString::number(c), -1});
            for (int i = 1; i < 10000; ++i)
                nodes.push_back({QStringLiteral("C%1%2").arg(c).arg(i, 5, 10, QChar('0')),
                                 QString::number(i), top});
        }
        AccountTree tree;
        tree.setNodes(std::move(nodes));
        QCOMPARE(tree.nodeCount(), 100000);
        QCOMPARE(tree.model()->rowCount(), 10);
        // C909999 is beyond every top key, so the search takes C9 as its prefix and then searches
        // C9's 9999 children.
        const QModelIndex last = tree.indexOfKey(QStringLiteral("C909999"));
        // Children are numbered from 1, so account 9999 sits in row 9998, under chapter C9 in row
        // 9.
        QCOMPARE(last.row(), 9998);
        QCOMPARE(tree.model()->parent(last).row(), 9);
    }
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
