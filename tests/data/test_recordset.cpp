/*
 * Exercises RecordSet against a fresh database per test: opening a query on a Connection, moving
 * through its rows, reading fields by name in any case and, in Updatable mode, editing, adding and
 * deleting rows that are then checked from a second connection. Each test builds its rows with
 * addParents, opens a set, and compares what the set reports with what f.another() or c.scalar
 * reads from the tables. Refused operations are checked through KT_EXPECT_ERROR, so each must
 * raise exactly the DataError code named. Most slots run once for each row their _data slot
 * supplies, each row naming a database kind.
 */
#include "datafixture.h"

#include "recordset.h"

#include <QDateTime>

using namespace testdata;

namespace {

// Inserts parents P1 to Pn whose values all follow from i, so tests can predict every row: for i =
// 3 the row has code P3, name "Name 3", flag 1 (3 % 2), qty 30, amount 3.25, born on day 3 of the
// month at 10:30:15 and note "note 3".
void addParents(Connection& c, int n) {
    for (int i = 1; i <= n; ++i)
        c.execute(QStringLiteral("INSERT INTO parent (code, name, flag, qty, amount, born, note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("P%1").arg(i), QStringLiteral("Name %1").arg(i), i % 2, i * 10,
                   i + 0.25, QDateTime(QDate(2024, 1, i), QTime(10, 30, 15)),
                   QStringLiteral("note %1").arg(i)});
}

// Starts with moveFirst, so the result does not depend on where the cursor was, and stops at eof,
// leaving the set there; gives the CODE of every row in set order.
QStringList codes(RecordSet& rs) {
    QStringList result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        result << rs.value(QStringLiteral("CODE")).toString();
    return result;
}

// Ordered by code so rows come back as P1, P2, P3 on every kind, which the move and delete tests
// rely on.
const QString allParents = QStringLiteral("SELECT * FROM parent ORDER BY code");

} // namespace

class TestRecordSet : public QObject {
    Q_OBJECT

private slots:
    // Each _data slot that calls addKindRows gets only the kind rows; the slots with their own
    // _data add per-case columns beside the kind.
    void movesAndEnds_data() { addKindRows(); }
    void movesAndEnds();
    void fieldsByNameTypeAndSize_data() { addKindRows(); }
    void fieldsByNameTypeAndSize();
    void updateWritesOnlyChangedColumns_data() { addKindRows(); }
    void updateWritesOnlyChangedColumns();
    void addNewReadsBackDefaults_data() { addKindRows(); }
    void addNewReadsBackDefaults();
    void deleteLeavesNoCurrentRow_data() { addKindRows(); }
    void deleteLeavesNoCurrentRow();
    void changedByOtherIs3197_data();
    void changedByOtherIs3197();
    void deleteOfReferencedRowIs3200_data() { addKindRows(); }
    void deleteOfReferencedRowIs3200();
    void wrongTypedValueIs3421_data();
    void wrongTypedValueIs3421();
    void valuesConvertToColumnType_data();
    void valuesConvertToColumnType();
    void readOnlyAndJoinsRefuseWrites_data() { addKindRows(); }
    void readOnlyAndJoinsRefuseWrites();
    void quotedTableIsUpdatable_data() { addKindRows(); }
    void quotedTableIsUpdatable();
    void tableNamedInAnyCaseIsUpdatable_data() { addKindRows(); }
    void tableNamedInAnyCaseIsUpdatable();
    void serverPrecisionTimestampsCompare();
    void valuesReadBackOtherwiseAreWritten();
};

