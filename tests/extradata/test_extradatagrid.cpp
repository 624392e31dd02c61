// The custom-fields grid: which columns it lists, its cell editor and what
// a save writes from it.

#include "extradatafixture.h"

#include "bars.h"
#include "grid.h"

#include <QTabWidget>
#include <QToolButton>

using namespace extraops;

class TestExtraDataGrid : public QObject {
    Q_OBJECT
private slots:
    void noCustomColumnShowsTheHeadingOnly();
    void nullValuesShowEmpty();
    void columnAddedLaterInAnyCaseIsListed_data();
    void columnAddedLaterInAnyCaseIsListed();
    void editorOpensWithALetterOrTheCellText();
    void escapeKeepsThePreviousText();
    void enterMovesDownAndStaysOnTheLastRow();
    void decimalSeparatorInNumbersOnly();
    void saveKeyStoresTheTextBeingTyped();
    void refusedCustomValue_data();
    void refusedCustomValue();
    void numbersShowAndReadBackTheDecimalComma_data();
    void numbersShowAndReadBackTheDecimalComma();
    void columnOfAnotherTypeIsKeptAsStored_data();
    void columnOfAnotherTypeIsKeptAsStored();
};

namespace {

Grid* OpenGrid(ExtraDataFixture& f, const QString& account) {
    ExtraDataScreen& s = f.open(account);
    s.SSTab1->setCurrentIndex(2);
    s.MSFlexGrid1->setFocus();
    s.MSFlexGrid1->setCell(1, 1);
    return s.MSFlexGrid1;
}

void TypeChars(QWidget* w, const QString& text) {
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void Press(ExtraDataScreen& s, const char* word) {
    QToolButton* b = s.ActBar1->button(QString::fromLatin1(word));
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// A set without "P_" columns lists the heading alone, and a save from it
// writes no custom value.
void TestExtraDataGrid::noCustomColumnShowsTheHeadingOnly() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301002"));
    RecordSet plain;
    SessionInfo::instance().OpenRecordset(
        QStringLiteral("SELECT CODIGO, CALLE FROM MA_CUENTASADIC WHERE CODIGO = ?"), plain,
        RecordSet::Mode::Updatable, {QStringLiteral("110301002")});
    s.AsignarPersonalizados(s.MSFlexGrid1, plain);
    QCOMPARE(s.MSFlexGrid1->rows(), 1);
    QCOMPARE(s.MSFlexGrid1->fixedRows(), 0);
    QCOMPARE(s.MSFlexGrid1->text(0, 0), QStringLiteral("Campo"));
    QCOMPARE(s.MSFlexGrid1->text(0, 1), QStringLiteral("Valor"));
    QVariantMap written;
    QVERIFY(s.GrabarPersonalizados(s.MSFlexGrid1, written));
    QVERIFY(written.isEmpty());
}

void TestExtraDataGrid::nullValuesShowEmpty() {
    ExtraDataFixture f;
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET P_RUBRO = NULL, P_DIAS_ENTREGA = NULL "
                                  "WHERE CODIGO = '110301003'"));
    ExtraDataScreen& s = f.open(QStringLiteral("110301003"));
    QCOMPARE(s.MSFlexGrid1->rows(), 3);
    QCOMPARE(s.MSFlexGrid1->fixedRows(), 1);
    QCOMPARE(s.MSFlexGrid1->text(1, 1), QString());
    QCOMPARE(s.MSFlexGrid1->text(2, 1), QString());
}

// A column added to the table while the program runs appears at the next
// opening, whatever the case of its prefix, and takes a value.
void TestExtraDataGrid::columnAddedLaterInAnyCaseIsListed_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataGrid::columnAddedLaterInAnyCaseIsListed() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    ExtraDataScreen& first = f.open(QStringLiteral("110301002"));
    QCOMPARE(first.MSFlexGrid1->rows(), 3);
    first.ActBar1_Click(QStringLiteral("CANCELAR"));
    f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTASADIC ADD p_zona VARCHAR(10)"));

    Grid* grid = OpenGrid(f, QStringLiteral("110301002"));
    ExtraDataScreen& s = *f.screen();
    QCOMPARE(grid->rows(), 4);
    QCOMPARE(grid->text(3, 0).toUpper(), QStringLiteral("P_ZONA"));
    grid->setCell(3, 1);
    TypeChars(grid, QStringLiteral("N"));
    TypeChars(s.TxtEdit, QStringLiteral("ORTE"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Return);
    QCOMPARE(grid->text(3, 1), QStringLiteral("NORTE"));
    Press(s, "GRABAR");
    QVERIFY(!f.screen());
    QCOMPARE(f.column(QStringLiteral("110301002"), "p_zona").toString(), QStringLiteral("NORTE"));
    QCOMPARE(f.column(QStringLiteral("110301002"), "P_RUBRO").toString(),
             QStringLiteral("Supermercados"));
}

