// The account manual screen: load, the tree, writing both texts when a box
// loses the focus, refusals, the expand switch and the resize rules.

#include "manualfixture.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <functional>

using namespace manualops;

class TestManualScreen : public QObject {
    Q_OBJECT
private slots:
    void layoutAtDesign();
    void tabOrder();
    void loadFindsTheTrimmedCode_data();
    void loadFindsTheTrimmedCode();
    void leavingABoxWritesWhatChanged_data() { ManualFixture::kindRows(); }
    void leavingABoxWritesWhatChanged();
    void lineBreaksStayCrLf_data();
    void lineBreaksStayCrLf();
    void nodeShowsItsAccount_data() { ManualFixture::kindRows(); }
    void nodeShowsItsAccount();
    void nodeNotInTheChart();
    void changedByAnotherOperator_data() { ManualFixture::kindRows(); }
    void changedByAnotherOperator();
    void removedByAnotherOperator();
    void databaseFailureReported();
    void refusedTextsWrittenBeforeAnotherNode();
    void closingWritesPendingTexts();
    void typedLettersFollowTheKeyFilter();
    void expandAndCollapseEveryNode();
    void refreshRefillsTheTree();
    void resizeRules_data();
    void resizeRules();
};

void TestManualScreen::layoutAtDesign() {
    ManualFixture f;
    ManualScreen& s = f.open(QString());
    QCOMPARE(s.windowTitle(), QStringLiteral("Manual de Cuentas"));
    QCOMPARE(s.objectName(), QStringLiteral("frmMa_ManualCuentas"));
    QCOMPARE(s.cmdClose->toolTip(), QStringLiteral("Cerrar"));
    QCOMPARE(s.ChkRama->toolTip(), QStringLiteral("Contraer/Expander"));
    QVERIFY(s.ChkRama->isCheckable());
    QCOMPARE(s.CmdActualizar->toolTip(), QStringLiteral("Actualizar"));
    QCOMPARE(s.lblTitulo[0]->text(), QStringLiteral("Se debita por: "));
    QCOMPARE(s.lblTitulo[1]->text(), QStringLiteral("Se Acredita por:"));
    QVERIFY(s.lblTitulo[0]->font().bold());
    QCOMPARE(s.LblCuenta->palette().color(QPalette::Window), QColor(255, 255, 192));
    // Buttons and the header keep their design places; the rest follows the
    // resize rules (resizeRules).
    QCOMPARE(s.cmdClose->geometry(), TwipsRect(1560, 0, 615, 525));
    QCOMPARE(s.ChkRama->geometry(), TwipsRect(120, 0, 615, 495));
    QCOMPARE(s.CmdActualizar->geometry(), TwipsRect(840, 0, 615, 525));
    QCOMPARE(s.LblCuenta->geometry(), TwipsRect(2400, 120, 6855, 255));
    QCOMPARE(s.TreeV->y(), Twips(600));
    QCOMPARE(s.txtFields[0]->y(), Twips(840));
}

// The keyboard goes round the controls in their tab order, from the close
// button that has the focus at opening.
void TestManualScreen::tabOrder() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    QWidget* orden[] = {s.cmdClose,     s.ChkRama, s.txtFields[0], s.CmdActualizar,
                        s.txtFields[1], s.TreeV,   s.cmdClose};
    for (QWidget* w : orden) {
        QCOMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Tab);
    }
}

