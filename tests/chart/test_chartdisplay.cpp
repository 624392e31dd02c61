// Display of an account row on the chart screen and the immediate rules of
// its flag controls.

#include "chartfixture.h"

#include "bars.h"
#include "fieldbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

using Account = ChartFixture::Account;

// Stands the screen's row set on the account and shows it.
void Show(ChartScreen& s, const QString& code) {
    // Positions s.rs on the account's row; AsignarDatos then fills every control from the current
    // row.
    QVERIFY(SystemParams::instance().FindAccount(code, s.rs));
    s.AsignarDatos();
}

// Answers the index of the single checked book option, -1 when none is checked and -2 when two or
// more are.
int SelectedBook(const ChartScreen& s) {
    int selected = -1;
    for (int i = 0; i < 3; ++i)
        if (s.optLibros[size_t(i)]->isChecked()) {
            if (selected != -1)
                return -2; // more than one
            selected = i;
        }
    return selected;
}

// A postable account with every flag on, check digit 5 and INDICE 3.
Account Postable() {
    Account a{"110101", "CAJA", false, 5};
    a.ajuste = true;
    a.indice = 3;
    a.bloqueo = true;
    a.compras = true;
    a.ventas = true;
    a.bienes = true;
    return a;
}

// Turns on cost centres, fixed assets and check digits so their controls take part, and stores the
// three titles above 110101.
void Prepare(ChartFixture& f) {
    f.setParam(QStringLiteral("USACCOSTO"), QStringLiteral("SI"));
    f.setParam(QStringLiteral("USA BIENES DE USO"), QStringLiteral("SI"));
    f.setParam(QStringLiteral("USADIGITOVERIFICADOR"), QStringLiteral("SI"));
    // Names four indices, so the index list has four entries and INDICE 3 appears at position 2.
    for (int k = 1; k <= 4; ++k)
        f.setParam(QStringLiteral("Nombre_Indice%1").arg(k), QStringLiteral("Indice %1").arg(k));
    f.addAccounts(
        {{"1", "ACTIVO", true}, {"11", "ACTIVO CORRIENTE", true}, {"1101", "CAJA Y BANCOS", true}});
    f.addAccount(Postable());
}

} // namespace

// Each test builds its own fixture and shows rows through Show, without typing a code.
class TestChartDisplay : public QObject {
    Q_OBJECT

private slots:
    void postableRowShowsEveryFlag();
    void titleRowDisablesWhatATitleCannotCarry();
    void titleClickedByHandOnPostableAccount();
    void checkBoxCaptionsFollowTheValue();
    void vatBook();
    void vatBook_data();
    void pastTheLastRowKeepsTheControls();
    void indexOutsideTheList_data();
    void indexOutsideTheList();
};

void TestChartDisplay::postableRowShowsEveryFlag() {
    ChartFixture f;
    Prepare(f);
    ChartScreen& s = f.open();
    Show(s, QStringLiteral("110101"));
    QVERIFY(s.EsExistente);
    // The widths 1,1,2,2 format 110101 as 1-1-01-01.
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01-01"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA"));
    QVERIFY(s.OptTipoCuenta[0]->isChecked() && !s.OptTipoCuenta[1]->isChecked());
    QCOMPARE(s.LblDV->text(), QStringLiteral("5"));
    // AJUSTE with INDICE 3: checked, "SI", the list shown at its third entry.
    QVERIFY(s.CHKAjustable->isChecked());
    QCOMPARE(s.CHKAjustable->text(), QStringLiteral("SI"));
    QVERIFY(s.CmbIndices->isVisible());
    QCOMPARE(s.CmbIndices->currentIndex(), 2);
    QVERIFY(s.ChkBloqueo->isChecked());
    QCOMPARE(s.ChkBloqueo->text(), QStringLiteral("SI"));
    QVERIFY(s.ChkBdu->isChecked());
    QCOMPARE(s.ChkBdu->text(), QStringLiteral("SI"));
    // Both book flags True: only the purchases option.
    QCOMPARE(SelectedBook(s), 1);
    // The type rule of "Imputable" opened the flags and the cost-centre button.
    QVERIFY(s.CHKAjustable->isEnabled() && s.ChkBloqueo->isEnabled() && s.ChkBdu->isEnabled());
    QVERIFY(s.optLibros[2]->isEnabled());
    QVERIFY(s.TbarButtons[3]->isEnabled());
    QVERIFY(f.dialogs().calls.isEmpty());
}

