// The chart screen's controls, load and unload, tree layout and keyboard.

#include "chartfixture.h"

#include "bars.h"
#include "fieldbox.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

namespace {

using Account = ChartFixture::Account;

// Converts the widget's pixel width and height back to twips with ToTwips, so size checks can be
// written against the design figures, such as 9480 by 3885, instead of screen-dependent pixels.
QSize SizeInTwips(const QWidget& w) {
    return QSize(ToTwips(w.width()), ToTwips(w.height()));
}

// Seeds the fixture's chart with chartops::AddCashAndBanks. The tests below rely on what it
// yields: a tree of five nodes, 110101 reading CAJA, and codes formatted with levels ending at 1,
// 2 and 4 characters.
void LoadChart(ChartFixture& f) {
    chartops::AddCashAndBanks(f);
}

} // namespace

// Each private slot is one Qt Test case, and each _data slot fills the rows of its namesake. Most
// cases build a fresh ChartFixture and open the screen through it, so no screen or dialog state
// carries from one case to the next.
class TestChartLayout : public QObject {
    Q_OBJECT

private slots:
    void controlsAsDesigned();
    void controlsAsDesigned_data();
    void captionsAndBindings();
    void captionsFitTheirPlaces();
    void optionsShowAndHide();
    void optionsShowAndHide_data();
    void resetLeavesEmptyBrowseRecord();
    void demoCompanyLoadsWithItsTree();
    void treeHiddenLaysRecordAtLeftEdge();
    void treeShownAtLoadAndToggled();
    void sizeKeptAcrossTogglesNothingCut_data();
    void sizeKeptAcrossTogglesNothingCut();
    void toolbarReachedByKeyboard();
    void iniWrittenAtUnloadKeepsOtherContent();
    void iniValueNotBooleanIsReported();
    void codeBoxFormatsWhileTyping();
    void minusSignStaysUntilNextCharacter();
    void lettersBecomeCapitals();
    void enterInDescriptionValidatesNothing();
    void moveKeyInCodeBoxValidatesFirst();
    void consultarFollowsFocus();
    void screenKeysReachTheActionBarFirst();
    void indexListTakesNoCharacters();
    void characterInTreeGoesToCodeBox();
};

// Rows are kept in twips and converted only at compare time through TwipsRect. The tree row's
// width of 2895 is the amount the hidden-tree tests expect the screen to narrow by.
void TestChartLayout::controlsAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // Record controls relative to Frame1, VAT options to Picture1.
    QTest::newRow("code") << "txtFields(0)" << QRect(1680, 240, 2175, 285);
    QTest::newRow("check digit") << "LblDV" << QRect(5640, 240, 615, 255);
    QTest::newRow("name") << "txtFields(1)" << QRect(1680, 600, 4575, 285);
    QTest::newRow("title") << "OptTipoCuenta(1)" << QRect(1680, 960, 1095, 255);
    QTest::newRow("postable") << "OptTipoCuenta(0)" << QRect(2760, 960, 1095, 255);
    QTest::newRow("index list") << "CmbIndices" << QRect(4320, 1200, 1935, 315);
    QTest::newRow("adjustable") << "CHKAjustable" << QRect(1680, 1320, 735, 255);
    QTest::newRow("vat container") << "Picture1" << QRect(2760, 1440, 3255, 855);
    QTest::newRow("vat none") << "optLibros(0)" << QRect(0, 120, 1935, 255);
    QTest::newRow("vat purchases") << "optLibros(1)" << QRect(0, 360, 3615, 255);
    QTest::newRow("vat sales") << "optLibros(2)" << QRect(0, 600, 3015, 255);
    QTest::newRow("fixed assets") << "ChkBdu" << QRect(1680, 1560, 735, 255);
    QTest::newRow("block") << "ChkBloqueo" << QRect(1680, 1800, 855, 255);
    QTest::newRow("due date") << "ChkVto" << QRect(1680, 2040, 855, 255);
    QTest::newRow("tree") << "TreeV" << QRect(0, 0, 2895, 3135);
    QTest::newRow("navigation") << "NavBar1" << QRect(0, 3120, 9480, 495);
}