// Checks the cursor rules: an empty set is at bof and eof together, moving past either end stays
// there without error, and reading a value while off the rows raises NoCurrentRow.
void TestRecordSet::movesAndEnds() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    RecordSet rs;
    rs.open(c, QStringLiteral("SELECT * FROM parent"));
    QVERIFY(rs.isOpen());
    QVERIFY(rs.bof() && rs.eof());
    QCOMPARE(rs.recordCount(), 0);
    KT_EXPECT_ERROR(DataError::NoCurrentRow, rs.value(QStringLiteral("code")));
    rs.moveNext(); // no error on an empty set
    QVERIFY(rs.bof() && rs.eof());

    addParents(c, 3);
    rs.open(c, allParents);
    QCOMPARE(rs.recordCount(), 3);
    QVERIFY(!rs.bof() && !rs.eof());
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("P1"));
    // Stepping back from P1 sets bof but not eof, since the set still has rows ahead.
    rs.movePrevious();
    QVERIFY(rs.bof() && !rs.eof());
    KT_EXPECT_ERROR(DataError::NoCurrentRow, rs.value(QStringLiteral("code")));
    rs.movePrevious(); // stays before the first row
    QVERIFY(rs.bof());
    rs.moveNext();
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("P1"));
    rs.moveLast();
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("P3"));
    // Past P3 only eof is set; a further moveNext keeps it there and movePrevious returns to P3.
    rs.moveNext();
    QVERIFY(rs.eof() && !rs.bof());
    KT_EXPECT_ERROR(DataError::NoCurrentRow, rs.value(QStringLiteral("code")));
    rs.moveNext();
    QVERIFY(rs.eof());
    rs.movePrevious();
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("P3"));
    QCOMPARE(codes(rs), (QStringList{"P1", "P2", "P3"}));

    // Bound values select the rows.
    rs.open(c, QStringLiteral("SELECT code FROM parent WHERE qty > ? ORDER BY code"), {15});
    // qty is i * 10, giving 10, 20 and 30; only P2 and P3 exceed the bound 15.
    QCOMPARE(codes(rs), (QStringList{"P2", "P3"}));
    rs.close();
    QVERIFY(!rs.isOpen());
}

// Names match without regard to case; size comes from the declared width of the column (10 for
// code, 30 for name) and is -1 for qty, which declares none.
void TestRecordSet::fieldsByNameTypeAndSize() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    RecordSet rs;
    rs.open(c, allParents);
    QVERIFY(rs.hasField(QStringLiteral("Name")));
    QVERIFY(!rs.hasField(QStringLiteral("nothing")));
    QCOMPARE(rs.value(QStringLiteral("NAME")), QVariant(QStringLiteral("Name 1")));
    QCOMPARE(rs.value(QStringLiteral("name")), rs.value(QStringLiteral("nAmE")));
    KT_EXPECT_ERROR(DataError::ItemNotFound, rs.value(QStringLiteral("nothing")));
    KT_EXPECT_ERROR(DataError::ItemNotFound, rs.field(QStringLiteral("nothing")));

    QCOMPARE(rs.fields().size(), 7);
    QCOMPARE(rs.field(QStringLiteral("CODE")).size, 10);
    QCOMPARE(rs.field(QStringLiteral("name")).size, 30);
    QCOMPARE(rs.field(QStringLiteral("name")).type, QMetaType::QString);
    QCOMPARE(rs.field(QStringLiteral("qty")).type, QMetaType::Int);
    QCOMPARE(rs.field(QStringLiteral("qty")).size, -1);
    QCOMPARE(rs.field(QStringLiteral("amount")).type, QMetaType::Double);
    QCOMPARE(rs.field(QStringLiteral("born")).type, QMetaType::QDateTime);

    // Values come back in the column's type on every kind.
    QCOMPARE(rs.value(QStringLiteral("flag")), QVariant(1));
    QCOMPARE(rs.value(QStringLiteral("qty")), QVariant(10));
    // For i = 1 amount is 1 + 0.25.
    QCOMPARE(rs.value(QStringLiteral("amount")).toDouble(), 1.25);
    QCOMPARE(rs.value(QStringLiteral("born")).toDateTime(),
             QDateTime(QDate(2024, 1, 1), QTime(10, 30, 15)));
    // Checks the stored type itself, not only that the value compares equal to 10.
    QVERIFY(rs.value(QStringLiteral("qty")).typeId() == QMetaType::Int);

    // Sizes also for a join on SQLite, from the declared types.
    rs.open(c, QStringLiteral("SELECT p.name, ch.qty FROM parent p LEFT JOIN child ch ON ch.code = "
                              "p.code"));
    // The join still reports the width of name declared on the parent table.
    QCOMPARE(rs.field(QStringLiteral("name")).size, 30);
}