void TestChartDisplay::titleRowDisablesWhatATitleCannotCarry() {
    ChartFixture f;
    Prepare(f);
    ChartScreen& s = f.open();
    Show(s, QStringLiteral("110101")); // opens the flags first
    Show(s, QStringLiteral("1101"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA Y BANCOS"));
    QVERIFY(s.OptTipoCuenta[1]->isChecked() && !s.OptTipoCuenta[0]->isChecked());
    QCOMPARE(s.LblDV->text(), QString()); // empty, not "0"
    QVERIFY(!s.CHKAjustable->isEnabled() && !s.ChkBloqueo->isEnabled() && !s.ChkBdu->isEnabled());
    for (QRadioButton* o : s.optLibros)
        QVERIFY(!o->isEnabled());
    QVERIFY(!s.TbarButtons[3]->isEnabled());
    QVERIFY(!s.CHKAjustable->isChecked());
    QVERIFY(!s.CmbIndices->isVisible());
    // A title resets the index list to its first entry, besides hiding it.
    QCOMPARE(s.CmbIndices->currentIndex(), 0);
}

void TestChartDisplay::titleClickedByHandOnPostableAccount() {
    ChartFixture f;
    Prepare(f);
    ChartScreen& s = f.open();
    Show(s, QStringLiteral("110101"));
    // Show does not set the typed code or edit mode; both are set by hand so clicks reach the
    // options and the check digit has a code to use.
    s.CodigoTecleado = QStringLiteral("110101");
    s.ModoEdicion(true);

    QTest::mouseClick(s.OptTipoCuenta[1], Qt::LeftButton);
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
    // Título shows 0 as check digit, where a shown title row leaves the label empty.
    QCOMPARE(s.LblDV->text(), QStringLiteral("0"));
    // Disabled, but their values stand, the adjustment and its index too.
    QVERIFY(s.CHKAjustable->isChecked() && !s.CHKAjustable->isEnabled());
    QVERIFY(!s.CmbIndices->isEnabled());
    QCOMPARE(s.CmbIndices->currentIndex(), 2);
    QVERIFY(s.ChkBloqueo->isChecked() && !s.ChkBloqueo->isEnabled());
    QVERIFY(s.ChkBdu->isChecked());
    QCOMPARE(SelectedBook(s), 1);
    QVERIFY(!s.TbarButtons[3]->isEnabled());

    // Back to "Imputable": the typed code's check digit, the flags open again.
    QTest::mouseClick(s.OptTipoCuenta[0], Qt::LeftButton);
    // The check digit is recomputed from CodigoTecleado, which is why the test set it.
    QCOMPARE(s.LblDV->text(),
             QString::number(SystemParams::instance().CheckDigit(QStringLiteral("110101"))));
    QVERIFY(s.CHKAjustable->isEnabled() && s.ChkBloqueo->isEnabled());
    // The adjustment is as it was before passing over "Título".
    QVERIFY(s.CHKAjustable->isChecked());
    QVERIFY(s.CmbIndices->isVisible() && s.CmbIndices->isEnabled());
    QCOMPARE(s.CmbIndices->currentIndex(), 2);
    QVERIFY(s.TbarButtons[3]->isEnabled());
    QVERIFY(f.dialogs().calls.isEmpty());
}

void TestChartDisplay::checkBoxCaptionsFollowTheValue() {
    ChartFixture f;
    Prepare(f);
    ChartScreen& s = f.open();
    Show(s, QStringLiteral("110101"));
    // Edit mode lets the clicks below change the boxes.
    s.ModoEdicion(true);
    // Unchecking Ajustable also hides the index list; checking it again shows it.
    QTest::mouseClick(s.CHKAjustable, Qt::LeftButton);
    QCOMPARE(s.CHKAjustable->text(), QStringLiteral("NO"));
    QVERIFY(!s.CmbIndices->isVisible());
    QTest::mouseClick(s.CHKAjustable, Qt::LeftButton);
    QCOMPARE(s.CHKAjustable->text(), QStringLiteral("SI"));
    QVERIFY(s.CmbIndices->isVisible());
    QTest::mouseClick(s.ChkBloqueo, Qt::LeftButton);
    QCOMPARE(s.ChkBloqueo->text(), QStringLiteral("NO"));
    // Not bound and outside the rule: keeps its caption.
    s.ChkVto->setChecked(true);
    QCOMPARE(s.ChkVto->text(), QStringLiteral("No"));
}

// before is the option selected ahead of the display, after the one expected once the row is
// shown; -1 in either means none.
void TestChartDisplay::vatBook_data() {
    QTest::addColumn<QVariant>("compras");
    QTest::addColumn<QVariant>("ventas");
    QTest::addColumn<int>("before"); // -1: none selected
    QTest::addColumn<int>("after");
    const QVariant null;
    QTest::newRow("both true") << QVariant(true) << QVariant(true) << 2 << 1;
    QTest::newRow("purchases") << QVariant(true) << QVariant(false) << -1 << 1;
    QTest::newRow("sales") << QVariant(false) << QVariant(true) << 1 << 2;
    QTest::newRow("none") << QVariant(false) << QVariant(false) << 2 << 0;
    QTest::newRow("purchases null, sales false") << null << QVariant(false) << 2 << 2;
    QTest::newRow("purchases false, sales null") << QVariant(false) << null << -1 << -1;
    QTest::newRow("purchases null, sales true") << null << QVariant(true) << 0 << 2;
    QTest::newRow("both null") << null << null << 1 << 1;
}

void TestChartDisplay::vatBook() {
    QFETCH(QVariant, compras);
    QFETCH(QVariant, ventas);
    QFETCH(int, before);
    QFETCH(int, after);
    ChartFixture f;
    Account a{"110102", "BANCOS", false, 3};
    a.compras = compras;
    a.ventas = ventas;
    a.bienes = QVariant(); // Null counts as False
    f.addAccount(a);
    ChartScreen& s = f.open();
    // A book option and ChkBdu are set first, so the check afterwards shows the display overwrote
    // both.
    s.SeleccionarLibro(before);
    s.ChkBdu->setChecked(true);
    Show(s, QStringLiteral("110102"));
    QCOMPARE(SelectedBook(s), after);
    QVERIFY(!s.ChkBdu->isChecked());
    QVERIFY(f.dialogs().calls.isEmpty());
}

// No current row (error 3021): the display stops at once, silently.
void TestChartDisplay::pastTheLastRowKeepsTheControls() {
    ChartFixture f;
    Prepare(f);
    ChartScreen& s = f.open();
    Show(s, QStringLiteral("110101"));
    // Moves past the only row, leaving no current row.
    s.rs.moveNext();
    QVERIFY(s.rs.eof());
    // Cleared so the check afterwards shows AsignarDatos sets it again, while the controls keep
    // the previous account.
    s.EsExistente = false;
    s.AsignarDatos();
    QVERIFY(s.EsExistente);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01-01"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA"));
    QCOMPARE(s.LblDV->text(), QStringLiteral("5"));
    QVERIFY(s.CHKAjustable->isChecked() && s.ChkBloqueo->isChecked() && s.ChkBdu->isChecked());
    QCOMPARE(s.CmbIndices->currentIndex(), 2);
    QCOMPARE(SelectedBook(s), 1);
    QVERIFY(f.dialogs().calls.isEmpty());
}

