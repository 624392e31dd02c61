/*
 * Checks the two command bars. ActBar looks up captioned buttons with icons by command word and
 * raises Click with that word when a button is clicked or a function key reaches KeyDown. It keeps
 * a switch for each command apart from the enabled state of the whole bar. F7 and F8 still raise
 * their word while their command is switched off, other keys raise nothing, and a disabled bar
 * raises nothing for any key. NavBar raises Click with each of its navigation words.
 */
#include "bars.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class TestBars : public QObject {
    Q_OBJECT

private slots:
    void actBarCaptions() {
        ActBar bar;
        // Words and captions are paired by index, so both lists must stay in the same order.
        const QStringList words{"NUEVO",     "BORRAR",  "GRABAR", "PLANILLA",
                                "CONSULTAR", "REPORTE", "CERRAR", "CANCELAR"};
        const QStringList captions{"Nuevo",     "Borrar",  "Grabar", "Planilla",
                                   "Consultar", "Reporte", "Cerrar", "Cancelar"};
        for (int i = 0; i < words.size(); ++i) {
            QToolButton* b = bar.button(words[i]);
            QVERIFY2(b, qPrintable(words[i]));
            QCOMPARE(b->text(), captions[i]);
            QVERIFY(!b->icon().isNull());
        }
        // Lookup by word ignores case, and an unknown word gives a null button.
        QCOMPARE(bar.button("grabar"), bar.button("GRABAR"));
        QVERIFY(!bar.button("IMPRIMIR"));
    }

    void actBarClick() {
        ActBar bar;
        QSignalSpy spy(&bar, &ActBar::Click);
        QTest::mouseClick(bar.button("PLANILLA"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("PLANILLA"));
    }

    void actBarKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("raisedWhenOff"); // the key works while the button is off
        QTest::newRow("F2") << int(Qt::Key_F2) << "NUEVO" << false;
        QTest::newRow("F3") << int(Qt::Key_F3) << "CONSULTAR" << false;
        QTest::newRow("F5") << int(Qt::Key_F5) << "GRABAR" << false;
        QTest::newRow("F6") << int(Qt::Key_F6) << "BORRAR" << false;
        QTest::newRow("F7") << int(Qt::Key_F7) << "PLANILLA" << true;
        QTest::newRow("F8") << int(Qt::Key_F8) << "REPORTE" << true;
        QTest::newRow("F9") << int(Qt::Key_F9) << "CANCELAR" << false;
        QTest::newRow("F10") << int(Qt::Key_F10) << "CERRAR" << false;
    }
    void actBarKeys() {
        QFETCH(int, key);
        QFETCH(QString, word);
        QFETCH(bool, raisedWhenOff);
        ActBar bar;
        QSignalSpy spy(&bar, &ActBar::Click);
        bar.KeyDown(key);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), word);
        // Each button's tooltip names its key as QKeySequence spells it.
        QVERIFY(bar.button(word)->toolTip().contains(QKeySequence(key).toString()));

        // The word is switched off in lower case, so setCommandEnabled must ignore case too, and
        // the button is disabled along with the command.
        bar.setCommandEnabled(word.toLower(), false);
        QVERIFY(!bar.commandEnabled(word));
        QVERIFY(!bar.button(word)->isEnabled());
        bar.KeyDown(key);
        // Only PLANILLA and REPORTE still raise Click from their keys while switched off; every
        // other command stays silent.
        QCOMPARE(spy.count(), raisedWhenOff ? 2 : 1);
        QVERIFY(!bar.button(word)->isEnabled()); // the button keeps its state

        bar.setCommandEnabled(word, true);
        QVERIFY(bar.commandEnabled(word));
        // The count here is 1 or 2 depending on the row, so the checks that follow are made
        // relative to it.
        const int before = int(spy.count());
        bar.KeyDown(key);
        QCOMPARE(spy.count(), before + 1);

        bar.setEnabled(false); // nothing from a disabled bar, whatever the key
        bar.setCommandEnabled(word, false);
        bar.KeyDown(key);
        QCOMPARE(spy.count(), before + 1);
    }

    void otherKeysRaiseNothing() {
        ActBar bar;
        QSignalSpy spy(&bar, &ActBar::Click);
        // Escape, Return, a letter, F1 and F4 have no command, so none of them may raise Click.
        for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_A), int(Qt::Key_F1),
                        int(Qt::Key_F4)})
            bar.KeyDown(key);
        QCOMPARE(spy.count(), 0);
    }

    void switchesAreIndependentOfTheBar() {
        ActBar bar;
        // Each command's switch outlasts disabling and re-enabling the bar: GRABAR's button comes
        // back on, but BORRAR's stays off.
        bar.setCommandEnabled("BORRAR", false);
        bar.setEnabled(false);
        QVERIFY(bar.commandEnabled("GRABAR"));
        QVERIFY(!bar.commandEnabled("BORRAR"));
        QSignalSpy spy(&bar, &ActBar::Click);
        bar.KeyDown(Qt::Key_F5); // nothing from a disabled bar
        QCOMPARE(spy.count(), 0);
        bar.setEnabled(true);
        QVERIFY(bar.button("GRABAR")->isEnabled());
        QVERIFY(!bar.button("BORRAR")->isEnabled());
    }

    void navBar() {
        NavBar bar;
        const QStringList words{"PRIMERO", "ANTERIOR", "SIGUIENTE", "ULTIMO", "FILTRAR"};
        const QStringList captions{"Primero", "Anterior", "Siguiente", "Último", "Filtrar"};
        QSignalSpy spy(&bar, &NavBar::Click);
        // Each click is checked against the last signal, so every word must raise itself and
        // nothing else, five in all.
        for (int i = 0; i < words.size(); ++i) {
            QCOMPARE(bar.button(words[i])->text(), captions[i]);
            QTest::mouseClick(bar.button(words[i]), Qt::LeftButton);
            QCOMPARE(spy.last().at(0).toString(), words[i]);
        }
        QCOMPARE(spy.count(), 5);
    }
};

QTEST_MAIN(TestBars)
#include "test_bars.moc"
