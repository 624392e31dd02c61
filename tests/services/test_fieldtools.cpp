/*
 * Exercises the FieldTools singleton against a small widget form: a Screen builds three FieldBox
 * controls bound to columns, plus one button, and each slot checks one service. Those services are
 * finding a box by column name, telling and following navigation keys, clearing, sizing from table
 * columns, filling from a record set and filtering typed characters. Slots that need the database
 * first attach a SQLite session through TestDb, so SizeFields and ShowFields work on real column
 * data and rows. Each Screen is a local value, so its widgets go away at the end of the slot.
 */
#include "fieldbox.h"
#include "fieldtools.h"
#include "recordset.h"
#include "sessioninfo.h"
#include "testdb.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// A screen of three boxes and a button, in focus order.
struct Screen {
    // Parent of every box and the button, so they are destroyed with it; children are created in
    // order, and that creation order is the focus chain MoveFocus follows.
    QWidget window;
    // Non-owning pointers in column order; a test may append a null entry to stand for a gap in
    // the array.
    std::vector<FieldBox*> boxes;
    QPushButton* button = nullptr;
    Screen() {
        auto* layout = new QVBoxLayout(&window);
        for (const char* column : {"CODIGO", "DESCRIPCION", "P_NOTA"}) {
            auto* box = new FieldBox(&window);
            box->setDataField(QString::fromLatin1(column));
            // Every box starts with non-empty text, so a cleared box can be told apart from one
            // left alone.
            box->setText(QStringLiteral("texto"));
            layout->addWidget(box);
            boxes.push_back(box);
        }
        button = new QPushButton(QStringLiteral("Aceptar"), &window);
        layout->addWidget(button);
    }
};

class TestFieldTools : public QObject {
    Q_OBJECT
private slots:
    void fieldIndex();
    void moveKeys();
    void moveFocusBothWays();
    void clearForm_data();
    void clearForm();
    void sizeFieldsFromTheColumns();
    void showFieldsFromTheCurrentRow();
    void filterKey_data();
    void filterKey();
    void decimalSeparatorIsThePoint();
};

void TestFieldTools::fieldIndex() {
    Screen screen;
    auto& tools = FieldTools::instance();
    // The match ignores case: "codigo" finds the box bound to CODIGO at index 0, and a name with
    // no box gives -1.
    QCOMPARE(tools.FieldIndex(QStringLiteral("codigo"), screen.boxes), 0);
    QCOMPARE(tools.FieldIndex(QStringLiteral("Descripcion"), screen.boxes), 1);
    QCOMPARE(tools.FieldIndex(QStringLiteral("DV"), screen.boxes), -1);
}

void TestFieldTools::moveKeys() {
    auto& tools = FieldTools::instance();
    for (int key :
         {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down})
        QVERIFY(tools.IsMoveKey(key));
    // The second list holds near misses, such as Left and Escape, that must not count as moves.
    for (int key : {Qt::Key_A, Qt::Key_Left, Qt::Key_Escape, Qt::Key_F2})
        QVERIFY(!tools.IsMoveKey(key));
}

void TestFieldTools::moveFocusBothWays() {
    Screen screen;
    screen.window.show();
    // Focus only lands once the window is active, so the test waits for activation before setting
    // focus.
    QApplication::setActiveWindow(&screen.window);
    QVERIFY(QTest::qWaitForWindowActive(&screen.window));
    screen.boxes[1]->setFocus();
    auto& tools = FieldTools::instance();
    // Return moves forward from box 1 to box 2, and Up then moves back to box 1.
    tools.MoveFocus(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), screen.boxes[2]);
    tools.MoveFocus(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), screen.boxes[1]);
    screen.boxes[2]->setEnabled(false); // a disabled box is passed over
    // With box 2 disabled, Down from box 1 skips it and reaches the button, so the walk covers any
    // focusable widget, not only boxes.
    tools.MoveFocus(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.button));
}

void TestFieldTools::clearForm_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    // Mode 0 blanks every FieldBox in the window; mode 1 leaves the first one with its text.
    QTest::newRow("mode 0 empties every box") << 0 << "";
    QTest::newRow("mode 1 keeps the first box") << 1 << "texto";
}