// Another connection changes note after the set is opened; the update must send only name and qty,
// so that change survives, and the set then reads the row back and shows theirs.
void TestRecordSet::updateWritesOnlyChangedColumns() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 2);
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
    rs.moveLast();

    // Meanwhile another operator changes a column this edit does not touch.
    f.another().execute(QStringLiteral("UPDATE parent SET note = ? WHERE code = ?"),
                        {QStringLiteral("theirs"), QStringLiteral("P2")});

    rs.setValue(QStringLiteral("NAME"), QStringLiteral("Mine"));
    QVERIFY(rs.isEditing());
    QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Mine"));
    // qty is given as the text "0" and must reach the table as the integer 0.
    rs.setValue(QStringLiteral("qty"), QStringLiteral("0"));
    rs.update();
    QVERIFY(!rs.isEditing());
    QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Mine"));
    QCOMPARE(rs.value(QStringLiteral("note")).toString(), QStringLiteral("theirs")); // read back

    Connection& other = f.another();
    QCOMPARE(other
                 .scalar(QStringLiteral("SELECT name FROM parent WHERE code = ?"),
                         {QStringLiteral("P2")})
                 .toString(),
             QStringLiteral("Mine"));
    QCOMPARE(
        other
            .scalar(QStringLiteral("SELECT qty FROM parent WHERE code = ?"), {QStringLiteral("P2")})
            .toInt(),
        0);
    QCOMPARE(other
                 .scalar(QStringLiteral("SELECT note FROM parent WHERE code = ?"),
                         {QStringLiteral("P2")})
                 .toString(),
             QStringLiteral("theirs"));
    // P1 was not the current row and keeps its original name.
    QCOMPARE(other
                 .scalar(QStringLiteral("SELECT name FROM parent WHERE code = ?"),
                         {QStringLiteral("P1")})
                 .toString(),
             QStringLiteral("Name 1"));

    // cancelUpdate and a move both drop an edit that was not written.
    rs.setValue(QStringLiteral("name"), QStringLiteral("dropped"));
    // Both pending edits are dropped without a write: the first by cancelUpdate, the second by
    // moving to another row.
    rs.cancelUpdate();
    rs.setValue(QStringLiteral("name"), QStringLiteral("dropped too"));
    rs.moveFirst();
    QVERIFY(!rs.isEditing());
    // No stored name starts with "dropped", so neither edit reached the table.
    QCOMPARE(other
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM parent WHERE name LIKE ?"),
                         {QStringLiteral("dropped%")})
                 .toInt(),
             0);
}

