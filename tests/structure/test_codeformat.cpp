/*
 * Data-driven QTest cases fix the behaviour of the account-code helpers. FormatCode and
 * AppendFormattedCode split a code at an AccountStructure's cumulative level ends. ParseWidth
 * turns parameter text into a 16-bit width, and StructureFromWidths sums six widths into ends and
 * totals. AdjustKey raises typed letters to capitals, and NextFreeCode picks the first unused
 * child code. Each `_data` slot feeds rows to the slot of the same name, and the local Structure
 * helper lets rows carry their widths as comma-separated text.
 */
#include "codeformat.h"

#include <QTest>
#include <stdexcept>

namespace {

// Builds a structure from text such as "1,2", which gives {1,2,0,0,0,0}: QStringList::value
// returns an empty string past the end, and toInt reads empty or non-numeric text as 0. Parts
// after the sixth are ignored.
AccountStructure Structure(const QString& widths) {
    std::array<qint16, 6> w{};
    const QStringList parts = widths.split(u',');
    for (int k = 0; k < 6; ++k)
        w[k] = static_cast<qint16>(parts.value(k).toInt());
    return StructureFromWidths(w);
}

} // namespace

class TestCodeFormat : public QObject {
    Q_OBJECT

private slots:
    void formatCode_data() {
        QTest::addColumn<QString>("widths");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("formatted");
        auto row = [](const char* name, const char* widths, const char* code, const char* out) {
            QTest::newRow(name) << QString(widths) << QString(code) << QString(out);
        };
        const char* w = "1,1,2,2,3,2"; // ends 1, 2, 4, 6, 9, 11
        row("level 1", w, "1", "1");
        row("level 2", w, "11", "1-1");
        row("inside level 3", w, "110", "1-1-0");
        row("level 3", w, "1101", "1-1-01");
        row("level 4", w, "110101", "1-1-01-01");
        // Nine characters reach end 9 exactly, so every level up to 5 gets its own piece: 1, 1,
        // 01, 01, 001.
        row("level 5", w, "110101001", "1-1-01-01-001");
        // Once a code goes past end 9, the rest is not split at end 11. Levels 5 and 6 print as
        // one piece, here "0010".
        row("inside level 6", w, "1101010010", "1-1-01-01-0010");
        row("level 6 joins level 5", w, "11010100101", "1-1-01-01-00101");
        // Characters past end 11 stay on that last piece: "001" + "01" + "7" gives "001017".
        row("longer than level 6", w, "110101001017", "1-1-01-01-001017");
        row("empty", w, "", "");
        row("blank only", w, " ", "");
        // Trimming goes by the code's full length: only codes no longer than level 1.
        row("one character trimmed", "3,1,2,2,3,2", " 1 ", "1");
        row("trimmed within level 1", "2,1,2,2,3,2", "1 ", "1");
        // " 1 " is three characters, longer than level 1's end of 1, so it is not trimmed and
        // splits into " ", "1", " ".
        row("blanks count in the length", w, " 1 ", " -1- ");
        row("longer keeps inner blanks", w, "1 0", "1- -0");
        row("longer keeps trailing blank", w, "11 ", "1-1- ");
        // The widths 1,0,2,2,3,2 give ends 1,1,3,5,8,10. The empty level 2 leaves a double dash,
        // and "4" falls in level 4.
        row("width 0 gives empty piece", "1,0,2,2,3,2", "1234", "1--23-4");
        // All ends are 0, so levels 1 to 4 are empty and the joined level 5 piece holds all of
        // "123", after four dashes.
        row("all widths 0", "0,0,0,0,0,0", "123", "----123");
        // The ends are 0,1,2,3,4,5, so the first piece is empty and the output starts with a dash.
        row("first width 0", "0,1,1,1,1,1", "12", "-1-2");
    }
    void formatCode() {
        QFETCH(QString, widths);
        QFETCH(QString, code);
        QFETCH(QString, formatted);
        QCOMPARE(FormatCode(code, Structure(widths)), formatted);
        // Appended to a buffer, after what it already holds.
        QString buffer = QStringLiteral("x;");
        AppendFormattedCode(buffer, code, Structure(widths));
        QCOMPARE(buffer, QStringLiteral("x;") + formatted);
    }