void TestFieldTools::clearForm() {
    QFETCH(int, mode);
    QFETCH(QString, first);
    Screen screen;
    // Only the parent window is passed, so ClearForm reaches the boxes through the widget tree and
    // not through the boxes vector.
    FieldTools::instance().ClearForm(&screen.window, mode);
    QCOMPARE(screen.boxes[0]->text(), first);
    QCOMPARE(screen.boxes[1]->text(), QString());
    QCOMPARE(screen.boxes[2]->text(), QString());
}

void TestFieldTools::sizeFieldsFromTheColumns() {
    TestDb::attachSession(TestDb::Kind::Sqlite, false);
    Screen screen;
    screen.boxes[2]->setDataField(QStringLiteral("TITULO")); // not a text column
    screen.boxes[1]->setMaxLength(20);                       // designed smaller
    // Each box is matched by its data field to a column of MA_CUENTAS; a text column sets
    // maxLength, but a smaller designed limit such as 20 is kept.
    FieldTools::instance().SizeFields(screen.boxes, QStringLiteral("MA_CUENTAS"));
    QVERIFY(screen.boxes[0]->maxLength() > 0);
    // 32767 is what a box keeps when SizeFields leaves it alone, as the third box shows, so a
    // length below it proves CODIGO was sized.
    QVERIFY(screen.boxes[0]->maxLength() < 32767);
    QCOMPARE(screen.boxes[1]->maxLength(), 20);
    QCOMPARE(screen.boxes[2]->maxLength(), 32767);
}

void TestFieldTools::showFieldsFromTheCurrentRow() {
    TestDb::attachSession(TestDb::Kind::Sqlite, false);
    auto& session = SessionInfo::instance();
    // Inserts one row: CODIGO "1101", DESCRIPCION a typed null string and TITULO 0.
    session.Execute(
        QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES (?, ?, ?)"),
        {QStringLiteral("1101"), QVariant(QMetaType::fromType<QString>()), 0});
    RecordSet rs;
    session.OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs);
    Screen screen;
    screen.boxes.push_back(nullptr); // a gap in the control array is passed over
    // ShowFields reads the current row of the record set that OpenRecordset just filled.
    FieldTools::instance().ShowFields(screen.boxes, rs);
    // Trimmed, so padding in the stored code does not matter.
    QCOMPARE(screen.boxes[0]->text().trimmed(), QStringLiteral("1101"));
    QCOMPARE(screen.boxes[1]->text(), QString());               // Null shows empty
    QCOMPARE(screen.boxes[2]->text(), QStringLiteral("texto")); // no such column: untouched
}

void TestFieldTools::filterKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("passed");
    // Printable characters, including blank, comma and accented letters, and the editing keys
    // backspace, tab, enter and escape come back unchanged; other control codes, such as 22, 0 and
    // 127, come back as 0.
    QTest::newRow("letter") << int('a') << int('a');
    QTest::newRow("comma") << int(',') << int(',');
    QTest::newRow("blank") << 32 << 32;
    QTest::newRow("accented letter") << int(u'\u00e1') << int(u'\u00e1');
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("tab") << 9 << 9;
    QTest::newRow("enter") << 13 << 13;
    QTest::newRow("escape") << 27 << 27;
    QTest::newRow("ctrl+v character") << 22 << 0;
    QTest::newRow("nul") << 0 << 0;
    QTest::newRow("delete character") << 127 << 0;
}

void TestFieldTools::filterKey() {
    QFETCH(int, key);
    QFETCH(int, passed);
    FieldBox box;
    // A default FieldBox with no data field is enough for the filter.
    QCOMPARE(FieldTools::instance().FilterKey(&box, key), passed);
}

void TestFieldTools::decimalSeparatorIsThePoint() {
    // Amounts are read with the point as their only decimal separator.
    QCOMPARE(FieldTools::instance().DecimalSeparator(), QChar(u','));
}

QTEST_MAIN(TestFieldTools)
#include "test_fieldtools.moc"
