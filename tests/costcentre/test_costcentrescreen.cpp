// The cost-centre screen driven as an operator drives it: load, the grid and
// its edit box by keyboard, the checks' messages, save, delete and commands.

#include "costcentrefixture.h"

#include <QSignalSpy>

using namespace ccops;

class TestCostCentreScreen : public QObject {
    Q_OBJECT

private slots:
    void loadWithoutLines();
    void menuLeavesTheBoxEmpty();
    void moreLinesThanRowsGrowTheGrid();
    void typedCharacterOrSpaceOpensTheBox();
    void enterAndArrowsMoveThroughTheGrid();
    void keyboardSaveAndReopen_data() { CostCentreFixture::kindRows(); }
    void keyboardSaveAndReopen();
    void refusedCellKeepsTheBoxOpen();
    void clickElsewhereChecksTheBox();
    void acceptingAnotherAccountShowsOnlyItsLines();
    void accountTypedWithSeparators();
    void saveChecksTheOpenBoxAndTheExactTotal();
    void failedSaveKeepsTheLines_data() { CostCentreFixture::kindRows(); }
    void failedSaveKeepsTheLines();
    void changedMeanwhileIsNotOverwritten();
    void retryThatSucceedsIsASuccess();
    void deleteWithAndWithoutPostings_data() { CostCentreFixture::kindRows(); }
    void deleteWithAndWithoutPostings();
    void accountRefusals();
    void lookupOfACostCentre();
    void cancelAndClose();
};

void TestCostCentreScreen::loadWithoutLines() {
    CostCentreFixture f;
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    QCOMPARE(s.windowTitle(), QStringLiteral("Actualización de Centros de Costos"));
    QCOMPARE(s.FGCCosto->rows(), 20);
    QCOMPARE(Row(s, 0), (QStringList{"Linea", "C. Costo", "Descripción", "Porcentaje"}));
    for (int r = 1; r < 20; ++r)
        QCOMPARE(Row(s, r), (QStringList{QString::number(r), "", "", ""}));
    QVERIFY(s.EsNuevo);
    QCOMPARE(s.txtCuenta[0]->text(), QStringLiteral("510101"));
    QCOMPARE(s.lblDescripcion->text(), QStringLiteral("SUELDOS"));
    // Waiting for the account: nothing to save; the listing on, the report off.
    for (const char* off : {"NUEVO", "BORRAR", "GRABAR", "CANCELAR", "REPORTE"})
        QVERIFY2(!s.ActBar1->commandEnabled(QString::fromLatin1(off)), off);
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("PLANILLA")));
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("CERRAR")));

    Accept(s, QStringLiteral("510101"));
    QVERIFY(s.Modificado);
    QVERIFY(!s.txtCuenta[0]->isEnabled());
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("GRABAR")));
    QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("BORRAR"))); // nothing stored
    QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("CERRAR")));
    // The edit box lies open on line 1, "C. Costo".
    QVERIFY(s.FGCCosto->editorVisible());
    QCOMPARE(s.FGCCosto->row(), 1);
    QCOMPARE(s.FGCCosto->col(), 1);
    QTRY_VERIFY(Editor(s)->hasFocus());
}

void TestCostCentreScreen::menuLeavesTheBoxEmpty() {
    CostCentreFixture f;
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 100);
    CostCentreScreen& s = f.open(QStringLiteral("510101"), true);
    QCOMPARE(s.txtCuenta[0]->text(), QString());
    QCOMPARE(s.lblDescripcion->text(), QStringLiteral("SUELDOS"));
    QCOMPARE(Row(s, 1), (QStringList{"1", "ADMN", "Administración", "100"}));
    QVERIFY(s.EsExistente);
}

