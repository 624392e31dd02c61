// The additional-data screen: load, views, field checks, lookups and the
// commands that do not write.

#include "extradatafixture.h"

#include "bars.h"
#include "grid.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace extraops;

// Each private slot is a Qt Test case; a slot ending in _data fills a table, and the slot of the
// same name without the suffix then runs once per row. Every case builds its own ExtraDataFixture,
// so no screen, dialog or database state carries from one case to the next.
class TestExtraDataScreen : public QObject {
    Q_OBJECT
private slots:
    void loadAccountWithoutRow();
    void loadAccountWithRow();
    void viewSelectsCommercialFields_data();
    void viewSelectsCommercialFields();
    void checksOnSave_data();
    void checksOnSave();
    void wrongCodeKeepsTheFocus();
    void lookupOfferedByTag();
    void lookupsFillTheBox_data();
    void lookupsFillTheBox();
    void rightButtonRunsTheLookup();
    void accountLookupOffersTheRanges();
    void leavingWithChangesAsks_data();
    void leavingWithChangesAsks();
    void sheetListsCustomColumns();
    void navigationShowsForReading();
};

namespace {

// Reports whether the action bar has the command word enabled. It does not report whether its
// button is visible, and it does not run the command. The words passed here are plain ASCII, so
// fromLatin1 is enough.
bool Offered(ExtraDataScreen& s, const char* word) {
    return s.ActBar1->commandEnabled(QString::fromLatin1(word));
}

} // namespace

// In the fixture, account 110301004 has no additional-data row, so the screen opens as new. The
// code box is filled and locked, and every other box is blank and editable.
void TestExtraDataScreen::loadAccountWithoutRow() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    QVERIFY(s.EsNuevo);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("110301004"));
    QVERIFY(!s.txtFields[0]->isEnabled());
    // Checks indices 1 through 19. The QVERIFY2 message is the index, so a failure names the box
    // that broke.
    for (int i = 1; i < 20; ++i) {
        QVERIFY2(s.txtFields[size_t(i)]->text().isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(s.txtFields[size_t(i)]->isEnabled());
    }
    QCOMPARE(s.lblTitulo->text(), QStringLiteral("Ferretería El Tornillo"));
    // A fourteenth character of the C.U.I.T. cannot be typed.
    QCOMPARE(Box(s, 12)->maxLength(), 13);
    for (QLabel* d : s.lblDetalle)
        QCOMPARE(d->text(), QStringLiteral("..."));
    // When the screen is opened on a single account, the navigation bar stays hidden.
    // navigationShowsForReading shows it appearing only after FILTRAR.
    QVERIFY(s.NavBar1->isHidden());
    QVERIFY(s.SSTab1->isTabEnabled(1) && s.SSTab1->isTabEnabled(2));
    QCOMPARE(s.windowTitle(), QStringLiteral("Plan General de Cuentas - Datos Adicionales -"));
    // Offered: delete, save, cancel and the report; never new or close.
    QVERIFY(Offered(s, "GRABAR") && Offered(s, "BORRAR") && Offered(s, "CANCELAR") &&
            Offered(s, "REPORTE"));
    QVERIFY(!Offered(s, "NUEVO") && !Offered(s, "CERRAR") && !Offered(s, "PLANILLA"));
    // Custom columns are listed with empty values.
    QCOMPARE(s.MSFlexGrid1->rows(), 3);
    // Grid column 0 holds the custom column's name and column 1 its value. The value is blank here
    // because the account has no stored row.
    QCOMPARE(s.MSFlexGrid1->text(1, 0), QStringLiteral("P_RUBRO"));
    QCOMPARE(s.MSFlexGrid1->text(1, 1), QString());
}

