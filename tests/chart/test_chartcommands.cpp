// The chart screen's commands: action bar, navigation bar and toolbar, and an
// operator's whole road through an account.

#include "chartfixture.h"

#include "bars.h"
#include "extradatascreen.h"
#include "fieldbox.h"

#include "qtdialogs.h"
#include "tablewindows.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

using namespace chartops;

namespace {

// Widths 1,1,2,2,3,2 (ends 1,2,4,6,9,11), period 2024.
void LoadChart(ChartFixture& f) {
    // The period 2024 decides which journal lines the tests below count as earlier (dated 2023) or
    // current (dated 2024).
    f.setParam(QStringLiteral("PERIODO"), QStringLiteral("2024"));
    AddCashAndBanks(f);
}

} // namespace

// Each slot builds its own ChartFixture, so no database, INI file, parameter or scripted answer
// carries over from one test to the next; a slot ending in _data supplies the rows of the slot
// with the same name.
class TestChartCommands : public QObject {
    Q_OBJECT
private slots:
    void cancelRightAfterLoadAsksNothing();
    void cancelAfterTyping_data();
    void cancelAfterTyping();
    void saveWithFailingBox();
    void lowerCaseWord();
    void sheet();
    void extraDataButton_data();
    void extraDataButton();
    void costCentreButtonWithEmptyCode();
    void treeToggle();
    void cashFlowButton();
    void operatorRoad_data();
    void operatorRoad();
    void referredAccountDroppedAndReused_data();
    void referredAccountDroppedAndReused();
    void saveThatWroteNothingCanBeCancelled_data();
    void saveThatWroteNothingCanBeCancelled();
    void closingWhileEditingAsks();
    void cancelWithoutChangesAsksNothing();
    void oneHierarchyWindow();
};

void TestChartCommands::cancelRightAfterLoadAsksNothing() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    // Calls the handler directly rather than through Command, which would first require the
    // CANCELAR button to be offered right after load.
    s.ActBar1_Click(QStringLiteral("CANCELAR"));
    // Nothing was typed yet, so abandoning has nothing to confirm and no dialog of any kind is
    // raised.
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!s.Modificado);
}

void TestChartCommands::cancelAfterTyping_data() {
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("abandon") << MsgAnswer::Yes;
    QTest::newRow("keep on") << MsgAnswer::No;
}

// Looking up an existing code already marks the entry as modified, so CANCELAR must ask; the
// answer row decides whether the typing survives.
void TestChartCommands::cancelAfterTyping() {
    QFETCH(MsgAnswer, answer);
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110102"));
    QVERIFY(s.Modificado);
    TypeName(s, QStringLiteral("BANCO NACION"));

    // The answer is queued before the click because the question is asked inside the click
    // handler, where the scripted dialogs hand it back.
    f.dialogs().answerMessage(answer);
    Command(s, "CANCELAR");
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("¿Está seguro de abandonar la carga de datos?"));
    QCOMPARE(messages[0].message.icon, MsgIcon::Exclamation);
    QCOMPARE(messages[0].message.defaultButton, MsgAnswer::No);
    QCOMPARE(messages[0].message.title, QStringLiteral("Atención!!!"));
    // No keeps both the flag and the typed name; Yes clears both boxes, returns focus to the code
    // box and brings back the navigation bar of browsing mode.
    if (answer == MsgAnswer::No) {
        QVERIFY(s.Modificado);
        QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACION"));
        return;
    }
    QVERIFY(!s.Modificado);
    QVERIFY(!s.EsExistente);
    QCOMPARE(s.txtFields[0]->text(), QString());
    QCOMPARE(s.txtFields[1]->text(), QString());
    QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);
    QVERIFY(s.NavBar1->isVisible());
}

