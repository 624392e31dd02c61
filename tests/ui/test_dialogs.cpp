/*
 * Tests the program's dialog layer: which Dialogs object Dialogs::get() hands out, how
 * ScriptedDialogs answers from its queues or with a default and logs every call in order, how the
 * Qt boxes are built in Spanish, and how LookupDialog, SheetWindow and HierarchyWindow behave
 * under keyboard and mouse. Tests that need scripted answers call ScriptedDialogs::installNew()
 * first and read the log of the object it returns. Widget tests build their own windows and wait
 * for activation before sending keys, since keystrokes go to the active window. The Spanish
 * translations load once in initTestCase, before any button text is compared.
 */
#include "accounttree.h"
#include "lookupdialog.h"
#include "qtdialogs.h"
#include "scripteddialogs.h"
#include "spanish.h"
#include "tablewindows.h"
#include "widgets.h"

#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

class TestDialogs : public QObject {
    Q_OBJECT

    static LookupRequest accounts() {
        // Four rows with the key in column 0. The tests count on this order: row 2 is "2101", and
        // rows 0 and 3 are the two whose description contains "caja".
        LookupRequest r;
        r.title = QStringLiteral("Cuentas");
        r.columns = {QStringLiteral("Código"), QStringLiteral("Descripción")};
        r.rows = RowTable::of(QList<QStringList>{{"1101", "Caja chica"},
                                                 {"1102", "Banco Nación"},
                                                 {"2101", "Proveedores"},
                                                 {"4101", "Ventas de caja"}});
        return r;
    }

private slots:
    // The Spanish button texts compared below depend on these translations being loaded before any
    // box is built.
    void initTestCase() { QVERIFY(LoadSpanishTranslations(*qApp)); }

    // QTest runs slots in declaration order, so this runs before any installNew call and finds the
    // Qt implementation still in place.
    void qtDialogsUntilAnotherIsInstalled() {
        QVERIFY(dynamic_cast<QtDialogs*>(&Dialogs::get()));
        ScriptedDialogs& scripted = ScriptedDialogs::installNew();
        // Compares addresses: after installNew, the object it returns is the one Dialogs::get()
        // hands out.
        QCOMPARE(&Dialogs::get(), static_cast<Dialogs*>(&scripted));
        QCOMPARE(ApplicationTitle(), QStringLiteral("kt410"));
    }

