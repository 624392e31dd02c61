/*
 * Tests FieldBox and MultiLineBox, text boxes whose keyDown, keyPress and keyUp hooks let a screen
 * hold keys, filter or replace each typed character, and see the result. init builds a shown
 * window holding two FieldBoxes with the first one focused, and cleanup deletes it, so each test
 * starts with fresh boxes and an empty log. The hooks are checked in order on real key events.
 * Then come the ways text enters without typing, namely input method commits, paste and drop, each
 * of which must pass every character through keyPress as if it were typed.
 */
#include "fieldbox.h"
#include "multilinebox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A box whose drop handler a test may call.
template <class Box> class Droppable : public Box {
public:
    using Box::Box;
    // Makes the protected dropEvent reachable, so a test can hand a box a drop without a real
    // drag.
    void drop(QDropEvent* e) { this->dropEvent(e); }
};

class TestFieldBox : public QObject {
    Q_OBJECT

    QWidget* screen = nullptr;
    // init creates first as a Droppable<FieldBox>, so the drop test can cast it back.
    FieldBox* first = nullptr;
    FieldBox* second = nullptr;
    // The hooks append to log, and init empties it.
    QStringList log;

private slots:
    void init() {
        screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        first = new Droppable<FieldBox>(screen);
        second = new FieldBox(screen);
        layout->addWidget(first);
        layout->addWidget(second);
        screen->show();
        QApplication::setActiveWindow(screen);
        // Keys reach a box only in the active window, so the test waits for activation before
        // focusing.
        QVERIFY(QTest::qWaitForWindowActive(screen));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        log.clear();
    }
    void cleanup() {
        delete screen;
        screen = nullptr;
    }

    void hooksRunInOrder() {
        // Returning false lets the key go on to keyPress.
        first->keyDown = [this](int key) {
            log << QStringLiteral("down %1").arg(key);
            return false;
        };
        first->keyPress = [this](QChar ch) {
            // keyPress runs before the character is inserted, so it sees the text still empty,
            // while keyUp sees "7".
            log << QStringLiteral("press %1 text '%2'").arg(ch).arg(first->text());
            // Returning the character unchanged inserts it as typed.
            return ch;
        };
        first->keyUp = [this](int key, const QString& text) {
            log << QStringLiteral("up %1 %2 text '%3'").arg(key).arg(text, first->text());
        };
        QTest::keyClick(first, Qt::Key_7);
        QCOMPARE(log, (QStringList{QStringLiteral("down %1").arg(int(Qt::Key_7)),
                                   QStringLiteral("press 7 text ''"),
                                   QStringLiteral("up %1 7 text '7'").arg(int(Qt::Key_7))}));
    }

    void consumedKeyGoesNoFurther() {
        bool pressed = false;
        // Returning true holds the key: keyPress does not run and the text stays the same.
        first->keyDown = [](int key) { return key == Qt::Key_X; };
        first->keyPress = [&pressed](QChar ch) {
            pressed = true;
            return ch;
        };
        QTest::keyClick(first, Qt::Key_X);
        QVERIFY(!pressed);
        QCOMPARE(first->text(), QString());
        QTest::keyClick(first, Qt::Key_Y);
        QVERIFY(pressed);
        QCOMPARE(first->text(), QStringLiteral("y"));
    }