// The starting account is CuentaActual, compared trimmed with the stored
// code on both sides; an empty one finds nothing and leaves the boxes closed.
void TestManualScreen::loadFindsTheTrimmedCode_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("debe");
    for (const auto& [kind, name] : {std::pair{TestDb::Kind::Sqlite, "sqlite"},
                                     std::pair{TestDb::Kind::Postgres, "postgres"}}) {
        QTest::addRow("%s: empty", name) << kind << ""
                                         << "..."
                                         << "";
        QTest::addRow("%s: unknown", name) << kind << "9"
                                           << "..."
                                           << "";
        QTest::addRow("%s: found", name) << kind << "110101"
                                         << "Cuenta: 110101 CAJA"
                                         << "Cobranzas en efectivo";
        QTest::addRow("%s: blanks around", name) << kind << " 110101 "
                                                 << "Cuenta: 110101 CAJA"
                                                 << "Cobranzas en efectivo";
        QTest::addRow("%s: stored with blanks", name) << kind << "110103"
                                                      << "Cuenta: 110103 "
                                                      << "guardada con blancos";
    }
}

void TestManualScreen::loadFindsTheTrimmedCode() {
    MANUAL_FETCH_KIND(kind);
    QFETCH(QString, cuenta);
    QFETCH(QString, label);
    QFETCH(QString, debe);
    ManualFixture f(kind);
    f.addCashAndBanks();
    f.addAccount({"110103  ", QString(), "guardada con blancos", QVariant()}); // Null name
    ManualScreen& s = f.open(cuenta);
    QCOMPARE(s.LblCuenta->text(), label);
    QCOMPARE(s.txtFields[0]->text(), debe);
    const bool found = label != QLatin1String("...");
    for (MultiLineBox* box : s.txtFields)
        QCOMPARE(box->isEnabled(), found);
    QCOMPARE(s.TreeV->nodeCount(), 7);
    // The account on display is the tree's current node.
    QCOMPARE(s.TreeV->keyAt(s.TreeV->currentIndex()),
             found ? QStringLiteral("C") + cuenta.trimmed() : QString());
    QCOMPARE(CuentaActual, cuenta); // the screen never changes it
}