// An account only looked at, or a new code with nothing typed after it, is
// left without a question by CANCELAR and by F9 alike; so is the window.
void TestChartCommands::cancelWithoutChangesAsksNothing() {
    // Two ways out are checked on the same screen: CANCELAR for a looked-up account and F9 for a
    // fresh code, then the window close.
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    // Modificado is set by the lookup alone, yet CANCELAR asks nothing because no field differs
    // from what was shown.
    TypeCode(s, QStringLiteral("110102"));
    QVERIFY(s.Modificado && s.EsExistente);
    Command(s, "CANCELAR");
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!s.Modificado);
    QCOMPARE(s.txtFields[0]->text(), QString());

    // 110105 is not in the chart, so it opens a new entry; F9 is sent to whatever widget holds
    // focus, as an operator's key would be.
    TypeCode(s, QStringLiteral("110105"));
    QVERIFY(s.Modificado && s.EsNuevo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!s.Modificado && !s.EsNuevo);

    // A name typed and then put back as it was shown differs from nothing.
    TypeCode(s, QStringLiteral("110101"));
    TypeName(s, QStringLiteral("CAJA CHICA"));
    TypeName(s, QStringLiteral("CAJA"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!s.Modificado);

    // With the account shown but untouched, close runs the unload, which ends the program; the
    // fixture's handler turns that into ProgramEnded, caught here with its code.
    TypeCode(s, QStringLiteral("110101"));
    // Stays -1 if close returns without ending the program.
    int ended = -1;
    try {
        s.close();
    } catch (const ProgramEnded& e) {
        ended = e.code;
    }
    QCOMPARE(ended, 0);
    QCOMPARE(f.dialogs().calls.size(), 0);
}

// A new code saved with only the code typed is refused: one message, HayError raised, the entry
// still modified, Grabando cleared again, and no row written.
void TestChartCommands::saveWithFailingBox() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110103"));
    QVERIFY(s.Modificado);
    Command(s, "GRABAR");
    QCOMPARE(f.dialogs().messages().size(), 1);
    QVERIFY(s.HayError);
    QVERIFY(s.Modificado);
    QVERIFY(!s.Grabando);
    // Column gives a null QVariant when the SELECT finds no row, which is how the absence is
    // checked.
    QVERIFY(Column(f, "110103", "CODIGO").isNull());
}

// Command words are matched without regard to case: "nuevo" acts as NUEVO and abandons the
// looked-up 110102 without a question.
void TestChartCommands::lowerCaseWord() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110102"));
    s.ActBar1_Click(QStringLiteral("nuevo"));
    QVERIFY(s.EsNuevo);
    QVERIFY(!s.EsExistente);
    QVERIFY(!s.SoloBorrar);
    QCOMPARE(s.txtFields[0]->text(), QString());
    QCOMPARE(s.txtFields[1]->text(), QString());
    QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);
    s.ActBar1_Click(QStringLiteral("otra cosa")); // unknown words do nothing
    QCOMPARE(f.dialogs().calls.size(), 0);
}

// A sixth account flagged as dropped is added so the sheet can be seen to leave it out.
void TestChartCommands::sheet() {
    ChartFixture f;
    LoadChart(f);
    f.addAccount({"110103", "DADA DE BAJA", false, 0, false, 0, false, false, false, false, true});
    ChartScreen& s = f.open();
    // The scripted dialogs record the sheet request instead of showing it, so its title, columns
    // and cells can be read back.
    s.ActBar1_Click(QStringLiteral("planilla"));
    QCOMPARE(f.dialogs().calls.size(), 1);
    const SheetRequest& sheet = f.dialogs().calls[0].sheet;
    QCOMPARE(sheet.title, QStringLiteral("Plan General de Cuentas"));
    // Rows follow the codes in order: 1, 11, 1101, 110101, 110102, so row 4 is 110102.
    QCOMPARE(sheet.rows.size(), 5); // the dropped account is left out
    QCOMPARE(sheet.text(0, 0), QStringLiteral("1"));
    // Headed by the screen's captions, the code as stored and formatted,
    // flags as Sí/No.
    QCOMPARE(sheet.columns,
             QStringList({"Código", "Código con formato", "Dígito Verificador", "Nombre", "Título",
                          "Ajustable", "Indice Utilizado", "Bloqueo"}));
    QCOMPARE(sheet.text(4, 0), QStringLiteral("110102"));
    // The widths 1,1,2,2 cut 110102 into 1, 1, 01 and 02, joined by hyphens.
    QCOMPARE(sheet.text(4, 1), QStringLiteral("1-1-01-02"));
    // Column 4 is Título: row 0 is the title ACTIVO, row 4 a postable account.
    QCOMPARE(sheet.text(0, 4), QStringLiteral("Sí"));
    QCOMPARE(sheet.text(4, 4), QStringLiteral("No"));
}

// 110103 is absent from the chart; 110102 is one of the saved accounts.
void TestChartCommands::extraDataButton_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    QTest::newRow("not saved yet") << "110103" << true;
    QTest::newRow("saved account") << "110102" << false;
}

