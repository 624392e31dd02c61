// The chart screen as a keyboard operator uses it: option groups, going back
// to the code box, the tree, the navigation bar, the find box, capitals,
// Ctrl+A and the next free code.
#include "chartfixture.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace chartops;
using Account = ChartFixture::Account;

namespace {

// Titles 1, 11, 1101 with CAJA and BANCOS, a dropped 110103, and a second
// chapter with a name that carries an accent.
void AddChart(ChartFixture& f) {
    AddCashAndBanks(f);
    Account baja{"110103", "BANCO NACIÓN", false, 1};
    baja.baja = true;
    f.addAccount(baja);
    f.addAccounts({{"2", "PASIVO", true},
                   {"21", "DEUDAS", true},
                   {"2101", "DEPÓSITOS EN GARANTÍA", true},
                   {"210101", "DEPÓSITO JUDICIAL", false, 2}});
}

void ClickNode(ChartScreen& s, const QString& code) {
    const QModelIndex index = s.TreeV->indexOfKey(QStringLiteral("C") + code);
    QVERIFY(index.isValid());
    s.TreeV->scrollTo(index);
    QTest::mouseClick(s.TreeV->viewport(), Qt::LeftButton, {}, s.TreeV->visualRect(index).center());
}

// Types text one character at a time (accented letters included).
void TypeChars(QWidget* w, const QString& text) {
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QString CurrentCode(ChartScreen& s) {
    return s.TreeV->keyAt(s.TreeV->currentIndex()).mid(1);
}

} // namespace

class TestChartKeyboard : public QObject {
    Q_OBJECT
private slots:
    void arrowsSelectOptionsAndLoseNothing_data() { ChartFixture::kindRows(); }
    void arrowsSelectOptionsAndLoseNothing();
    void backToCodeBoxKeepsTyping();
    void treeShowsWhatIsChosen();
    void treeKeysOpenAndCloseNodes();
    void treeFollowsTheRecord_data() { ChartFixture::kindRows(); }
    void treeFollowsTheRecord();
    void typingInTheTreeStartsANewCode();
    void navigationWalksTheChart_data() { ChartFixture::kindRows(); }
    void navigationWalksTheChart();
    void filterShowsMatchesWithTheirTitles_data() { ChartFixture::kindRows(); }
    void filterShowsMatchesWithTheirTitles();
    void accentedLettersBecomeCapitals();
    void ctrlASelectsTheWholeCode();
    void nextFreeCode_data() { ChartFixture::kindRows(); }
    void nextFreeCode();
    void splitterAndSizeRemembered();
};

void TestChartKeyboard::arrowsSelectOptionsAndLoseNothing() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddChart(f);
    for (int k = 1; k <= 4; ++k)
        f.setParam(QStringLiteral("Nombre_Indice%1").arg(k), QStringLiteral("Indice %1").arg(k));
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110104"));
    QVERIFY(s.EsNuevo);
    TypeName(s, QStringLiteral("BANCO PROVINCIA"));

    // Tab from the name reaches the chosen option, not the one before it.
    QTest::keyClick(s.txtFields[1], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s.OptTipoCuenta[0]);
    // Adjustable with the third index, then over "Título" and back.
    s.CHKAjustable->setChecked(true);
    s.CmbIndices->setCurrentIndex(2);
    QTest::keyClick(s.OptTipoCuenta[0], Qt::Key_Left);
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
    QCOMPARE(QApplication::focusWidget(), s.OptTipoCuenta[1]);
    QVERIFY(!s.CHKAjustable->isEnabled() && !s.CmbIndices->isEnabled());
    QTest::keyClick(s.OptTipoCuenta[1], Qt::Key_Right);
    QVERIFY(s.OptTipoCuenta[0]->isChecked());
    QVERIFY(s.CHKAjustable->isChecked() && s.CHKAjustable->isEnabled());
    QCOMPARE(s.CmbIndices->currentIndex(), 2);
    QVERIFY(s.CmbIndices->isVisible() && s.CmbIndices->isEnabled());

