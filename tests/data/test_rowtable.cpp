// The dense rows of the listings: what goes in reads back with its kind, across
// many blocks, and a copy never sees what is appended to another.
#include "rowtable.h"

#include <QDate>
#include <QTest>

// Checks that RowTable keeps each cell's kind and value, stays in order over many blocks, and
// keeps copies apart when either one is appended to.
class TestRowTable : public QObject {
    Q_OBJECT

private slots:
    // Each cell must read back with the same value and typeId; qlonglong counts as LongLong even
    // for -5, int 7 stays Int, and a date falls under Other.
    void valuesKeepTheirKind() {
        const QVariantList cells{
            QVariant(), QString(),          QString(u""_qs), u"Año 2026"_qs,
            7,          qlonglong(1) << 40, qlonglong(-5),   qlonglong(1) << 62,
            1234.5,     QDate(2026, 12, 13)};
        RowTable table(int(cells.size()));
        table.appendRow(cells);
        QCOMPARE(table.rowCount(), 1);
        const QList<RowTable::Kind> kinds{RowTable::Kind::Null,     RowTable::Kind::Text,
                                          RowTable::Kind::Text,     RowTable::Kind::Text,
                                          RowTable::Kind::Int,      RowTable::Kind::LongLong,
                                          RowTable::Kind::LongLong, RowTable::Kind::LongLong,
                                          RowTable::Kind::Real,     RowTable::Kind::Other};
        for (int c = 0; c < cells.size(); ++c) {
            QCOMPARE(table.kind(0, c), kinds[c]);
            QCOMPARE(table.value(0, c), cells[c]);
            QCOMPARE(table.value(0, c).typeId(), cells[c].typeId());
        }
        // An empty text is a text, not a null: sheets show "" and null apart.
        QVERIFY(table.value(0, 0).isNull());
        QVERIFY(!table.value(0, 2).isNull());
        QCOMPARE(table.textView(0, 3).toString(), u"Año 2026"_qs);
        // textView is empty for the non-text cell 7, while text converts it to "7" and gives an
        // empty string for null.
        QVERIFY(table.textView(0, 4).isEmpty());
        QCOMPARE(table.text(0, 0), QString());
        QCOMPARE(table.text(0, 4), u"7"_qs);
        // isNumber holds for LongLong and Real cells but not for a text or a date.
        QVERIFY(table.isNumber(0, 7));
        QVERIFY(table.isNumber(0, 8));
        QVERIFY(!table.isNumber(0, 3));
        QVERIFY(!table.isNumber(0, 9));
        QCOMPARE(table.row(0), cells);
    }

    // Enough rows for several cell and text blocks, Latin-1 texts mixed with
    // wider ones, and one text longer than a whole block.
    void manyRowsReadBackInOrder() {
        // Two columns over 300,000 rows give 600,000 cells.
        RowTable table(2);
        const qsizetype rows = 300'000;
        const QString longText(3'000'000, u'x');
        const auto text = [&](qsizetype i) {
            return i == 1000    ? longText
                   : i % 3 == 0 ? u"€ cuenta %1"_qs.arg(i)
                                : u"Cuenta nº %1"_qs.arg(i);
        };
        for (qsizetype i = 0; i < rows; ++i) {
            table.appendText(text(i));
            table.appendValue(qlonglong(i));
        }
        QCOMPARE(table.rowCount(), rows);
        // Every 997th row is sampled; row 1000, which holds the long text, is checked on its own
        // below.
        for (qsizetype i = 0; i < rows; i += 997) {
            QCOMPARE(table.textView(i, 0).toString(), text(i));
            QCOMPARE(table.value(i, 1).toLongLong(), i);
        }
        QCOMPARE(table.textView(1000, 0).size(), longText.size());
        // texts converts the number cell of the last row to its decimal text.
        QCOMPARE(table.texts(rows - 1), QStringList({text(rows - 1), QString::number(rows - 1)}));
    }

    void copiesDoNotShareAppends() {
        RowTable first = RowTable::of(QList<QStringList>{{u"1.01"_qs, u"Caja"_qs}});
        // kept views first's storage before either table is appended to, and it must still read
        // Caja after both appends.
        const QAnyStringView kept = first.textView(0, 1);
        RowTable second = first;
        second.appendRow(QStringList{u"1.02"_qs, u"Bancos"_qs});
        first.appendRow(QStringList{u"1.03"_qs, u"Valores"_qs});
        QCOMPARE(first.rowCount(), 2);
        QCOMPARE(second.rowCount(), 2);
        QCOMPARE(first.texts(1), QStringList({u"1.03"_qs, u"Valores"_qs}));
        QCOMPARE(second.texts(1), QStringList({u"1.02"_qs, u"Bancos"_qs}));
        QCOMPARE(second.texts(0), QStringList({u"1.01"_qs, u"Caja"_qs}));
        QCOMPARE(kept.toString(), u"Caja"_qs);
        // A default table and one built from an empty list both have no rows or columns.
        QCOMPARE(RowTable().rowCount(), 0);
        QCOMPARE(RowTable::of(QList<QVariantList>{}).columnCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TestRowTable)
#include "test_rowtable.moc"