// The WHERE matches no row, so the set opens empty at eof and addNew inserts without any current
// row.
void TestRecordSet::addNewReadsBackDefaults() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    RecordSet rs;
    rs.open(c, QStringLiteral("SELECT * FROM parent WHERE code = ?"), {QStringLiteral("none")},
            RecordSet::Mode::Updatable);
    QVERIFY(rs.eof());
    rs.addNew();
    rs.setValue(QStringLiteral("code"), QStringLiteral("N1"));
    // The punctuation goes through as a bound value and must read back unchanged on the other
    // connection.
    rs.setValue(QStringLiteral("name"), QStringLiteral("O'Neil; DROP TABLE parent; --"));
    // born is given as text and converted to a date-time before the insert.
    rs.setValue(QStringLiteral("born"), QStringLiteral("2024-05-06T07:08:09"));
    rs.update();
    QCOMPARE(rs.recordCount(), 1);
    QVERIFY(!rs.eof() && !rs.bof());
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("N1"));
    // flag and qty were never set; after update the new row is read back, so flag shows the table
    // default 0 and qty is NULL.
    QCOMPARE(rs.value(QStringLiteral("flag")), QVariant(0)); // the column's default
    QVERIFY(rs.value(QStringLiteral("qty")).isNull());
    QCOMPARE(rs.value(QStringLiteral("born")).toDateTime(),
             QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

    RecordSet check;
    check.open(f.another(), QStringLiteral("SELECT name, born FROM parent WHERE code = ?"),
               {QStringLiteral("N1")});
    QCOMPARE(check.value(QStringLiteral("name")).toString(),
             QStringLiteral("O'Neil; DROP TABLE parent; --"));
    QCOMPARE(check.value(QStringLiteral("born")).toDateTime(),
             QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

    // A duplicate key is refused by the database and nothing is added.
    rs.addNew();
    rs.setValue(QStringLiteral("code"), QStringLiteral("P1"));
    // P1 already exists from addParents; the failed insert is not added, so recordCount stays 1.
    KT_EXPECT_ERROR(DataError::DuplicateKey, rs.update());
    QCOMPARE(rs.recordCount(), 1);
}

// After deleteRow the cursor is on no row without being at bof or eof; the next moveNext lands on
// the row that followed the deleted one.
void TestRecordSet::deleteLeavesNoCurrentRow() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 3);
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
    rs.moveNext(); // P2
    rs.deleteRow();
    QVERIFY(!rs.bof() && !rs.eof());
    KT_EXPECT_ERROR(DataError::NoCurrentRow, rs.value(QStringLiteral("code")));
    // A second delete with no current row is refused rather than removing a neighbour.
    KT_EXPECT_ERROR(DataError::NoCurrentRow, rs.deleteRow());
    rs.moveNext();
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("P3"));
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 2);

    // Deleting the two remaining rows from the front leaves an empty set, at bof and eof together.
    rs.moveFirst();
    rs.deleteRow();
    rs.moveFirst();
    rs.deleteRow();
    QVERIFY(rs.bof() && rs.eof());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 0);
}

// Three kinds, two choices for the other operator and two for this one give 12 rows.
void TestRecordSet::changedByOtherIs3197_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("removeIt");   // the other operator deletes instead of changing
    QTest::addColumn<bool>("deleteMine"); // this operator deletes instead of updating
    for (Kind k : {Kind::Sqlite, Kind::Postgres, Kind::Odbc})
        for (bool removeIt : {false, true})
            for (bool deleteMine : {false, true})
                QTest::addRow("%s, other %s, mine %s", kindName(k),
                              removeIt ? "deletes" : "updates", deleteMine ? "deletes" : "updates")
                    << int(k) << removeIt << deleteMine;
}

// name starts as NULL, so the set's read value is NULL when the other connection changes or
// removes the row; the write must still notice that no row matches what it read.
void TestRecordSet::changedByOtherIs3197() {
    QFETCH(bool, removeIt);
    QFETCH(bool, deleteMine);
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    c.execute(QStringLiteral("UPDATE parent SET name = NULL"));
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);

    Connection& other = f.another();
    if (removeIt)
        other.execute(QStringLiteral("DELETE FROM parent"));
    else
        other.execute(QStringLiteral("UPDATE parent SET name = ?"), {QStringLiteral("theirs")});

    // The write runs inside a transaction, so after the refused write the commit must fail with
    // DatabaseFailure instead of succeeding.
    c.begin();
    if (deleteMine) {
        KT_EXPECT_ERROR(DataError::ChangedByOther, rs.deleteRow());
    } else {
        rs.setValue(QStringLiteral("name"), QStringLiteral("mine"));
        KT_EXPECT_ERROR(DataError::ChangedByOther, rs.update());
    }
    // A write that found nothing to write cannot be committed as if it had.
    KT_EXPECT_ERROR(DataError::DatabaseFailure, c.commit());
    const QVariant stored = other.scalar(QStringLiteral("SELECT name FROM parent"));
    // The other operator's change stands: an empty QVariant once the row is gone, otherwise
    // theirs.
    QCOMPARE(stored, removeIt ? QVariant() : QVariant(QStringLiteral("theirs")));
}