    void defaultAnswer_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("answer");
        // -1 stands for no default answer being passed, so MsgBox then gets std::nullopt.
        const int none = -1;
        // With no default given, the answer is the first positive button: Ok, or Yes for both
        // yes/no sets.
        QTest::newRow("ok") << int(MsgButtons::Ok) << none << int(MsgAnswer::Ok);
        QTest::newRow("yes/no") << int(MsgButtons::YesNo) << none << int(MsgAnswer::Yes);
        QTest::newRow("yes/no, no given")
            << int(MsgButtons::YesNo) << int(MsgAnswer::No) << int(MsgAnswer::No);
        QTest::newRow("ok/cancel, cancel given")
            << int(MsgButtons::OkCancel) << int(MsgAnswer::Cancel) << int(MsgAnswer::Cancel);
        QTest::newRow("yes/no/cancel")
            << int(MsgButtons::YesNoCancel) << none << int(MsgAnswer::Yes);
        // A given default that is not among the buttons does not apply: Yes given with Ok alone
        // still answers Ok.
        QTest::newRow("ok, yes given")
            << int(MsgButtons::Ok) << int(MsgAnswer::Yes) << int(MsgAnswer::Ok);
    }
    void defaultAnswer() {
        QFETCH(int, buttons);
        QFETCH(int, given);
        QFETCH(int, answer);
        // Through MsgBox, with nothing queued, the scripted dialogs answer the default.
        ScriptedDialogs& d = ScriptedDialogs::installNew();
        // The int columns are cast back to the enums. A negative given becomes nullopt; otherwise
        // it becomes the default answer passed on to MsgBox.
        const auto got = MsgBox(QStringLiteral("¿Seguro?"), MsgIcon::Question, MsgButtons(buttons),
                                QStringLiteral("Atención!"),
                                given < 0 ? std::nullopt : std::optional(MsgAnswer(given)));
        QCOMPARE(int(got), answer);
        // Even a defaulted answer is logged as one message, with the title and icon that MsgBox
        // passed on.
        QCOMPARE(d.messages().size(), 1);
        QCOMPARE(d.messages().at(0).message.title, QStringLiteral("Atención!"));
        QCOMPARE(int(d.messages().at(0).message.icon), int(MsgIcon::Question));
    }

    void scriptedQueues() {
        ScriptedDialogs& d = ScriptedDialogs::installNew();
        // Each queue is used up in order, one entry per call. Once a queue is empty, its calls
        // fall back to their default.
        d.answerMessage(MsgAnswer::No);
        d.answerError(ReportAnswer::Retry);
        d.pickKey(QStringLiteral("2101"));
        d.pickKey(QStringLiteral("9999"));

        // The first MsgBox takes the queued No. The second finds the queue empty and gets Yes, the
        // YesNo default.
        QCOMPARE(MsgBox("a", MsgIcon::None, MsgButtons::YesNo, "t"), MsgAnswer::No);
        QCOMPARE(MsgBox("b", MsgIcon::None, MsgButtons::YesNo, "t"), MsgAnswer::Yes);
        QCOMPARE(d.errorReport(3200, QStringLiteral("en uso"), QStringLiteral("ActualizarDatos")),
                 int(ReportAnswer::Retry));
        // The error queue is empty by now, so the report answers Leave.
        QCOMPARE(d.errorReport(1, QString(), QString()), int(ReportAnswer::Leave));
        // "2101" is matched against the key column, 0 here, and the answer is its row index, 2.
        QCOMPARE(d.lookup(accounts()), std::optional<int>(2));
        QCOMPARE(d.lookup(accounts()), std::nullopt); // key not in the list
        QCOMPARE(d.lookup(accounts()), std::nullopt); // nothing queued

        // With keyColumn 1, a picked key is matched against the descriptions, so "Banco Nación"
        // answers row 1.
        LookupRequest byName = accounts();
        byName.keyColumn = 1;
        d.pickKey(QStringLiteral("Banco Nación"));
        QCOMPARE(d.lookup(byName), std::optional<int>(1));

        // These two are called only so that they appear in the log.
        d.sheet({QStringLiteral("Planilla"), {"A"}, RowTable::of(QList<QVariantList>{{1}}), {}});
        d.hierarchy(QStringLiteral("Jerarquías"), {{"C1", "1", -1}});

        // calls holds every call in order, including those answered by default: four lookups, the
        // last one being byName.
        QStringList kinds;
        for (const auto& c : d.calls)
            kinds << c.kind;
        QCOMPARE(kinds, (QStringList{"message", "message", "error", "error", "lookup", "lookup",
                                     "lookup", "lookup", "sheet", "hierarchy"}));
        // Entry 2 is the first error report, with its number and procedure kept.
        QCOMPARE(d.calls.at(2).errorNumber, 3200);
        QCOMPARE(d.calls.at(2).procedure, QStringLiteral("ActualizarDatos"));
        QCOMPARE(d.calls.at(4).lookup.title, QStringLiteral("Cuentas"));
        QCOMPARE(d.calls.at(8).sheet.title, QStringLiteral("Planilla"));
        // A hierarchy keeps its title in message.title and its nodes in a list of their own.
        QCOMPARE(d.calls.at(9).message.title, QStringLiteral("Jerarquías"));
        QCOMPARE(d.calls.at(9).nodes.size(), std::size_t(1));
        // messages() counts only the two MsgBox calls, not every entry in calls.
        QCOMPARE(d.messages().size(), 2);
        d.clear();
        QVERIFY(d.calls.isEmpty());
    }

    void messageBoxInSpanish_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("escapeText");
        // Button texts are compared sorted and stripped of the '&' mnemonic marks. The default and
        // escape buttons are checked separately.
        QTest::newRow("ok") << int(MsgButtons::Ok) << QStringList{"Aceptar"} << "Aceptar"
                            << "Aceptar";
        QTest::newRow("ok/cancel")
            << int(MsgButtons::OkCancel) << QStringList{"Aceptar", "Cancelar"} << "Aceptar"
            << "Cancelar";
        // Sorted, "No" comes before "Sí". Yes is the default button and No the escape button.
        QTest::newRow("yes/no") << int(MsgButtons::YesNo) << QStringList{"No", "Sí"} << "Sí"
                                << "No";
    }
    void messageBoxInSpanish() {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QFETCH(QString, defaultText);
        QFETCH(QString, escapeText);
        Message m;
        // Markup in the text must show as written, which is why the box's text format is checked
        // to be plain.
        m.text = QStringLiteral("<b>no es HTML</b>");
        m.icon = MsgIcon::Exclamation;
        m.buttons = MsgButtons(buttons);
        auto box = BuildMessageBox(m);
        QStringList shown;
        for (auto* b : box->buttons())
            shown << b->text().remove(u'&');
        shown.sort();
        QCOMPARE(shown, texts);
        QCOMPARE(box->defaultButton()->text().remove(u'&'), defaultText);
        QCOMPARE(box->escapeButton()->text().remove(u'&'), escapeText);
        QCOMPARE(box->windowTitle(), QStringLiteral("kt410"));
        // MsgIcon::Exclamation is shown as Qt's Warning icon.
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    // The operator goes on typing in the window the box was raised over,
    // whether the window system hands the activation back or not.
    void messageGivesTheWindowBack() {
        QWidget window;
        auto* box = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        // The zero timer fires inside the modal loop that dialogs.message runs, so it finds the
        // box as the active modal widget. It then closes the box the way a bare window system
        // would.
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            // Closing leaves no window active, as without a window manager.
            modal->hide();
            QApplication::setActiveWindow(nullptr);
            // done ends the box's loop with Ok, which lets dialogs.message return.
            static_cast<QDialog*>(modal)->done(QMessageBox::Ok);
        });
        Message m;
        m.text = QStringLiteral("Aviso");
        QtDialogs dialogs;
        // Blocks until the timer above closes the box.
        dialogs.message(m);
        // At once: the answer's caller may move the focus on straight away.
        QCOMPARE(QApplication::activeWindow(), &window);
        // The line edit that had the focus before the box must have it back.
        QCOMPARE(QApplication::focusWidget(), box);
    }

    void errorReportAnswers() {
        ErrorReportBox box(3200, QStringLiteral("La cuenta tiene movimientos"),
                           QStringLiteral("ActualizarDatos"));
        // The number given to the box makes up its main text, "Error 3200"; the description goes
        // to the informative text.
        QCOMPARE(box.text(), QStringLiteral("Error 3200"));
        QVERIFY(box.informativeText().contains(QStringLiteral("La cuenta tiene movimientos")));
        // The procedure's name is the program's, not the operator's.
        QVERIFY(!box.informativeText().contains(QStringLiteral("ActualizarDatos")));
        // Each button has an & before its mnemonic letter, which errorReportMnemonics presses with
        // Alt.
        QCOMPARE(box.retryButton()->text(), QStringLiteral("&Reintentar"));
        QCOMPARE(box.goOnButton()->text(), QStringLiteral("&Ignorar"));
        QCOMPARE(box.leaveButton()->text(), QStringLiteral("&Anular"));
        QCOMPARE(box.answer(), int(ReportAnswer::Leave)); // nothing pressed yet
        QCOMPARE(box.escapeButton(), box.leaveButton());
        box.retryButton()->click();
        // Each click changes the answer to the button last pressed: 4 for retry, 5 for go on, 3
        // for leave.
        QCOMPARE(box.answer(), 4);
        box.goOnButton()->click();
        QCOMPARE(box.answer(), 5);
        box.leaveButton()->click();
        QCOMPARE(box.answer(), 3);
    }

    // Alt and the underlined letter answer the report from the keyboard.
    void errorReportMnemonics_data() {
        // Keys are carried as ints and cast back to Qt::Key when sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("Alt+R retries") << int(Qt::Key_R) << int(ReportAnswer::Retry);
        QTest::newRow("Alt+I goes on") << int(Qt::Key_I) << int(ReportAnswer::GoOn);
        QTest::newRow("Alt+A leaves") << int(Qt::Key_A) << int(ReportAnswer::Leave);
    }
    void errorReportMnemonics() {
        QFETCH(int, key);
        QFETCH(int, answer);
        ErrorReportBox box(3260, QStringLiteral("bloqueada"), QStringLiteral("ActualizarDatos"));
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // Alt plus the mnemonic letter, sent to the box's window.
        QTest::keyClick(box.windowHandle(), Qt::Key(key), Qt::AltModifier);
        // QTRY_VERIFY keeps processing events until a button counts as clicked, or the timeout
        // ends.
        QTRY_VERIFY(box.clickedButton() != nullptr);
        QCOMPARE(box.answer(), answer);
    }

    void lookupWithTheKeyboard() {
        LookupDialog dialog(accounts());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The search box has the focus once the dialog is shown, so typed keys go straight into
        // it.
        QTRY_VERIFY(dialog.searchBox()->hasFocus());
        QCOMPARE(dialog.visibleRows(), 4);

        // "caja" matches a code's description anywhere; "41" a code.
        QTest::keyClicks(dialog.searchBox(), QStringLiteral("CAJA"));
        // Letter case is ignored: rows 0 and 3 are left.
        QCOMPARE(dialog.visibleRows(), 2);
        // Down moves the current row of the list while the focus stays in the search box. From the
        // first match, row 0, it reaches row 3.
        QTest::keyClick(dialog.searchBox(), Qt::Key_Down);
        QVERIFY(dialog.searchBox()->hasFocus());
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // pickedRow is the row's index in the request, 3, not its place among the two visible
        // rows.
        QCOMPARE(dialog.pickedRow(), std::optional<int>(3));
    }

    // Accents and letter case are left out of the comparison on both sides:
    // the search and the rows.
    void lookupFoldsAccentsBothWays_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // Each case types one word and expects exactly one row to be left.
        QTest::newRow("plain search, accented row") << "nacion"
                                                    << "Banco Nación";
        QTest::newRow("accented search, plain row") << "CAMIÓN"
                                                    << "Rodados y camiones";
        QTest::newRow("ñ") << "pena"
                           << "Peña y Cía.";
    }
    void lookupFoldsAccentsBothWays() {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        LookupRequest request = accounts();
        // Two more rows, with an accent and an ñ, are added after the four accounts.
        request.rows.appendRow(QStringList{"1301", "Rodados y camiones"});
        request.rows.appendRow(QStringList{"2102", "Peña y Cía."});
        LookupDialog dialog(request);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (QChar ch : typed) // one by one: keyClicks takes no accented letters
            QTest::sendKeyEvent(QTest::Click, dialog.searchBox(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        // The box keeps what was typed unchanged; only the comparison folds accents and case.
        QCOMPARE(dialog.searchBox()->text(), typed);
        QCOMPARE(dialog.visibleRows(), 1);
        // The single match is at index 0 of the filtered list, read from the description column.
        QCOMPARE(dialog.list()->model()->index(0, 1).data().toString(), found);
    }

    // Marked rows (dropped accounts) carry their note and look apart.
    void lookupShowsMarkedRows() {
        LookupRequest request = accounts();
        // One flag per row: only row 1, Banco Nación, is marked.
        request.marked = {false, true, false, false};
        request.markNote = QStringLiteral("dada de baja");
        LookupDialog dialog(request);
        QAbstractItemModel* list = dialog.list()->model();
        QCOMPARE(list->index(1, 1).data().toString(),
                 QStringLiteral("Banco Nación (dada de baja)"));
        QCOMPARE(list->index(1, 0).data().toString(), QStringLiteral("1102")); // the key as is
        // The marked row is shown in italics and an unmarked one is not.
        QVERIFY(list->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(!list->index(0, 0).data(Qt::FontRole).value<QFont>().italic());
        QCOMPARE(list->index(0, 1).data().toString(), QStringLiteral("Caja chica"));
        // The note is searched as part of the shown text, so "baja" finds only the marked row.
        for (QChar ch : QStringLiteral("baja"))
            QTest::sendKeyEvent(QTest::Click, dialog.searchBox(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        QCOMPARE(dialog.visibleRows(), 1);
    }

    void lookupGivesUp() {
        LookupDialog dialog(accounts());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // No code or description contains "zz".
        QTest::keyClicks(dialog.searchBox(), QStringLiteral("zz"));
        QCOMPARE(dialog.visibleRows(), 0);
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return); // nothing to pick: stays open
        QVERIFY(dialog.isVisible());
        // Escape closes the dialog with Rejected.
        QTest::keyClick(dialog.searchBox(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.pickedRow(), std::nullopt);
    }

    void lookupDoubleClickPicks() {
        LookupDialog dialog(accounts());
        // A known size keeps row 1 laid out in view, so visualRect gives a point on it.
        dialog.resize(500, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableView* list = dialog.list();
        const QRect r = list->visualRect(list->model()->index(1, 1));
        // A real double click: a click, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        // A single click only selects, so the dialog stays open.
        QVERIFY(dialog.isVisible());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The double click picks row 1.
        QCOMPARE(dialog.pickedRow(), std::optional<int>(1));
    }

    void sheetSortsAndFreesItself() {
        // A QPointer lets the test see the window delete itself after it is closed.
        QPointer<SheetWindow> sheet = new SheetWindow(
            {QStringLiteral("Saldos"),
             {"Cuenta", "Saldo"},
             RowTable::of(QList<QVariantList>{{"1101", 250.5}, {"1102", 9}, {"2101", 100}}),
             {}});
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Saldos"));
        QVERIFY(!sheet->isModal());
        QAbstractItemModel* m = sheet->table()->model();
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("1101"));
        // Column 1 holds numbers, so the ascending order is 9, 100, 250.5.
        sheet->table()->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("1102")); // as numbers, not texts
        QCOMPARE(m->index(2, 0).data().toString(), QStringLiteral("1101"));
        sheet->show();
        sheet->close();
        // QTRY_VERIFY processes events until the pointer is cleared, because the window frees
        // itself after closing.
        QTRY_VERIFY(sheet.isNull());
    }

    void hierarchyWindow() {
        QPointer<HierarchyWindow> w = new HierarchyWindow(
            QStringLiteral("Jerarquías"), {{"C1", "1  ACTIVO", -1}, {"C11", "1-1  CAJA", 0}});
        QCOMPARE(w->tree()->nodeCount(), 2);
        // There are two nodes but only one top-level row, so C11 sits under C1.
        QCOMPARE(w->tree()->model()->rowCount(), 1);
        w->show();
        w->close();
        QTRY_VERIFY(w.isNull());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