// A row written elsewhere with AJUSTE True: INDICE 0 shows the list with no
// entry selected (a save reads that back as 2); an index past the list is
// reported, and going on shows the rest of the row.
void TestChartDisplay::indexOutsideTheList_data() {
    // indice is the stored INDICE of an account whose AJUSTE is True.
    QTest::addColumn<int>("indice");
    QTest::addColumn<bool>("reported");
    QTest::newRow("no entry") << 0 << false;
    QTest::newRow("past the list") << 5 << true;
}

void TestChartDisplay::indexOutsideTheList() {
    QFETCH(int, indice);
    QFETCH(bool, reported);
    ChartFixture f;
    Account a{"110103", "VALORES", false, 7};
    a.ajuste = true;
    a.indice = indice;
    a.bloqueo = true;
    f.addAccount(a);
    ChartScreen& s = f.open();
    // Queued so the reported error answers GoOn and the display carries on with the rest of the
    // row.
    f.dialogs().answerError(GoOn);
    Show(s, QStringLiteral("110103"));
    QCOMPARE(f.dialogs().calls.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(f.dialogs().calls[0].kind, QStringLiteral("error"));
        QCOMPARE(f.dialogs().calls[0].procedure, QStringLiteral("AsignarDatos"));
    } else {
        QVERIFY(s.CmbIndices->isVisible());
        // -1 is the combo's index with no entry selected.
        QCOMPARE(s.CmbIndices->currentIndex(), -1);
    }
    // Reported or not, the remaining flags of the row are shown.
    QVERIFY(s.CHKAjustable->isChecked());
    QVERIFY(s.ChkBloqueo->isChecked());
}

QTEST_MAIN(TestChartDisplay)
#include "test_chartdisplay.moc"