void TestCostCentreScreen::moreLinesThanRowsGrowTheGrid() {
    CostCentreFixture f;
    for (int i = 0; i < 22; ++i) {
        const QString code = QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
        f.db().execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES (?, ?)"),
                       {code, code});
        f.addLine(QStringLiteral("510101"), code, 1);
    }
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    QCOMPARE(s.FGCCosto->rows(), 23);
    QCOMPARE(Row(s, 22), (QStringList{"22", "C21", "C21", "1"}));
}

void TestCostCentreScreen::typedCharacterOrSpaceOpensTheBox() {
    CostCentreFixture f;
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 100);
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    Accept(s, QStringLiteral("510101"));
    Key(Qt::Key_Escape); // the box closes, the grid keeps the focus
    QVERIFY(!s.FGCCosto->editorVisible());
    QVERIFY(s.FGCCosto->hasFocus());

    s.FGCCosto->setCell(2, 1);
    QTest::keyClick(s.FGCCosto, Qt::Key_7);
    QVERIFY(s.FGCCosto->editorVisible());
    QCOMPARE(Editor(s)->text(), QStringLiteral("7"));
    QCOMPARE(Editor(s)->cursorPosition(), 1);
    Key(Qt::Key_Escape);
    QCOMPARE(s.FGCCosto->text(2, 1), QString()); // Escape drops the text

    s.FGCCosto->setCell(1, 1);
    QTest::keyClick(s.FGCCosto, Qt::Key_Space);
    QCOMPARE(Editor(s)->text(), QStringLiteral("ADMN"));
    QCOMPARE(Editor(s)->cursorPosition(), 4);
    QCOMPARE(Editor(s)->maxLength(), 4);
    Key(Qt::Key_Escape);

    // "Descripción" never opens; "Porcentaje" only for a line with a cost centre.
    s.FGCCosto->setCell(1, 2);
    QTest::keyClick(s.FGCCosto, Qt::Key_5);
    QVERIFY(!s.FGCCosto->editorVisible());
    s.FGCCosto->setCell(2, 3);
    QTest::keyClick(s.FGCCosto, Qt::Key_5);
    QVERIFY(!s.FGCCosto->editorVisible());
    s.FGCCosto->setCell(1, 3);
    QTest::keyClick(s.FGCCosto, Qt::Key_5);
    QVERIFY(s.FGCCosto->editorVisible());
    QCOMPARE(Editor(s)->maxLength(), Linea::AnchoPorcentaje);
}

void TestCostCentreScreen::enterAndArrowsMoveThroughTheGrid() {
    CostCentreFixture f;
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    Accept(s, QStringLiteral("510101"));

    // Enter in "C. Costo" without a cost centre: "C. Costo" of the next row.
    Key(Qt::Key_Return);
    QCOMPARE(s.FGCCosto->row(), 2);
    QCOMPARE(s.FGCCosto->col(), 1);
    // With one: its "Porcentaje"; Enter there: the next row's "C. Costo".
    Enter(s, QStringLiteral("admn"));
    QCOMPARE(s.FGCCosto->row(), 2);
    QCOMPARE(s.FGCCosto->col(), 3);
    QCOMPARE(Row(s, 2), (QStringList{"2", "ADMN", "Administración", ""}));
    Enter(s, QStringLiteral("40"));
    QCOMPARE(s.FGCCosto->row(), 3);
    QCOMPARE(s.FGCCosto->col(), 1);
    QCOMPARE(Row(s, 2), (QStringList{"2", "ADMN", "Administración", "40"}));

    // Up in the box, and Up on row 1 stays there.
    Type(QStringLiteral(" "));
    Key(Qt::Key_Up);
    QCOMPARE(s.FGCCosto->row(), 2);
    QCOMPARE(s.FGCCosto->text(3, 1), QString());
    s.FGCCosto->setCell(1, 1);
    Type(QStringLiteral(" "));
    Key(Qt::Key_Up);
    QCOMPARE(s.FGCCosto->row(), 1);

    // Down and Enter on the last row append a row without a line number.
    s.FGCCosto->setCell(19, 1);
    Type(QStringLiteral(" "));
    Key(Qt::Key_Down);
    QCOMPARE(s.FGCCosto->rows(), 21);
    QCOMPARE(s.FGCCosto->row(), 20);
    QCOMPARE(s.FGCCosto->text(20, 0), QString());
    QVERIFY(s.FGCCosto->topRow() > 1); // scrolled on
    Enter(s, QStringLiteral("PROD"));
    Enter(s, QStringLiteral("10"));
    QCOMPARE(s.FGCCosto->text(20, 0), QStringLiteral("20"));
    QCOMPARE(s.FGCCosto->rows(), 22);
    QCOMPARE(s.FGCCosto->row(), 21);
    // Enter in the grid itself moves as well, without a check.
    s.FGCCosto->setFocus();
    s.FGCCosto->setCell(20, 1);
    QTest::keyClick(s.FGCCosto, Qt::Key_Return);
    QCOMPARE(s.FGCCosto->col(), 3);
    QVERIFY(f.dialogs().messages().isEmpty());
}