// Besides the row's own control, every row re-checks the fixed frame around it. The screen is 9480
// by 3885 twips. Frame1 and ActBar1 start at x 3000, to the right of the tree. Tbar starts at 6720
// and is 2655 wide, so its right edge falls at 9375.
void TestChartLayout::controlsAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    // No fixture and no load are involved, so the geometry seen is the one the constructor lays
    // out.
    ChartScreen s; // as built, before any load
    auto* w = s.findChild<QWidget*>(name);
    // Stops the row with the object name as the message before a null widget could be dereferenced
    // on the next line.
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(SizeInTwips(s), QSize(9480, 3885));
    QCOMPARE(s.Frame1->geometry(), TwipsRect(3000, 720, 6375, 2415));
    QCOMPARE(s.ActBar1->geometry(), TwipsRect(3000, 0, 6375, 735));
    QCOMPARE(s.Tbar->geometry(), TwipsRect(6720, 3120, 2655, 420));
    // The two parent checks confirm the nesting that the row rectangles assume: record boxes sit
    // inside Frame1, and VAT options inside Picture1.
    QCOMPARE(s.txtFields[0]->parentWidget(), s.Frame1);
    QCOMPARE(s.optLibros[2]->parentWidget(), s.Picture1);
}

// Opens through the fixture so the load has run, then checks object name, window title, captions,
// field bindings, toolbar texts and the first tab stops.
void TestChartLayout::captionsAndBindings() {
    ChartFixture f;
    ChartScreen& s = f.open();
    QCOMPARE(s.objectName(), QStringLiteral("FrmMA_CUENTAS"));
    QCOMPARE(s.windowTitle(), QStringLiteral("Actualización Plan General de Cuentas"));

    // Pairs each lblTitulo index with its expected caption. fromUtf8 in the loop makes the
    // accented letters compare as characters, not as bytes.
    const std::pair<int, const char*> labels[] = {
        {0, "Código...........:"}, {1, "Nombre..........:"},
        {2, "Ajustable"},          {3, "Tipo de Cuenta"},
        {4, "Indice Utilizado"},   {5, "Dígito Verificador"},
        {6, "Vencimiento"},        {7, "Bloqueo"}};
    for (const auto& [i, text] : labels)
        QCOMPARE(s.lblTitulo[size_t(i)]->text(), QString::fromUtf8(text));
    QCOMPARE(s.Label1->text(), QStringLiteral("Bienes de Uso"));
    QCOMPARE(s.OptTipoCuenta[0]->text(), QStringLiteral("Imputable"));
    QCOMPARE(s.OptTipoCuenta[1]->text(), QStringLiteral("Título"));
    QCOMPARE(s.optLibros[0]->text(), QStringLiteral("Ningún Libro de I.V.A."));
    QCOMPARE(s.optLibros[1]->text(), QStringLiteral("Asignar a Libro de I.V.A. Compras"));
    QCOMPARE(s.optLibros[2]->text(), QStringLiteral("Asignar a Libro de I.V.A. Ventas"));
    QCOMPARE(s.optLibros[1]->property("tag").toString(), QStringLiteral("Libro_Iva_Compras"));
    QCOMPARE(s.optLibros[2]->property("tag").toString(), QStringLiteral("Libro_Iva_Ventas"));
    // The reset unchecks boxes that were never checked: the captions stay.
    for (QCheckBox* box : {s.CHKAjustable, s.ChkBdu, s.ChkBloqueo, s.ChkVto})
        QCOMPARE(box->text(), QStringLiteral("No"));

    // Exactly two bound boxes are expected. Box 0 carries column Codigo and the table name as its
    // tag; box 1 carries DESCRIPCION with an empty tag.
    QCOMPARE(s.txtFields.size(), size_t(2));
    QCOMPARE(s.txtFields[0]->dataField(), QStringLiteral("Codigo"));
    QCOMPARE(s.txtFields[0]->tag(), QStringLiteral("MA_CUENTAS"));
    // Room for a code as long as its column (15) with its four separators.
    QCOMPARE(s.txtFields[0]->maxLength(), 19);
    // The box's name in messages, then its key.
    QCOMPARE(s.txtFields[0]->toolTip().section(u'\n', 0, 0), QStringLiteral("Código"));
    QVERIFY(s.txtFields[0]->toolTip().contains(QStringLiteral("F4")));
    QCOMPARE(s.txtFields[1]->dataField(), QStringLiteral("DESCRIPCION"));
    QCOMPARE(s.txtFields[1]->tag(), QString());
    QCOMPARE(s.txtFields[1]->maxLength(), 30);

    // Expected captions in button order. The trailing space in the sixth text is part of what must
    // match.
    const char* texts[] = {"Actualizar Jerarquías de Cuentas",
                           "Datos Adicionales",
                           "Manual de Cuentas",
                           "Centros de Costos",
                           "Jerarquías de Cuentas",
                           "Adjuntar Jerarquías ",
                           "Actualizar Cash Flow"};
    // For each of the seven entries this checks the caption, that an icon is set, and that only
    // index 5 is checkable. Index 5 is the entry the tree tests toggle.
    for (int n = 0; n < 7; ++n) {
        QCOMPARE(s.TbarButtons[size_t(n)]->text(), QString::fromUtf8(texts[n]));
        QVERIFY(!s.TbarButtons[size_t(n)]->icon().isNull());
        QCOMPARE(s.TbarButtons[size_t(n)]->isCheckable(), n == 5);
    }
    QVERIFY(!s.TbarButtons[6]->isVisible()); // cash flow: hidden for good

    // Tab order: code, description, then the account type at its chosen
    // option ("Imputable" on an empty record).
    auto nextTab = [](QWidget* w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QCOMPARE(nextTab(s.txtFields[0]), s.txtFields[1]);
    QCOMPARE(nextTab(s.txtFields[1]), s.OptTipoCuenta[0]);
}

// Every caption can be read whole at the designed positions.
void TestChartLayout::captionsFitTheirPlaces() {
    // A caption longer than its designed width fails here. The failure names the widget, because
    // sizeHint is what the text needs and width() is what the layout gave it.
    ChartScreen s;
    QList<QWidget*> captioned;
    for (QLabel* l : s.lblTitulo)
        captioned << l;
    captioned << s.Label1 << s.OptTipoCuenta[0] << s.OptTipoCuenta[1] << s.CHKAjustable << s.ChkBdu
              << s.ChkBloqueo << s.ChkVto;
    for (QRadioButton* o : s.optLibros)
        captioned << o;
    for (QWidget* w : captioned)
        QVERIFY2(w->sizeHint().width() <= w->width(), qPrintable(w->objectName()));
}

// "SI" and "si" both show the options, so the answer is compared without case. "NO" and the empty
// text both hide them.
void TestChartLayout::optionsShowAndHide_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("SI") << "SI" << true;
    QTest::newRow("si") << "si" << true;
    QTest::newRow("NO") << "NO" << false;
    QTest::newRow("empty") << "" << false;
}

