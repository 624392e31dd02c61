// The additional-data rules that need no screen: ranges and views, the range
// condition of the account lookup, and what a save writes for each box.

#include "dataerror.h"
#include "extradatafixture.h"
#include "extradatarules.h"

#include <QTest>

using namespace ExtraDataRules;

// Each private slot is a Qt Test case, and a slot whose name ends in _data fills the table of rows
// that its namesake is then run once for, each value read back there with QFETCH.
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
    void amountMessageSaysWhatToType_data();
    void amountMessageSaysWhatToType();
    void gridNumbersReadAsTheBoxes_data();
    void gridNumbersReadAsTheBoxes();
    // The rows come from the fixture's kindRows, so decimalsReadFromTheDatabase runs once per
    // database kind listed there and reads its kind with EXTRA_FETCH_KIND.
    void decimalsReadFromTheDatabase_data() { ExtraDataFixture::kindRows(); }
    void decimalsReadFromTheDatabase();
};

namespace {

// Replaces the whole range table with the given rows, so each case sees only its own ranges; an
// empty list leaves the table empty.
void SetRanges(ExtraDataFixture& f, const QList<QStringList>& ranges) {
    f.db().execute(QStringLiteral("DELETE FROM TA_RANGOS_DATOS_ADIC"));
    // Each row must hold at least four strings, read as from-bound, to-bound, description and
    // view; the bound columns are quoted because their names contain a hyphen.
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
    // "115" lies inside only when compared as text: after the shared "11", '5' sorts after the '0'
    // of "1100" and before the '9' of "1199"; as numbers it would be far below.
    QTest::newRow("inside as text: 115 in 1100..1199") << "115"
                                                       << "V1";
    // As text "12" sorts after "1199" because '2' is greater than '1', so no range holds it.
    QTest::newRow("outside as text: 12 after 1199") << "12"
                                                    << "";
    QTest::newRow("lower bound included") << "1100"
                                          << "V1";
    QTest::newRow("upper bound included") << "1199"
                                          << "V1";
    // "1155" lies in both 1100..1199 (view V1) and 1150..1160 (view V3); V1 is expected, from the
    // row inserted first.
    QTest::newRow("overlap: the first range wins") << "1155"
                                                   << "V1";
    // The padded code still finds V1, and the stored view " V1 " comes back as "V1", so both sides
    // are trimmed.
    QTest::newRow("trimmed code") << " 1100 "
                                  << "V1";
    // "3" only matches the third range once its stored bounds " 2 " and "3 " are trimmed.
    QTest::newRow("trimmed bounds") << "3"
                                    << "V2";
    // "x5" against "X1".."X9" expects V4, so letters are compared without regard to case.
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
    // After the ranges are emptied, the same code that matched above must yield an empty view.
    QCOMPARE(VistaDeCuenta(code), view);
    SetRanges(f, {});
    QCOMPARE(VistaDeCuenta(code), QString());
}

void TestExtraDataRules::fieldsOfAView() {
    ExtraDataFixture f;
    f.db().execute(QStringLiteral(
        "INSERT INTO TA_VISTAS (NOMBRE, Campo) VALUES (' SOLO_CAT ', ' Categoría del cliente ')"));
    // Both the stored view name and field are padded and must be trimmed; the result is
    // pipe-delimited with a pipe at each end, so "|" alone means a view with no fields.
    const QString list = CamposDeVista(QStringLiteral("SOLO_CAT"));
    QCOMPARE(list, QStringLiteral("|Categoría del cliente|"));
    // The shorter "Categoría" is accepted for the stored "Categoría del cliente", in any case,
    // while a field absent from the list is refused.
    QVERIFY(VistaMuestra(list, QStringLiteral("Categoría")));
    QVERIFY(VistaMuestra(list, QStringLiteral("CATEGORÍA")));
    QVERIFY(!VistaMuestra(list, QStringLiteral("Limite de Crédito")));
    QCOMPARE(CamposDeVista(QStringLiteral("NO_EXISTE")), QStringLiteral("|"));
    // PROVEEDORES is not inserted here, so its two fields come from the fixture's own data.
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
    // With no ranges the condition must be an empty string and binds must stay empty.
    SetRanges(f, {});
    QVariantList binds;
    QCOMPARE(Rangos_Adicionales(binds), QString());
    QVERIFY(binds.isEmpty());

    SetRanges(f,
              {{"2101", "2101ZZZ", "Proveedores", "P"}, {"110301", "110301003", "Clientes", "C"}});
    // binds is filled through the reference, one from-bound and one to-bound per range, matching
    // the placeholders in order.
    const QString condition = Rangos_Adicionales(binds);
    QCOMPARE(condition,
             QStringLiteral(" (LTRIM(RTRIM(CODIGO))>= ? AND LTRIM(RTRIM(CODIGO))<= ? ) "
                            " OR "
                            " (LTRIM(RTRIM(CODIGO))>= ? AND LTRIM(RTRIM(CODIGO))<= ? ) "));
    // The binds follow the ranges sorted by from-bound as text ("110301" before "2101"), not the
    // order the rows were inserted.
    QCOMPARE(binds, (QVariantList{"110301", "110301003", "2101", "2101ZZZ"}));
    QStringList codes;
    // The condition is spliced into a real query on each kind to prove it selects: only codes
    // under 1103 from "110301" to "110301003" inclusive come back.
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
    // A default QVariant is null; for rows expecting it, only nullness is compared.
    const QVariant null;
    QTest::newRow("code trimmed") << "CODIGO"
                                  << " 110301004 " << false << QVariant("110301004");
    // The field name "codigo" is lower case, so fields are matched without regard to case.
    QTest::newRow("blank code") << "codigo"
                                << "  " << false << null;
    // Codes as their tables spell them, so that plain joins find them.
    QTest::newRow("category trimmed") << "idcategoria"
                                      << " MAY " << false << QVariant("MAY");
    // A hidden code box writes null even though text was typed.
    QTest::newRow("hidden category") << "IDCATEGORIA"
                                     << "MAY" << true << null;
    QTest::newRow("blank document type") << "DOCUMENTO_TIPO"
                                         << "   " << false << null;
    QTest::newRow("document type trimmed") << "DOCUMENTO_TIPO"
                                           << "80  " << false << QVariant("80");
    QTest::newRow("hidden condition") << "IDCOND_Cpra_Vta"
                                      << "CC" << true << null;
    // Text columns keep their spaces; the 35-character entry is cut to 30, the width of the CALLE
    // column.
    QTest::newRow("text not trimmed") << "CALLE"
                                      << " Mitre " << false << QVariant(" Mitre ");
    QTest::newRow("text cut to the column")
        << "CALLE" << QString(35, u'x') << false << QVariant(QString(30, u'x'));
    // A blank text writes an empty string, not null, unlike blank codes and blank amounts.
    QTest::newRow("blank text stays empty") << "PISO"
                                            << "" << false << QVariant("");
    // Amounts go to the column as exact machine text.
    QTest::newRow("amount, comma decimals") << "LIMITE_CREDITO"
                                            << "1.500,50" << false << QVariant("1500.5");
    QTest::newRow("amount, thousands alone") << "LIMITE_CREDITO"
                                             << "1.500" << false << QVariant("1500");
    // Thirteen whole digits plus two decimals still fit NUMERIC(15,2), and the value is kept as
    // text, so no digit is lost.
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
    // The box is given as field, text and hidden; the column's FieldInfo from an open recordset
    // supplies the type and size the text is judged by.
    const QVariant value = ValorAEscribir({field, text, hidden}, rs.field(field));
    // Nullness is compared first, so a null expectation passes whatever type the returned variant
    // carries.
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
    // An empty table name still leaves the slash, giving "En el campo: /LIMITE_CREDITO".
    const QString text = MensajeConversion(QString(), QStringLiteral("LIMITE_CREDITO"));
    QVERIFY(text.startsWith(QStringLiteral("Verifique las siguientes opciones: \r\n\r\n1) Ha "
                                           "ingresado letras donde debe ingresar numeros\r\n\r\n2) "
                                           "Debe ingresar una fecha y el formato es incorrecto"
                                           "\r\n\r\n")));
    QVERIFY(text.endsWith(QStringLiteral("En el campo: /LIMITE_CREDITO")));
    QVERIFY(MensajeConversion(QStringLiteral("TA_ESTADOS"), QStringLiteral("PROVINCIA"))
                .endsWith(QStringLiteral("En el campo: TA_ESTADOS/PROVINCIA")));
}

void TestExtraDataRules::amountMessageSaysWhatToType_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("message");
    // This hint is appended to every message that shows how to type the amount, but not to the
    // too-many-decimals ones.
    const QString how = QStringLiteral(" (coma antes de los decimales, punto entre los miles)");
    // decimals 2 adds "el campo admite 2 decimales", -1 in the next row adds no decimals clause,
    // and 0 adds "no admite decimales".
    QTest::newRow("point decimal")
        << "0.5" << 2
        << "El campo Límite de Crédito no puede leer el importe \"0.5\": "
           "escriba 0,5" +
               how + "; el campo admite 2 decimales.";
    QTest::newRow("both the other way") << "1,500.50" << -1
                                        << "El campo Límite de Crédito no puede leer el importe "
                                           "\"1,500.50\": escriba 1.500,50" +
                                               how + ".";
    // "1.50.000" gets no corrected spelling, only the example 1.500,50.
    QTest::newRow("no guess") << "1.50.000" << 0
                              << "El campo Límite de Crédito no puede leer el importe "
                                 "\"1.50.000\": escriba un importe como 1.500,50" +
                                     how + "; el campo no admite decimales.";
    // The typed spaces are trimmed in the message; three decimals are counted against two, and the
    // next row shows the singular "1 decimal".
    QTest::newRow("too many decimals")
        << " 2,125 " << 2
        << "El importe \"2,125\" del campo Límite de Crédito tiene 3 "
           "decimales: el campo admite 2 decimales.";
    QTest::newRow("one decimal") << "2,15" << 1
                                 << "El importe \"2,15\" del campo Límite de Crédito tiene 2 "
                                    "decimales: el campo admite 1 decimal.";
}