void TestCostCentreScreen::keyboardSaveAndReopen() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    CostCentreScreen& s = f.open(account);
    Accept(s, account);
    Enter(s, QStringLiteral("admn"));
    Enter(s, QStringLiteral("33.3333")); // six characters typed at most
    Enter(s, QStringLiteral("prod"));
    Enter(s, QStringLiteral("12,5"));
    Enter(s, QStringLiteral("sist"));
    Enter(s, QStringLiteral("50"));
    // A blanked cost centre drops its line.
    s.FGCCosto->setCell(3, 1);
    Type(QStringLiteral(" "));
    Enter(s, QString());
    QCOMPARE(Row(s, 3), (QStringList{"3", "", "", ""}));
    Key(Qt::Key_F5);
    QVERIFY2(f.dialogs().messages().isEmpty(),
             qPrintable(f.dialogs().messages().value(0).message.text));
    QCOMPARE(f.stored(account), (QStringList{"ADMN=33.333", "PROD=12.5"}));
    // Saved: the screen waits for an account again.
    QVERIFY(s.txtCuenta[0]->isEnabled());
    QCOMPARE(s.txtCuenta[0]->text(), QString());
    QVERIFY(!s.Modificado);

    Accept(s, account);
    QCOMPARE(Row(s, 1), (QStringList{"1", "ADMN", "Administración", "33,333"}));
    QCOMPARE(Row(s, 2), (QStringList{"2", "PROD", "Producción", "12,5"}));
    QCOMPARE(s.lblTotal->text(), QStringLiteral("Total: 45,833 %"));
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("BORRAR")));
    // Saved again unchanged, the fraction survives.
    Command(s, "GRABAR");
    QCOMPARE(f.stored(account), (QStringList{"ADMN=33.333", "PROD=12.5"}));

    // Split in three with decimal commas: the total is exactly 100.
    Accept(s, account);
    s.FGCCosto->setCell(1, 3);
    Type(QStringLiteral(" "));
    Enter(s, QStringLiteral("33,33"));
    s.FGCCosto->setCell(2, 3);
    Type(QStringLiteral(" "));
    Enter(s, QStringLiteral("33,33"));
    Enter(s, QStringLiteral("SIST"));
    QCOMPARE(s.lblTotal->text(), QStringLiteral("Total: 66,66 %"));
    Enter(s, QStringLiteral("33,34"));
    QCOMPARE(s.lblTotal->text(), QStringLiteral("Total: 100 %"));
    Key(Qt::Key_F5);
    QVERIFY2(f.dialogs().messages().isEmpty(),
             qPrintable(f.dialogs().messages().value(0).message.text));
    QCOMPARE(f.stored(account), (QStringList{"ADMN=33.33", "PROD=33.33", "SIST=33.34"}));
}