// One answer for the three options the load reads; LblDV shows "0" after
// the reset whether it is shown or not.
void TestChartLayout::optionsShowAndHide() {
    // All three parameters get the same answer, so one row checks three things together. The
    // check-digit label and its caption follow USADIGITOVERIFICADOR, toolbar entry 3 follows
    // USACCOSTO, and Label1 with ChkBdu follow USA BIENES DE USO.
    QFETCH(QString, answer);
    QFETCH(bool, shown);
    ChartFixture f;
    f.setParam(QStringLiteral("USADIGITOVERIFICADOR"), answer);
    f.setParam(QStringLiteral("USACCOSTO"), answer);
    f.setParam(QStringLiteral("USA BIENES DE USO"), answer);
    ChartScreen& s = f.open();
    // isVisibleTo(&s) asks whether the widget would show with its screen, whatever the screen's
    // own visibility is.
    QCOMPARE(s.LblDV->isVisibleTo(&s), shown);
    QCOMPARE(s.lblTitulo[5]->isVisibleTo(&s), shown);
    QCOMPARE(s.LblDV->text(), QStringLiteral("0"));
    QCOMPARE(s.TbarButtons[3]->isVisible(), shown);
    QCOMPARE(s.Label1->isVisibleTo(&s), shown);
    QCOMPARE(s.ChkBdu->isVisibleTo(&s), shown);
    // No answer, empty included, may raise a dialog during the load.
    QVERIFY(f.dialogs().calls.isEmpty());
}