// Child 7 refers to P1 by code, so deleting P1 is refused with RowReferenced and P1 stays in the
// set as the current row.
void TestRecordSet::deleteOfReferencedRowIs3200() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    c.execute(QStringLiteral("INSERT INTO child (id, code, qty) VALUES (?, ?, ?)"),
              {7, QStringLiteral("P1"), 1});
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
    KT_EXPECT_ERROR(DataError::RowReferenced, rs.deleteRow());
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.value(QStringLiteral("code")).toString(), QStringLiteral("P1"));

    // Writing a reference to a row that does not exist is also refused.
    RecordSet children;
    // The set opens on child 7, and changing its code to NONE points at a parent that does not
    // exist.
    children.open(c, QStringLiteral("SELECT * FROM child"), {}, RecordSet::Mode::Updatable);
    children.setValue(QStringLiteral("code"), QStringLiteral("NONE"));
    KT_EXPECT_ERROR(DataError::RowReferenced, children.update());
}

// Seven cases for each of three kinds give 21 rows; each value must be refused by setValue itself
// with the listed code.
void TestRecordSet::wrongTypedValueIs3421_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("number");
    const struct {
        const char* name;
        const char* column;
        QVariant value;
        int number;
    } cases[] = {
        {"letters for a number", "qty", QStringLiteral("doce"), DataError::WrongType},
        {"fraction for a whole number", "qty", QStringLiteral("1.5"), DataError::WrongType},
        {"flag out of smallint range", "flag", 70000, DataError::WrongType},
        {"letters for an amount", "amount", QStringLiteral("1.2.3"), DataError::WrongType},
        {"impossible date", "born", QStringLiteral("31/02/2024"), DataError::WrongType},
        {"letters for a date", "born", QStringLiteral("mañana"), DataError::WrongType},
        {"text longer than the column", "code", QStringLiteral("ABCDEFGHIJK"),
         DataError::ValueTooLong},
    };
    // 70000 is above the smallint maximum 32767, and ABCDEFGHIJK has 11 characters for the 10-wide
    // code column.
    for (Kind k : {Kind::Sqlite, Kind::Postgres, Kind::Odbc})
        for (const auto& c : cases)
            QTest::addRow("%s, %s", kindName(k), c.name)
                << int(k) << QString::fromLatin1(c.column) << c.value << c.number;
}

// The refused value must leave both the set and the table untouched: after update the row still
// holds qty 10 and flag 1 from addParents.
void TestRecordSet::wrongTypedValueIs3421() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(int, number);
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
    const QVariant before = rs.value(column);
    KT_EXPECT_ERROR(number, rs.setValue(column, value));
    QCOMPARE(rs.value(column), before); // the refused value was not taken
    rs.update();
    QCOMPARE(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent WHERE qty = 10 AND flag = 1")).toInt(),
        1);
}

// Each value reaches setValue in a form other than the column's; expected is what another
// connection reads back after update.
void TestRecordSet::valuesConvertToColumnType_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const struct {
        const char* name;
        const char* column;
        QVariant value;
        QVariant expected;
    } cases[] = {
        {"numeric text", "qty", QStringLiteral(" 0 "), 0},
        {"whole double", "qty", 3.0, 3},
        {"empty text to a number is NULL", "qty", QString(), QVariant()},
        {"flag from bool", "flag", true, 1},
        {"flag from text", "flag", QStringLiteral("False"), 0},
        {"amount with comma", "amount", QStringLiteral("12,5"), 12.5},
        {"date and time text", "born", QStringLiteral("01/02/2024 03:04:05"),
         QDateTime(QDate(2024, 2, 1), QTime(3, 4, 5))},
        {"date only", "born", QDate(2024, 3, 4), QDateTime(QDate(2024, 3, 4), QTime(0, 0))},
        {"empty text stays text", "name", QStringLiteral(""), QStringLiteral("")},
        {"number to text", "name", 42, QStringLiteral("42")},
    };
    for (Kind k : {Kind::Sqlite, Kind::Postgres, Kind::Odbc})
        for (const auto& c : cases)
            QTest::addRow("%s, %s", kindName(k), c.name)
                << int(k) << QString::fromLatin1(c.column) << c.value << c.expected;
}