// Leaving the debit box after changing only its text writes the credit text
// too, as its box shows it; a Null text shows empty and is written as "".
// Leaving a box writes the texts that changed, each alone and with CR LF
// line breaks; a text nobody touched is never written back, so another
// operator's newer text survives.
void TestManualScreen::leavingABoxWritesWhatChanged() {
    MANUAL_FETCH_KIND(kind);
    ManualFixture f(kind);
    f.addAccounts({{"1", "ACTIVO", QVariant(), QVariant(), true},
                   {"110101", "CAJA", QVariant(), QVariant()}});
    ManualScreen& s = f.open(QStringLiteral("110101"));
    QCOMPARE(s.txtFields[0]->text(), QString());
    QCOMPARE(s.txtFields[1]->text(), QString());

    TypeInto(s.txtFields[0], QStringLiteral("Por los ingresos"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Return); // Enter starts a line
    QTest::keyClicks(s.txtFields[0], QStringLiteral("de caja"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s.CmdActualizar);
    QCOMPARE(f.column("110101", "Manual").toString(),
             QStringLiteral("Por los ingresos\r\nde caja"));
    QVERIFY(f.isNull("110101", "Manual_Haber")); // untouched: not written

    // Another operator rewrites the debit text; this one changes the credit.
    f.db().execute(QStringLiteral("UPDATE MA_CUENTAS SET Manual = 'Del otro'"));
    TypeInto(s.txtFields[1], QStringLiteral("Por los egresos"));
    QTest::keyClick(s.txtFields[1], Qt::Key_Backtab);
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Del otro"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(), QStringLiteral("Por los egresos"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("Del otro")); // what is stored now

    // Emptied boxes are stored as empty texts, never Null.
    TypeInto(s.txtFields[0], QString());
    QTest::keyClick(s.txtFields[0], Qt::Key_Delete);
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QVERIFY(!f.isNull("110101", "Manual"));
    QCOMPARE(f.column("110101", "Manual").toString(), QString());
    QVERIFY(f.dialogs().calls.isEmpty());
}

// Stored CR LF breaks show as lines and stay as they are: clicking through
// the boxes writes nothing, and a changed text keeps CR LF.
void TestManualScreen::lineBreaksStayCrLf_data() {
    ManualFixture::kindRows();
}

void TestManualScreen::lineBreaksStayCrLf() {
    MANUAL_FETCH_KIND(kind);
    ManualFixture f(kind);
    f.addAccounts({{"1", "ACTIVO", QVariant(), QVariant(), true},
                   {"110101", "CAJA", "a\r\nb", "solo LF\nde otro programa"}});
    ManualScreen& s = f.open(QStringLiteral("110101"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("a\nb"));
    QCOMPARE(s.txtFields[0]->document()->blockCount(), 2);
    for (MultiLineBox* box : s.txtFields) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("a\r\nb"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(),
             QStringLiteral("solo LF\nde otro programa"));

    QTest::mouseClick(s.txtFields[0]->viewport(), Qt::LeftButton);
    s.txtFields[0]->moveCursor(QTextCursor::End);
    QTest::keyClick(s.txtFields[0], Qt::Key_Return);
    QTest::keyClicks(s.txtFields[0], QStringLiteral("c"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("a\r\nb\r\nc"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(),
             QStringLiteral("solo LF\nde otro programa"));
    QVERIFY(f.dialogs().calls.isEmpty());
}

// A click on a node, or moving to it with the keys, shows its account; the
// texts being typed are written to the account they belong to first.
void TestManualScreen::nodeShowsItsAccount() {
    MANUAL_FETCH_KIND(kind);
    ManualFixture f(kind);
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    TypeInto(s.txtFields[1], QStringLiteral("Pagos y retiros"));
    ClickNode(s.TreeV, QStringLiteral("110102"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(), QStringLiteral("Pagos y retiros"));
    QCOMPARE(s.LblCuenta->text(), QStringLiteral("Cuenta: 110102 BANCOS"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("Depósitos"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("Cheques emitidos"));

    QCOMPARE(QApplication::focusWidget(), s.TreeV);
    QTest::keyClick(s.TreeV, Qt::Key_Up);
    QCOMPARE(s.LblCuenta->text(), QStringLiteral("Cuenta: 110101 CAJA"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("Pagos y retiros"));
    QTest::keyClick(s.TreeV, Qt::Key_Up);
    QCOMPARE(s.LblCuenta->text(), QStringLiteral("Cuenta: 1101 CAJA Y BANCOS"));
    for (MultiLineBox* box : s.txtFields) {
        QVERIFY(box->isEnabled());
        QCOMPARE(box->text(), QString());
    }
    QCOMPARE(CuentaActual, QStringLiteral("110101"));
    QVERIFY(f.dialogs().calls.isEmpty());
}

// A node whose account is gone from MA_CUENTAS: nothing to show and
// nothing is written, though the boxes stay open.
void TestManualScreen::nodeNotInTheChart() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QString());
    for (MultiLineBox* box : s.txtFields)
        QVERIFY(!box->isEnabled());
    f.db().execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = '110102'"));
    ClickNode(s.TreeV, QStringLiteral("110102"));
    QCOMPARE(s.LblCuenta->text(), QString());
    for (MultiLineBox* box : s.txtFields) {
        QVERIFY(box->isEnabled());
        QCOMPARE(box->text(), QString());
    }
    TypeInto(s.txtFields[0], QStringLiteral("nada"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), 5);
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE Manual = 'nada'"))
                 .toInt(),
             0);
    QVERIFY(f.dialogs().calls.isEmpty());
}

// Two operators on one account's manual. Another operator's change of the
// other text is kept and shown; where both changed the same text, the
// operator sees the stored one and chooses: take it (No, the default) or
// write their own over it (Yes). Nothing is overwritten without the question.
void TestManualScreen::changedByAnotherOperator() {
    MANUAL_FETCH_KIND(kind);
    ManualFixture f(kind);
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    TypeInto(s.txtFields[0], QStringLiteral("Mi texto"));
    f.db().execute(
        QStringLiteral("UPDATE MA_CUENTAS SET Manual_Haber = 'El otro' WHERE CODIGO = '110101'"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QVERIFY(f.dialogs().calls.isEmpty());
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Mi texto"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(), QStringLiteral("El otro"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("El otro"));

    // Both change the debit text: asked, No takes the stored text.
    TypeInto(s.txtFields[0], QStringLiteral("Mi segundo texto"));
    f.db().execute(
        QStringLiteral("UPDATE MA_CUENTAS SET Manual = 'Del otro' WHERE CODIGO = '110101'"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(f.dialogs().calls.size(), 1);
    const Message m = f.dialogs().calls.first().message;
    QCOMPARE(f.dialogs().calls.first().kind, QStringLiteral("message"));
    QCOMPARE(m.title, QStringLiteral("Aviso al Operador"));
    QCOMPARE(m.buttons, MsgButtons::YesNo);
    QCOMPARE(m.defaultButton, MsgAnswer::No);
    QVERIFY2(m.text.startsWith(QStringLiteral(
                 "Otro operador modificó el manual de la cuenta 110101 mientras usted lo editaba")),
             qPrintable(m.text));
    QVERIFY(m.text.contains(QStringLiteral("Del otro")));
    QVERIFY(m.text.contains(QStringLiteral("Mi segundo texto")));
    QVERIFY(!m.text.contains(QStringLiteral("El otro"))); // the credit text is not in question
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Del otro"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("Del otro"));

    // Again, and Yes: this operator's text is written over the stored one.
    f.dialogs().clear();
    TypeInto(s.txtFields[0], QStringLiteral("Mi tercer texto"));
    f.db().execute(
        QStringLiteral("UPDATE MA_CUENTAS SET Manual = 'Otra vez' WHERE CODIGO = '110101'"));
    f.dialogs().answerMessage(MsgAnswer::Yes);
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Mi tercer texto"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(), QStringLiteral("El otro"));
}

void TestManualScreen::removedByAnotherOperator() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    TypeInto(s.txtFields[0], QStringLiteral("Mi texto"));
    f.db().execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = '110101'"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    QCOMPARE(f.dialogs().messages().size(), 1);
    QVERIFY(f.dialogs().messages().first().message.text.startsWith(
        QStringLiteral("Otro operador borró la cuenta 110101")));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("Mi texto"));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), 5);
}

// Any other failure of the write goes to the error report; the texts stay
// on screen and the row as it was, so a later write goes through.
void TestManualScreen::databaseFailureReported() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    f.db().execute(QStringLiteral("CREATE TRIGGER bloqueo BEFORE UPDATE ON MA_CUENTAS "
                                  "BEGIN SELECT RAISE(ABORT, 'cuenta bloqueada'); END"));
    TypeInto(s.txtFields[0], QStringLiteral("Mi texto"));
    f.dialogs().answerError(ReportAnswer::Leave);
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab);
    // Reported, then the operator is told that nothing was saved.
    QCOMPARE(f.dialogs().calls.size(), 2);
    QCOMPARE(f.dialogs().calls[0].kind, QStringLiteral("error"));
    QCOMPARE(f.dialogs().calls[0].procedure, QStringLiteral("txtFields_LostFocus"));
    QVERIFY(f.dialogs().calls[0].message.text.contains(QStringLiteral("cuenta bloqueada")));
    QCOMPARE(f.dialogs().calls[1].message.text,
             QStringLiteral("El manual no se grabó: el texto sigue en pantalla."));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("Mi texto"));
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Cobranzas en efectivo"));

    // Once the database takes it, leaving a box writes the texts on screen.
    f.db().execute(QStringLiteral("DROP TRIGGER bloqueo"));
    f.dialogs().clear();
    TypeInto(s.txtFields[1], QStringLiteral("Mis pagos"));
    QTest::keyClick(s.txtFields[1], Qt::Key_Tab);
    QVERIFY(f.dialogs().calls.isEmpty());
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Mi texto"));
    QCOMPARE(f.column("110101", "Manual_Haber").toString(), QStringLiteral("Mis pagos"));
}

// Texts whose write was refused are not dropped by choosing another node:
// they are written first.
void TestManualScreen::refusedTextsWrittenBeforeAnotherNode() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    f.db().execute(QStringLiteral("CREATE TRIGGER bloqueo BEFORE UPDATE ON MA_CUENTAS "
                                  "BEGIN SELECT RAISE(ABORT, 'cuenta bloqueada'); END"));
    TypeInto(s.txtFields[0], QStringLiteral("Mi texto"));
    QTest::keyClick(s.txtFields[0], Qt::Key_Tab); // refused: reported, and said unsaved
    QCOMPARE(f.dialogs().calls.size(), 2);
    f.db().execute(QStringLiteral("DROP TRIGGER bloqueo"));
    ClickNode(s.TreeV, QStringLiteral("110102"));
    QCOMPARE(f.column("110101", "Manual").toString(), QStringLiteral("Mi texto"));
    QCOMPARE(s.LblCuenta->text(), QStringLiteral("Cuenta: 110102 BANCOS"));
    QCOMPARE(f.dialogs().calls.size(), 2);
}

// Closing the screen while typing writes the texts; a database that refuses
// them keeps the screen open with them.
void TestManualScreen::closingWritesPendingTexts() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110102"));
    TypeInto(s.txtFields[1], QStringLiteral("Cheques"));
    f.db().execute(QStringLiteral("CREATE TRIGGER bloqueo BEFORE UPDATE ON MA_CUENTAS "
                                  "BEGIN SELECT RAISE(ABORT, 'cuenta bloqueada'); END"));
    QVERIFY(!s.close());
    QVERIFY(s.isVisible());
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("Cheques"));
    QCOMPARE(f.column("110102", "Manual_Haber").toString(), QStringLiteral("Cheques emitidos"));
    f.db().execute(QStringLiteral("DROP TRIGGER bloqueo"));
    QVERIFY(s.close());
    QVERIFY(s.Descargada());
    QCOMPARE(f.column("110102", "Manual").toString(), QStringLiteral("Depósitos"));
    QCOMPARE(f.column("110102", "Manual_Haber").toString(), QStringLiteral("Cheques"));
    QCOMPARE(CuentaActual, QStringLiteral("110102"));
}