// Four index-name parameters fill four list items by position. An empty name still takes its slot,
// and an absent one yields a fourth item too, so later names keep their places and the count stays
// 4.
void TestChartLayout::resetLeavesEmptyBrowseRecord() {
    ChartFixture f;
    f.setParam(QStringLiteral("Nombre_Indice1"), QStringLiteral("IPC"));
    f.setParam(QStringLiteral("Nombre_Indice2"), QString());
    f.setParam(QStringLiteral("Nombre_Indice3"), QStringLiteral("Dólar"));
    // Nombre_Indice4 absent
    ChartScreen& s = f.open();
    QCOMPARE(s.NombreTabla, QStringLiteral("MA_CUENTAS"));
    QCOMPARE(s.CmbIndices->count(), 4);
    QCOMPARE(s.CmbIndices->itemText(0), QStringLiteral("IPC"));
    QCOMPARE(s.CmbIndices->itemText(1), QString());
    QCOMPARE(s.CmbIndices->itemText(2), QStringLiteral("Dólar"));
    // The first index is selected after the load.
    QCOMPARE(s.CmbIndices->currentIndex(), 0);

    // Browse mode: only the code box open, navigation shown, edit commands off.
    QVERIFY(s.txtFields[0]->isEnabled());
    QVERIFY(!s.txtFields[1]->isEnabled());
    QVERIFY(s.NavBar1->isVisible() && s.NavBar1->isEnabled());
    for (const char* w : {"NUEVO", "CERRAR"})
        QVERIFY2(s.ActBar1->commandEnabled(QString::fromLatin1(w)), w);
    for (const char* w : {"GRABAR", "BORRAR", "CANCELAR"})
        QVERIFY2(!s.ActBar1->commandEnabled(QString::fromLatin1(w)), w);
    QVERIFY(s.OptTipoCuenta[0]->isChecked());
    QVERIFY(!s.OptTipoCuenta[0]->isEnabled() && !s.OptTipoCuenta[1]->isEnabled());
    QVERIFY(!s.CHKAjustable->isEnabled() && !s.ChkBloqueo->isEnabled() && !s.ChkBdu->isEnabled());
    for (QRadioButton* o : s.optLibros)
        QVERIFY(!o->isChecked() && !o->isEnabled());
    QVERIFY(!s.TbarButtons[3]->isEnabled());
    // None of the three mode flags is set on an empty record.
    QVERIFY(!s.EsNuevo && !s.SoloBorrar && !s.EsExistente);

    // Edit mode opens the boxes and the type options; navigation stays (it
    // asks before leaving what was typed).
    s.ModoEdicion(true);
    QVERIFY(s.txtFields[1]->isEnabled());
    QVERIFY(s.NavBar1->isVisible() && s.NavBar1->isEnabled());
    QVERIFY(s.OptTipoCuenta[0]->isEnabled() && s.OptTipoCuenta[1]->isEnabled());
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("NUEVO"))); // asks before it drops typing
    // CERRAR is off while editing, but NUEVO stays on.
    QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("CERRAR")));
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("GRABAR")));

    // A reset from a filled record: boxes empty, VAT options unselected
    // (none of the three), check digit "0".
    s.txtFields[0]->setText(QStringLiteral("1-1"));
    s.txtFields[1]->setText(QStringLiteral("ALGO"));
    // SeleccionarLibro(2) checks the sales option.
    s.SeleccionarLibro(2);
    s.LimpiarPantalla();
    QCOMPARE(s.txtFields[0]->text(), QString());
    QCOMPARE(s.txtFields[1]->text(), QString());
    for (QRadioButton* o : s.optLibros)
        QVERIFY(!o->isChecked());
    QCOMPARE(s.LblDV->text(), QStringLiteral("0"));
}