// Account 110301002 has a stored row. Each coded box's description goes to a fixed lblDetalle
// slot: 0 province, 1 country, 2 document type, 3 VAT condition, 4 purchase/sale condition and 5
// category, the same slots lookupsFillTheBox_data uses.
void TestExtraDataScreen::loadAccountWithRow() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301002"));
    QVERIFY(s.EsExistente);
    QVERIFY(!s.EsNuevo);
    QCOMPARE(Box(s, 2)->text(), QStringLiteral("Av. Colón"));
    QCOMPARE(Box(s, 12)->text(), QStringLiteral("30-71234567-4"));
    QCOMPARE(Box(s, 16)->text(), QStringLiteral("compras@surmercados.com.ar"));
    // The stored credit limit of 1500000 is shown the Argentine way. Points group the thousands
    // and a comma comes before two decimals, giving "1.500.000,00".
    QCOMPARE(Box(s, 18)->text(), QStringLiteral("1.500.000,00"));
    QCOMPARE(s.lblDetalle[0]->text(), QStringLiteral("Córdoba"));
    QCOMPARE(s.lblDetalle[1]->text(), QStringLiteral("Argentina"));
    QCOMPARE(s.lblDetalle[2]->text(), QStringLiteral("C.U.I.T."));
    QCOMPARE(s.lblDetalle[3]->text(), QStringLiteral("Responsable Inscripto"));
    // The box's tag "V_TA_Cpra_Vta" and its label's "V_TA_CPRA_VTA" match.
    QCOMPARE(s.lblDetalle[4]->text(), QStringLiteral("30 días fecha factura"));
    QCOMPARE(s.lblDetalle[5]->text(), QStringLiteral("Mayorista"));
    // The stored custom values appear in grid column 1: row 1 (P_RUBRO) holds "Supermercados" and
    // row 2 holds "2".
    QCOMPARE(s.MSFlexGrid1->text(1, 1), QStringLiteral("Supermercados"));
    QCOMPARE(s.MSFlexGrid1->text(2, 1), QStringLiteral("2"));
}

// Which commercial fields the second tab shows.
void TestExtraDataScreen::viewSelectsCommercialFields_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("fields"); // TA_VISTAS rows of PROVEEDORES; "-" keeps the demo's
    QTest::addColumn<bool>("frameEnabled");
    // The string has one character per commercial box, in the order of boxes 17, 18 and 19. For
    // example, "101" means box 18, the credit limit, is hidden.
    QTest::addColumn<QString>("shown"); // condition, limit, category: 1 shown, 0 hidden
    QTest::newRow("clients: all three") << "110301002" << QStringList{"-"} << true << "111";
    // Under the fixture's own view rows, the supplier account 210101002 hides only the credit
    // limit.
    QTest::newRow("suppliers: no credit limit") << "210101002" << QStringList{"-"} << true << "101";
    QTest::newRow("only the category, as a substring")
        << "210101002" << QStringList{"Categoría del proveedor"} << true << "001";
    // With the PROVEEDORES view emptied, the whole frame is disabled, yet none of the three boxes
    // is hidden.
    QTest::newRow("view without fields") << "210101002" << QStringList{} << false << "111";
    // Account 110402001 falls in a range that has no view, so all three boxes show.
    QTest::newRow("range without a view") << "110402001" << QStringList{"-"} << true << "111";
}

void TestExtraDataScreen::viewSelectsCommercialFields() {
    QFETCH(QString, account);
    QFETCH(QStringList, fields);
    QFETCH(bool, frameEnabled);
    QFETCH(QString, shown);
    ExtraDataFixture f;
    // The "-" row leaves TA_VISTAS as the fixture built it. Any other list replaces every
    // PROVEEDORES row with exactly the listed fields, and an empty list leaves none.
    if (fields != QStringList{"-"}) {
        f.db().execute(QStringLiteral("DELETE FROM TA_VISTAS WHERE NOMBRE = 'PROVEEDORES'"));
        for (const QString& field : fields)
            f.db().execute(QStringLiteral("INSERT INTO TA_VISTAS (NOMBRE, Campo) VALUES "
                                          "('PROVEEDORES', ?)"),
                           {field});
    }
    ExtraDataScreen& s = f.open(account);
    QCOMPARE(s.FrmMasDatos->isEnabled(), frameEnabled);
    // Pairs each commercial box with its caption. The Label1 indices 0, 3 and 1 are not in box
    // order, so this table fixes which caption belongs to which box.
    const std::pair<int, QLabel*> commercial[] = {
        {17, s.Label1[0]}, {18, s.Label1[3]}, {19, s.Label1[1]}};
    for (int k = 0; k < 3; ++k) {
        // A '1' in the string means both the box and its caption must be visible.
        const bool visible = shown[k] == u'1';
        QCOMPARE(!Box(s, commercial[k].first)->isHidden(), visible);
        QCOMPARE(!commercial[k].second->isHidden(), visible);
    }
}

