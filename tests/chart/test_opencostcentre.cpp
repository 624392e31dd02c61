// The chart screen's "Centros de Costos" button opens the cost-centre screen
// for the account on display, beside it, and brings an open one to the front.

#include "chartfixture.h"

#include "costcentrescreen.h"
#include "grid.h"

#include <QAction>
#include <QLabel>

using namespace chartops;

class TestOpenCostCentre : public QObject {
    Q_OBJECT
private slots:
    void opensForTheAccountOnDisplay();
};

void TestOpenCostCentre::opensForTheAccountOnDisplay() {
    ChartFixture f;
    f.setParam(QStringLiteral("USACCOSTO"), QStringLiteral("SI"));
    AddCashAndBanks(f);
    f.db().execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADMN', "
                                  "'Administración')"));
    f.db().execute(QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE) "
                                  "VALUES ('110101', 'ADMN', 100)"));
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110101"));
    QVERIFY(s.TbarButtons[3]->isEnabled());
    s.TbarButtons[3]->trigger();

    QPointer<CostCentreScreen> cc = CostCentreScreen::Abierta();
    QVERIFY(cc);
    QVERIFY(cc->isVisible());
    QVERIFY(!cc->isModal());
    QCOMPARE(cc->txtCuenta[0]->text(), QStringLiteral("110101"));
    QCOMPARE(cc->lblDescripcion->text(), QStringLiteral("CAJA"));
    QCOMPARE(cc->FGCCosto->text(1, 1), QStringLiteral("ADMN"));

    // Opened again (for another account): the same screen, as it was.
    cc->txtCuenta[0]->setText(QStringLiteral("typed"));
    TypeCode(s, QStringLiteral("110102"));
    s.TbarButtons[3]->trigger();
    QCOMPARE(CostCentreScreen::Abierta(), cc.data());
    QCOMPARE(cc->txtCuenta[0]->text(), QStringLiteral("typed"));

    // Closed, it empties the current account and goes.
    cc->ActBar1_Click(QStringLiteral("CERRAR"));
    QCOMPARE(CuentaActual, QString());
    QVERIFY(!CostCentreScreen::Abierta());
    QTRY_VERIFY(cc.isNull());
}

QTEST_MAIN(TestOpenCostCentre)
#include "test_opencostcentre.moc"
