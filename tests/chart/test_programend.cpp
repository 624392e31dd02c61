// Ending the program from the chart screen closes every other open screen
// through its own close first: a screen whose question is answered No keeps
// the program running, and a manual text being typed is written.

#include "chartfixture.h"
#include "costcentrescreen.h"
#include "fieldbox.h"
#include "grid.h"
#include "manualscreen.h"
#include "multilinebox.h"

#include <QPointer>

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void eachScreenClosesThroughItsOwnClose();
};

void TestProgramEnd::eachScreenClosesThroughItsOwnClose() {
    ChartFixture f;
    f.addAccounts({{"1", "ACTIVO", true}, {"110100101", "CAJA"}});
    f.db().execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADMN', "
                                  "'Administración')"));
    ChartScreen& chart = f.open();
    const QString cuenta = QStringLiteral("110100101");

    // The manual with a debit text being typed (its box never left).
    CuentaActual = cuenta;
    QPointer<ManualScreen> manual = new ManualScreen;
    manual->Form_Load();
    manual->show();
    manual->txtFields[0]->setFocus();
    QTest::keyClicks(manual->txtFields[0], QStringLiteral("Cobros"));

    // The cost centres with a line typed.
    QPointer<CostCentreScreen> centros = new CostCentreScreen;
    centros->Form_Load();
    centros->show();
    centros->txtCuenta[0]->setFocus();
    QTest::keyClick(centros->txtCuenta[0], Qt::Key_Return);
    QVERIFY(centros->Modificado);
    FieldBox* editor = centros->FGCCosto->editor();
    QVERIFY(centros->FGCCosto->editorVisible());
    editor->setText(QStringLiteral("ADMN"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(centros->FGCCosto->text(1, 1), QStringLiteral("ADMN"));

    // No to the cost centres' question: the program goes on, nothing lost.
    f.dialogs().clear();
    f.dialogs().answerMessage(MsgAnswer::No);
    QVERIFY(!chart.close());
    QVERIFY(chart.isVisible());
    QVERIFY(centros && centros->isVisible());
    QCOMPARE(centros->FGCCosto->text(1, 1), QStringLiteral("ADMN"));
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages().at(0).message.text,
             QStringLiteral("¿Está seguro de abandonar la carga de datos?"));

    // Yes: every screen closes, the manual's text is written, the program ends.
    f.dialogs().answerMessage(MsgAnswer::Yes);
    int ended = -1;
    try {
        chart.close();
    } catch (const ProgramEnded& e) {
        ended = e.code;
    }
    QCOMPARE(ended, 0);
    QVERIFY(!centros || !centros->isVisible());
    QVERIFY(!manual || !manual->isVisible());
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("SELECT Manual FROM MA_CUENTAS WHERE CODIGO = ?"), {cuenta})
                 .toString(),
             QStringLiteral("Cobros"));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASCCOSTO")).toInt(), 0);
}

QTEST_MAIN(TestProgramEnd)
#include "test_programend.moc"