// "GRABAR" checks every box in index order and stops at the first failure;
// the screen stays open and nothing is written.
void TestExtraDataScreen::checksOnSave_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    // box2 of -1 means no second box is typed. focused is the box that must hold the focus after
    // the refusal.
    QTest::addColumn<int>("box2");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focused");
    QTest::newRow("blank street") << 2 << "" << -1 << ""
                                  << "Debe ingresar el campo : Calle" << 2;
    QTest::newRow("blank province") << 8 << " " << -1 << ""
                                    << "Debe ingresar el campo : Provincia" << 8;
    QTest::newRow("blank postal code") << 6 << "" << -1 << ""
                                       << "Debe ingresar el campo : Código Postal" << 6;
    // "20-1234567-9" has 12 characters, one short of a full C.U.I.T. such as "20-12345678-9",
    // which has 13.
    QTest::newRow("C.U.I.T. of 12") << 12 << "20-1234567-9" << -1 << ""
                                    << "La C.U.I.T. debe tener 13 caracteres" << 12;
    // A blank C.U.I.T. gets the required-field message under its caption "Número de Documento",
    // not the length message.
    QTest::newRow("blank C.U.I.T.") << 12 << "" << -1 << ""
                                    << "Debe ingresar el campo : Número de Documento" << 12;
    // Both box 2 and box 12 are wrong. Because the checks run in index order, only the street is
    // reported and the focus goes to box 2.
    QTest::newRow("street first, then the C.U.I.T.") << 2 << "" << 12 << "123"
                                                     << "Debe ingresar el campo : Calle" << 2;
    // The second tab's boxes are checked too. An unknown category gets the lookup refusal text,
    // and the focus goes to box 19.
    QTest::newRow("unknown category on the second tab") << 19 << "ZZZ" << -1 << ""
                                                        << "CODIGO INCORRECTO" << 19;
}

void TestExtraDataScreen::checksOnSave() {
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(int, box2);
    QFETCH(QString, text2);
    QFETCH(QString, message);
    QFETCH(int, focused);
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    // Every required box is filled first, so the row's own box is the only failure. Dialogs raised
    // while typing are cleared so that only the save's message is counted.
    FillRequired(s);
    Type(Box(s, box), text);
    if (box2 >= 0)
        Type(Box(s, box2), text2);
    f.dialogs().clear();
    s.ActBar1_Click(QStringLiteral("GRABAR"));

    // Exactly one message comes back, because the checks stop at the first failure.
    QCOMPARE(f.messageTexts(), QStringList{message});
    const auto m = f.dialogs().messages().first().message;
    QCOMPARE(m.title, QStringLiteral("Aviso al operador..."));
    QCOMPARE(m.icon, MsgIcon::Information);
    QCOMPARE(f.screen(), &s);
    QCOMPARE(QApplication::focusWidget(), Box(s, focused));
    QCOMPARE(Box(s, box)->text(), text);
    QVERIFY(!f.hasRow(QStringLiteral("110301004")));
}

// A code its source lacks is refused when the box is left; the focus stays.
void TestExtraDataScreen::wrongCodeKeepsTheFocus() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    // "77" is not a province in the fixture. Pressing Return leaves the box, which runs the code
    // check.
    Type(Box(s, 8), QStringLiteral("77"));
    QTest::keyClick(Box(s, 8), Qt::Key_Return);
    QCOMPARE(f.messageTexts(), QStringList{"CODIGO INCORRECTO"});
    QCOMPARE(QApplication::focusWidget(), Box(s, 8));
    f.dialogs().clear();
    // With the valid code "05", the description fills and Return moves the focus on to box 9.
    Type(Box(s, 8), QStringLiteral("05"));
    QTest::keyClick(Box(s, 8), Qt::Key_Return);
    QVERIFY(f.messageTexts().isEmpty());
    QCOMPARE(s.lblDetalle[0]->text(), QStringLiteral("Entre Ríos"));
    QCOMPARE(QApplication::focusWidget(), Box(s, 9));
}

void TestExtraDataScreen::lookupOfferedByTag() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    // CONSULTAR follows the focused box. It is enabled for box 8, which has a lookup source, and
    // disabled for boxes 2 and 14.
    Box(s, 2)->setFocus();
    QVERIFY(!Offered(s, "CONSULTAR"));
    Box(s, 8)->setFocus();
    QVERIFY(Offered(s, "CONSULTAR"));
    Box(s, 14)->setFocus();
    QVERIFY(!Offered(s, "CONSULTAR"));
}

