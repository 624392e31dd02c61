#include "fieldbox.h"
#include "grid.h"
#include "widgets.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

class TestGrid : public QObject {
    Q_OBJECT

    Grid* grid = nullptr;

private slots:
    // The shape of a custom-fields grid: a heading row, a name column.
    void init() {
        grid = new Grid;
        grid->setCols(2);
        grid->setRows(4);
        grid->setFixedRows(1);
        grid->setFixedCols(1);
        grid->setColWidthTwips(0, 2000);
        grid->setColWidthTwips(1, 4000);
        grid->setText(0, 0, QStringLiteral("Campo"));
        grid->setText(0, 1, QStringLiteral("Valor"));
        for (int r = 1; r < 4; ++r) {
            grid->setText(r, 0, QStringLiteral("P_%1").arg(r));
            grid->setText(r, 1, QStringLiteral("v%1").arg(r));
        }
        grid->resize(500, 200);
        grid->show();
        QApplication::setActiveWindow(grid);
        QVERIFY(QTest::qWaitForWindowActive(grid));
        grid->setCell(1, 1);
    }
    void cleanup() {
        delete grid;
        grid = nullptr;
    }

    void geometryInTwips() {
        QCOMPARE(grid->colWidthTwips(0), 1995); // 133 pixels
        QCOMPARE(grid->colWidthTwips(1), 4005);
        grid->setCell(2, 1);
        QCOMPARE(grid->cellLeft(), grid->colWidthTwips(0) + ToTwips(grid->frameWidth()));
        QCOMPARE(grid->cellTop(),
                 grid->rowHeightTwips(0) + grid->rowHeightTwips(1) + ToTwips(grid->frameWidth()));
        // The cell is its column and row less the grid line.
        const int line = grid->showGrid() ? ToTwips(1) : 0;
        QCOMPARE(grid->cellWidth(), grid->colWidthTwips(1) - line);
        QCOMPARE(grid->cellHeight(), grid->rowHeightTwips(2) - line);
    }

    void fixedCellsAreNeverCurrent() {
        grid->setCell(0, 0);
        QCOMPARE(grid->row(), 1);
        QCOMPARE(grid->col(), 1);
        grid->setCell(3, 1);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->col(), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, 0)).center());
        QCOMPARE(grid->row(), 3);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->row(), 2);
    }

    void cellChangesAreReported() {
        QStringList log;
        connect(grid, &Grid::leaveCell, this,
                [&log](int r, int c) { log << QStringLiteral("leave %1,%2").arg(r).arg(c); });
        connect(grid, &Grid::enterCell, this,
                [&log](int r, int c) { log << QStringLiteral("enter %1,%2").arg(r).arg(c); });
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(log, (QStringList{"leave 1,1", "enter 2,1"}));
    }

    void typedCharactersGoOut() {
        QSignalSpy spy(grid, &Grid::characterTyped);
        QTest::keyClick(grid, Qt::Key_7);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).value<QChar>(), QChar(u'7'));
        QCOMPARE(spy.at(1).at(0).value<QChar>(), QChar(13));
        QVERIFY(!grid->editorVisible()); // the grid opens nothing by itself
    }

    // A dead key's letter reaches the grid from the input method: it opens
    // the box as a typed key does, and what follows it goes into the box.
    void inputMethodTypesAsKeysDo() {
        QSignalSpy spy(grid, &Grid::characterTyped);
        FieldBox* editor = grid->editor();
        editor->keyPress = [](QChar ch) { return ch.toUpper(); };
        connect(grid, &Grid::characterTyped, grid, [this, editor](QChar ch) {
            editor->setText(QString(ch));
            grid->showEditor();
        });
        QInputMethodEvent dead;
        dead.setCommitString(QStringLiteral("áé"));
        QApplication::sendEvent(grid, &dead);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QChar>(), QChar(u'á'));
        QCOMPARE(editor->text(), QStringLiteral("áÉ"));
    }

    void editorLiesOverTheCell() {
        grid->setCell(2, 1);
        FieldBox* editor = grid->editor();
        editor->setText(QStringLiteral("x"));
        grid->showEditor();
        QVERIFY(grid->editorVisible());
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->mapTo(grid, QPoint(0, 0)), grid->cellRect(2, 1).topLeft());
        QCOMPARE(editor->size(), grid->cellRect(2, 1).size());

        // Keys the box leaves alone do not reopen anything in the grid.
        QSignalSpy typed(grid, &Grid::characterTyped);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(typed.count(), 0);

        // The text goes back to the cell it lay over, even after a move.
        QTest::keyClicks(editor, QStringLiteral("yz"));
        grid->setCell(3, 1);
        grid->closeEditor(true);
        QVERIFY(!grid->editorVisible());
        QCOMPARE(grid->text(2, 1), QStringLiteral("xyz"));
        QCOMPARE(editor->text(), QString());

        grid->showEditor();
        editor->setText(QStringLiteral("dropped"));
        grid->closeEditor(false);
        QCOMPARE(grid->text(3, 1), QStringLiteral("v3"));
    }

    // The heading row stays in view while the lines scroll under it, and a
    // line moved to by the keyboard is never hidden under the heading.
    void topRowScrollsUnderTheHeading() {
        grid->setRows(60);
        grid->setText(10, 1, QStringLiteral("diez"));
        grid->setTopRow(1); // lays the new rows out (a scroll bar appears) without scrolling
        QCOMPARE(grid->topRow(), 1);
        const QRect heading(grid->viewport()->geometry().topLeft(),
                            QSize(grid->viewport()->width(), grid->rowHeight(0)));
        const QImage before = grid->grab(heading).toImage();
        grid->setTopRow(10);
        QCOMPARE(grid->topRow(), 10);
        QCOMPARE(grid->grab(heading).toImage(), before);
        QCOMPARE(grid->visualRect(grid->model()->index(10, 1)).top(), grid->rowHeight(0));

        grid->setCell(10, 1);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->row(), 9);
        QCOMPARE(grid->topRow(), 9);
        QVERIFY(grid->visualRect(grid->model()->index(9, 1)).top() >= grid->rowHeight(0));
        QCOMPARE(grid->grab(heading).toImage(), before);

        // A press where the heading lies over a line leaves the current cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(grid->columnWidth(0) + 10, grid->rowHeight(0) / 2));
        QCOMPARE(grid->row(), 9);
    }
};

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