// Reads the stored value through a second connection, so the check is what was written and not
// what the set holds.
void TestRecordSet::valuesConvertToColumnType() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
    rs.setValue(column, value);
    rs.update();
    RecordSet fresh;
    fresh.open(f.another(), allParents);
    const QVariant stored = fresh.value(column);
    // amount is compared as a number, since a kind may return it in another type; the last compare
    // shows that the set's own value after update matches what was stored.
    if (expected.isNull())
        QVERIFY(stored.isNull());
    else if (expected.typeId() == QMetaType::Double)
        QCOMPARE(stored.toDouble(), expected.toDouble());
    else
        QCOMPARE(stored, expected);
    QCOMPARE(rs.value(column), stored);
}

// A read-only set refuses setValue and addNew at once; an Updatable join and a set without the key
// columns accept edits but refuse at update, and the stored name stays "Name 1".
void TestRecordSet::readOnlyAndJoinsRefuseWrites() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 1);
    RecordSet rs;
    rs.open(c, allParents);
    KT_EXPECT_ERROR(DataError::NotUpdatable, rs.setValue(QStringLiteral("name"), QString()));
    KT_EXPECT_ERROR(DataError::NotUpdatable, rs.addNew());
    rs.open(c,
            QStringLiteral("SELECT p.code, p.name FROM parent p, child ch WHERE ch.code = p.code"),
            {}, RecordSet::Mode::Updatable);
    rs.addNew();
    rs.setValue(QStringLiteral("name"), QStringLiteral("x"));
    KT_EXPECT_ERROR(DataError::NotUpdatable, rs.update());
    // A set without the key columns cannot name its rows.
    rs.open(c, QStringLiteral("SELECT name FROM parent"), {}, RecordSet::Mode::Updatable);
    rs.setValue(QStringLiteral("name"), QStringLiteral("x"));
    KT_EXPECT_ERROR(DataError::NotUpdatable, rs.update());
    QCOMPARE(c.scalar(QStringLiteral("SELECT name FROM parent")).toString(),
             QStringLiteral("Name 1"));
}

// The table and its column c d need quoting, which d.name supplies; lookup still ignores case, so
// "C D" finds the 5-wide column.
void TestRecordSet::quotedTableIsUpdatable() {
    KT_FRESH_DB(f);
    Connection& c = f.db();
    const Dialect& d = c.dialect();
    RecordSet rs;
    rs.open(c,
            d.selectFirst(1, QStringLiteral("* FROM %1").arg(d.name(QStringLiteral("odd-name")))),
            {}, RecordSet::Mode::Updatable);
    QCOMPARE(rs.field(QStringLiteral("C D")).size, 5);
    rs.addNew();
    rs.setValue(QStringLiteral("id"), 1);
    rs.setValue(QStringLiteral("c d"), QStringLiteral("uno"));
    // The second update edits the row just inserted, so the key the set holds for a new row must
    // name it in the table.
    rs.update();
    rs.setValue(QStringLiteral("c d"), QStringLiteral("dos"));
    rs.update();
    QCOMPARE(c.scalar(QStringLiteral("SELECT %1 FROM %2")
                          .arg(d.name(QStringLiteral("c d")), d.name(QStringLiteral("odd-name"))))
                 .toString(),
             QStringLiteral("dos"));
    rs.deleteRow();
    QCOMPARE(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d.name(QStringLiteral("odd-name"))))
            .toInt(),
        0);
}