// CONSULTAR on each coded box: the pick fills the box and shows its description.
void TestExtraDataScreen::lookupsFillTheBox_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("description");
    QTest::newRow("province") << 8 << "01" << 0 << "Buenos Aires";
    QTest::newRow("country") << 9 << "AR" << 1 << "Argentina";
    QTest::newRow("document type") << 11 << "96" << 2 << "D.N.I.";
    QTest::newRow("VAT condition") << 13 << "RI" << 3 << "Responsable Inscripto";
    QTest::newRow("purchase/sale condition") << 17 << "CC" << 4 << "Cuenta Corriente";
    QTest::newRow("category") << 19 << "MIN" << 5 << "Minorista";
}

void TestExtraDataScreen::lookupsFillTheBox() {
    QFETCH(int, box);
    QFETCH(QString, key);
    QFETCH(int, detail);
    QFETCH(QString, description);
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    // Boxes 17 and above sit on the second tab, so that tab is shown before the box takes the
    // focus.
    s.SSTab1->setCurrentIndex(box >= 17 ? 1 : 0);
    Box(s, box)->setFocus();
    // The answer is loaded before F3 is pressed because the fixture's dialogs give the pick back
    // during the lookup itself.
    f.dialogs().pickKey(key);
    QTest::keyClick(Box(s, box), Qt::Key_F3);
    QCOMPARE(Box(s, box)->text(), key);
    QCOMPARE(s.lblDetalle[size_t(detail)]->text(), description);
    QVERIFY(f.messageTexts().isEmpty());
}

// The right button looks up on a box with a source and does nothing on one without.
void TestExtraDataScreen::rightButtonRunsTheLookup() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    // A right-click on a box with no source only records it as the current box. No dialog is
    // raised.
    QTest::mouseClick(Box(s, 2), Qt::RightButton);
    QCOMPARE(s.IndiceCampo, qint16(2));
    QVERIFY(f.dialogs().calls.isEmpty());
    f.dialogs().pickKey(QStringLiteral("02"));
    QTest::mouseClick(Box(s, 8), Qt::RightButton);
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].kind, QStringLiteral("lookup"));
    QCOMPARE(Box(s, 8)->text(), QStringLiteral("02"));
    QCOMPARE(s.lblDetalle[0]->text(), QStringLiteral("Catamarca"));
}

// The code box's lookup offers the accounts inside some range; with no range
// at all no account takes additional data, and none is offered.
void TestExtraDataScreen::accountLookupOffersTheRanges() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    // Points the current box at the code box, calls ConsultarCampo directly and collects column 0
    // of the first lookup's rows. If no lookup was raised, value(0) yields an empty call and the
    // list comes back empty.
    auto offered = [&] {
        f.dialogs().clear();
        s.IndiceCampo = 0;
        s.ConsultarCampo();
        QStringList codes;
        const RowTable rows = f.dialogs().calls.value(0).lookup.rows;
        for (qsizetype i = 0; i < rows.size(); ++i)
            codes << rows.text(i, 0).trimmed();
        return codes;
    };
    const QStringList inRanges = offered();
    QVERIFY(inRanges.contains(QStringLiteral("110301004")));
    QVERIFY(inRanges.contains(QStringLiteral("2101")));
    QVERIFY(inRanges.contains(QStringLiteral("110402003")));
    // 110101001 lies outside every range in TA_RANGOS_DATOS_ADIC, so it is never offered.
    QVERIFY(!inRanges.contains(QStringLiteral("110101001")));
    // With every range deleted, no account qualifies and the lookup offers nothing.
    f.db().execute(QStringLiteral("DELETE FROM TA_RANGOS_DATOS_ADIC"));
    QCOMPARE(offered(), QStringList());
    // A lookup that offers nothing leaves the code box as it was.
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("110301004"));
}

// Every way out asks before typed data is dropped: No keeps the screen and
// what was typed, Yes leaves and writes nothing. Nothing typed, nothing asked.
void TestExtraDataScreen::leavingWithChangesAsks_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    // Each way out is tried three times. In the nothing-typed row, Yes is loaded as the answer but
    // no question should be asked at all.
    for (const char* way : {"cancelar", "CERRAR", "window"}) {
        QTest::addRow("%s, nothing typed", way) << way << false << int(MsgAnswer::Yes);
        QTest::addRow("%s, typed, No", way) << way << true << int(MsgAnswer::No);
        QTest::addRow("%s, typed, Yes", way) << way << true << int(MsgAnswer::Yes);
    }
    // Only the No answer is tried for the grid, where the change lives in a custom value rather
    // than in a box.
    QTest::addRow("grid value typed, No") << "grid" << true << int(MsgAnswer::No);
}