void TestCostCentreScreen::refusedCellKeepsTheBoxOpen() {
    CostCentreFixture f;
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 60);
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    Accept(s, QStringLiteral("510101"));
    Key(Qt::Key_Down);
    struct Case {
        int col;
        const char* typed;
        QString message;
    };
    const Case cases[] = {
        {1, "XX", Distribucion::M4},
        {1, "Admn", Distribucion::M5},
        {3, "-0.01", Distribucion::M6},
        {3, "100,01", Distribucion::M6},
        {3, "41", Distribucion::M7},
        {3, "ABC", Distribucion::NoEsNumero},
        {3, "12,5,5", Distribucion::NoEsNumero},
    };
    for (const Case& c : cases) {
        if (c.col == 3) {
            s.FGCCosto->setFocus();
            s.FGCCosto->setCell(2, 1);
            Enter(s, QStringLiteral("PROD"));
        } else {
            s.FGCCosto->setFocus();
            s.FGCCosto->setCell(2, 1);
        }
        f.dialogs().clear();
        Enter(s, QString::fromLatin1(c.typed));
        QCOMPARE(f.dialogs().messages().size(), 1);
        QCOMPARE(f.dialogs().messages().at(0).message.text, c.message);
        QCOMPARE(f.dialogs().messages().at(0).message.title, QStringLiteral("Aviso al Operador"));
        QVERIFY(s.FGCCosto->editorVisible());
        QCOMPARE(Editor(s)->text(), QString::fromLatin1(c.typed).toUpper());
        QCOMPARE(s.FGCCosto->col(), c.col);
        QVERIFY(s.HayError);
        // Escape: the cell and the line as they were before the edit.
        Key(Qt::Key_Escape);
        QCOMPARE(Row(s, 2), (c.col == 3 ? QStringList{"2", "PROD", "Producción", ""}
                                        : QStringList{"2", "", "", ""}));
        QCOMPARE(s.Lineas[2].CCosto(), c.col == 3 ? QStringLiteral("PROD") : QString());
        QCOMPARE(s.Lineas[2].Porcentaje(), QString());
    }
    // What was refused never surfaces at save.
    f.dialogs().clear();
    Key(Qt::Key_F5);
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.stored(QStringLiteral("510101")), (QStringList{"ADMN=60", "PROD=0"}));
}

// The edit box closed by a click elsewhere on the grid runs Enter's check:
// a refused text keeps the box open on its cell with the message, an
// accepted one goes into the line, so the grid never shows what is not saved.
namespace {
// Scripted dialogs that give the focus back as a closing message box does:
// to the control that had it when the message showed.
class FocusRestoringDialogs : public ScriptedDialogs {
public:
    MsgAnswer message(const Message& m) override {
        QWidget* focused = QApplication::focusWidget();
        const MsgAnswer answer = ScriptedDialogs::message(m);
        if (focused && calls.size() < 5) { // a loop shows as five messages
            focused->clearFocus();
            focused->setFocus(Qt::ActiveWindowFocusReason);
        }
        return answer;
    }
};
} // namespace