// The fixture built with true is the one this test calls the demo company. The node count must
// equal the row count of MA_CUENTAS, so the tree holds one node per account.
void TestChartLayout::demoCompanyLoadsWithItsTree() {
    ChartFixture f(true);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    QVERIFY(f.dialogs().calls.isEmpty());
    QCOMPARE(s.TreeV->nodeCount(),
             f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt());
    QVERIFY(s.TbarButtons[3]->isVisible()); // the demo company uses cost centres
    QCOMPARE(s.CmbIndices->count(), 4);
    QCOMPARE(s.CmbIndices->itemText(0),
             SystemParams::instance().GetParam(QStringLiteral("Nombre_Indice1")));
    // The row set stands on a postable account.
    QVERIFY(!s.rs.eof());
    // TITULO 0 marks a postable account, which is where the row set must rest after the load.
    QCOMPARE(s.rs.value(QStringLiteral("TITULO")).toInt(), 0);
}

// With the tree off, the record frame and action bar move to x 0. The screen narrows by the tree's
// 2895 twips, to 6585. Tbar stays flush with the right edge, and the refresh entry (index 0) is
// disabled.
void TestChartLayout::treeHiddenLaysRecordAtLeftEdge() {
    ChartFixture f;
    LoadChart(f);
    f.setTreePreference(false);
    ChartScreen& s = f.open();
    QVERIFY(!s.MostrarArbol);
    QVERIFY(!s.TreeV->isVisible());
    QCOMPARE(s.Frame1->x(), 0);
    QCOMPARE(s.ActBar1->x(), 0);
    QCOMPARE(SizeInTwips(s), QSize(9480 - 2895, 3885));
    QCOMPARE(s.Tbar->x() + s.Tbar->width(), s.width());
    QVERIFY(!s.TbarButtons[5]->isChecked());
    QVERIFY(!s.TbarButtons[0]->isEnabled());
    // A hidden tree is never filled, so showing it later must fill it.
    QCOMPARE(s.TreeV->nodeCount(), 0); // never filled while hidden
}

// Starts with the tree shown, then toggles it directly through Treev_Estado.
void TestChartLayout::treeShownAtLoadAndToggled() {
    ChartFixture f;
    LoadChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    QVERIFY(s.MostrarArbol);
    QVERIFY(s.TreeV->isVisible());
    QCOMPARE(s.TreeV->nodeCount(), 5);
    QCOMPARE(SizeInTwips(s), QSize(9480, 3885));
    QCOMPARE(s.Frame1->x(), Twips(3000));
    QCOMPARE(s.ActBar1->x(), Twips(3000));
    QCOMPARE(s.Tbar->x() + s.Tbar->width(), s.width());
    QVERIFY(s.TbarButtons[5]->isChecked());
    QVERIFY(s.TbarButtons[0]->isEnabled());

    // Hiding narrows the screen by the tree; showing again restores the
    // full size, until the operator sizes the window (then it keeps that).
    s.Treev_Estado(false);
    QCOMPARE(SizeInTwips(s), QSize(9480 - 2895, 3885));
    QCOMPARE(s.Frame1->x(), 0);
    QVERIFY(!s.TbarButtons[0]->isEnabled());
    s.Treev_Estado(true);
    QCOMPARE(SizeInTwips(s), QSize(9480, 3885));
    QCOMPARE(s.Tbar->x() + s.Tbar->width(), s.width());
    // After this resize, neither toggle changes the size any more. Only the layout inside the
    // screen moves.
    s.resize(Twips(12000), Twips(5000));
    s.Treev_Estado(false);
    QCOMPARE(s.size(), QSize(Twips(12000), Twips(5000)));
    s.Treev_Estado(true);
    QCOMPARE(s.size(), QSize(Twips(12000), Twips(5000)));
    QCOMPARE(s.Tbar->x() + s.Tbar->width(), s.width());
    QVERIFY(s.MostrarArbol);
    QVERIFY(f.dialogs().calls.isEmpty());
}

// Whether the tree is shown at load or not, toggling it twice gives the
// screen back at the size it had, and the bars lie wholly inside it.
void TestChartLayout::sizeKeptAcrossTogglesNothingCut_data() {
    // One row per tree state at load.
    QTest::addColumn<bool>("treeAtLoad");
    QTest::newRow("tree hidden at load") << false;
    QTest::newRow("tree shown at load") << true;
}

