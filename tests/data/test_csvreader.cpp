// Files as a spreadsheet saves them, read back field by field.
#include "csvreader.h"
#include "csvwriter.h"

#include <QTest>

using Rows = QList<QStringList>;

class TestCsvReader : public QObject {
    Q_OBJECT

    static Rows fieldsOf(const CsvReader::Result& result) {
        // Keeps only the fields of each record, so these comparisons ignore row numbers;
        // readsWhatSpreadsheetsWrite checks those on their own.
        Rows rows;
        for (const CsvReader::Record& r : result.records)
            rows << r.fields;
        return rows;
    }

private slots:
    // Each row gives raw file bytes, the fields expected for each record and the spreadsheet row
    // number each record should carry.
    void readsWhatSpreadsheetsWrite_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("numbers");
        // The BOM must not end up in the first field, which reads "a"; here the separator is a
        // semicolon and CR LF ends each line.
        QTest::newRow("semicolons, CR LF, BOM")
            << QByteArray("\xEF\xBB\xBF"
                          "a;b\r\n1;Caja\r\n")
            << Rows{{"a", "b"}, {"1", "Caja"}} << QList<int>{1, 2};
        // The same fields with commas and LF line ends; the last record is kept though no line end
        // follows it.
        QTest::newRow("commas, LF, no final line end")
            << QByteArray("a,b\n1,Caja") << Rows{{"a", "b"}, {"1", "Caja"}} << QList<int>{1, 2};
        // A quoted field keeps separators, doubled quotes and line breaks;
        // the row after it is still numbered as a spreadsheet shows it.
        QTest::newRow("quoted fields")
            << QByteArray("a;b\n\"x;y\";\"dice \"\"hola\"\"\"\n\"dos\nlíneas\";z\nw;v\n")
            << Rows{{"a", "b"}, {"x;y", "dice \"hola\""}, {"dos\nlíneas", "z"}, {"w", "v"}}
            << QList<int>{1, 2, 3, 4};
        // Blank lines are skipped but still counted: a;b is row 1, the empty line is row 2 and 1;c
        // is row 3. The lone ";" on row 4 is a record of two empty fields, not a blank line, and
        // the trailing blank line adds nothing.
        QTest::newRow("blank lines are no rows")
            << QByteArray("a;b\n\n1;c\n;\n\n") << Rows{{"a", "b"}, {"1", "c"}, {"", ""}}
            << QList<int>{1, 3, 4};
        // These bytes are not valid UTF-8, so the reader picks another encoding; the expected text
        // shows them read as Latin-1.
        QTest::newRow("Latin-1 detected") << QByteArray("C\xF3"
                                                        "digo;A\xF1o\n")
                                          << Rows{{"Código", "Año"}} << QList<int>{1};
        // Windows programs write "Latin-1" with the euro, dashes and curly
        // quotes where Latin-1 has control characters.
        QTest::newRow("Windows-1252 detected")
            << QByteArray("a\n\x80 5 \x96 \x93"
                          "caja\x94 \x85\n")
            << Rows{{"a"}, {"€ 5 – “caja” …"}} << QList<int>{1, 2};
    }
    // Reads with no encoding given, so the reader chooses one from the bytes. Then checks that
    // there is no error, the fields, and the row number of every record in order.
    void readsWhatSpreadsheetsWrite() {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        QFETCH(QList<int>, numbers);
        const CsvReader::Result result = CsvReader::read(bytes);
        QCOMPARE(result.error, QString());
        QCOMPARE(fieldsOf(result), rows);
        QList<int> got;
        for (const CsvReader::Record& r : result.records)
            got << r.row;
        QCOMPARE(got, numbers);
    }

    // Round trip through CsvWriter::document: the header comes back first, true as Sí and 5 as 5.
    // A leading blank, a separator, quotes and a CR LF inside a field all survive.
    void readsBackTheWriter() {
        const QList<QVariantList> rows{{QStringLiteral(" sangría"), QStringLiteral("a;b"), true},
                                       {QStringLiteral("\"x\""), QStringLiteral("ñ\r\nü"), 5}};
        const CsvReader::Result result =
            CsvReader::read(CsvWriter::document({"Uno", "Dos", "Tres"}, rows));
        QCOMPARE(
            fieldsOf(result),
            (Rows{{"Uno", "Dos", "Tres"}, {" sangría", "a;b", "Sí"}, {"\"x\"", "ñ\r\nü", "5"}}));
        // Texts a spreadsheet would evaluate, protected and read back as they were.
        const QStringList names = {"=HYPERLINK(\"x\")",
                                   "+54 11 4444",
                                   "-2+3",
                                   "@SUMA(1;2)",
                                   "'=A",
                                   "\tTAB",
                                   "\rCR",
                                   "'A",
                                   "A=B"};
        QList<QVariantList> named;
        for (const QString& name : names)
            named << QVariantList{name};
        const QByteArray written = CsvWriter::document({"Nombre"}, named);
        Rows expected{{"Nombre"}};
        for (const QString& name : names)
            expected << QStringList{name};
        // The writer adds an apostrophe to texts that start with a formula sign, a tab or a CR. It
        // adds one more before apostrophes that lead to such a sign, as in '=A. Reading must take
        // exactly that one off.
        QCOMPARE(fieldsOf(CsvReader::read(written)), expected);
    }

    // The writer's apostrophe comes off, once, whether the field is quoted or
    // not (a spreadsheet that saves the file again drops the quotes); any
    // other apostrophe stays. What the writer wrote reads back exactly.
    void undoesTheProtectionExactly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QByteArray("'=1+2;'+54;'-2;'@A;'\tB\n")
                               << QStringList{"=1+2", "+54", "-2", "@A", "\tB"};
        // The apostrophe sits inside the quotes and still comes off; the CR after it is kept.
        QTest::newRow("quoted") << QByteArray("\"'=1+2\";\"'@SUMA(1;2)\";\"'\rC\"\n")
                                << QStringList{"=1+2", "@SUMA(1;2)", "\rC"};
        // ''=1 loses one apostrophe and gives '=1; '''-2 gives ''-2.
        QTest::newRow("one of many apostrophes")
            << QByteArray("''=1;'''-2\n") << QStringList{"'=1", "''-2"};
        // Left alone: an apostrophe before a letter, two apostrophes with nothing after them, a
        // formula sign with no apostrophe, an apostrophe not at the start, and one followed by a
        // blank.
        QTest::newRow("other apostrophes stay")
            << QByteArray("'A;'';=1;A'=1;' =1\n") << QStringList{"'A", "''", "=1", "A'=1", "' =1"};
    }
    void undoesTheProtectionExactly() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);
        const CsvReader::Result result = CsvReader::read(bytes);
        QCOMPARE(result.error, QString());
        QCOMPARE(fieldsOf(result), Rows{fields});
    }

    // Each row gives bytes the reader must refuse, the encoding to read them with, and the
    // spreadsheet row the error must name.
    void refusesWhatItCannotRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("row");
        // The quote opened on row 2 is never closed; the error names row 2, where it opened, not
        // the end of the file.
        QTest::newRow("quote left open") << QByteArray("a;b\n1;\"Caja\n2;x\n") << 0 << 2;
        QTest::newRow("text after a closing quote") << QByteArray("a;b\n\"1\"x;y\n") << 0 << 2;
        QTest::newRow("quote inside a plain field") << QByteArray("a;b\n1;Ca\"ja\n") << 0 << 2;
        // The size 8 is given because the literal holds NUL bytes, which would otherwise end the
        // array at the first of them.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                              "a\0;\0b\0",
                                              8)
                                << 0 << 1;
        // UTF-8 is forced, so the byte that is not valid UTF-8 is an error, reported on row 3
        // where it stands.
        QTest::newRow("Latin-1 read as UTF-8")
            << QByteArray("a;b\n1;Caja\n2;Cami\xF3n\n") << int(CsvReader::Encoding::Utf8) << 3;
        // The row a spreadsheet shows: a line break inside quotes is no new
        // row, and CR alone ends one.
        QTest::newRow("bad UTF-8 after a quoted line break")
            << QByteArray("a;b\n1;\"Ca\nja\"\n2;Cami\xF3n\n") << int(CsvReader::Encoding::Utf8)
            << 3;
        // With CR alone as line end, the line holding the bad byte starts after the second CR, so
        // it is row 3.
        QTest::newRow("bad UTF-8 in a CR-only file")
            << QByteArray("a;b\r1;Caja\r2;Cami\xF3n\r") << int(CsvReader::Encoding::Utf8) << 3;
    }
    void refusesWhatItCannotRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(int, row);
        const CsvReader::Result result =
            CsvReader::read(bytes, static_cast<CsvReader::Encoding>(encoding));
        // Only that an error exists and the row it names are checked, not its wording.
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.errorRow, row);
    }
};

QTEST_GUILESS_MAIN(TestCsvReader)
#include "test_csvreader.moc"