void TestChartCommands::extraDataButton() {
    QFETCH(QString, code);
    QFETCH(bool, refused);
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, code);
    // Cleared so the check below shows that the button itself set CuentaActual to the typed code,
    // in both rows.
    CuentaActual.clear();
    s.TbarButtons[1]->trigger();
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(messages[0].message.text,
                 QStringLiteral("Para asignar datos adicionales a esta cuenta debe primero "
                                "grabarla"));
        QCOMPARE(messages[0].message.icon, MsgIcon::Critical);
        QCOMPARE(messages[0].message.title, QStringLiteral("Aviso al Operador!!!"));
    }
    QCOMPARE(CuentaActual, code);
    // The saved account's additional data open beside the chart; pressed
    // again, the button brings the same screen to the front.
    ExtraDataScreen* extra = ExtraDataScreen::Abierta();
    // The extra-data screen opens only for a saved account; the refused row gets the Critical
    // message instead.
    QCOMPARE(extra != nullptr, !refused);
    if (extra) {
        QCOMPARE(extra->txtFields[0]->text(), code);
        // Another code is looked up and the button pressed again, to show the open screen is
        // reused and not moved to the new account.
        TypeCode(s, QStringLiteral("110101"));
        s.TbarButtons[1]->trigger();
        QCOMPARE(ExtraDataScreen::Abierta(), extra);
        QCOMPARE(extra->txtFields[0]->text(), code); // it keeps its account
        // Leaves the extra-data screen through its own CANCELAR before the fixture tears the chart
        // down.
        extra->ActBar1_Click(QStringLiteral("CANCELAR"));
    }
}

void TestChartCommands::costCentreButtonWithEmptyCode() {
    ChartFixture f;
    LoadChart(f);
    // USACCOSTO set to SI makes the cost-centre command active; with no code typed it only clears
    // the account in hand.
    f.setParam(QStringLiteral("USACCOSTO"), QStringLiteral("SI"));
    ChartScreen& s = f.open();
    CuentaActual = QStringLiteral("110101");
    // Tbar_ButtonClick takes a button number rather than an index into TbarButtons.
    s.Tbar_ButtonClick(4);
    QVERIFY(CuentaActual.isEmpty());
    QCOMPARE(f.dialogs().calls.size(), 0);
}

void TestChartCommands::treeToggle() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    // No INI preference was written, so the tree starts hidden.
    QVERIFY(!s.MostrarArbol);
    s.TbarButtons[5]->trigger();
    QVERIFY(s.MostrarArbol);
    QVERIFY(s.TreeV->isVisible());
    // The button at index 0 is enabled while the tree is shown.
    QVERIFY(s.TbarButtons[0]->isEnabled());
    s.TbarButtons[5]->trigger();
    QVERIFY(!s.MostrarArbol);
    QVERIFY(!s.TreeV->isVisible());

    // Under the scripted dialogs the hierarchy command is only recorded as a "hierarchy" call;
    // oneHierarchyWindow shows the real window.
    s.TbarButtons[4]->trigger(); // hierarchies
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].kind, QStringLiteral("hierarchy"));
}

void TestChartCommands::cashFlowButton() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();

    // With CuentaActual empty, the cash-flow command returns without a dialog.
    s.Tbar_ButtonClick(7); // no account in hand: nothing
    QCOMPARE(f.dialogs().calls.size(), 0);

    // 999 is not in the chart: the command warns once, \r splitting the message into two lines,
    // and drops the account in hand.
    CuentaActual = QStringLiteral("999");
    s.Tbar_ButtonClick(7);
    auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("La cuenta 999 no existe en el Plan General de Cuentas\rIngrese una "
                            "cuenta nueva e intentelo de nuevo"));
    QCOMPARE(messages[0].message.title, QStringLiteral("Aviso al Operador..."));
    QVERIFY(CuentaActual.isEmpty());

    f.dialogs().clear();
    CuentaActual = QStringLiteral("110101");
    // For an existing account the command asks before updating; No leaves CuentaActual as it was.
    f.dialogs().answerMessage(MsgAnswer::No);
    s.Tbar_ButtonClick(7);
    messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("¿Desea actualizar la estructura de Cash-Flow?"));
    QCOMPARE(messages[0].message.icon, MsgIcon::Question);
    QCOMPARE(CuentaActual, QStringLiteral("110101"));
}

// Type a new code, fill it, save it; find it again, change it, delete it.
void TestChartCommands::operatorRoad_data() {
    ChartFixture::kindRows();
}