void TestCostCentreScreen::clickElsewhereChecksTheBox() {
    CostCentreFixture f;
    auto* dialogs = new FocusRestoringDialogs;
    Dialogs::install(std::unique_ptr<Dialogs>(dialogs));
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    Accept(s, QStringLiteral("510101"));
    Enter(s, QStringLiteral("ADMN"));
    Enter(s, QStringLiteral("50"));
    Type(QStringLiteral("B2")); // line 2, "C. Costo"
    QCOMPARE(s.FGCCosto->row(), 2);
    const auto clickCell = [&](int row, int col) {
        QTest::mouseClick(s.FGCCosto->viewport(), Qt::LeftButton, {},
                          s.FGCCosto->cellRect(row, col).center());
    };
    clickCell(5, 1);
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages().at(0).message.text, Distribucion::M4);
    QVERIFY(s.FGCCosto->editorVisible());
    QCOMPARE(Editor(s)->text(), QStringLiteral("B2"));
    QCOMPARE(s.FGCCosto->row(), 2);
    QCOMPARE(s.FGCCosto->col(), 1);
    QTRY_VERIFY(Editor(s)->hasFocus());
    QCOMPARE(s.FGCCosto->text(2, 1), QString());

    // Mended and left by a click: in the line and in the cell.
    Editor(s)->clear();
    QTest::keyClicks(Editor(s), QStringLiteral("prod"));
    dialogs->clear();
    clickCell(1, 3);
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(!s.FGCCosto->editorVisible());
    QCOMPARE(Row(s, 2), (QStringList{"2", "PROD", "Producción", ""}));
    QCOMPARE(s.FGCCosto->row(), 1);
    QCOMPARE(s.FGCCosto->col(), 3);

    // A percentage left by a click, refused and then accepted.
    s.FGCCosto->setCell(2, 3);
    Type(QStringLiteral("60"));
    clickCell(3, 1);
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages().at(0).message.text, Distribucion::M7);
    QVERIFY(s.FGCCosto->editorVisible());
    Editor(s)->clear();
    QTest::keyClicks(Editor(s), QStringLiteral("50"));
    clickCell(3, 1);
    QCOMPARE(Row(s, 2), (QStringList{"2", "PROD", "Producción", "50"}));
    QCOMPARE(s.lblTotal->text(), QStringLiteral("Total: 100 %"));
    Key(Qt::Key_F5);
    QCOMPARE(f.stored(QStringLiteral("510101")), (QStringList{"ADMN=50", "PROD=50"}));
}

// An account typed as the chart screen shows it, with its separators, is
// that account.
void TestCostCentreScreen::accountTypedWithSeparators() {
    CostCentreFixture f;
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 60);
    f.addLine(QStringLiteral("510102"), QStringLiteral("SIST"), 100);
    CostCentreScreen& s = f.open(QStringLiteral("510102"));
    Accept(s, QStringLiteral("5-1-01-01"));
    QCOMPARE(f.dialogs().messages().size(), 0);
    QCOMPARE(CuentaActual, QStringLiteral("510101"));
    QCOMPARE(s.lblDescripcion->text(), QStringLiteral("SUELDOS"));
    QCOMPARE(Row(s, 1), (QStringList{"1", "ADMN", "Administración", "60"}));
}

// The load shows CuentaActual's lines; another account accepted shows its own
// lines only.
void TestCostCentreScreen::acceptingAnotherAccountShowsOnlyItsLines() {
    CostCentreFixture f;
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 60);
    f.addLine(QStringLiteral("510101"), QStringLiteral("PROD"), 40);
    f.addLine(QStringLiteral("510102"), QStringLiteral("SIST"), 100);
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    Accept(s, QStringLiteral("510102"));
    QCOMPARE(Row(s, 1), (QStringList{"1", "SIST", "Sistemas", "100"}));
    QCOMPARE(Row(s, 2), (QStringList{"2", "", "", ""}));
    QCOMPARE(CuentaActual, QStringLiteral("510102"));
    QCOMPARE(s.lblDescripcion->text(), QStringLiteral("ALQUILERES"));
}