    // The VAT-book group: the arrows choose, none selected to begin with.
    s.optLibros[0]->setFocus();
    QTest::keyClick(s.optLibros[0], Qt::Key_Down);
    QVERIFY(s.optLibros[1]->isChecked());
    QTest::keyClick(s.optLibros[1], Qt::Key_Down);
    QVERIFY(s.optLibros[2]->isChecked() && !s.optLibros[1]->isChecked());
    QTest::keyClick(s.optLibros[2], Qt::Key_Down); // the last one: stays
    QVERIFY(s.optLibros[2]->isChecked());

    // The frame on "Título" is what is saved: a title, its adjustment off.
    s.OptTipoCuenta[0]->setFocus();
    QTest::keyClick(s.OptTipoCuenta[0], Qt::Key_Up);
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
    Command(s, "GRABAR");
    QCOMPARE(Column(f, QStringLiteral("110104"), "TITULO").toInt(), 1);
    QCOMPARE(Column(f, QStringLiteral("110104"), "AJUSTE").toInt(), 0);
    QCOMPARE(Column(f, QStringLiteral("110104"), "INDICE").toInt(), 0);
    QCOMPARE(Column(f, QStringLiteral("110104"), "LIBRO_IVA_VENTAS").toInt(), 1);
}

void TestChartKeyboard::backToCodeBoxKeepsTyping() {
    ChartFixture f;
    AddChart(f);
    ChartScreen& s = f.open();
    auto backAndForth = [&] {
        QTest::keyClick(s.txtFields[1], Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);
        QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.txtFields[1]);
    };

    // An account on display, its name edited.
    TypeCode(s, QStringLiteral("110101"));
    QVERIFY(s.EsExistente);
    TypeName(s, QStringLiteral("CAJA CHICA"));
    s.ChkBloqueo->setChecked(true);
    backAndForth();
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA CHICA"));
    QVERIFY(s.ChkBloqueo->isChecked());
    QVERIFY(s.EsExistente && s.Modificado);

    // A new code: the name and the flags stay too.
    f.dialogs().answerMessage(MsgAnswer::Yes); // abandon the edited account
    Command(s, "CANCELAR");
    TypeCode(s, QStringLiteral("110105"));
    QVERIFY(s.EsNuevo);
    TypeName(s, QStringLiteral("VALORES A DEPOSITAR"));
    s.ChkBloqueo->setChecked(true);
    s.SeleccionarLibro(1);
    backAndForth();
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("VALORES A DEPOSITAR"));
    QVERIFY(s.ChkBloqueo->isChecked() && s.optLibros[1]->isChecked());
    QVERIFY(s.EsNuevo);

    // Another code typed over it is a new look-up, as before.
    s.txtFields[0]->setFocus();
    s.txtFields[0]->clear();
    QTest::keyClicks(s.txtFields[0], "110102");
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));
}