void TestManualScreen::typedLettersFollowTheKeyFilter() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    SoloMayusculas = true;
    TypeInto(s.txtFields[0], QStringLiteral("cobro"));
    QTest::sendKeyEvent(QTest::Click, s.txtFields[0], Qt::Key_unknown, QStringLiteral("ñ"),
                        Qt::NoModifier);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("COBROÑ"));
    QInputMethodEvent dead;
    dead.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(s.txtFields[0], &dead);
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("COBROÑÉ"));
}

// The switch expands every node, the top ones included, and collapses
// every one again.
void TestManualScreen::expandAndCollapseEveryNode() {
    ManualFixture f;
    f.addCashAndBanks();
    f.addAccounts({{"2101", "PROVEEDORES", QVariant(), QVariant(), true},
                   {"210101", "PROVEEDOR A", QVariant(), QVariant()}});
    ManualScreen& s = f.open(QString());
    std::function<void(const QModelIndex&, QList<bool>&)> walk = [&](const QModelIndex& parent,
                                                                     QList<bool>& states) {
        for (int r = 0; r < s.TreeV->model()->rowCount(parent); ++r) {
            const QModelIndex i = s.TreeV->model()->index(r, 0, parent);
            if (s.TreeV->model()->rowCount(i) > 0)
                states << s.TreeV->isExpanded(i);
            walk(i, states);
        }
    };
    auto states = [&] {
        QList<bool> st;
        walk(QModelIndex(), st);
        return st;
    };
    QCOMPARE(states(), QList<bool>({false, false, false, false, false}));

    s.ChkRama->setFocus();
    QTest::keyClick(s.ChkRama, Qt::Key_Space);
    QVERIFY(s.ChkRama->isChecked());
    QCOMPARE(states(), QList<bool>({true, true, true, true, true}));
    QTest::keyClick(s.ChkRama, Qt::Key_Return);
    QVERIFY(!s.ChkRama->isChecked());
    QCOMPARE(states(), QList<bool>({false, false, false, false, false}));
}