void TestCostCentreScreen::saveChecksTheOpenBoxAndTheExactTotal() {
    CostCentreFixture f;
    const QString account = QStringLiteral("510101");
    // Stored by another program above 100: shown and marked, refused at save.
    f.addLine(account, QStringLiteral("ADMN"), 60);
    f.addLine(account, QStringLiteral("PROD"), 50.5);
    CostCentreScreen& s = f.open(account);
    Accept(s, account);
    QCOMPARE(s.lblTotal->text(), QStringLiteral("Total: 110,5 %  (fuera de 0 a 100)"));
    QCOMPARE(s.lblTotal->palette().color(QPalette::WindowText), QColor(Qt::red));
    Key(Qt::Key_Escape);
    Key(Qt::Key_F5);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages().at(0).message.text, Distribucion::M8);
    QVERIFY(!s.Grabando);
    QVERIFY(s.Modificado);

    // The last percentage typed but not confirmed is what gets saved.
    s.FGCCosto->setFocus();
    s.FGCCosto->setCell(2, 3);
    Type(QStringLiteral(" "));
    Editor(s)->clear();
    QTest::keyClicks(Editor(s), QStringLiteral("40"));
    f.dialogs().clear();
    Key(Qt::Key_F5);
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.stored(account), (QStringList{"ADMN=60", "PROD=40"}));
}

void TestCostCentreScreen::failedSaveKeepsTheLines() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 100);
    f.failInsertsOf(QStringLiteral("SIST"));
    CostCentreScreen& s = f.open(account);
    Accept(s, account);
    Enter(s, QStringLiteral("PROD"));
    Enter(s, QStringLiteral("50"));
    Enter(s, QStringLiteral("SIST"));
    Enter(s, QStringLiteral("50"));
    f.dialogs().answerError(ReportAnswer::Retry); // fails again
    f.dialogs().answerError(ReportAnswer::GoOn);  // never writes half of it
    Key(Qt::Key_F5);
    int reports = 0;
    for (const auto& call : f.dialogs().calls)
        if (call.kind == QLatin1String("error")) {
            ++reports;
            QCOMPARE(call.procedure, QStringLiteral("Actualizar_Datos"));
        }
    QCOMPARE(reports, 2);
    QCOMPARE(f.stored(account), QStringList{"ADMN=100"});
    QVERIFY(s.HayError);
    QVERIFY(s.Modificado);
    QVERIFY(!s.txtCuenta[0]->isEnabled()); // still editing, lines on screen
    QCOMPARE(Row(s, 1), (QStringList{"1", "PROD", "Producción", "50"}));
    QCOMPARE(Row(s, 2), (QStringList{"2", "SIST", "Sistemas", "50"}));

    // Mended, the same screen saves.
    s.FGCCosto->setFocus();
    s.FGCCosto->setCell(2, 1);
    Type(QStringLiteral(" "));
    Enter(s, QStringLiteral("COMR"));
    Key(Qt::Key_F5);
    QCOMPARE(f.stored(account), (QStringList{"COMR=50", "PROD=50"}));
    QVERIFY(s.txtCuenta[0]->isEnabled());
}

namespace {
// Scripted dialogs that mend the database's fault as the error is reported,
// so that the retry asked for goes through.
class MendOnReport : public ScriptedDialogs {
public:
    std::function<void()> mend;
    int errorReport(int number, const QString& description, const QString& procedure) override {
        if (mend)
            std::exchange(mend, {})();
        return ScriptedDialogs::errorReport(number, description, procedure);
    }
};
} // namespace

void TestCostCentreScreen::retryThatSucceedsIsASuccess() {
    CostCentreFixture f;
    const QString account = QStringLiteral("510101");
    f.failInsertsOf(QStringLiteral("SIST"));
    auto* dialogs = new MendOnReport;
    Dialogs::install(std::unique_ptr<Dialogs>(dialogs));
    dialogs->mend = [&] { f.db().execute(QStringLiteral("DROP TRIGGER falla")); };
    dialogs->answerError(ReportAnswer::Retry);
    CostCentreScreen& s = f.open(account);
    Accept(s, account);
    Enter(s, QStringLiteral("SIST"));
    Enter(s, QStringLiteral("100"));
    Key(Qt::Key_F5);
    QCOMPARE(dialogs->calls.size(), 1);
    QCOMPARE(f.stored(account), QStringList{"SIST=100"});
    QVERIFY(!s.HayError);
    QVERIFY(!s.Modificado);
    // Saved: the screen waits for an account, with nothing to save or cancel.
    QVERIFY(s.txtCuenta[0]->isEnabled());
    for (const char* off : {"BORRAR", "GRABAR", "CANCELAR"})
        QVERIFY2(!s.ActBar1->commandEnabled(QString::fromLatin1(off)), off);
}