void TestChartKeyboard::treeShowsWhatIsChosen() {
    ChartFixture f;
    AddChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();

    // A click shows the account in full, as confirming its code does.
    ClickNode(s, QStringLiteral("110102"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01-02"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));
    QVERIFY(s.EsExistente && !s.EsNuevo && s.Modificado);
    QVERIFY(s.txtFields[1]->isEnabled());
    QCOMPARE(CuentaActual, QStringLiteral("110102"));

    // With an account on display and nothing changed, the next click and the
    // arrows show theirs.
    ClickNode(s, QStringLiteral("110101"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA"));
    QTest::keyClick(s.TreeV, Qt::Key_Down);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));
    QTest::keyClick(s.TreeV, Qt::Key_Down); // a dropped account shows as dropped
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACIÓN"));
    QVERIFY(s.LblBaja->isVisible());
    QTest::keyClick(s.TreeV, Qt::Key_Up);
    QVERIFY(!s.LblBaja->isVisible());
    QVERIFY(f.dialogs().calls.isEmpty());

    // Something typed differs: the question first; No keeps the typing.
    TypeName(s, QStringLiteral("BANCOS DEL EXTERIOR"));
    s.TreeV->setFocus();
    f.dialogs().answerMessage(MsgAnswer::No);
    QTest::keyClick(s.TreeV, Qt::Key_Up);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages().first().message.text,
             QStringLiteral("¿Está seguro de abandonar la carga de datos?"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS DEL EXTERIOR"));
    QCOMPARE(CurrentCode(s), QStringLiteral("110102")); // the node of the account kept
    f.dialogs().answerMessage(MsgAnswer::Yes);
    ClickNode(s, QStringLiteral("210101"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("DEPÓSITO JUDICIAL"));
    QCOMPARE(Column(f, QStringLiteral("110102"), "DESCRIPCION").toString(),
             QStringLiteral("BANCOS"));

    // Enter on a node shows it too; a title shows as a title.
    s.TreeV->setCurrentIndex(s.TreeV->indexOfKey(QStringLiteral("C2101")));
    QTest::keyClick(s.TreeV, Qt::Key_Return);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("DEPÓSITOS EN GARANTÍA"));
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
}

void TestChartKeyboard::treeKeysOpenAndCloseNodes() {
    ChartFixture f;
    AddChart(f);
    f.setTreePreference(false);
    ChartScreen& s = f.open();
    // Ctrl+T reaches the tree from anywhere, showing it first.
    QTest::keyClick(s.txtFields[0], Qt::Key_T, Qt::ControlModifier);
    QVERIFY(s.MostrarArbol && s.TreeV->isVisible());
    QCOMPARE(QApplication::focusWidget(), s.TreeV);
    const QModelIndex one = s.TreeV->indexOfKey(QStringLiteral("C1"));
    s.TreeV->setFocus();
    s.TreeV->setCurrentIndex(one);
    s.TreeV->collapseAll();
    QTest::keyClick(s.TreeV, Qt::Key_Asterisk);
    QCOMPARE(QApplication::focusWidget(), s.TreeV);
    QVERIFY(s.TreeV->isExpanded(s.TreeV->indexOfKey(QStringLiteral("C1101"))));
    QTest::keyClick(s.TreeV, Qt::Key_Minus);
    QVERIFY(!s.TreeV->isExpanded(one));
    QTest::keyClick(s.TreeV, Qt::Key_Plus);
    QVERIFY(s.TreeV->isExpanded(one));
    QCOMPARE(QApplication::focusWidget(), s.TreeV);
}

// Whatever way an account reaches the record, its node is the one the tree
// highlights, its branch opened; with no account on display, none is.
void TestChartKeyboard::treeFollowsTheRecord() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    auto highlighted = [&] {
        const QModelIndex at = s.TreeV->currentIndex();
        if (!at.isValid())
            return QString();
        for (QModelIndex p = at.parent(); p.isValid(); p = p.parent())
            if (!s.TreeV->isExpanded(p))
                return QStringLiteral("hidden ") + CurrentCode(s);
        return s.TreeV->selectionModel()->isSelected(at) ? CurrentCode(s)
                                                         : QStringLiteral("unselected");
    };
    s.TreeV->collapseAll();
    QCOMPARE(highlighted(), QString());

    TypeCode(s, QStringLiteral("110102"));
    QCOMPARE(highlighted(), QStringLiteral("110102"));
    QTest::mouseClick(s.NavBar1->button(QStringLiteral("SIGUIENTE")), Qt::LeftButton);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACIÓN"));
    QCOMPARE(highlighted(), QStringLiteral("110103"));
    s.TreeV->collapseAll();
    QTest::mouseClick(s.NavBar1->button(QStringLiteral("ULTIMO")), Qt::LeftButton);
    QCOMPARE(highlighted(), QStringLiteral("210101"));

    // A new code is no node; a cleared screen shows none.
    TypeCode(s, QStringLiteral("110105"));
    QVERIFY(s.EsNuevo);
    QCOMPARE(highlighted(), QString());
    TypeCode(s, QStringLiteral("210101"));
    QCOMPARE(highlighted(), QStringLiteral("210101"));
    Command(s, "CANCELAR");
    QCOMPARE(highlighted(), QString());

    // No to the question leaves the record, and its node, as they were.
    ClickNode(s, QStringLiteral("110101"));
    TypeName(s, QStringLiteral("CAJA CHICA"));
    f.dialogs().answerMessage(MsgAnswer::No);
    ClickNode(s, QStringLiteral("2"));
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA CHICA"));
    QCOMPARE(highlighted(), QStringLiteral("110101"));
}

// A character typed with the tree focused starts a new code in the code
// box, and the characters after it follow it there.
void TestChartKeyboard::typingInTheTreeStartsANewCode() {
    ChartFixture f;
    AddChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    ClickNode(s, QStringLiteral("110101"));
    s.TreeV->setFocus();
    QTest::keyClick(s.TreeV, Qt::Key_2);
    QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("2"));
    for (Qt::Key key : {Qt::Key_1, Qt::Key_0, Qt::Key_1, Qt::Key_0, Qt::Key_1})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("2-1-01-01"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Return);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("DEPÓSITO JUDICIAL"));
    QVERIFY(f.dialogs().calls.isEmpty());

    // With the capitals rule a letter is typed as a capital there too.
    SoloMayusculas = true;
    s.TreeV->setFocus();
    QTest::keyClick(s.TreeV, Qt::Key_A);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("A"));
    SoloMayusculas = false;
}