void TestExtraDataRules::amountMessageSaysWhatToType() {
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(QString, message);
    QCOMPARE(MensajeImporte(QStringLiteral("Límite de Crédito"), typed, decimals), message);
}

// The grid reads a number as an amount box does: "1.500" is fifteen hundred.
void TestExtraDataRules::gridNumbersReadAsTheBoxes_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    // An invalid QVariant marks a row NumeroDeGrilla must refuse by throwing; the blank row's
    // valid but null QString expects a null result.
    QTest::addColumn<QVariant>("written"); // invalid: refused
    QTest::newRow("thousands, whole column") << "P_DIAS_ENTREGA"
                                             << "1.500" << QVariant("1500");
    QTest::newRow("decimals into a whole column") << "P_DIAS_ENTREGA"
                                                  << "1,5" << QVariant();
    QTest::newRow("point decimal") << "P_DIAS_ENTREGA"
                                   << "1.5" << QVariant();
    QTest::newRow("blank") << "P_DIAS_ENTREGA"
                           << " " << QVariant(QMetaType::fromType<QString>());
}

void TestExtraDataRules::gridNumbersReadAsTheBoxes() {
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QVariant, written);
    ExtraDataFixture f;
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC"), rs);
    // Both refused rows, "1,5" and "1.5", must throw WrongType with a description naming the
    // column and saying "no admite decimales".
    try {
        const QVariant value = NumeroDeGrilla(typed, rs.field(column));
        // Reaching here means the value was accepted, which only a valid expectation allows.
        QVERIFY(written.isValid());
        QCOMPARE(value.isNull(), written.isNull());
        if (!written.isNull())
            QCOMPARE(value, written);
    } catch (const DataError& e) {
        QVERIFY2(!written.isValid(), qPrintable(e.description()));
        QCOMPARE(e.number(), int(DataError::WrongType));
        QVERIFY(e.description().contains(column, Qt::CaseInsensitive));
        QVERIFY(e.description().contains(QStringLiteral("no admite decimales")));
    }
}

// A column declared with three decimals takes three, on every kind.
void TestExtraDataRules::decimalsReadFromTheDatabase() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    // The column is dropped and re-added with scale 3, so DecimalesDe must take the scale from the
    // database's column on each kind.
    f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTASADIC DROP COLUMN LIMITE_CREDITO"));
    f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTASADIC ADD LIMITE_CREDITO NUMERIC(15,3)"));
    RecordSet rs;
    SessionInfo::instance().OpenRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC"), rs);
    const FieldInfo column = rs.field(QStringLiteral("LIMITE_CREDITO"));
    QCOMPARE(DecimalesDe(column), 3);
    // "2,125" is written as "2.125" with all three decimals, and 2.125 is shown back as "2,125".
    QCOMPARE(
        ValorAEscribir({QStringLiteral("LIMITE_CREDITO"), QStringLiteral("2,125"), false}, column),
        QVariant(QStringLiteral("2.125")));
    QCOMPARE(ImporteAMostrar(2.125, column), QStringLiteral("2,125"));
}

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestExtraDataRules)
#include "test_extradatarules.moc"