void TestCostCentreScreen::changedMeanwhileIsNotOverwritten() {
    CostCentreFixture f;
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 100);
    CostCentreScreen& s = f.open(account);
    Accept(s, account);
    Enter(s, QStringLiteral("PROD"));
    Enter(s, QStringLiteral("60"));
    f.db().execute(
        QStringLiteral("UPDATE MA_CUENTASCCOSTO SET PORCENTAJE = 40")); // another operator
    Key(Qt::Key_F5);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages().at(0).message.text,
             QStringLiteral("La distribución de la cuenta 510101 fue modificada por otro operador: "
                            "no se grabó nada. Cancele y vuelva a consultarla antes de grabar."));
    QCOMPARE(f.stored(account), QStringList{"ADMN=40"});
    QVERIFY(s.Modificado);
    QCOMPARE(Row(s, 1), (QStringList{"1", "PROD", "Producción", "60"}));
}

void TestCostCentreScreen::deleteWithAndWithoutPostings() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 100);
    f.addLine(QStringLiteral("510102"), QStringLiteral("ADMN"), 50);
    f.addLine(QStringLiteral("510102"), QStringLiteral("PROD"), 50);
    f.addPosting(QStringLiteral("510101"), QStringLiteral("ADMN"), 1500);
    CostCentreScreen& s = f.open(QStringLiteral("510101"));

    Accept(s, QStringLiteral("510101"));
    Key(Qt::Key_F6);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages().at(0).message.text,
             QStringLiteral("La cuenta 510101 tiene movimientos"));
    QCOMPARE(f.stored(QStringLiteral("510101")), QStringList{"ADMN=100"});
    QVERIFY(s.txtCuenta[0]->isEnabled());

    // The delete acts on the account on display, whatever another screen
    // published meanwhile.
    Accept(s, QStringLiteral("510102"));
    CuentaActual = QStringLiteral("510101");
    f.dialogs().clear();
    // Asked first, naming the account; No (the default) deletes nothing.
    Command(s, "BORRAR");
    QCOMPARE(f.dialogs().messages().size(), 1);
    const Message pregunta = f.dialogs().messages().at(0).message;
    QCOMPARE(pregunta.text,
             QStringLiteral("¿Confirma la baja de la distribución de la cuenta 510102?"));
    QCOMPARE(pregunta.buttons, MsgButtons::YesNo);
    QCOMPARE(pregunta.defaultButton, MsgAnswer::No);
    QCOMPARE(f.stored(QStringLiteral("510102")), (QStringList{"ADMN=50", "PROD=50"}));
    QVERIFY(!s.txtCuenta[0]->isEnabled());
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "BORRAR");
    QCOMPARE(f.stored(QStringLiteral("510102")), QStringList());
    QCOMPARE(f.stored(QStringLiteral("510101")), QStringList{"ADMN=100"});
    QCOMPARE(s.txtCuenta[0]->text(), QString());
}

void TestCostCentreScreen::accountRefusals() {
    CostCentreFixture f;
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    struct Case {
        const char* typed;
        QString message;
    };
    for (const Case& c : {Case{"", Distribucion::M1}, Case{"999", Distribucion::M2},
                          Case{"51", Distribucion::M3}}) {
        f.dialogs().clear();
        Accept(s, QString::fromLatin1(c.typed));
        QCOMPARE(f.dialogs().messages().size(), 1);
        QCOMPARE(f.dialogs().messages().at(0).message.text, c.message);
        QVERIFY(s.txtCuenta[0]->isEnabled());
        QVERIFY(s.txtCuenta[0]->hasFocus());
        QVERIFY(!s.Modificado);
    }
    QCOMPARE(CuentaActual, QStringLiteral("51")); // a refused account still becomes current
    // GRABAR is not offered, yet arriving it refuses a blank box.
    s.txtCuenta[0]->clear();
    f.dialogs().clear();
    s.ActBar1_Click(QStringLiteral("grabar"));
    QCOMPARE(f.dialogs().messages().at(0).message.text, Distribucion::M1);
    QVERIFY(!s.Grabando);
}

