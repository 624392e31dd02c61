// The CSV text of the listings, read back as a spreadsheet set up for
// Argentina reads it.
#include "csvwriter.h"

#include <QDateTime>
#include <QTest>

namespace {

// Splits a CSV text into rows of fields the way a spreadsheet does: ";"
// between fields, CR LF between lines, quoted fields with doubled quotes.
QList<QStringList> ParseBack(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u';') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

class TestCsvWriter : public QObject {
    Q_OBJECT
private slots:
    void fields_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text") << QVariant(QStringLiteral("CAJA")) << "CAJA";
        QTest::newRow("accents as they are")
            << QVariant(QStringLiteral("BANCO NACIÓN")) << "BANCO NACIÓN";
        QTest::newRow("semicolon quoted") << QVariant(QStringLiteral("A;B")) << "\"A;B\"";
        QTest::newRow("quotes doubled")
            << QVariant(QStringLiteral("EL \"SOL\"")) << "\"EL \"\"SOL\"\"\"";
        QTest::newRow("line break quoted") << QVariant(QStringLiteral("A\r\nB")) << "\"A\r\nB\"";
        QTest::newRow("blanks kept by quotes") << QVariant(QStringLiteral(" 11 ")) << "\" 11 \"";
        QTest::newRow("comma needs no quotes") << QVariant(QStringLiteral("1,5")) << "1,5";
        QTest::newRow("integer") << QVariant(1234567) << "1234567";
        QTest::newRow("negative integer") << QVariant(qlonglong(-42)) << "-42";
        QTest::newRow("decimal comma, no thousands") << QVariant(1234567.25) << "1234567,25";
        QTest::newRow("shortest decimal") << QVariant(0.1) << "0,1";
        QTest::newRow("whole double") << QVariant(100.0) << "100";
        QTest::newRow("large double, no exponent") << QVariant(1e15) << "1000000000000000";
        QTest::newRow("true") << QVariant(true) << "Sí";
        QTest::newRow("false") << QVariant(false) << "No";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << "05/03/2026";
        QTest::newRow("date-time")
            << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))) << "05/03/2026 14:07:09";
        QTest::newRow("code with leading zeros stays text")
            << QVariant(QStringLiteral("0101")) << "0101";
    }
    void fields() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(CsvWriter::field(value), text);
    }

    // The whole file: BOM, header, CR LF lines, and what a reader gets back.
    void documentReadsBack() {
        const QList<QVariantList> rows = {
            {QStringLiteral("110103"), QStringLiteral("1-1-01-03"),
             QStringLiteral("BANCO NACIÓN; SUC. \"CENTRO\""), 3, 12.5, true},
            {QStringLiteral("11"), QStringLiteral("1-1"), QStringLiteral("ACTIVO CORRIENTE"),
             QVariant(), 0.0, false},
        };
        const QByteArray bytes =
            CsvWriter::document({QStringLiteral("Código"), QStringLiteral("Código con formato"),
                                 QStringLiteral("Nombre"), QStringLiteral("Dígito"),
                                 QStringLiteral("Porcentaje"), QStringLiteral("Título")},
                                rows);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QCOMPARE(text.count(QStringLiteral("\r\n")), 3);
        const QList<QStringList> back = ParseBack(text);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back[0], QStringList({"Código", "Código con formato", "Nombre", "Dígito",
                                       "Porcentaje", "Título"}));
        QCOMPARE(back[1], QStringList({"110103", "1-1-01-03", "BANCO NACIÓN; SUC. \"CENTRO\"", "3",
                                       "12,5", "Sí"}));
        QCOMPARE(back[2], QStringList({"11", "1-1", "ACTIVO CORRIENTE", "", "0", "No"}));
    }
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "test_csvwriter.moc"