// A refill brings accounts added meanwhile and keeps the account on display.
void TestManualScreen::refreshRefillsTheTree() {
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110102"));
    f.addAccount({"110103", "CAJA CHICA", QVariant(), QVariant()});
    QCOMPARE(s.TreeV->nodeCount(), 6);
    QTest::mouseClick(s.CmdActualizar, Qt::LeftButton);
    QCOMPARE(s.TreeV->nodeCount(), 7);
    QCOMPARE(s.TreeV->keyAt(s.TreeV->currentIndex()), QStringLiteral("C110102"));
    QCOMPARE(s.LblCuenta->text(), QStringLiteral("Cuenta: 110102 BANCOS"));
    QVERIFY(f.dialogs().calls.isEmpty());
}

// Sizes in twips: the tree below the buttons over the left third, each text
// half the height less 1000 beside it, the credit caption 200 above its box.
void TestManualScreen::resizeRules_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("design") << 9315 << 3870;
    QTest::newRow("larger") << 15000 << 9000;
    QTest::newRow("narrow") << 4500 << 6000;
    QTest::newRow("too low for the texts") << 9315 << 1500;
}

void TestManualScreen::resizeRules() {
    QFETCH(int, width);
    QFETCH(int, height);
    ManualFixture f;
    f.addCashAndBanks();
    ManualScreen& s = f.open(QStringLiteral("110101"));
    const QRect debeAntes = s.txtFields[0]->geometry();
    s.resize(Twips(width), Twips(height));
    QTRY_COMPARE(s.size(), QSize(Twips(width), Twips(height)));

    const int innerW = ToTwips(s.width()), innerH = ToTwips(s.height());
    const int outerW = ToTwips(s.frameGeometry().width());
    const int outerH = ToTwips(s.frameGeometry().height());
    QCOMPARE(s.TreeV->geometry(), QRect(0, Twips(600), Twips(innerW / 3), Twips(innerH - 600)));
    const int tree = ToTwips(s.TreeV->width());
    const int textH = outerH / 2 - 1000;
    QRect debe(Twips(tree + 50), Twips(840), Twips(outerW - tree - 150), Twips(textH));
    if (textH < 0) // a negative height is not given: the box keeps its own
        debe.setHeight(debeAntes.height());
    QCOMPARE(s.txtFields[0]->geometry(), debe);
    QCOMPARE(s.lblTitulo[0]->pos(), QPoint(debe.x(), Twips(600)));
    const int haberTop = ToTwips(debe.y()) + ToTwips(debe.height()) + 600;
    const QRect haber = s.txtFields[1]->geometry();
    QCOMPARE(haber.topLeft(), QPoint(debe.x(), Twips(haberTop)));
    QCOMPARE(haber.width(), debe.width());
    if (textH >= 0)
        QCOMPARE(haber.height(), Twips(textH));
    QCOMPARE(
        s.lblTitulo[1]->pos(),
        QPoint(haber.x(), Twips(ToTwips(haber.y()) - ToTwips(s.lblTitulo[1]->height()) - 200)));
    // The buttons and the header stay where they were designed.
    QCOMPARE(s.cmdClose->geometry(), TwipsRect(1560, 0, 615, 525));
    QCOMPARE(s.LblCuenta->geometry(), TwipsRect(2400, 120, 6855, 255));
}

QTEST_MAIN(TestManualScreen)
#include "test_manualscreen.moc"