void TestCostCentreScreen::lookupOfACostCentre() {
    CostCentreFixture f;
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMN"), 50);
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    Accept(s, QStringLiteral("510101"));
    Key(Qt::Key_Down);
    QCOMPARE(s.FGCCosto->row(), 2);
    Type(QStringLiteral("x")); // the box is open on line 2
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("CONSULTAR")));

    // A cost centre already on line 1: refused, no Tab.
    f.dialogs().pickKey(QStringLiteral("ADMN"));
    QTest::mouseClick(Editor(s), Qt::RightButton);
    QCOMPARE(f.dialogs().calls.at(0).kind, QStringLiteral("lookup"));
    QCOMPARE(f.dialogs().messages().at(0).message.text, Distribucion::M5);
    QApplication::processEvents();
    QVERIFY(s.FGCCosto->editorVisible());

    // Another one: taken, and the Tab leaves the box for the grid.
    f.dialogs().clear();
    f.dialogs().pickKey(QStringLiteral("SIST"));
    Key(Qt::Key_F3);
    QTRY_VERIFY(!s.FGCCosto->editorVisible());
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(Row(s, 2), (QStringList{"2", "SIST", "Sistemas", ""}));
    QTest::keyClick(s.FGCCosto, Qt::Key_Return);
    QCOMPARE(s.FGCCosto->col(), 3);
    // "Porcentaje" has no lookup.
    QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("CONSULTAR")));

    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "CANCELAR");
    QVERIFY(s.txtCuenta[0]->isEnabled());
}

void TestCostCentreScreen::cancelAndClose() {
    CostCentreFixture f;
    CostCentreScreen& s = f.open(QStringLiteral("510101"));
    s.ActBar1_Click(QStringLiteral("CANCELAR")); // nothing accepted: nothing asked
    QVERIFY(f.dialogs().calls.isEmpty());

    Accept(s, QStringLiteral("510101"));
    Enter(s, QStringLiteral("ADMN"));
    f.dialogs().answerMessage(MsgAnswer::No);
    Key(Qt::Key_F9);
    QCOMPARE(f.dialogs().messages().at(0).message.text,
             QStringLiteral("¿Está seguro de abandonar la carga de datos?"));
    QCOMPARE(f.dialogs().messages().at(0).message.defaultButton, MsgAnswer::No);
    QVERIFY(!s.txtCuenta[0]->isEnabled());
    // Closing the window while editing asks the same.
    f.dialogs().answerMessage(MsgAnswer::No);
    s.close();
    QVERIFY(s.isVisible());
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "CANCELAR");
    QVERIFY(s.txtCuenta[0]->isEnabled());
    QVERIFY(!s.Modificado);
    QCOMPARE(f.stored(QStringLiteral("510101")), QStringList());

    // The account box's lookup: the chart's picker, then the account is accepted.
    f.dialogs().pickKey(QStringLiteral("510102"));
    QTest::mouseClick(s.txtCuenta[0], Qt::RightButton);
    QCOMPARE(s.txtCuenta[0]->text(), QStringLiteral("510102"));
    QVERIFY(s.Modificado);
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "CANCELAR");

    Key(Qt::Key_F10);
    QTRY_VERIFY(!f.screenAlive());
    QCOMPARE(CuentaActual, QString());
}

QTEST_MAIN(TestCostCentreScreen)
#include "test_costcentrescreen.moc"
