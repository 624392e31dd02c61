// The CSV text of the listings, read back as a spreadsheet set up for
// Argentina reads it.
#include "csvwriter.h"

#include <QDateTime>
#include <QTest>

namespace {

// Splits a CSV text into rows of fields the way a spreadsheet does: ";"
// between fields, CR LF between lines, quoted fields with doubled quotes.
QList<QStringList> ParseBack(const QString& text) {
    // Rows are added only at a CR LF outside quotes, so text after the last CR LF is dropped and a
    // lone CR or LF stays in the field. The tests rely on the writer ending every line with CR LF.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes a doubled quote adds one quote and skips the second, so "EL ""SOL"""
            // gives EL "SOL".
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
    // Each row pairs a value with the exact text CsvWriter::field writes for it.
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
        // A leading or trailing blank makes the field quoted.
        QTest::newRow("blanks kept by quotes") << QVariant(QStringLiteral(" 11 ")) << "\" 11 \"";
        // The comma is not the separator, so 1,5 needs no quotes.
        QTest::newRow("comma needs no quotes") << QVariant(QStringLiteral("1,5")) << "1,5";
        QTest::newRow("integer") << QVariant(1234567) << "1234567";
        QTest::newRow("negative integer") << QVariant(qlonglong(-42)) << "-42";
        // Doubles use a decimal comma and no grouping: 1234567.25 becomes 1234567,25.
        QTest::newRow("decimal comma, no thousands") << QVariant(1234567.25) << "1234567,25";
        QTest::newRow("shortest decimal") << QVariant(0.1) << "0,1";
        QTest::newRow("whole double") << QVariant(100.0) << "100";
        // 1e15 is written out as sixteen digits, not in exponent form.
        QTest::newRow("large double, no exponent") << QVariant(1e15) << "1000000000000000";
        QTest::newRow("true") << QVariant(true) << "Sí";
        QTest::newRow("false") << QVariant(false) << "No";
        QTest::newRow("null") << QVariant() << "";
        // Dates go day/month/year with a two-digit day and month; date-times add the time with
        // seconds.
        QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << "05/03/2026";
        QTest::newRow("date-time")
            << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))) << "05/03/2026 14:07:09";
        // A string of digits is written as given, leading zeros included.
        QTest::newRow("code with leading zeros stays text")
            << QVariant(QStringLiteral("0101")) << "0101";
        // A text a spreadsheet would evaluate gets one apostrophe; numbers
        // and texts that only hold such a character further on do not.
        QTest::newRow("formula") << QVariant(QStringLiteral("=HYPERLINK(\"x\")"))
                                 << "\"'=HYPERLINK(\"\"x\"\")\"";
        // The apostrophe goes in without quotes when nothing else in the text needs them.
        QTest::newRow("plus") << QVariant(QStringLiteral("+54 11 4444")) << "'+54 11 4444";
        QTest::newRow("minus") << QVariant(QStringLiteral("-2+3")) << "'-2+3";
        // The semicolon forces quotes, and the apostrophe goes inside them.
        QTest::newRow("at, quoted for its semicolon")
            << QVariant(QStringLiteral("@SUMA(1;2)")) << "\"'@SUMA(1;2)\"";
        QTest::newRow("tab, no longer a blank at the start")
            << QVariant(QStringLiteral("\tA")) << "'\tA";
        // A CR both earns the apostrophe and needs quotes.
        QTest::newRow("carriage return") << QVariant(QStringLiteral("\rA")) << "\"'\rA\"";
        // Apostrophes ahead of a formula sign get one more, which the reader takes off again.
        QTest::newRow("apostrophes before a formula: one more")
            << QVariant(QStringLiteral("''=1")) << "'''=1";
        QTest::newRow("apostrophe before a letter untouched")
            << QVariant(QStringLiteral("'A")) << "'A";
        QTest::newRow("lone apostrophe untouched") << QVariant(QStringLiteral("'")) << "'";
        QTest::newRow("formula sign further on untouched")
            << QVariant(QStringLiteral("A=B-C")) << "A=B-C";
        // The first character is a blank, not a formula sign, so there is no apostrophe, only the
        // quotes a leading blank needs.
        QTest::newRow("blank before a formula sign: quoted, not protected")
            << QVariant(QStringLiteral(" =1")) << "\" =1\"";
        // A double is a number, not text, so its minus sign gets no apostrophe, unlike the text
        // -2+3.
        QTest::newRow("negative double stays a number") << QVariant(-2.5) << "-2,5";
    }
    void fields() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(CsvWriter::field(value), text);
    }

    // The whole file: BOM, header, CR LF lines, and what a reader gets back.
    void documentReadsBack() {
        // The first name holds a separator and quotes; the second row has a null and a zero
        // double.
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
        // The file starts with the three-byte UTF-8 BOM and ends with CR LF, which ParseBack needs
        // in order to keep the last row.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // The BOM is cut off before decoding so it does not join the first header field.
        const QString text = QString::fromUtf8(bytes.mid(3));
        // Three line ends, one for the header and one for each of the two rows, since no field
        // here holds a CR LF.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 3);
        const QList<QStringList> back = ParseBack(text);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back[0], QStringList({"Código", "Código con formato", "Nombre", "Dígito",
                                       "Porcentaje", "Título"}));
        QCOMPARE(back[1], QStringList({"110103", "1-1-01-03", "BANCO NACIÓN; SUC. \"CENTRO\"", "3",
                                       "12,5", "Sí"}));
        // Null becomes an empty field, 0.0 becomes 0 and false becomes No.
        QCOMPARE(back[2], QStringList({"11", "1-1", "ACTIVO CORRIENTE", "", "0", "No"}));
    }

    // A document written field by field holds the bytes of its lines as
    // field() and line() write them, whatever the text: plain, quoted, or of
    // more than one byte a character.
    void documentBytesAreTheLinesText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("CAJA 1");
        QTest::newRow("empty") << QString();
        QTest::newRow("accents") << QStringLiteral("BANCO NACIÓN Ñandú");
        QTest::newRow("accent and semicolon") << QStringLiteral("CRÉDITOS; VARIOS");
        QTest::newRow("quotes") << QStringLiteral("EL \"SOL\"");
        QTest::newRow("line break") << QStringLiteral("A\r\nB");
        QTest::newRow("blank at the start") << QStringLiteral(" 11");
        QTest::newRow("no-break space at the end") << QStringLiteral("11\u00A0");
        // A character that takes four bytes in UTF-8.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("CAJA \xF0\x9F\x92\xB0");
        // Unpaired surrogates: the test only needs the document and line() to turn them into the
        // same bytes.
        QTest::newRow("lone surrogates")
            << QString(QChar(0xDC00)) + QStringLiteral("X") + QChar(0xD800);
    }
    void documentBytesAreTheLinesText() {
        QFETCH(QString, text);
        // size() right after construction marks where the header ends, BOM included, as the
        // comparison below shows.
        CsvDocument document({QStringLiteral("Código"), QStringLiteral("N"), QStringLiteral("F")});
        const qsizetype headerEnd = document.size();
        // The fields are added in the same order as the list given to line() below, so the two
        // must match byte for byte.
        document.addText(text);
        document.addNumber(-42);
        document.addFlag(true);
        document.addPlain(QStringLiteral("Título"));
        document.addText(text);
        document.addFlag(false);
        document.endLine();
        QCOMPARE(document.bytes(0, headerEnd),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("Código;N;F\r\n").toUtf8());
        const QString line =
            CsvWriter::line({text, -42, true, QStringLiteral("Título"), text, false});
        // take() returns the whole document; past the header it must equal line() plus CR LF,
        // encoded as UTF-8.
        QCOMPARE(document.take().mid(headerEnd), (line + QStringLiteral("\r\n")).toUtf8());
    }

    // Text cells are protected whichever way they are written; the header,
    // numbers and fixed words never are. A document sent out in parts is
    // the document written whole.
    void protectsTextCellsOnly() {
        const QString formula = QStringLiteral("=1+2");
        // Header names starting with - or = go out as they are, with no apostrophe.
        CsvDocument document({QStringLiteral("-Saldo"), QStringLiteral("=B")});
        const qsizetype headerEnd = document.size();
        QCOMPARE(document.bytes(0, headerEnd), QByteArrayView("\xEF\xBB\xBF-Saldo;=B\r\n"));
        // Copied into a QByteArray of its own before clear(). The final comparison holds the
        // header only once, so clear() dropped it.
        QByteArray parts = document.bytes(0, headerEnd).toByteArray();
        document.clear();
        // addText and addValue on a string both protect the formula; addValue on a number,
        // addNumber and addPlain add no apostrophe here, even to -9.
        document.addText(formula);
        document.addValue(formula);
        document.addValue(-7);
        document.addNumber(-8);
        document.addPlain(QStringLiteral("-9"));
        document.endLine();
        parts += document.take();
        QCOMPARE(parts, QByteArray("\xEF\xBB\xBF-Saldo;=B\r\n'=1+2;'=1+2;-7;-8;-9\r\n"));
        // document() follows the same rule: the text is protected, and the double -1.5 is written
        // as -1,5.
        QCOMPARE(CsvWriter::document({QStringLiteral("=B")}, {{formula}, {-1.5}}),
                 QByteArray("\xEF\xBB\xBF=B\r\n'=1+2\r\n-1,5\r\n"));
    }

    // A document far larger than its first buffer: the text of its lines.
    void largeDocument() {
        QList<QVariantList> rows;
        QString expected = QStringLiteral("A;B\r\n");
        for (int i = 0; i < 20000; ++i) {
            const QVariantList row = {QStringLiteral("CUENTA Nº %1").arg(i), i};
            rows << row;
            // Each expected line is built with line(), so the document's bytes are checked against
            // it rather than against a fixed text.
            expected += CsvWriter::line(row) + QStringLiteral("\r\n");
        }
        const QByteArray bytes =
            CsvWriter::document({QStringLiteral("A"), QStringLiteral("B")}, rows);
        // Makes sure the output really passes 256 KiB.
        QVERIFY(bytes.size() > 256 * 1024);
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "test_csvwriter.moc"