// Toggles through the toolbar entry itself, with trigger(), rather than through Treev_Estado.
void TestChartLayout::sizeKeptAcrossTogglesNothingCut() {
    QFETCH(bool, treeAtLoad);
    ChartFixture f;
    LoadChart(f);
    f.setTreePreference(treeAtLoad);
    ChartScreen& s = f.open();
    // Checks that each bar's geometry lies wholly inside the screen rectangle. A failed QVERIFY2
    // inside the lambda returns only from the lambda, but Qt Test has already marked the case
    // failed.
    auto nothingCut = [&s] {
        for (QWidget* w : {static_cast<QWidget*>(s.NavBar1), static_cast<QWidget*>(s.Tbar),
                           static_cast<QWidget*>(s.ActBar1), static_cast<QWidget*>(s.Frame1)})
            QVERIFY2(s.rect().contains(w->geometry()), qPrintable(w->objectName()));
    };
    const QSize atLoad = s.size();
    nothingCut();
    s.TbarButtons[5]->trigger();
    nothingCut();
    s.TbarButtons[5]->trigger();
    // Two toggles must return exactly the size measured at load, and then the original tree
    // visibility.
    QCOMPARE(s.size(), atLoad);
    nothingCut();
    QCOMPARE(s.TreeV->isVisible(), treeAtLoad);
}

// An operator working by keyboard reaches the toolbar with Ctrl and the
// button's number, from the code box; a disabled button's key does nothing.
void TestChartLayout::toolbarReachedByKeyboard() {
    // Each Ctrl+digit reaches the toolbar entry whose index is one less than the digit: Ctrl+6
    // toggles entry 5, and the Ctrl+3 tooltip sits on entry 2.
    ChartFixture f;
    LoadChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    QVERIFY(s.txtFields[0]->hasFocus());
    QTest::keyClick(s.txtFields[0], Qt::Key_6, Qt::ControlModifier);
    QVERIFY(!s.MostrarArbol);
    QVERIFY(!s.TbarButtons[5]->isChecked());
    QVERIFY(!s.TbarButtons[0]->isEnabled());
    // Refresh is disabled while the tree is hidden, so Ctrl+1 must leave the five nodes as they
    // were.
    QTest::keyClick(s.txtFields[0], Qt::Key_1, Qt::ControlModifier); // refresh: off with the tree
    QCOMPARE(s.TreeV->nodeCount(), 5);
    QTest::keyClick(s.txtFields[0], Qt::Key_6, Qt::ControlModifier);
    QVERIFY(s.MostrarArbol);
    QVERIFY(s.TreeV->isVisible());
    QVERIFY(s.TbarButtons[2]->toolTip().endsWith(QStringLiteral("(Ctrl+3)")));
    QVERIFY(f.dialogs().calls.isEmpty());
}

// The INI holds a comment, another company's section and this company's section. After unload,
// only this company's Mostrar Treeview value may change. Every other byte, including the other
// section's identical key, stays.
void TestChartLayout::iniWrittenAtUnloadKeepsOtherContent() {
    ChartFixture f;
    const QByteArray before = "; preferencias del operador\n"
                              "[OTRA EMPRESA]\n"
                              "Mostrar Treeview=False\n"
                              "\n"
                              "[" +
                              QByteArray(ChartFixture::Company) +
                              "]\n"
                              "Ultimo Informe=Rp_PlanCtas\n"
                              "Mostrar Treeview=True\n";
    f.writeIni(before);
    ChartScreen& s = f.open();
    QVERIFY(s.MostrarArbol); // read at load
    s.Treev_Estado(false);
    // Set just before unload, so that the check at 393 shows unload clearing it.
    CuentaActual = QStringLiteral("110101");

    // unload returns 0 on a normal close, and leaves the screen hidden.
    QCOMPARE(f.unload(), 0);
    QVERIFY(CuentaActual.isEmpty());
    QVERIFY(!s.isVisible());
    QByteArray expected = before;
    // Only one line reads exactly "Mostrar Treeview=True", so replace changes just this company's
    // value.
    expected.replace("Mostrar Treeview=True", "Mostrar Treeview=False");
    QCOMPARE(f.iniText(), expected);
    QVERIFY(f.dialogs().calls.isEmpty());
}