// A letter opens the editor with that letter alone; a double click with the
// cell's text.
void TestExtraDataGrid::editorOpensWithALetterOrTheCellText() {
    ExtraDataFixture f;
    Grid* grid = OpenGrid(f, QStringLiteral("110301002"));
    ExtraDataScreen& s = *f.screen();
    TypeChars(grid, QStringLiteral("h"));
    QVERIFY(grid->editorVisible());
    QCOMPARE(s.TxtEdit->text(), QStringLiteral("h"));
    QCOMPARE(QApplication::focusWidget(), s.TxtEdit);
    QCOMPARE(s.TxtEdit->geometry(), grid->visualRect(grid->model()->index(1, 1)));
    QTest::keyClick(s.TxtEdit, Qt::Key_Escape);

    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    // A real double click: a click, then the second press.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QVERIFY(grid->editorVisible());
    QCOMPARE(s.TxtEdit->text(), QStringLiteral("Supermercados"));
    QCOMPARE(s.TxtEdit->cursorPosition(), int(QStringLiteral("Supermercados").size()));
}

void TestExtraDataGrid::escapeKeepsThePreviousText() {
    ExtraDataFixture f;
    Grid* grid = OpenGrid(f, QStringLiteral("110301002"));
    ExtraDataScreen& s = *f.screen();
    TypeChars(grid, QStringLiteral("O"));
    TypeChars(s.TxtEdit, QStringLiteral("tro"));
    QCOMPARE(s.TxtEdit->text(), QStringLiteral("Otro"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Escape);
    QVERIFY(!grid->editorVisible());
    QCOMPARE(grid->text(1, 1), QStringLiteral("Supermercados"));
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(f.screen(), &s); // Escape does not leave the screen
}

void TestExtraDataGrid::enterMovesDownAndStaysOnTheLastRow() {
    ExtraDataFixture f;
    Grid* grid = OpenGrid(f, QStringLiteral("110301002"));
    ExtraDataScreen& s = *f.screen();
    TypeChars(grid, QStringLiteral("A"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Return);
    QCOMPARE(grid->text(1, 1), QStringLiteral("A"));
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->col(), 1);
    TypeChars(grid, QStringLiteral("9"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Return);
    QCOMPARE(grid->text(2, 1), QStringLiteral("9"));
    QCOMPARE(grid->row(), 2);
    QVERIFY(!grid->editorVisible());
    // Up from the editor stores the text and moves one row up.
    TypeChars(grid, QStringLiteral("8"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Up);
    QCOMPARE(grid->text(2, 1), QStringLiteral("8"));
    QCOMPARE(grid->row(), 1);
    QVERIFY(f.dialogs().calls.isEmpty());
}

// A number takes one decimal comma and no point after it, the keypad's
// decimal key typing the comma; a text column takes them as typed.
void TestExtraDataGrid::decimalSeparatorInNumbersOnly() {
    ExtraDataFixture f;
    Grid* grid = OpenGrid(f, QStringLiteral("110301002"));
    ExtraDataScreen& s = *f.screen();
    grid->setCell(2, 1); // P_DIAS_ENTREGA, a number
    TypeChars(grid, QStringLiteral("1"));
    TypeChars(s.TxtEdit, QStringLiteral(",5.,0"));
    QCOMPARE(s.TxtEdit->text(), QStringLiteral("1,50"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Escape);
    TypeChars(grid, QStringLiteral("1"));
    TypeChars(s.TxtEdit, QStringLiteral(".500"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Period, Qt::KeypadModifier);
    TypeChars(s.TxtEdit, QStringLiteral("5"));
    QCOMPARE(s.TxtEdit->text(), QStringLiteral("1.500,5"));
    QTest::keyClick(s.TxtEdit, Qt::Key_Escape);
    grid->setCell(1, 1); // P_RUBRO, a text
    TypeChars(grid, QStringLiteral("S"));
    TypeChars(s.TxtEdit, QStringLiteral(".A., y,"));
    QCOMPARE(s.TxtEdit->text(), QStringLiteral("S.A., y,"));
}

// The save key pressed while a value is still being typed saves that value.
void TestExtraDataGrid::saveKeyStoresTheTextBeingTyped() {
    ExtraDataFixture f;
    Grid* grid = OpenGrid(f, QStringLiteral("110301002"));
    ExtraDataScreen& s = *f.screen();
    TypeChars(grid, QStringLiteral("N"));
    TypeChars(s.TxtEdit, QStringLiteral("uevo rubro"));
    QVERIFY(grid->editorVisible());
    s.ActBar1_Click(QStringLiteral("GRABAR"));
    QVERIFY(!f.screen());
    QCOMPARE(f.column(QStringLiteral("110301002"), "P_RUBRO").toString(),
             QStringLiteral("Nuevo rubro"));
}

// A typed number its column refuses is named in words before anything is
// written: the save stops on that cell, the value stays as typed, and nothing
// changes in the database. "1.500" is fifteen hundred, as in the amount boxes.
void TestExtraDataGrid::refusedCustomValue_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("says"); // "" when taken
    for (const auto& [kind, name] : ExtraDataFixture::kinds()) {
        QTest::addRow("%s: a word", name) << kind << "pronto"
                                          << "escriba un importe";
        QTest::addRow("%s: decimals in whole days", name) << kind << "1,5"
                                                          << "no admite decimales";
        QTest::addRow("%s: thousands", name) << kind << "1.500"
                                             << "";
    }
}

void TestExtraDataGrid::refusedCustomValue() {
    EXTRA_FETCH_KIND(kind);
    QFETCH(QString, typed);
    QFETCH(QString, says);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    Grid* grid = OpenGrid(f, code);
    ExtraDataScreen& s = *f.screen();
    grid->setText(1, 1, QStringLiteral("Mayorista"));
    grid->setText(2, 1, typed);
    grid->setCell(1, 1);
    s.ActBar1_Click(QStringLiteral("GRABAR"));

    if (says.isEmpty()) {
        QCOMPARE(f.dialogs().calls.size(), 0);
        QVERIFY(!f.screen());
        QCOMPARE(f.column(code, "P_DIAS_ENTREGA").toInt(), 1500);
        return;
    }
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].kind, QStringLiteral("message"));
    const QString text = f.dialogs().calls[0].message.text;
    QVERIFY2(text.contains(QStringLiteral("P_DIAS_ENTREGA"), Qt::CaseInsensitive) &&
                 text.contains(says),
             qPrintable(text));
    QCOMPARE(f.screen(), &s);
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->text(2, 1), typed);
    QCOMPARE(f.column(code, "P_RUBRO").toString(), QStringLiteral("Supermercados"));
    QCOMPARE(f.column(code, "P_DIAS_ENTREGA").toInt(), 2);
}

// Numbers show the decimal comma they are typed with and every stored
// decimal; a save that left them alone changes none, and a typed value is
// read back exactly. Texts keep their points.
void TestExtraDataGrid::numbersShowAndReadBackTheDecimalComma_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataGrid::numbersShowAndReadBackTheDecimalComma() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTASADIC ADD P_TASA NUMERIC(12,4)"));
    f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTASADIC ADD P_TOPE NUMERIC(15,2)"));
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET P_TASA = ?, P_TOPE = ?, P_RUBRO = "
                                  "'Ferretería S.A.' WHERE CODIGO = ?"),
                   {1.125, 1500.0, code});
    Grid* grid = OpenGrid(f, code);
    ExtraDataScreen& s = *f.screen();
    QCOMPARE(grid->text(1, 1), QStringLiteral("Ferretería S.A."));
    QCOMPARE(grid->text(3, 1), QStringLiteral("1,125"));
    QCOMPARE(grid->text(4, 1), QStringLiteral("1500"));
    s.SSTab1->setCurrentIndex(0);
    Type(Box(s, 10), QStringLiteral("4555-1234"));
    Press(s, "GRABAR");
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!f.screen());
    QCOMPARE(f.column(code, "P_TASA").toDouble(), 1.125);
    QCOMPARE(f.column(code, "P_TOPE").toDouble(), 1500.0);
    QCOMPARE(f.column(code, "P_RUBRO").toString(), QStringLiteral("Ferretería S.A."));

    // Typed with the decimal comma, the value is read so.
    grid = OpenGrid(f, code);
    ExtraDataScreen& again = *f.screen();
    grid->setCell(4, 1);
    TypeChars(grid, QStringLiteral("2"));
    TypeChars(again.TxtEdit, QStringLiteral(",75"));
    QTest::keyClick(again.TxtEdit, Qt::Key_Return);
    QCOMPARE(grid->text(4, 1), QStringLiteral("2,75"));
    Press(again, "GRABAR");
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!f.screen());
    QCOMPARE(f.column(code, "P_TOPE").toDouble(), 2.75);
    QCOMPARE(f.column(code, "P_TASA").toDouble(), 1.125);
    OpenGrid(f, code);
    QCOMPARE(f.screen()->MSFlexGrid1->text(4, 1), QStringLiteral("2,75"));
}

// A custom column of a type the grid does not edit (a flag) is shown, not
// edited, and kept as stored by a save.
void TestExtraDataGrid::columnOfAnotherTypeIsKeptAsStored_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataGrid::columnOfAnotherTypeIsKeptAsStored() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTASADIC ADD P_ACTIVO BOOLEAN"));
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET P_ACTIVO = (1 = 1) WHERE CODIGO = ?"),
                   {code});
    Grid* grid = OpenGrid(f, code);
    ExtraDataScreen& s = *f.screen();
    grid->setCell(3, 1);
    TypeChars(grid, QStringLiteral("x"));
    QVERIFY(!grid->editorVisible());
    s.SSTab1->setCurrentIndex(0);
    Type(Box(s, 10), QStringLiteral("4555-1234"));
    Press(s, "GRABAR");
    QCOMPARE(f.dialogs().calls.size(), 0);
    QVERIFY(!f.screen());
    QCOMPARE(f.column(code, "TELEFONO").toString().trimmed(), QStringLiteral("4555-1234"));
    QVERIFY(f.column(code, "P_ACTIVO").toBool());
}

QTEST_MAIN(TestExtraDataGrid)
#include "test_extradatagrid.moc"
