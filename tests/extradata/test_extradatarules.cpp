// The additional-data rules that need no screen: ranges and views, the range
// condition of the account lookup, and what a save writes for each box.

#include "dataerror.h"
#include "extradatafixture.h"
#include "extradatarules.h"

#include <QTest>

using namespace ExtraDataRules;

class TestExtraDataRules : public QObject {
    Q_OBJECT
private slots:
    void viewOfAnAccount_data();
    void viewOfAnAccount();
    void fieldsOfAView();
    void rangeCondition_data();
    void rangeCondition();
    void valueToWrite_data();
    void valueToWrite();
    void unreadableAmountIsRefused();
    void conversionMessageNamesTagAndField();
};

namespace {

void SetRanges(ExtraDataFixture& f, const QList<QStringList>& ranges) {
    f.db().execute(QStringLiteral("DELETE FROM TA_RANGOS_DATOS_ADIC"));
    for (const QStringList& r : ranges)
        f.db().execute(QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (\"CUENTA-DESDE\", "
                                      "\"CUENTA-HASTA\", Descripcion, Vista) VALUES (?, ?, ?, ?)"),
                       {r[0], r[1], r[2], r[3]});
}

} // namespace

// Bounds are inclusive and compared as text; with overlapping ranges the
// first row wins.
void TestExtraDataRules::viewOfAnAccount_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("view");
    QTest::newRow("inside as text: 115 in 1100..1199") << "115"
                                                       << "V1";
    QTest::newRow("outside as text: 12 after 1199") << "12"
                                                    << "";
    QTest::newRow("lower bound included") << "1100"
                                          << "V1";
    QTest::newRow("upper bound included") << "1199"
                                          << "V1";
    QTest::newRow("overlap: the first range wins") << "1155"
                                                   << "V1";
    QTest::newRow("trimmed code") << " 1100 "
                                  << "V1";
    QTest::newRow("trimmed bounds") << "3"
                                    << "V2";
    QTest::newRow("letters without regard to case") << "x5"
                                                    << "V4";
    QTest::newRow("in no range") << "9"
                                 << "";
}

void TestExtraDataRules::viewOfAnAccount() {
    QFETCH(QString, code);
    QFETCH(QString, view);
    ExtraDataFixture f;
    SetRanges(f, {{"1100", "1199", "A", " V1 "},
                  {"1150", "1160", "B", "V3"},
                  {" 2 ", "3 ", "C", "V2"},
                  {"X1", "X9", "D", "V4"}});
    QCOMPARE(VistaDeCuenta(code), view);
    SetRanges(f, {});
    QCOMPARE(VistaDeCuenta(code), QString());
}

void TestExtraDataRules::fieldsOfAView() {
    ExtraDataFixture f;
    f.db().execute(QStringLiteral(
        "INSERT INTO TA_VISTAS (NOMBRE, Campo) VALUES (' SOLO_CAT ', ' Categoría del cliente ')"));
    const QString list = CamposDeVista(QStringLiteral("SOLO_CAT"));
    QCOMPARE(list, QStringLiteral("|Categoría del cliente|"));
    QVERIFY(VistaMuestra(list, QStringLiteral("Categoría")));
    QVERIFY(VistaMuestra(list, QStringLiteral("CATEGORÍA")));
    QVERIFY(!VistaMuestra(list, QStringLiteral("Limite de Crédito")));
    QCOMPARE(CamposDeVista(QStringLiteral("NO_EXISTE")), QStringLiteral("|"));
    QCOMPARE(CamposDeVista(QStringLiteral("PROVEEDORES")),
             QStringLiteral("|Condición de Compra Venta|Categoría|"));
}

// The condition binds the bounds and selects the codes inside some range.
void TestExtraDataRules::rangeCondition_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataRules::rangeCondition() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    SetRanges(f, {});
    QVariantList binds;
    QCOMPARE(Rangos_Adicionales(binds), QString());
    QVERIFY(binds.isEmpty());

    SetRanges(f,
              {{"2101", "2101ZZZ", "Proveedores", "P"}, {"110301", "110301003", "Clientes", "C"}});
    const QString condition = Rangos_Adicionales(binds);
    QCOMPARE(condition,
             QStringLiteral(" (LTRIM(RTRIM(CODIGO))>= ? AND LTRIM(RTRIM(CODIGO))<= ? ) "
                            " OR "
                            " (LTRIM(RTRIM(CODIGO))>= ? AND LTRIM(RTRIM(CODIGO))<= ? ) "));
    QCOMPARE(binds, (QVariantList{"110301", "110301003", "2101", "2101ZZZ"}));
    QStringList codes;
    f.db().forEachRow(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE ") + condition +
                          QStringLiteral(" AND CODIGO LIKE '1103%' ORDER BY CODIGO"),
                      binds, [&](const Connection::Row& row) { codes << row.text(0).trimmed(); });
    QCOMPARE(codes, (QStringList{"110301", "110301001", "110301002", "110301003"}));
}