    void parseWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("plain") << "2" << 2;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blanks only") << "   " << 0;
        QTest::newRow("leading blanks") << "  3" << 3;
        QTest::newRow("tab and blank") << "\t 4" << 4;
        // Parsing stops at the first character that cannot continue a number.
        QTest::newRow("trailing text") << "3 digitos" << 3;
        QTest::newRow("non-numeric") << "tres" << 0;
        QTest::newRow("sign only") << "-" << 0;
        QTest::newRow("negative") << "-2" << -2;
        QTest::newRow("decimal down") << "2.4" << 2;
        // Halves round to the even neighbour: 2.5 becomes 2, 3.5 becomes 4, 0.5 becomes 0 and -1.5
        // becomes -2.
        QTest::newRow("half to even down") << "2.5" << 2;
        QTest::newRow("half to even up") << "3.5" << 4;
        QTest::newRow("half to zero") << "0.5" << 0;
        QTest::newRow("negative half") << "-1.5" << -2;
        QTest::newRow("leading point") << ".6" << 1;
        QTest::newRow("exponent") << "1E2" << 100;
        // An exponent mark with no digits after it is dropped, and the number before it stands.
        QTest::newRow("dangling exponent") << "2E" << 2;
        QTest::newRow("largest") << "32767" << 32767;
        QTest::newRow("smallest") << "-32768" << -32768;
        QTest::newRow("largest after rounding") << "32767.4" << 32767;
        // Only a point acts as a decimal separator, so a comma ends the number at 2.
        QTest::newRow("comma ends the number") << "2,5" << 2;
    }
    void parseWidth() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QCOMPARE(int(ParseWidth(text)), width);
    }

    // A value outside the qint16 range after rounding throws std::overflow_error. 32767.5 rounds
    // to the even 32768, one above the maximum.
    void parseWidthOverflow_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("above") << "32768";
        QTest::newRow("rounds above") << "32767.5";
        QTest::newRow("below") << "-32769";
        QTest::newRow("huge") << "1E400";
    }
    void parseWidthOverflow() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, ParseWidth(text));
    }

    void structureFromWidths() {
        const AccountStructure s = StructureFromWidths({1, 1, 2, 2, 3, 2});
        QCOMPARE(s.count, (std::array<qint16, 6>{1, 1, 2, 2, 3, 2}));
        // Each end is the running sum of the widths up to that level: 1, 1+1=2, 2+2=4, and so on
        // up to 11.
        QCOMPARE(s.end, (std::array<qint16, 6>{1, 2, 4, 6, 9, 11}));
        QCOMPARE(s.totalCount, qint16(11));
        QCOMPARE(s.totalEnd, qint16(11));
    }

    void structureOverflow_data() {
        QTest::addColumn<QString>("widths");
        // 32767+1 = 32768, 32000+1000 = 33000 and -32768-1 = -32769 each fall outside qint16,
        // although every single width fits.
        QTest::newRow("total above") << "32767,1,0,0,0,0";
        QTest::newRow("last level above") << "0,0,0,0,32000,1000";
        QTest::newRow("total below") << "-32768,-1,0,0,0,0";
    }
    void structureOverflow() {
        QFETCH(QString, widths);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Structure(widths));
    }

    void adjustKey_data() {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QChar>("passed");
        QTest::newRow("a to A") << QChar(u'a') << true << QChar(u'A');
        QTest::newRow("z to Z") << QChar(u'z') << true << QChar(u'Z');
        // Only a–z and the Spanish lower-case letters ñ, á, é, í, ó, ú and ü are raised.
        QTest::newRow("ñ to Ñ") << QChar(u'ñ') << true << QChar(u'Ñ');
        QTest::newRow("capital stays") << QChar(u'Q') << true << QChar(u'Q');
        QTest::newRow("digit stays") << QChar(u'7') << true << QChar(u'7');
        QTest::newRow("á to Á") << QChar(u'á') << true << QChar(u'Á');
        QTest::newRow("é to É") << QChar(u'é') << true << QChar(u'É');
        QTest::newRow("í to Í") << QChar(u'í') << true << QChar(u'Í');
        QTest::newRow("ó to Ó") << QChar(u'ó') << true << QChar(u'Ó');
        QTest::newRow("ú to Ú") << QChar(u'ú') << true << QChar(u'Ú');
        QTest::newRow("ü to Ü") << QChar(u'ü') << true << QChar(u'Ü');
        QTest::newRow("accented capital stays") << QChar(u'Ó') << true << QChar(u'Ó');
        // ß, ÿ, º and ı are lower-case too, but they pass unchanged.
        QTest::newRow("ß passes") << QChar(u'ß') << true << QChar(u'ß');
        QTest::newRow("ÿ passes") << QChar(u'ÿ') << true << QChar(u'ÿ');
        QTest::newRow("ordinal sign passes") << QChar(u'º') << true << QChar(u'º');
        // With the flag clear, every key passes as typed.
        QTest::newRow("flag clear: á") << QChar(u'á') << false << QChar(u'á');
        QTest::newRow("minus passes") << QChar(u'-') << true << QChar(u'-');
        QTest::newRow("backspace passes") << QChar(8) << true << QChar(8);
        QTest::newRow("dotless i passes") << QChar(u'ı') << true << QChar(u'ı');
        QTest::newRow("flag clear: a") << QChar(u'a') << false << QChar(u'a');
        QTest::newRow("flag clear: ñ") << QChar(u'ñ') << false << QChar(u'ñ');
    }
    void adjustKey() {
        QFETCH(QChar, typed);
        QFETCH(bool, upper);
        QFETCH(QChar, passed);
        QCOMPARE(AdjustKey(typed, upper), passed);
    }

    void nextFreeCode_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<bool>("letters");
        QTest::addColumn<QString>("free"); // empty: none
        // Candidates are the parent followed by a suffix that fills the remaining length, counted
        // up from 1. The first candidate not in the taken list wins.
        QTest::newRow("empty level") << "1101" << 6 << QStringList{} << false << "110101";
        QTest::newRow("after the taken ones")
            << "1101" << 6 << QStringList{"110101", "110102"} << false << "110103";
        QTest::newRow("a gap first")
            << "1101" << 6 << QStringList{"110102", "110103"} << false << "110101";
        // A two-digit suffix runs 01 to 09 and then carries to 10.
        QTest::newRow("carry into the tens")
            << "11" << 4
            << QStringList{"1101", "1102", "1103", "1104", "1105", "1106", "1107", "1108", "1109"}
            << false << "1110";
        // Only taken codes of the requested length that start with the parent block a candidate.
        QTest::newRow("other lengths and prefixes ignored")
            << "11" << 4 << QStringList{"1101", "110101", "1201"} << false << "1102";
        // A one-character suffix starts at 1 and stops at 9 without letters, so a full set of 1–9
        // has no free code.
        QTest::newRow("width one full")
            << "1" << 2 << QStringList{"11", "12", "13", "14", "15", "16", "17", "18", "19"}
            << false << "";
        QTest::newRow("width one, letters after nine")
            << "1" << 2 << QStringList{"11", "12", "13", "14", "15", "16", "17", "18", "19"} << true
            << "1A";
        QTest::newRow("letters taken too")
            << "1" << 2 << QStringList{"11", "12", "13", "14", "15", "16", "17", "18", "19", "1A"}
            << true << "1B";
        // A length that is not greater than the parent's leaves no room for a suffix, so nothing
        // is found.
        QTest::newRow("not below") << "1101" << 4 << QStringList{} << false << "";
    }
    void nextFreeCode() {
        QFETCH(QString, parent);
        QFETCH(int, length);
        QFETCH(QStringList, taken);
        QFETCH(bool, letters);
        QFETCH(QString, free);
        const std::optional<QString> found = NextFreeCode(parent, length, taken, letters);
        // No result maps to an empty string, which matches the "none" rows.
        QCOMPARE(found.value_or(QString()), free);
    }
};

QTEST_GUILESS_MAIN(TestCodeFormat)
#include "test_codeformat.moc"