    void typedCharacterFiltered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("replaced") << QStringLiteral("añb-") << QStringLiteral("AÑB");
        QTest::newRow("discarded") << QStringLiteral("---") << QString();
    }
    void typedCharacterFiltered() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Capitals for letters, the minus sign dropped.
        first->keyPress = [](QChar ch) { return ch == u'-' ? QChar() : ch.toUpper(); };
        for (QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QCOMPARE(first->text(), shown);
    }

    // The ways text enters a box without a key of its own: each character
    // meets the rules as if typed, and the rules see what came before it.
    void otherWaysInMeetTheRules_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("input method") << QStringLiteral("input method");
        QTest::newRow("paste") << QStringLiteral("paste");
        QTest::newRow("drop") << QStringLiteral("drop");
    }
    void otherWaysInMeetTheRules() {
        QFETCH(QString, way);
        // Capitals, no minus sign, at most six characters.
        auto rules = [](const QString& before) {
            return [before](QChar ch) {
                if (ch == u'-' || before.size() >= 6)
                    return QChar();
                return ch.toUpper();
            };
        };
        first->keyPress = [this, rules](QChar ch) { return rules(first->text())(ch); };
        auto* lines = new Droppable<MultiLineBox>(screen);
        lines->keyPress = [lines, rules](QChar ch) { return rules(lines->text())(ch); };
        // Filtered, "ñan-dú üvwxyz" becomes "ÑANDÚ ": the minus is dropped, and after six
        // characters everything else, "üvwxyz", is cut off.
        const QString text = QStringLiteral("ñan-dú üvwxyz");
        // Both kinds of box get the same text in the same way.
        for (QWidget* box : {static_cast<QWidget*>(first), static_cast<QWidget*>(lines)}) {
            box->setFocus();
            if (way == QStringLiteral("input method")) {
                // As a dead key delivers its letter: one committed text per letter.
                for (QChar ch : text) {
                    QInputMethodEvent dead;
                    dead.setCommitString(QString(ch));
                    QApplication::sendEvent(box, &dead);
                }
            } else if (way == QStringLiteral("paste")) {
                QGuiApplication::clipboard()->setText(text);
                // Ctrl+V pastes the clipboard text.
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            } else {
                // A drop from another program, handed to the box as the
                // window system's drag would hand it.
                QMimeData mime;
                mime.setText(text);
                // The point (2,2) lies inside the box.
                QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton,
                                Qt::NoModifier);
                if (box == first)
                    static_cast<Droppable<FieldBox>*>(first)->drop(&drop);
                else
                    static_cast<Droppable<MultiLineBox>*>(lines)->drop(&drop);
                // The box must accept the drop.
                QVERIFY(drop.isAccepted());
            }
        }
        QCOMPARE(first->text(), QStringLiteral("ÑANDÚ "));
        QCOMPARE(lines->text(), QStringLiteral("ÑANDÚ "));
    }

    void inputMethodReplacesTheSelection() {
        first->keyPress = [](QChar ch) { return ch.toUpper(); };
        first->setText(QStringLiteral("ab"));
        // With everything selected, the committed text takes the selection's place.
        first->selectAll();
        QInputMethodEvent dead;
        dead.setCommitString(QStringLiteral("é"));
        QApplication::sendEvent(first, &dead);
        // The commit replaces both letters and is upper-cased by keyPress.
        QCOMPARE(first->text(), QStringLiteral("É"));
        // A preedit text alone (the accent waiting for its letter) changes nothing.
        QInputMethodEvent waiting(QStringLiteral("´"), {});
        QApplication::sendEvent(first, &waiting);
        QCOMPARE(first->text(), QStringLiteral("É"));
    }

    void controlKeysBypassTheFilter() {
        first->setText(QStringLiteral("ab"));
        // This filter drops every character, yet Backspace still deletes one.
        first->keyPress = [](QChar) { return QChar(); };
        QTest::keyClick(first, Qt::Key_Backspace);
        QCOMPARE(first->text(), QStringLiteral("a"));
    }

    void tabReachesKeyDown() {
        QList<int> keys;
        first->keyDown = [&keys](int key) {
            keys << key;
            return true; // held: the focus stays
        };
        // Tab reaches keyDown before the focus would move on.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(keys, QList<int>{Qt::Key_Tab});
        QVERIFY(first->hasFocus());

        first->keyDown = [&keys](int key) {
            keys << key;
            return false;
        };
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(keys, (QList<int>{Qt::Key_Tab, Qt::Key_Tab}));
        // When not held, Tab moves the focus to the next box.
        QVERIFY(second->hasFocus());

        // second gets the same hook, so it logs into keys as well.
        second->keyDown = first->keyDown;
        // Shift+Tab arrives as Backtab and moves the focus back to first.
        QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(keys.last(), int(Qt::Key_Backtab));
        QVERIFY(first->hasFocus());
    }

    void focusInSignals() {
        // init leaves second unfocused, so setFocus raises focused exactly once.
        QSignalSpy spy(second, &FieldBox::focused);
        second->setFocus();
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestFieldBox)
#include "test_fieldbox.moc"
