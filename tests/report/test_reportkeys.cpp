// The chart screen keeps PLANILLA and REPORTE switched off; F7 and F8 reach
// them all the same, in browse and in edit mode.

#include "chartfixture.h"

namespace {
// The launcher looks beside this test program, where there is no report
// program: the integrity message shows that REPORTE arrived.
const QString kIntegrity = QStringLiteral(
    "Error de integridad en los Archivos del sistema (KT410R), copie este mensaje y comuniquese "
    "con su proveedor de software");
} // namespace

class TestReportKeys : public QObject {
    Q_OBJECT
private slots:
    void keysRaiseTheSwitchedOffCommands_data() {
        QTest::addColumn<bool>("editing");
        QTest::newRow("browse mode") << false;
        QTest::newRow("edit mode") << true;
    }
    void keysRaiseTheSwitchedOffCommands();
};

void TestReportKeys::keysRaiseTheSwitchedOffCommands() {
    QFETCH(bool, editing);
    ChartFixture f;
    using A = ChartFixture::Account;
    f.addAccounts(
        {A{"1", "ACTIVO", true}, A{"11", "ACTIVO CORRIENTE", true},
         A{"1101", "CAJA Y BANCOS", true},
         A{"12", "ACTIVO NO CORRIENTE", true, 0, false, 0, false, false, false, false, true}});
    ChartScreen& s = f.open();
    if (editing) {
        chartops::TypeCode(s, QStringLiteral("110101")); // a new code: edit mode
        QVERIFY2(s.ActBar1->commandEnabled(QStringLiteral("GRABAR")),
                 qPrintable(f.dialogs().calls.value(0).message.text));
    }
    f.dialogs().calls.clear();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    QCOMPARE(f.dialogs().calls.size(), 1);
    const auto& sheet = f.dialogs().calls.first();
    QCOMPARE(sheet.kind, QStringLiteral("sheet"));
    QCOMPARE(sheet.sheet.title, QStringLiteral("Plan General de Cuentas"));
    QCOMPARE(sheet.sheet.rows.size(), 3); // the dropped account is not listed

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QCOMPARE(f.dialogs().calls.size(), 2);
    QCOMPARE(f.dialogs().calls.last().message.text, kIntegrity);

    for (const char* word : {"PLANILLA", "REPORTE"})
        QVERIFY2(!s.ActBar1->button(QString::fromLatin1(word))->isEnabled(), word);
}

QTEST_MAIN(TestReportKeys)
#include "test_reportkeys.moc"