void TestChartKeyboard::navigationWalksTheChart() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddChart(f);
    ChartScreen& s = f.open();
    auto nav = [&](const char* word) {
        QToolButton* b = s.NavBar1->button(QString::fromLatin1(word));
        QVERIFY2(b && b->isEnabled() && b->isVisible(), word);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    // Each button names the key that runs it.
    for (const auto& [word, key] :
         {std::pair{"PRIMERO", Qt::ALT | Qt::Key_Home},
          std::pair{"ANTERIOR", Qt::ALT | Qt::Key_PageUp},
          std::pair{"SIGUIENTE", Qt::ALT | Qt::Key_PageDown},
          std::pair{"ULTIMO", Qt::ALT | Qt::Key_End}, std::pair{"FILTRAR", Qt::CTRL | Qt::Key_F}})
        QVERIFY2(s.NavBar1->button(QString::fromLatin1(word))
                     ->toolTip()
                     .endsWith(QKeySequence(key).toString(QKeySequence::NativeText) + u')'),
                 word);
    nav("PRIMERO");
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1"));
    QVERIFY(s.OptTipoCuenta[1]->isChecked() && s.EsExistente);
    const QStringList order = {"1-1", "1-1-01", "1-1-01-01", "1-1-01-02", "1-1-01-03",
                               "2",   "2-1",    "2-1-01",    "2-1-01-01"};
    for (const QString& code : order) {
        nav("SIGUIENTE");
        QCOMPARE(s.txtFields[0]->text(), code);
    }
    nav("SIGUIENTE"); // the last: stays
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("2-1-01-01"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("DEPÓSITO JUDICIAL"));
    nav("ANTERIOR");
    nav("ANTERIOR");
    nav("ANTERIOR");
    nav("ANTERIOR");
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01-03"));
    QVERIFY(s.LblBaja->isVisible()); // dropped, shown as such, no reuse question
    nav("PRIMERO");
    nav("ANTERIOR"); // the first: stays
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1"));
    nav("ULTIMO");
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("2-1-01-01"));
    QVERIFY(f.dialogs().calls.isEmpty());

    // Shown in browse mode with every stored flag; confirming the code edits it.
    QVERIFY(!s.txtFields[1]->isEnabled() && !s.Modificado);
    TypeCode(s, QStringLiteral("210101"));
    TypeName(s, QStringLiteral("DEPÓSITO EN JUICIO"));
    f.dialogs().answerMessage(MsgAnswer::No);
    nav("PRIMERO");
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("DEPÓSITO EN JUICIO"));
    f.dialogs().answerMessage(MsgAnswer::Yes);
    nav("PRIMERO");
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1"));

    // The keys of the bar reach it from a box.
    s.txtFields[0]->setFocus();
    QTest::keyClick(s.txtFields[0], Qt::Key_End, Qt::AltModifier);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("2-1-01-01"));
}

