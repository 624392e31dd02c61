// The operator's amount pair: what is shown reads back as the value shown.

#include "amount.h"
#include "dataerror.h"

#include <QRandomGenerator>
#include <QTest>

Q_DECLARE_METATYPE(Decimal)

class TestAmount : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void show_data();
    void show();
    void machineAndStoredForms();
    void shownAmountsReadBack();
};

namespace {

// Builds a Decimal from dot-decimal machine text and stops the whole run with qFatal on a typo in
// the test data, so no row is ever compared against an empty value.
Decimal D(const char* machine) {
    const auto d = Decimal::fromMachineText(QString::fromLatin1(machine));
    if (!d)
        qFatal("bad machine text %s", machine);
    return *d;
}

} // namespace

void TestAmount::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("value"); // machine form
    // Each row is named by its own input text, so a failure reports the exact string that was
    // typed, and the expected value is written in machine form and compared through toMachineText.
    auto ok = [](const char* text, const char* value) {
        QTest::newRow(text) << QString::fromUtf8(text) << true << QString::fromLatin1(value);
    };
    auto refused = [](const char* text) {
        QTest::newRow(text) << QString::fromUtf8(text) << false << QString();
    };
    // A point is always the thousands mark and a comma is always the decimal mark, even when three
    // digits follow the comma, so "1,500" reads as 1.5 while "1.500" reads as 1500.
    ok("1.500", "1500");
    ok("12.345.678,90", "12345678.9");
    ok("2,125", "2.125");
    ok("1,500", "1.5");
    ok("1500,5", "1500.5");
    ok("0,5", "0.5");
    ok(",75", "0.75");
    ok("-1.234,5", "-1234.5");
    ok("+3", "3");
    ok(" 42 ", "42");
    // A negative zero reads back as plain "0", and trailing zeros after the comma are dropped from
    // the machine form.
    ok("-0,00", "0");
    ok("999.999.999.999.999.999", "999999999999999999");
    // The refused rows cover a point used as the decimal mark, groups that are not exactly three
    // digits, a missing whole part or fraction, blanks inside the number, exponents and a lone
    // sign.
    refused("0.5");
    refused("1,500.50");
    refused("1.50.000");
    refused("1.5000");
    refused("1234.567");
    refused(".5");
    refused("1,");
    refused("1,2,3");
    refused("1 500");
    refused("1e3");
    refused("abc");
    refused("-");
    refused("");
    // Eighteen nines are still read, but this grouped number has nineteen digits and is refused.
    refused("1.000.000.000.000.000.000"); // more digits than an amount holds
}

void TestAmount::read() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QString, value);
    // A readable row must not throw. A refused row must throw DataError with WrongType, and a
    // wrong outcome either way fails through QVERIFY2 with the reason attached.
    try {
        const Decimal d = AmountText::read(text);
        QVERIFY2(readable, "an amount that is not of the form was read");
        QCOMPARE(d.toMachineText(), value);
    } catch (const DataError& e) {
        QVERIFY2(!readable, qPrintable(e.description()));
        QCOMPARE(e.number(), int(DataError::WrongType));
    }
}

void TestAmount::show_data() {
    QTest::addColumn<Decimal>("amount");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<QString>("shown");
    // minDecimals is only the least number of decimals shown. Every stored decimal is still shown,
    // so 2.125 with 2 shows "2,125", while 0.5 is padded to "0,50".
    QTest::newRow("thousands") << D("2125") << 2 << "2.125,00";
    QTest::newRow("millions") << D("1234567.89") << 2 << "1.234.567,89";
    QTest::newRow("every stored decimal") << D("2.125") << 2 << "2,125";
    QTest::newRow("padded to the column") << D("0.5") << 2 << "0,50";
    QTest::newRow("negative") << D("-1500") << 2 << "-1.500,00";
    QTest::newRow("whole column") << D("999") << 0 << "999";
    QTest::newRow("zero") << D("0") << 2 << "0,00";
}

void TestAmount::show() {
    QFETCH(Decimal, amount);
    QFETCH(int, minDecimals);
    QFETCH(QString, shown);
    QCOMPARE(AmountText::show(amount, minDecimals), shown);
}

void TestAmount::machineAndStoredForms() {
    // Equality ignores trailing zeros, and decimals() counts only the decimals that matter, so
    // 2.50 holds one.
    QCOMPARE(D("2.50"), D("2.5"));
    QCOMPARE(D("2.50").decimals(), 1);
    QCOMPARE(D("-0.05").toMachineText(), QStringLiteral("-0.05"));
    QVERIFY(!Decimal::fromMachineText(QStringLiteral("1,5")));
    QVERIFY(!Decimal::fromMachineText(QStringLiteral("1e5")));
    // What the database hands back, as the driver typed it.
    QCOMPARE(*Decimal::fromStored(QVariant(2.125)), D("2.125"));
    QCOMPARE(*Decimal::fromStored(QVariant(1234567.89)), D("1234567.89"));
    QCOMPARE(*Decimal::fromStored(QVariant(qlonglong(7))), D("7"));
    QCOMPARE(*Decimal::fromStored(QVariant(QStringLiteral("1234.500"))), D("1234.5"));
    // A null value and a non-numeric string both give an empty result instead of zero.
    QVERIFY(!Decimal::fromStored(QVariant()));
    QVERIFY(!Decimal::fromStored(QVariant(QStringLiteral("abc"))));
}

// Random amounts, small and large, whole and with up to three decimals, as a
// numeric column hands them back: showing and reading gives the same value,
// and the value survives a trip through a floating-point column.
void TestAmount::shownAmountsReadBack() {
    // A fixed seed makes the 20000 random amounts the same on every run, so any failure can be
    // reproduced.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 20000; ++i) {
        const int scale = int(random.bounded(4));
        // Up to 15 significant digits: what a NUMERIC(15,n) column holds.
        const int digits = 1 + int(random.bounded(15));
        // limit becomes 10 to the power of digits, at most 10^15, which fits in qint64. For
        // example, digits 3 gives units from 0 to 999.
        qint64 limit = 1;
        for (int k = 0; k < digits; ++k)
            limit *= 10;
        qint64 units = qint64(random.bounded(quint64(limit)));
        if (random.bounded(2))
            units = -units;
        // scale places that many digits after the point, so units 12345 with scale 3 stand for
        // 12.345.
        const Decimal stored(units, scale);
        // The value goes through a double, as a floating-point column would return it, and must
        // come back exactly equal.
        const auto fromColumn = Decimal::fromStored(QVariant(stored.toDouble()));
        QVERIFY(fromColumn);
        QCOMPARE(*fromColumn, stored);
        // Both with no forced decimals and with two, showing and then reading gives the stored
        // value, and showing the value read again gives the same text.
        for (int minDecimals : {0, 2}) {
            const QString shown = AmountText::show(stored, minDecimals);
            QCOMPARE(AmountText::read(shown), stored);
            QCOMPARE(AmountText::show(AmountText::read(shown), minDecimals), shown);
        }
    }
}

QTEST_MAIN(TestAmount)
#include "test_amount.moc"