// Runs once per database kind, with the same steps: create, find and change, delete.
void TestChartCommands::operatorRoad() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("110103"));
    QVERIFY(s.EsNuevo);
    TypeName(s, QStringLiteral("VALORES"));
    // Checks Bloqueo so the save can be seen writing it as 1.
    QTest::mouseClick(s.ChkBloqueo, Qt::LeftButton);
    Command(s, "GRABAR");
    QCOMPARE(f.dialogs().calls.size(), 0);
    QCOMPARE(Column(f, "110103", "DESCRIPCION").toString(), QStringLiteral("VALORES"));
    QCOMPARE(Column(f, "110103", "BLOQUEO").toInt(), 1);
    // After a save the code box keeps the formatted prefix of the parent title: 110103 under
    // widths 1,1,2,2 is 1-1-01-03, and the last group is dropped.
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01"));
    QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);

    // The operator goes on typing after the prefix left in the box.
    s.txtFields[0]->end(false);
    QTest::keyClicks(s.txtFields[0], "03");
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01-03"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Return);
    QVERIFY(s.EsExistente);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("VALORES"));
    QVERIFY(s.ChkBloqueo->isChecked());
    TypeName(s, QStringLiteral("VALORES A DEPOSITAR"));
    Command(s, "GRABAR");
    QCOMPARE(f.dialogs().calls.size(), 0);
    QCOMPARE(Column(f, "110103", "DESCRIPCION").toString(), QStringLiteral("VALORES A DEPOSITAR"));
    // Saving an existing account stamps its modification time.
    QVERIFY(!Column(f, "110103", "fechahora_modificacion").toString().isEmpty());

    TypeCode(s, QStringLiteral("110103"));
    // BORRAR asks for confirmation; with Yes and no journal lines referring to 110103, the row is
    // deleted outright.
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "BORRAR");
    QCOMPARE(f.dialogs().messages().size(), 1);
    QVERIFY(Column(f, "110103", "CODIGO").isNull());
    QVERIFY(!s.HayError);
    QCOMPARE(QApplication::focusWidget(), s.txtFields[0]);
}

// An account that journal lines of earlier periods refer to is dropped,
// stays on screen, and can be reused later.
void TestChartCommands::referredAccountDroppedAndReused_data() {
    ChartFixture::kindRows();
}

void TestChartCommands::referredAccountDroppedAndReused() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    // A journal line in 2023, before the 2024 period, refers to 110101 and keeps it from being
    // deleted.
    f.db().execute(QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, "
                                  "CUENTA, Importe, ES_SALDO_APERTURA) "
                                  "VALUES (1, 1, '2023-03-01', '2023', '110101', 50, 0)"));
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("110101"));
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "BORRAR");
    const auto messages = f.dialogs().messages();
    // The first message is the confirmation of BORRAR, the second the report that the account was
    // dropped instead.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1].message.text,
             QStringLiteral("La cuenta tiene movimientos y no puede eliminarse: quedó dada de "
                            "baja."));
    QCOMPARE(messages[1].message.icon, MsgIcon::Information);
    QCOMPARE(Column(f, "110101", "Dada_De_Baja").toInt(), 1);
    QVERIFY(s.HayError);
    // The drop shows: the account left the screen, which is back to browsing,
    // and no save can write the drop away.
    QCOMPARE(s.txtFields[1]->text(), QString());
    QVERIFY(s.NavBar1->isVisible());
    // GRABAR is no longer offered, so the open entry cannot write the old flag back over the drop.
    QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("GRABAR")));
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("NUEVO")));
    QCOMPARE(Column(f, "110101", "Dada_De_Baja").toInt(), 1);

    f.dialogs().clear();
    // Queued before the lookup because looking up the dropped code asks whether to reuse it, which
    // is the single message counted next.
    f.dialogs().answerMessage(MsgAnswer::Yes); // reuse it
    TypeCode(s, QStringLiteral("110101"));
    QCOMPARE(f.dialogs().messages().size(), 1);
    Command(s, "GRABAR");
    // The save asks nothing more, and the account is active again.
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(Column(f, "110101", "Dada_De_Baja").toInt(), 0);
}

// A save that wrote nothing keeps the entry open: CANCELAR still asks and
// brings the screen back to browsing.
void TestChartCommands::saveThatWroteNothingCanBeCancelled_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<bool>("conflict");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: refused for movements", name) << kind << false;
        QTest::addRow("%s: changed by another operator", name) << kind << true;
    }
}

