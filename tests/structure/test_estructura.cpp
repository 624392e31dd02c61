/*
 * Tests the global structure state: Estructura, filled by CargarDigitos from the six digit
 * parameters in SystemParams, with ends added by CargarPosiciones. It also covers FormatearCuenta
 * and AjustarTecla, which follows the global SoloMayusculas flag.
 */
#include "estructura.h"
#include "session.h"
#include "systemparams.h"

#include <QTest>
#include <stdexcept>

namespace {

// Parameter names in level order. SetWidths writes an empty value for any level the list leaves
// out.
const QStringList kWidthNames = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                                 "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};

void SetWidths(const QStringList& widths) {
    for (int k = 0; k < 6; ++k)
        SystemParams::instance().SetParam(kWidthNames[k], widths.value(k));
}

} // namespace

class TestEstructura : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before every slot, so widths or a structure that a slot changes do not carry
    // into the next one.
    void init() {
        Estructura = AccountStructure{};
        SetWidths({"1", "1", "2", "2", "3", "2"});
    }

    void loadsCountsAndEnds() {
        CargarDigitos();
        CargarPosiciones();
        QCOMPARE(Estructura.count, (std::array<qint16, 6>{1, 1, 2, 2, 3, 2}));
        QCOMPARE(Estructura.totalCount, qint16(11));
        QCOMPARE(Estructura.end, (std::array<qint16, 6>{1, 2, 4, 6, 9, 11}));
        QCOMPARE(Estructura.totalEnd, qint16(11));
        // LevelEnd is 1-based and must agree with the loaded end of each level.
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(SystemParams::instance().LevelEnd(k), Estructura.end[k - 1]);
    }

    void missingOrTextWidthCountsAsZero() {
        // " 2" gives 2 and "2.5" rounds half to even, giving 2. The empty text and "dos" read as
        // 0.
        SetWidths({" 2", "", "dos", "2.5", "3", "2"});
        CargarDigitos();
        CargarPosiciones();
        QCOMPARE(Estructura.count, (std::array<qint16, 6>{2, 0, 0, 2, 3, 2}));
        QCOMPARE(Estructura.end, (std::array<qint16, 6>{2, 2, 2, 4, 7, 9}));
    }

    // The structure is read again on every call, so a changed parameter shows at once.
    void formatearCuentaReadsTheParametersEachTime() {
        QCOMPARE(FormatearCuenta("11010100101"), QStringLiteral("1-1-01-01-00101"));
        SetWidths({"2", "2", "2", "2", "2", "2"});
        // The widths are all 2, so the ends are 2 to 12. Eleven characters pass end 10, so levels
        // 5 and 6 join as "101".
        QCOMPARE(FormatearCuenta("11010100101"), QStringLiteral("11-01-01-00-101"));
        QCOMPARE(Estructura.totalEnd, qint16(12));
    }

    void overflowLeavesTheStructureAsItWas() {
        CargarDigitos();
        CargarPosiciones();
        const AccountStructure before = Estructura;
        SetWidths({"32767", "1", "0", "0", "0", "0"});
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, CargarDigitos());
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, CargarPosiciones());
        // 40000 is beyond qint16 on its own, before any sum.
        SetWidths({"40000", "1", "0", "0", "0", "0"});
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, FormatearCuenta("11"));
        QCOMPARE(Estructura.count, before.count);
        QCOMPARE(Estructura.end, before.end);
        QCOMPARE(SystemParams::instance().LevelEnd(1), before.end[0]);
    }

    void ajustarTecla_data() {
        QTest::addColumn<bool>("soloMayusculas");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("passed");
        QTest::newRow("a") << true << int('a') << int('A');
        QTest::newRow("ñ") << true << 0xF1 << 0xD1;
        QTest::newRow("á") << true << 0xE1 << 0xC1;
        QTest::newRow("ó") << true << 0xF3 << 0xD3;
        QTest::newRow("minus") << true << int('-') << int('-');
        QTest::newRow("enter") << true << 13 << 13;
        QTest::newRow("flag clear") << false << int('a') << int('a');
        QTest::newRow("flag clear ñ") << false << 0xF1 << 0xF1;
    }
    void ajustarTecla() {
        QFETCH(bool, soloMayusculas);
        QFETCH(int, key);
        QFETCH(int, passed);
        // SoloMayusculas is a global, so it is set back to false after the check.
        SoloMayusculas = soloMayusculas;
        QCOMPARE(AjustarTecla(key), passed);
        SoloMayusculas = false;
    }
};

QTEST_GUILESS_MAIN(TestEstructura)
#include "test_estructura.moc"