void TestChartKeyboard::filterShowsMatchesWithTheirTitles() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddChart(f);
    f.setTreePreference(false);
    ChartScreen& s = f.open();
    QTest::mouseClick(s.NavBar1->button(QStringLiteral("FILTRAR")), Qt::LeftButton);
    QVERIFY(s.TreeV->isVisible() && s.txtBuscar->isVisible());
    QCOMPARE(QApplication::focusWidget(), s.txtBuscar);
    TypeChars(s.txtBuscar, QStringLiteral("nacion"));
    QTest::keyClick(s.txtBuscar, Qt::Key_Return);
    QVERIFY(s.TreeFiltrado());
    QCOMPARE(s.TreeV->nodeCount(), 4); // 1, 11, 1101 and the match
    QCOMPARE(CurrentCode(s), QStringLiteral("110103"));
    QCOMPARE(QApplication::focusWidget(), s.TreeV);
    QTest::keyClick(s.TreeV, Qt::Key_Return);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACIÓN"));

    // Accents and case folded on either side; a code with its separators.
    for (const QString& search : {QStringLiteral("DEPÓSITO"), QStringLiteral("2-1-01-01")}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), s.txtBuscar);
        s.txtBuscar->clear();
        TypeChars(s.txtBuscar, search);
        QTest::keyClick(s.txtBuscar, Qt::Key_Return);
        QVERIFY(s.TreeV->indexOfKey(QStringLiteral("C210101")).isValid());
        QVERIFY(!s.TreeV->indexOfKey(QStringLiteral("C110101")).isValid());
    }
    // Escape gives the whole tree back.
    QTest::keyClick(s.TreeV, Qt::Key_Escape);
    QVERIFY(!s.TreeFiltrado() && !s.txtBuscar->isVisible());
    QCOMPARE(s.TreeV->nodeCount(), 10);

    // Nothing found says so and leaves the box open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    TypeChars(s.txtBuscar, QStringLiteral("zzz"));
    QTest::keyClick(s.txtBuscar, Qt::Key_Return);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(QApplication::focusWidget(), s.txtBuscar);
    QTest::keyClick(s.txtBuscar, Qt::Key_Escape);
    QCOMPARE(s.TreeV->nodeCount(), 10);
}