// A value that is not a boolean is reported once, as an error from Form_Load. The answer GoOn is
// queued before open, so the load goes on afterwards.
void TestChartLayout::iniValueNotBooleanIsReported() {
    ChartFixture f;
    f.writeIni("[" + QByteArray(ChartFixture::Company) + "]\nMostrar Treeview=Quizás\n");
    f.dialogs().answerError(GoOn);
    ChartScreen& s = f.open();
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].kind, QStringLiteral("error"));
    QCOMPARE(f.dialogs().calls[0].procedure, QStringLiteral("Form_Load"));
    // Going on, the load finishes with the tree hidden.
    QVERIFY(!s.MostrarArbol);
    QCOMPARE(s.Frame1->x(), 0);
}

// Separators appear as soon as a level is complete. "1" stays "1"; the second "1" gives "1-1"; "0"
// opens the third level as "1-1-0"; the last "1" completes it as "1-1-01". The caret is at the end
// after every key.
void TestChartLayout::codeBoxFormatsWhileTyping() {
    ChartFixture f;
    ChartScreen& s = f.open();
    FieldBox* box = s.txtFields[0];
    QCOMPARE(QApplication::focusWidget(), box);
    const std::pair<char, const char*> steps[] = {
        {'1', "1"}, {'1', "1-1"}, {'0', "1-1-0"}, {'1', "1-1-01"}};
    for (const auto& [key, shown] : steps) {
        QTest::keyClick(box, key);
        QCOMPARE(box->text(), QString::fromLatin1(shown));
        QCOMPARE(box->cursorPosition(), int(box->text().size()));
    }
    // CodigoTecleado keeps only the typed characters, without separators.
    QCOMPARE(s.CodigoTecleado, QStringLiteral("1101"));

    // Ctrl+A selects the code, and the next digit types over it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->selectedText(), QStringLiteral("1-1-01"));
    QTest::keyClick(box, '2');
    QCOMPARE(box->text(), QStringLiteral("2"));
}

// A typed minus is shown as typed, even twice. The next other character reformats the box from the
// code's characters, so "1--" plus "1" becomes "1-1" with the caret at 3.
void TestChartLayout::minusSignStaysUntilNextCharacter() {
    ChartFixture f;
    ChartScreen& s = f.open();
    FieldBox* box = s.txtFields[0];
    QTest::keyClick(box, '1');
    QTest::keyClick(box, '-');
    QCOMPARE(box->text(), QStringLiteral("1-"));
    QTest::keyClick(box, '-');
    QCOMPARE(box->text(), QStringLiteral("1--"));
    QTest::keyClick(box, '1');
    QCOMPARE(box->text(), QStringLiteral("1-1"));
    QCOMPARE(box->cursorPosition(), 3);
}

// With the parameter at SI, "a" is shown as "A". It is treated as a code character and placed
// after the first level's separator.
void TestChartLayout::lettersBecomeCapitals() {
    ChartFixture f;
    f.setParam(QStringLiteral("ESCRIBE_SOLO_MAYUSCULAS"), QStringLiteral("SI"));
    ChartScreen& s = f.open();
    QTest::keyClicks(s.txtFields[0], "1a");
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-A"));
}

// Return in the description box neither validates nor moves focus, and it raises no dialog.
void TestChartLayout::enterInDescriptionValidatesNothing() {
    ChartFixture f;
    ChartScreen& s = f.open();
    s.ModoEdicion(true);
    s.txtFields[1]->setFocus();
    s.HayError = true; // a validation would have reset it
    QTest::keyClick(s.txtFields[1], Qt::Key_Return);
    QVERIFY(s.HayError);
    QCOMPARE(QApplication::focusWidget(), s.txtFields[1]);
    QVERIFY(f.dialogs().calls.isEmpty());
}

// "110" ends at no level of the chart, so Return must refuse it. The refusal sets HayError, shows
// exactly one message and keeps focus in the box.
void TestChartLayout::moveKeyInCodeBoxValidatesFirst() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    FieldBox* box = s.txtFields[0];
    QTest::keyClicks(box, "110"); // no level ends at 3 characters
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(s.HayError);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(QApplication::focusWidget(), box);

    // The box and the dialog log are cleared, so that only the second attempt's outcome is
    // checked.
    box->clear();
    f.dialogs().clear();
    // "110101" is a complete code on file. Tab validates it, loads CAJA into the description and
    // moves focus there without any dialog.
    QTest::keyClicks(box, "110101");
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(!s.HayError);
    QVERIFY(f.dialogs().calls.isEmpty());
    QCOMPARE(QApplication::focusWidget(), s.txtFields[1]);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA"));
}