void TestExtraDataScreen::leavingWithChangesAsks() {
    QFETCH(QString, way);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    ExtraDataFixture f;
    const QString code = QStringLiteral("110301002");
    ExtraDataScreen& s = f.open(code);
    // Selects cell (1,1) and sends the key X to the grid, then sends Return to TxtEdit to commit
    // the typed value.
    if (typed && way == QLatin1String("grid")) {
        s.SSTab1->setCurrentIndex(2);
        s.MSFlexGrid1->setFocus();
        s.MSFlexGrid1->setCell(1, 1);
        QTest::sendKeyEvent(QTest::Click, s.MSFlexGrid1, Qt::Key_unknown, QStringLiteral("X"),
                            Qt::NoModifier);
        QTest::keyClick(s.TxtEdit, Qt::Key_Return);
    } else if (typed) {
        Type(Box(s, 2), QStringLiteral("Otra calle"));
    }
    f.dialogs().answerMessage(MsgAnswer(answer));
    // The window and grid cases leave through close(); the other ways go through the command
    // handler. "cancelar" is lowercase on purpose, so the handler must match commands in any case.
    if (way == QLatin1String("window") || way == QLatin1String("grid"))
        s.close();
    else
        s.ActBar1_Click(way);

    const auto asked = f.dialogs().messages();
    QCOMPARE(asked.size(), typed ? 1 : 0);
    if (typed) {
        QCOMPARE(asked[0].message.text,
                 QStringLiteral("¿Está seguro de abandonar la carga de datos?"));
        QCOMPARE(asked[0].message.title, QStringLiteral("Atención!!!"));
        QCOMPARE(asked[0].message.buttons, MsgButtons::YesNo);
        QCOMPARE(asked[0].message.defaultButton, MsgAnswer::No);
    }
    if (typed && answer == int(MsgAnswer::No)) {
        QCOMPARE(f.screen(), &s);
        QVERIFY(s.isVisible());
        // In the grid case nothing was typed into box 2, so box 2's text is not checked.
        if (way != QLatin1String("grid"))
            QCOMPARE(Box(s, 2)->text(), QStringLiteral("Otra calle"));
    } else {
        QVERIFY(!f.screen());
    }
    // Whatever the way out or the answer, nothing is written: the street keeps its stored value
    // and the modification stamp stays Null.
    QCOMPARE(f.column(code, "CALLE").toString(), QStringLiteral("Av. Colón"));
    QVERIFY(f.column(code, "fechahora_modificacion").isNull());
}

void TestExtraDataScreen::sheetListsCustomColumns() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301002"));
    // The command word is given in mixed case. It produces exactly one dialog call, which carries
    // the sheet request.
    s.ActBar1_Click(QStringLiteral("Planilla"));
    QCOMPARE(f.dialogs().calls.size(), 1);
    const SheetRequest sheet = f.dialogs().calls[0].sheet;
    QCOMPARE(sheet.title, QStringLiteral("Plan General de Cuentas, Datos Adicionales"));
    // The three rows match the three rows MA_CUENTASADIC holds in the fixture.
    QCOMPARE(sheet.rows.size(), 3);
    QVERIFY(sheet.columns.contains(QStringLiteral("P_RUBRO"), Qt::CaseInsensitive));
    QVERIFY(sheet.columns.contains(QStringLiteral("P_DIAS_ENTREGA"), Qt::CaseInsensitive));
}

// The navigation bar shows the set's row for reading; FILTRAR only refreshes.
void TestExtraDataScreen::navigationShowsForReading() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301003"));
    Type(Box(s, 2), QStringLiteral("Escrito"));
    // FILTRAR drops the typed "Escrito" and shows the stored "Belgrano". The boxes become disabled
    // and the navigation bar appears.
    s.NavBar1_Click(QStringLiteral("filtrar"));
    QCOMPARE(Box(s, 2)->text(), QStringLiteral("Belgrano"));
    QCOMPARE(s.lblTitulo->text(), QStringLiteral("Distribuidora Norte S.R.L."));
    QVERIFY(!Box(s, 2)->isEnabled());
    QVERIFY(!s.NavBar1->isHidden());
    // Moving past the last row blanks the boxes without raising any dialog.
    s.NavBar1_Click(QStringLiteral("SIGUIENTE")); // past the end: empty boxes
    QCOMPARE(Box(s, 2)->text(), QString());
    QVERIFY(f.dialogs().calls.isEmpty());
}

// QTEST_MAIN creates the application object and runs every slot. The .moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestExtraDataScreen)
#include "test_extradatascreen.moc"
