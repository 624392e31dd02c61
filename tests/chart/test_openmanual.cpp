// The chart screen's toolbar button 3 opens the account manual beside it.

#include "chartfixture.h"

#include "manualscreen.h"
#include "multilinebox.h"
#include "widgets.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

using namespace chartops;

namespace {

// Collects the top-level manual screens that are not yet unloaded (Descargada false), so a closed
// manual still waiting for deletion is not counted; the test compares both the size and the exact
// members of this list.
QList<ManualScreen*> ManualScreens() {
    QList<ManualScreen*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<ManualScreen*>(w); m && !m->Descargada())
            found << m;
    return found;
}

// Clicks the toolbar widget for action index 2 with the mouse instead of calling trigger(), so the
// press goes through the real button; the test fails if the toolbar shows no widget for that
// action.
void PressManualButton(ChartScreen& s) {
    QWidget* button = s.Tbar->widgetForAction(s.TbarButtons[2]);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestOpenManual : public QObject {
    Q_OBJECT
private slots:
    void opensOnCuentaActualAndOnlyOnce_data() { ChartFixture::kindRows(); }
    void opensOnCuentaActualAndOnlyOnce();
    // Deletes every manual left open after each data row, so the next row's count starts from
    // zero.
    void cleanup() { qDeleteAll(ManualScreens()); }
};

// The manual starts on the account last accepted; opening it again brings
// the open one to the front as it is; once closed, it starts afresh.
void TestOpenManual::opensOnCuentaActualAndOnlyOnce() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddCashAndBanks(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110101"));
    QCOMPARE(CuentaActual, QStringLiteral("110101"));

    PressManualButton(s);
    QCOMPARE(ManualScreens().size(), 1);
    ManualScreen* m = ManualScreens().first();
    QVERIFY(m->isVisible());
    QCOMPARE(m->LblCuenta->text(), QStringLiteral("Cuenta: 110101 CAJA"));
    QVERIFY(!m->isModal());

    const QModelIndex bancos = m->TreeV->indexOfKey(QStringLiteral("C110102"));
    // Scrolls first so the row's visualRect lies inside the viewport before the click lands on its
    // centre.
    m->TreeV->scrollTo(bancos);
    QTest::mouseClick(m->TreeV->viewport(), Qt::LeftButton, {},
                      m->TreeV->visualRect(bancos).center());
    QCOMPARE(m->LblCuenta->text(), QStringLiteral("Cuenta: 110102 BANCOS"));

    // Makes the chart the active window again before the second press, as an operator returning to
    // it would.
    QApplication::setActiveWindow(&s);
    PressManualButton(s);
    QCOMPARE(ManualScreens(), QList<ManualScreen*>({m}));
    QCOMPARE(m->LblCuenta->text(), QStringLiteral("Cuenta: 110102 BANCOS"));

    QVERIFY(m->close());
    PressManualButton(s);
    QCOMPARE(ManualScreens().size(), 1);
    QCOMPARE(ManualScreens().first()->LblCuenta->text(), QStringLiteral("Cuenta: 110101 CAJA"));
    // None of the opens, reopens or the close raises a scripted dialog.
    QCOMPARE(f.dialogs().calls.size(), 0);
}

QTEST_MAIN(TestOpenManual)
#include "test_openmanual.moc"