void TestChartCommands::saveThatWroteNothingCanBeCancelled() {
    CHART_FETCH_KIND(kind);
    QFETCH(bool, conflict);
    ChartFixture f(kind);
    LoadChart(f);
    // This journal line falls in the current period 2024, so turning 110101 into a title is
    // refused.
    f.db().execute(QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, "
                                  "CUENTA, Importe, ES_SALDO_APERTURA) "
                                  "VALUES (1, 1, '2024-03-01', '2024', '110101', 50, 0)"));
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110101"));
    if (conflict) {
        // A second connection opened with the same values changes the row after the screen read
        // it, so the save meets a row it did not show.
        auto other = Connection::open(f.db().values());
        other->execute(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'CAJA CENTRAL' "
                                      "WHERE CODIGO = '110101'"));
        TypeName(s, QStringLiteral("CAJA CHICA"));
    } else {
        // Clicking the title option is the change refused because of the account's movements.
        QTest::mouseClick(s.OptTipoCuenta[1], Qt::LeftButton);
    }
    Command(s, "GRABAR");
    QCOMPARE(f.dialogs().messages().size(), 1); // the refusal
    QVERIFY(s.HayError);
    QVERIFY(s.Modificado);

    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "CANCELAR");
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1].message.text,
             QStringLiteral("¿Está seguro de abandonar la carga de datos?"));
    QVERIFY(!s.Modificado);
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("NUEVO")));
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("CERRAR")));
    QCOMPARE(s.txtFields[1]->text(), QString());
    // TITULO still 0: the refused save wrote nothing.
    QCOMPARE(Column(f, "110101", "TITULO").toInt(), 0);
}

// Closing the window with an entry open asks the CANCELAR question; No keeps
// the window and the typing, Yes closes. Without an entry nothing is asked.
void TestChartCommands::closingWhileEditingAsks() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("110102"));
    TypeName(s, QStringLiteral("BANCO NACION"));
    // Cleared so the message count starts at the close.
    f.dialogs().clear();
    f.dialogs().answerMessage(MsgAnswer::No);
    // With No the close event is refused and close returns false; Yes would have let Form_Unload
    // end the program by throwing.
    QVERIFY(!s.close()); // the program would end with ProgramEnded
    QVERIFY(s.isVisible());
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACION"));
    auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("¿Está seguro de abandonar la carga de datos?"));
    QCOMPARE(messages[0].message.defaultButton, MsgAnswer::No);
    QCOMPARE(messages[0].message.title, QStringLiteral("Atención!!!"));

    f.dialogs().answerMessage(MsgAnswer::Yes);
    int ended = -1;
    try {
        // Yes lets the unload run, which ends the program with code 0 through the fixture's
        // throwing handler.
        s.close();
    } catch (const ProgramEnded& e) {
        ended = e.code;
    }
    QCOMPARE(ended, 0);
    QCOMPARE(f.dialogs().messages().size(), 2);
    // Closing abandons the typing: the stored name is still BANCOS.
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS"));
}

void TestChartCommands::oneHierarchyWindow() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    // Real Qt dialogs replace the scripted ones so the hierarchy command opens an actual top-level
    // window to count.
    Dialogs::install(std::make_unique<QtDialogs>());
    // Collects the visible HierarchyWindow top-level widgets.
    auto windows = [] {
        QList<HierarchyWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<HierarchyWindow*>(w); h && h->isVisible())
                found << h;
        return found;
    };
    s.TbarButtons[4]->trigger();
    QCOMPARE(windows().size(), 1);
    QPointer<HierarchyWindow> first = windows().first();
    // Five nodes, one for each account AddCashAndBanks stored.
    QCOMPARE(first->tree()->nodeCount(), 5);
    // The chart is made active again, so the second press must raise the existing window rather
    // than find it already in front.
    s.activateWindow();
    QApplication::setActiveWindow(&s);
    s.TbarButtons[4]->trigger();
    QCOMPARE(windows().size(), 1);
    QCOMPARE(windows().first(), first.data());
    QCOMPARE(QApplication::activeWindow(), first.data()); // raised again

    QTest::keyClick(first->tree(), Qt::Key_Escape);
    // QTRY_VERIFY waits for Escape to close the window, which may be hidden or already deleted.
    QTRY_VERIFY(first.isNull() || !first->isVisible());
    QVERIFY(windows().isEmpty());
}

QTEST_MAIN(TestChartCommands)
#include "test_chartcommands.moc"