void TestChartKeyboard::accentedLettersBecomeCapitals() {
    ChartFixture f;
    AddChart(f);
    f.setParam(QStringLiteral("ESCRIBE_SOLO_MAYUSCULAS"), QStringLiteral("SI"));
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110104"));
    s.txtFields[1]->setFocus();
    TypeChars(s.txtFields[1], QStringLiteral("banco nación, depósito ñandú"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACIÓN, DEPÓSITO ÑANDÚ"));
    // Dead keys: the accent waits as preedit text, the letter comes committed.
    s.txtFields[1]->clear();
    for (QChar ch : QStringLiteral("títulos públicos áü")) {
        QInputMethodEvent accent(QStringLiteral("´"), {});
        QApplication::sendEvent(s.txtFields[1], &accent);
        QInputMethodEvent letter;
        letter.setCommitString(QString(ch));
        QApplication::sendEvent(s.txtFields[1], &letter);
    }
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("TÍTULOS PÚBLICOS ÁÜ"));
}

void TestChartKeyboard::ctrlASelectsTheWholeCode() {
    ChartFixture f;
    AddChart(f);
    ChartScreen& s = f.open();
    FieldBox* box = s.txtFields[0];
    box->setFocus();
    for (const char* typed : {"1101", "11010100101"}) {
        box->clear();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), box->text());
        QVERIFY(!box->text().contains(u'a', Qt::CaseInsensitive));
    }
    // A code the program left without separators (a save leaves the parent's).
    box->setText(QStringLiteral("110102"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->selectedText(), QStringLiteral("110102"));
    // Ctrl let go before the letter.
    box->setText(QStringLiteral("110102"));
    QTest::keyPress(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(box, Qt::Key_A);
    QCOMPARE(box->selectedText(), QStringLiteral("110102"));
    QTest::keyClicks(box, "2"); // typing replaces the selection
    QCOMPARE(box->text(), QStringLiteral("2"));
}

void TestChartKeyboard::nextFreeCode() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddChart(f);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    FieldBox* box = s.txtFields[0];

    // F4 below the title typed: 110101 to 110103 are taken (the dropped one too).
    box->setFocus();
    QTest::keyClicks(box, "1101");
    QTest::keyClick(box, Qt::Key_F4);
    QCOMPARE(box->text(), QStringLiteral("1-1-01-04"));
    QCOMPARE(box->selectedText(), box->text());
    QVERIFY(f.dialogs().calls.isEmpty());

    // NUEVO with a title chosen in the tree proposes below it (asking first
    // only when something typed would be lost).
    ClickNode(s, QStringLiteral("2101"));
    Command(s, "NUEVO");
    QVERIFY(f.dialogs().calls.isEmpty());
    QCOMPARE(box->text(), QStringLiteral("2-1-01-02")); // 210101 is taken
    QCOMPARE(box->selectedText(), box->text());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(s.EsNuevo);

    // Not a title, and a full level: said so.
    Command(s, "CANCELAR"); // nothing typed after the code: no question
    f.dialogs().clear();
    box->clear();
    QTest::keyClicks(box, "110101");
    QTest::keyClick(box, Qt::Key_F4);
    QCOMPARE(f.dialogs().messages().size(), 1);
    for (int d = 2; d <= 9; ++d)
        f.addAccount({QStringLiteral("1%1").arg(d), QStringLiteral("RUBRO %1").arg(d), true});
    box->clear();
    QTest::keyClicks(box, "1");
    QTest::keyClick(box, Qt::Key_F4);
    QCOMPARE(f.dialogs().messages().size(), 2);
    QCOMPARE(f.dialogs().messages().last().message.text,
             QStringLiteral("No quedan códigos libres en el nivel siguiente a la cuenta 1"));
    QCOMPARE(box->text(), QStringLiteral("1"));
}

void TestChartKeyboard::splitterAndSizeRemembered() {
    ChartFixture f;
    AddChart(f);
    f.setTreePreference(true);
    {
        ChartScreen& s = f.open();
        // The operator's size: the name box and the tree grow with it.
        s.resize(1280, 900);
        QCOMPARE(s.TreeV->height(), 900 - Twips(765) + Twips(15));
        QCOMPARE(s.TreeV->width(), 391); // its share of the designed width: 193 of 632
        QCOMPARE(s.Frame1->x() + s.Frame1->width(), 1280 - Twips(105));
        QCOMPARE(s.txtFields[1]->width(), s.Frame1->width() - Twips(1680) - Twips(120));
        QVERIFY(s.txtFields[1]->width() > Twips(4575) + 300);
        // Dragging the divider widens the tree, the record follows it.
        s.FijarAnchoArbol(400);
        QCOMPARE(s.TreeV->width(), 400);
        QCOMPARE(s.Frame1->x(), 400 + s.Divisor->width());
        // Hiding and showing the tree keeps the operator's size.
        s.Treev_Estado(false);
        QCOMPARE(s.size(), QSize(1280, 900));
        QCOMPARE(s.Frame1->x(), 0);
        s.Treev_Estado(true);
        QCOMPARE(s.size(), QSize(1280, 900));
        QCOMPARE(s.Frame1->x(), 400 + s.Divisor->width());
        QCOMPARE(f.unload(), 0);
    }
    QVERIFY(f.iniText().contains("Ancho Treeview=3125")); // 400 of 1280, in ten-thousandths
    QVERIFY(f.iniText().contains("Ventana=1280x900"));
    ChartScreen& again = f.open();
    QCOMPARE(again.TreeV->width(), 400);
}

QTEST_MAIN(TestChartKeyboard)
#include "test_chartkeyboard.moc"