// Focus sets IndiceCampo to the focused box's index. CONSULTAR is enabled only while the code box
// has focus.
void TestChartLayout::consultarFollowsFocus() {
    ChartFixture f;
    ChartScreen& s = f.open();
    s.ModoEdicion(true);
    const QString consultar = QStringLiteral("CONSULTAR");
    s.txtFields[1]->setFocus();
    QCOMPARE(s.IndiceCampo, qint16(1));
    QVERIFY(!s.ActBar1->commandEnabled(consultar));
    s.txtFields[0]->setFocus();
    QCOMPARE(s.IndiceCampo, qint16(0));
    QVERIFY(s.ActBar1->commandEnabled(consultar));
    // A key in the code box sets it again from the box's own tag.
    s.ActBar1->setCommandEnabled(consultar, false);
    QTest::keyClick(s.txtFields[0], Qt::Key_Left);
    QVERIFY(s.ActBar1->commandEnabled(consultar));
}

// The spy counts ActBar::Click signals. F3 yields one click carrying CONSULTAR. F5 maps to GRABAR,
// which is disabled while browsing, so it must add none.
void TestChartLayout::screenKeysReachTheActionBarFirst() {
    ChartFixture f;
    ChartScreen& s = f.open();
    QSignalSpy clicks(s.ActBar1, &ActBar::Click);
    QTest::keyClick(s.txtFields[0], Qt::Key_F3); // CONSULTAR's key, enabled on the code box
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toString(), QStringLiteral("CONSULTAR"));
    QTest::keyClick(s.txtFields[0], Qt::Key_F5); // GRABAR: off while browsing
    QCOMPARE(clicks.size(), 1);
}

// Two index names give the list items to move between. The list is shown, enabled and focused by
// hand so that it receives keys whatever state the load left it in.
void TestChartLayout::indexListTakesNoCharacters() {
    ChartFixture f;
    f.setParam(QStringLiteral("Nombre_Indice1"), QStringLiteral("IPC"));
    f.setParam(QStringLiteral("Nombre_Indice2"), QStringLiteral("Dólar"));
    ChartScreen& s = f.open();
    s.CmbIndices->show();
    s.CmbIndices->setEnabled(true);
    s.CmbIndices->setFocus();
    // Typing "d" must not jump to the item that starts with D. Selection stays on index 0.
    QTest::keyClick(s.CmbIndices, 'd');
    QCOMPARE(s.CmbIndices->currentIndex(), 0);
    QTest::keyClick(s.CmbIndices, Qt::Key_Down); // arrows still choose
    QCOMPARE(s.CmbIndices->currentIndex(), 1);
    QTest::keyClick(s.CmbIndices, Qt::Key_Return);
    // Return posts a Tab rather than sending it at once. processEvents delivers it before focus is
    // checked.
    QCoreApplication::processEvents(); // the Tab is posted
    QVERIFY(QApplication::focusWidget() != s.CmbIndices);
    QCOMPARE(s.CmbIndices->currentIndex(), 1);
}

// Tree node keys are "C" followed by the code. Down moves to the node after C1 and shows its code,
// "1-1", while focus stays in the tree.
void TestChartLayout::characterInTreeGoesToCodeBox() {
    ChartFixture f;
    LoadChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    s.TreeV->setFocus();
    s.TreeV->expandAll();
    s.TreeV->setCurrentIndex(s.TreeV->indexOfKey(QStringLiteral("C1")));
    QTest::keyClick(s.TreeV, Qt::Key_Down); // arrows browse the tree
    QCOMPARE(QApplication::focusWidget(), s.TreeV);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1"));
    // A digit typed in the tree moves focus to the code box and starts a new code there. The old
    // "1-1" is replaced by "2", with the caret after it.
    QTest::keyClick(s.TreeV, Qt::Key_2);
    QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("2")); // a new code starts with it
    QCOMPARE(s.txtFields[0]->cursorPosition(), 1);
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include supplies
// the meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestChartLayout)
#include "test_chartlayout.moc"