// Statements name unquoted tables in any case (MA_CUENTAS, Ma_Cuentas); the
// key is still found, whatever case the database keeps the name in.
void TestRecordSet::tableNamedInAnyCaseIsUpdatable() {
    // Each pass writes its own table spelling into P1's name, so the check tells whether that pass
    // found and updated the row.
    KT_FRESH_DB(f);
    Connection& c = f.db();
    addParents(c, 2);
    for (const QString& table : {QStringLiteral("PARENT"), QStringLiteral("Parent")}) {
        RecordSet rs;
        rs.open(c, QStringLiteral("SELECT * FROM %1 WHERE code = ?").arg(table),
                {QStringLiteral("P1")}, RecordSet::Mode::Updatable);
        rs.setValue(QStringLiteral("name"), table);
        rs.update();
        QCOMPARE(c.scalar(QStringLiteral("SELECT name FROM parent WHERE code = ?"),
                          {QStringLiteral("P1")})
                     .toString(),
                 table);
    }
}

// Timestamps the server wrote with microseconds still name their row.
void TestRecordSet::serverPrecisionTimestampsCompare() {
    // Needs a server described by the environment; without one the test is skipped.
    if (!PgServer::fromEnvironment().valid())
        QSKIP("KT410_TEST_PG is not set");
    for (Kind kind : {Kind::Postgres, Kind::Odbc}) {
        FreshDb f(kind);
        f.createTables();
        Connection& c = f.db();
        // born is stored with six fractional digits; the first update must still find the row by
        // the value it read.
        c.execute(QStringLiteral("INSERT INTO parent (code, born, amount) VALUES ('T1', "
                                 "TIMESTAMP '2024-01-02 03:04:05.123456', 0.1)"));
        RecordSet rs;
        rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
        rs.setValue(QStringLiteral("born"), QDateTime(QDate(2024, 2, 2), QTime(1, 1, 1)));
        rs.update();
        // born is reset to the microsecond value so the reopened set reads it again and deleteRow
        // must match it.
        c.execute(
            QStringLiteral("UPDATE parent SET born = TIMESTAMP '2024-01-02 03:04:05.123456'"));
        rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
        rs.deleteRow();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 0);
    }
}

// SQLite texts that are not UTF-8 read back otherwise than they are stored,
// so the values read never match them: the row is written and deleted all
// the same while nobody changed it, and a real change is still refused.
void TestRecordSet::valuesReadBackOtherwiseAreWritten() {
    // Runs on SQLite only; note and name are set from raw bytes cast to text, so what is read
    // differs from what is stored.
    FreshDb f(Kind::Sqlite);
    f.createTables();
    Connection& c = f.db();
    addParents(c, 2);
    c.execute(QStringLiteral("UPDATE parent SET note = CAST(X'4AE96E' AS TEXT), "
                             "name = CAST(X'B0' AS TEXT)"));
    RecordSet rs;
    rs.open(c, allParents, {}, RecordSet::Mode::Updatable);
    // The update of P1 must succeed even though its stored texts never equal the values read.
    rs.setValue(QStringLiteral("note"), QStringLiteral("legible"));
    rs.update();
    QCOMPARE(c.scalar(QStringLiteral("SELECT note FROM parent WHERE code = 'P1'")).toString(),
             QStringLiteral("legible"));

    rs.moveNext();
    Connection& other = f.another();
    // Another connection stores different bytes in P2's note, a real change the update must refuse
    // with ChangedByOther.
    other.execute(QStringLiteral("UPDATE parent SET note = CAST(X'4BE96E' AS TEXT) "
                                 "WHERE code = 'P2'"));
    rs.setValue(QStringLiteral("note"), QStringLiteral("mine"));
    KT_EXPECT_ERROR(DataError::ChangedByOther, rs.update());
    // The refused update leaves no transaction open on c.
    QVERIFY(!c.inTransaction());

    // Deleting P1 succeeds despite its unreadable texts, leaving only P2.
    rs.moveFirst();
    rs.deleteRow();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).toInt(), 1);
}

// Runs the slots with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "test_recordset.moc"