// What each box writes, by its data field first and then by its column's type.
void TestExtraDataRules::valueToWrite_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QVariant>("written");
    const QVariant null;
    QTest::newRow("code trimmed") << "CODIGO"
                                  << " 110301004 " << false << QVariant("110301004");
    QTest::newRow("blank code") << "codigo"
                                << "  " << false << null;
    // Codes as their tables spell them, so that plain joins find them.
    QTest::newRow("category trimmed") << "idcategoria"
                                      << " MAY " << false << QVariant("MAY");
    QTest::newRow("hidden category") << "IDCATEGORIA"
                                     << "MAY" << true << null;
    QTest::newRow("blank document type") << "DOCUMENTO_TIPO"
                                         << "   " << false << null;
    QTest::newRow("document type trimmed") << "DOCUMENTO_TIPO"
                                           << "80  " << false << QVariant("80");
    QTest::newRow("hidden condition") << "IDCOND_Cpra_Vta"
                                      << "CC" << true << null;
    QTest::newRow("text not trimmed") << "CALLE"
                                      << " Mitre " << false << QVariant(" Mitre ");
    QTest::newRow("text cut to the column")
        << "CALLE" << QString(35, u'x') << false << QVariant(QString(30, u'x'));
    QTest::newRow("blank text stays empty") << "PISO"
                                            << "" << false << QVariant("");
    // Amounts go to the column as exact machine text.
    QTest::newRow("amount, comma decimals") << "LIMITE_CREDITO"
                                            << "1.500,50" << false << QVariant("1500.5");
    QTest::newRow("amount, thousands alone") << "LIMITE_CREDITO"
                                             << "1.500" << false << QVariant("1500");
    QTest::newRow("amount, large")
        << "LIMITE_CREDITO"
        << "9.999.999.999.999,99" << false << QVariant("9999999999999.99");
    QTest::newRow("blank amount is not given") << "LIMITE_CREDITO"
                                               << " " << false << null;
    QTest::newRow("whole-number column") << "P_DIAS_ENTREGA"
                                         << "15" << false << QVariant("15");
}

void TestExtraDataRules::valueToWrite() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, hidden);
    QFETCH(QVariant, written);
    ExtraDataFixture f;
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC"), rs);
    const QVariant value = ValorAEscribir({field, text, hidden}, rs.field(field));
    QCOMPARE(value.isNull(), written.isNull());
    if (!written.isNull())
        QCOMPARE(value, written);
}

void TestExtraDataRules::unreadableAmountIsRefused() {
    ExtraDataFixture f;
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC"), rs);
    // Not the Argentine form, or more decimals than NUMERIC(15,2) holds.
    for (const char* text : {"abc", "1.50.0", "12,5,5", "0.5", "1,500.50", "2,125"}) {
        try {
            ValorAEscribir({QStringLiteral("LIMITE_CREDITO"), QString::fromLatin1(text), false},
                           rs.field(QStringLiteral("LIMITE_CREDITO")));
            QFAIL(text);
        } catch (const DataError& e) {
            QCOMPARE(e.number(), int(DataError::WrongType));
        }
    }
}

void TestExtraDataRules::conversionMessageNamesTagAndField() {
    const QString text = MensajeConversion(QString(), QStringLiteral("LIMITE_CREDITO"));
    QVERIFY(text.startsWith(QStringLiteral("Verifique las siguientes opciones: \r\n\r\n1) Ha "
                                           "ingresado letras donde debe ingresar numeros\r\n\r\n2) "
                                           "Debe ingresar una fecha y el formato es incorrecto"
                                           "\r\n\r\n")));
    QVERIFY(text.endsWith(QStringLiteral("En el campo: /LIMITE_CREDITO")));
    QVERIFY(MensajeConversion(QStringLiteral("TA_ESTADOS"), QStringLiteral("PROVINCIA"))
                .endsWith(QStringLiteral("En el campo: TA_ESTADOS/PROVINCIA")));
}

QTEST_MAIN(TestExtraDataRules)
#include "test_extradatarules.moc"
