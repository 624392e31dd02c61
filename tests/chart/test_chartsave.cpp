// Save, delete and logical drop of an account on the chart screen, and the
// sub-ledger and additional-data ranges a code falls in.

#include "chartfixture.h"
#include "estructura.h"

#include "bars.h"
#include "extradatascreen.h"
#include "fieldbox.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

using namespace chartops;

namespace {

using Account = ChartFixture::Account;

// A small chart: widths 1,1,2,2,3,2 (ends 1,2,4,6,9,11), period 2024.
void LoadChart(ChartFixture& f) {
    // PERIODO 2024 makes PeriodoActual read 2024, which is checked at 1246. It decides whether a
    // journal line counts as the current period or an earlier one.
    f.setParam(QStringLiteral("PERIODO"), QStringLiteral("2024"));
    AddCashAndBanks(f);
}

// SELECT 1 gives a null value when no row matches, so a non-null value means the code is on file.
bool AccountExists(ChartFixture& f, const QString& code) {
    return !f.db()
                .scalar(QStringLiteral("SELECT 1 FROM MA_CUENTAS WHERE CODIGO = ?"), {code})
                .isNull();
}

// The static counter gives each inserted line its own NUMERO across the whole run, since it is
// never reset between tests. RENGLON is always 1, the date is fixed, and the opening flag is
// stored as 1 or 0.
void AddLine(ChartFixture& f, const QString& account, const QString& period, double amount,
             bool opening) {
    static int number = 0;
    ++number;
    f.db().execute(
        QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, "
                       "CUENTA, Importe, ES_SALDO_APERTURA) VALUES (?, 1, ?, ?, ?, ?, ?)"),
        {number, QStringLiteral("2024-01-02"), period, account, amount, opening ? 1 : 0});
}

// Inserts one cash-flow detail row, CF1, tied to the account. Tests call it for two accounts in a
// row, so the table takes repeated Codigo values.
void AddCashDetail(ChartFixture& f, const QString& account) {
    f.db().execute(QStringLiteral("INSERT INTO \"MA_CASH-DETALLE\" (Codigo, nombre, CUENTA) "
                                  "VALUES ('CF1', 'COBROS', ?)"),
                   {account});
}

// The table name holds a hyphen, so it is quoted in both SQL helpers.
int CashDetailLines(ChartFixture& f, const QString& account) {
    return f.db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"MA_CASH-DETALLE\" WHERE CUENTA = ?"),
                {account})
        .toInt();
}

// Expected text when a delete turns into a drop, because journal lines refer to the account.
const QString kDroppedInstead =
    QStringLiteral("La cuenta tiene movimientos y no puede eliminarse: quedó dada de baja.");

// Collects only message-kind calls, in the order shown. Comparing the result to an empty list
// shows that the operator was told nothing.
QStringList MessageTexts(ChartFixture& f) {
    QStringList texts;
    for (const auto& c : f.dialogs().messages())
        texts << c.message.text;
    return texts;
}

} // namespace

// Most cases run once per database kind. kindRows and kinds() supply the rows, CHART_FETCH_KIND
// reads them back, and every case builds its own fixture from that kind.
class TestChartSave : public QObject {
    Q_OBJECT
private slots:
    void newPostableAccount_data();
    void newPostableAccount();
    void parentPrefixLeftInCodeBox_data();
    void parentPrefixLeftInCodeBox();
    void titleSaveKeepsDisabledFlags_data();
    void titleSaveKeepsDisabledFlags();
    void refusals_data();
    void refusals();
    void indexWithoutSelection_data();
    void indexWithoutSelection();
    void wrongTypedValueNamesItsBox_data();
    void wrongTypedValueNamesItsBox();
    void changedByAnotherOperator_data();
    void changedByAnotherOperator();
    void createdByAnotherOperator_data();
    void createdByAnotherOperator();
    void extraDataQuestion_data();
    void extraDataQuestion();
    void deleteFreshAccountWithCashFlow_data();
    void deleteFreshAccountWithCashFlow();
    void deleteDeclined_data();
    void deleteDeclined();
    void deleteOfUnsavedCode();
    void deleteRefusedForLowerLevel_data();
    void deleteRefusedForLowerLevel();
    void deleteRefusedForSubledger_data();
    void deleteRefusedForSubledger();
    void referredAccount_data();
    void referredAccount();
    void deleteActsOnTheAccountShown_data();
    void deleteActsOnTheAccountShown();
    void otherExistingCodeTypedOverShownAccount_data();
    void otherExistingCodeTypedOverShownAccount();
    void subledgerCoverage_data();
    void subledgerCoverage();
    void extraDataView_data();
    void extraDataView();
    void extraDataViewWithoutRanges();
};

void TestChartSave::newPostableAccount_data() {
    ChartFixture::kindRows();
}

// Rubro_Imputable SI lets a postable code stand under a third-level code. 1102 is not on file, so
// typing it marks a new record.
void TestChartSave::newPostableAccount() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    f.setParam(QStringLiteral("Rubro_Imputable"), QStringLiteral("SI"));
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("1102"));
    QVERIFY(s.EsNuevo);
    TypeName(s, QStringLiteral("INVERSIONES"));
    f.dialogs().clear();
    Command(s, "GRABAR");

    QCOMPARE(MessageTexts(f), QStringList());
    QCOMPARE(Column(f, "1102", "DESCRIPCION").toString(), QStringLiteral("INVERSIONES"));
    QCOMPARE(Column(f, "1102", "TITULO").toInt(), 0);
    // The check digit stored must equal SystemParams::CheckDigit for the code. An insert sets the
    // recording stamp and leaves the modification stamp null.
    QCOMPARE(Column(f, "1102", "dv").toInt(), SystemParams::instance().CheckDigit("1102"));
    QVERIFY(!Column(f, "1102", "fechahora_grabacion").toString().isEmpty());
    QVERIFY(Column(f, "1102", "fechahora_modificacion").isNull());
    QCOMPARE(Column(f, "1102", "Dada_De_Baja").toInt(), 0);
    // No additional-data range: the view type is the empty text, not Null.
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO = '1102' "
                                        "AND TipoVista = ''"))
                 .toInt(),
             1);
    // After the save, the code box keeps the parent prefix. 1102 has 4 characters and the level
    // above ends at 2, so "11" is shown as "1-1". The description empties and the screen returns
    // to browse mode.
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1"));
    QCOMPARE(s.txtFields[1]->text(), QString());
    QVERIFY(!s.EsNuevo);
    QVERIFY(!s.HayError);
    QVERIFY(CuentaActual.isEmpty());
    QVERIFY(s.NavBar1->isVisible()); // browse mode again
}

// Each row pairs a new code with the text the box should keep: the code cut at the end of the
// level above. For example, 110109002 (nine characters, fifth level) keeps 110109. For a
// second-level code the box is expected empty, not "1".
void TestChartSave::parentPrefixLeftInCodeBox_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prefix");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: second level", name) << kind << "12"
                                                << "";
        QTest::addRow("%s: third level", name) << kind << "1102"
                                               << "11";
        QTest::addRow("%s: fourth level", name) << kind << "110103"
                                                << "1101";
        QTest::addRow("%s: fifth level", name) << kind << "110109002"
                                               << "110109";
        QTest::addRow("%s: sixth level", name) << kind << "11010100101"
                                               << "110101001";
    }
}

void TestChartSave::parentPrefixLeftInCodeBox() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, code);
    QFETCH(QString, prefix);
    ChartFixture f(kind);
    LoadChart(f);
    f.setParam(QStringLiteral("Rubro_Imputable"), QStringLiteral("SI"));
    // Puts 110109 and 110101001 on file, so the fifth- and sixth-level rows each have their
    // parent.
    f.addAccounts({{"110109", "OTROS", true}, {"110101001", "CAJA CHICA", true}});
    ChartScreen& s = f.open();

    TypeCode(s, code);
    TypeName(s, QStringLiteral("NUEVA"));
    Command(s, "GRABAR");

    // On failure, the message lists every dialog text the save produced.
    QVERIFY2(AccountExists(f, code), qPrintable(MessageTexts(f).join(" | ")));
    // Shown formatted, as every code on the screen.
    QCOMPARE(s.txtFields[0]->text(), FormatearCuenta(prefix));
}

void TestChartSave::titleSaveKeepsDisabledFlags_data() {
    ChartFixture::kindRows();
}

// An existing postable account is switched to title by clicking OptTipoCuenta[1], then saved.
void TestChartSave::titleSaveKeepsDisabledFlags() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    f.setParam(QStringLiteral("USA BIENES DE USO"), QStringLiteral("SI"));
    Account a{"110103", "VALORES", false, 7, true, 3, true, false, true, true};
    f.addAccount(a);
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("110103"));
    QVERIFY(s.EsExistente);
    QVERIFY(s.ChkBloqueo->isChecked());
    QVERIFY(s.ChkBdu->isChecked());
    QVERIFY(s.optLibros[2]->isChecked());
    QTest::mouseClick(s.OptTipoCuenta[1], Qt::LeftButton);
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
    Command(s, "GRABAR");

    QVERIFY(!s.HayError);
    // The title save writes AJUSTE, INDICE and dv as 0, while BLOQUEO, Bienes and the sales-book
    // flag keep the account's values.
    QCOMPARE(Column(f, "110103", "TITULO").toInt(), 1);
    QCOMPARE(Column(f, "110103", "AJUSTE").toInt(), 0);
    QCOMPARE(Column(f, "110103", "INDICE").toInt(), 0);
    QCOMPARE(Column(f, "110103", "dv").toInt(), 0);
    QCOMPARE(Column(f, "110103", "BLOQUEO").toInt(), 1);
    QCOMPARE(Column(f, "110103", "Bienes").toInt(), 1);
    QCOMPARE(Column(f, "110103", "LIBRO_IVA_VENTAS").toInt(), 1);
    QCOMPARE(Column(f, "110103", "LIBRO_IVA_COMPRAS").toInt(), 0);
    // An update sets only the modification stamp; the recording stamp stays null.
    QVERIFY(!Column(f, "110103", "fechahora_modificacion").toString().isEmpty());
    QVERIFY(Column(f, "110103", "fechahora_grabacion").isNull());
}

// Refusals before the write: nothing is written and the screen stays as it is.
void TestChartSave::refusals_data() {
    // There are five rows per kind. 110101, which has a 2023 line, cannot become a title. 1102, a
    // title with 110201001 below it, cannot become postable. A new 110201 between them cannot be
    // postable. The last two rows repeat the "lower" cases with an additional-data range present.
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("toTitle");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("range"); // an additional-data range holds the code
    const QString movements = QStringLiteral(
        "La cuenta no puede cambiarse a Título porque tiene movimientos registrados!!!");
    const QString lower =
        QStringLiteral("No puede cambiar el tipo de cuenta porque existe un nivel inferior");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: postable with lines to title", name)
            << kind << "110101" << true << true << movements << false;
        QTest::addRow("%s: title with lower levels to postable", name)
            << kind << "1102" << true << false << lower << false;
        QTest::addRow("%s: new postable above existing accounts", name)
            << kind << "110201" << false << false << lower << false;
        QTest::addRow("%s: title with lower levels to postable, in a range", name)
            << kind << "1102" << true << false << lower << true;
        QTest::addRow("%s: new postable above existing accounts, in a range", name)
            << kind << "110201" << false << false << lower << true;
    }
}

void TestChartSave::refusals() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, code);
    QFETCH(bool, existing);
    QFETCH(bool, toTitle);
    QFETCH(QString, message);
    QFETCH(bool, range);
    ChartFixture f(kind);
    LoadChart(f);
    f.setParam(QStringLiteral("Rubro_Imputable"), QStringLiteral("SI"));
    // From '1' to '9' the range holds every code in the chart when compared as text. The refusal
    // must still come before any range question.
    if (range)
        f.db().execute(QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (\"CUENTA-DESDE\", "
                                      "\"CUENTA-HASTA\", Descripcion, Vista, PideVencimiento) "
                                      "VALUES ('1', '9', 'TODO', '', 0)"));
    f.addAccounts({{"1102", "INVERSIONES", true}, {"110201001", "PLAZO FIJO", false}});
    // The line is in 2023, an earlier period, yet it still blocks the change to title.
    AddLine(f, "110101", "2023", 100, false);
    ChartScreen& s = f.open();

    TypeCode(s, code);
    QCOMPARE(s.EsExistente, existing);
    TypeName(s, QStringLiteral("CAMBIADA"));
    // Clicks the type option that makes the change being refused.
    QTest::mouseClick(s.OptTipoCuenta[toTitle ? 1 : 0], Qt::LeftButton);
    // For a new code this is a null value, so the equality at 837 shows that the row still does
    // not exist.
    const QVariant before = Column(f, code, "DESCRIPCION");
    f.dialogs().clear();
    Command(s, "GRABAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text, message);
    QCOMPARE(messages[0].message.icon, MsgIcon::Critical);
    QCOMPARE(messages[0].message.title, ApplicationTitle());
    QVERIFY(s.HayError);
    QCOMPARE(Column(f, code, "DESCRIPCION"), before);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAMBIADA")); // screen unchanged
    QCOMPARE(CuentaActual, code);
    QVERIFY(!s.rs.isEditing()); // nothing half-written left pending

    // The refused values are not written by a later save either.
    QTest::mouseClick(s.OptTipoCuenta[toTitle ? 0 : 1], Qt::LeftButton);
    if (!existing)
        return;
    // For an existing code, the second save writes the description but keeps TITULO at its
    // original value: 0 on the to-title row, 1 on the to-postable row.
    f.dialogs().clear();
    Command(s, "GRABAR");
    QCOMPARE(MessageTexts(f), QStringList());
    QCOMPARE(Column(f, code, "DESCRIPCION").toString(), QStringLiteral("CAMBIADA"));
    QCOMPARE(Column(f, code, "TITULO").toInt(), toTitle ? 0 : 1);
}

void TestChartSave::indexWithoutSelection_data() {
    ChartFixture::kindRows();
}

// With Ajustable checked and no index selected, the save is expected to write AJUSTE 1 and INDICE
// 2.
void TestChartSave::indexWithoutSelection() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110102"));
    QTest::mouseClick(s.CHKAjustable, Qt::LeftButton);
    QVERIFY(s.CHKAjustable->isChecked());
    s.CmbIndices->setCurrentIndex(-1);
    Command(s, "GRABAR");
    QCOMPARE(Column(f, "110102", "AJUSTE").toInt(), 1);
    QCOMPARE(Column(f, "110102", "INDICE").toInt(), 2);
}

// A further box bound to a numeric column is saved by the same loop; a value
// of the wrong type names the box and writes nothing.
void TestChartSave::wrongTypedValueNamesItsBox_data() {
    ChartFixture::kindRows();
}

// An extra FieldBox bound to dv, with tag TA_DIGITOS, is pushed onto txtFields so that the save
// loop visits it. "X1" is not numeric.
void TestChartSave::wrongTypedValueNamesItsBox() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();
    auto* extra = new FieldBox(s.Frame1);
    extra->setDataField(QStringLiteral("dv"));
    extra->setTag(QStringLiteral("TA_DIGITOS"));
    extra->show();
    s.txtFields.push_back(extra);

    TypeCode(s, QStringLiteral("110102"));
    TypeName(s, QStringLiteral("BANCO NACION"));
    // Enabled by hand so that keyClicks can type into it.
    extra->setEnabled(true);
    QTest::keyClicks(extra, "X1");
    f.dialogs().clear();
    Command(s, "GRABAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    // The message ends with tag/dataField of the failing box, here TA_DIGITOS/dv.
    QCOMPARE(messages[0].message.text,
             QStringLiteral("Verifique las siguientes opciones: \r\n\r\n1) Ha ingresado letras "
                            "donde debe ingresar numeros\r\n\r\n2) Debe ingresar una fecha y el "
                            "formato es incorrecto\r\n\r\nEn el campo: TA_DIGITOS/dv"));
    QCOMPARE(messages[0].message.icon, MsgIcon::Critical);
    QCOMPARE(messages[0].message.title, QStringLiteral("Error en conversion de datos"));
    QCOMPARE(QApplication::focusWidget(), extra);
    QVERIFY(s.HayError);
    QVERIFY(!s.rs.isEditing());
    // The description still holds the value on file before the attempt, so the typed name was not
    // written either.
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS"));
    // Restores txtFields to the screen's two boxes. The widget stays a child of Frame1 and is
    // deleted with it.
    s.txtFields.pop_back();
}

// Two operators on the same account: the later save is refused and the
// earlier change survives.
void TestChartSave::changedByAnotherOperator_data() {
    ChartFixture::kindRows();
}

// A second connection opened with the fixture's connection values updates the same row. execute
// returning 1 confirms one row changed before the first operator saves.
void TestChartSave::changedByAnotherOperator() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110102"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));

    auto other = Connection::open(f.db().values());
    QCOMPARE(other->execute(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'BANCO NACION' "
                                           "WHERE CODIGO = '110102'")),
             1);

    TypeName(s, QStringLiteral("BANCOS DEL EXTERIOR"));
    f.dialogs().clear();
    Command(s, "GRABAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("La cuenta fue modificada por otro operador. Vuelva a consultarla "
                            "antes de grabar."));
    QCOMPARE(messages[0].message.icon, MsgIcon::Critical);
    QCOMPARE(messages[0].message.title, QStringLiteral("Aviso al operador..."));
    QVERIFY(s.HayError);
    // Grabando is false again after the refusal. The database keeps the other operator's value.
    QVERIFY(!s.Grabando);
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCO NACION"));

    // Looked up again, the account shows the other operator's change and saves.
    TypeCode(s, QStringLiteral("110102"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCO NACION"));
    TypeName(s, QStringLiteral("BANCOS DEL EXTERIOR"));
    Command(s, "GRABAR");
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS DEL EXTERIOR"));
}

// Two operators creating the same code: the later save finds the account
// and is refused instead of overwriting it.
void TestChartSave::createdByAnotherOperator_data() {
    ChartFixture::kindRows();
}

// The other connection inserts the code after this screen marked it new, with BLOQUEO 1 as a
// marker that must survive.
void TestChartSave::createdByAnotherOperator() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110103"));
    QVERIFY(s.EsNuevo);
    TypeName(s, QStringLiteral("VALORES"));

    auto other = Connection::open(f.db().values());
    other->execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, "
                                  "AJUSTE, INDICE, BLOQUEO, Dada_De_Baja) "
                                  "VALUES ('110103', 'MONEDA EXTRANJERA', 0, 1, 0, 0, 1, 0)"));
    f.dialogs().clear();
    Command(s, "GRABAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("La cuenta Ingresada ya existe en el Plan General de Cuentas. "
                            "Consúltela antes de grabar."));
    // This refusal uses the Information icon, unlike the Critical icon of the update conflict.
    QCOMPARE(messages[0].message.icon, MsgIcon::Information);
    QCOMPARE(messages[0].message.title, QStringLiteral("Aviso al operador..."));
    QVERIFY(s.HayError);
    QVERIFY(!s.Grabando);
    QCOMPARE(Column(f, "110103", "DESCRIPCION").toString(), QStringLiteral("MONEDA EXTRANJERA"));
    QCOMPARE(Column(f, "110103", "BLOQUEO").toInt(), 1);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("VALORES")); // the entry is kept

    // Looked up, the other operator's account is shown.
    TypeCode(s, QStringLiteral("110103"));
    QVERIFY(s.EsExistente);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("MONEDA EXTRANJERA"));
}

// cuentaActual holds what CuentaActual should be after the save: the code only when the question
// was asked and answered Yes. tipoVista is CLI whenever the code lies in the range, even with the
// option off or the answer No. It is empty outside the range.
void TestChartSave::extraDataQuestion_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("usaDatosAdic");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<QString>("cuentaActual");
    QTest::addColumn<QString>("tipoVista");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: in range, yes", name) << kind << "SI"
                                                 << "110103" << true << MsgAnswer::Yes << "110103"
                                                 << "CLI";
        QTest::addRow("%s: in range, no", name) << kind << "si"
                                                << "110103" << true << MsgAnswer::No << ""
                                                << "CLI";
        QTest::addRow("%s: outside the ranges", name) << kind << "SI"
                                                      << "110201" << false << MsgAnswer::No << ""
                                                      << "";
        QTest::addRow("%s: option off", name) << kind << "NO"
                                              << "110103" << false << MsgAnswer::No << ""
                                              << "CLI";
    }
}

void TestChartSave::extraDataQuestion() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, usaDatosAdic);
    QFETCH(QString, code);
    QFETCH(bool, asked);
    QFETCH(MsgAnswer, answer);
    QFETCH(QString, cuentaActual);
    QFETCH(QString, tipoVista);
    ChartFixture f(kind);
    LoadChart(f);
    f.addAccount({"1102", "INVERSIONES", true});
    f.setParam(QStringLiteral("USADATOSADIC"), usaDatosAdic);
    // The range covers 110103 to 110199. In TA_VISTAS the name is stored with spaces around it,
    // yet the in-range rows expect CLI, so the view name matches without those spaces.
    f.db().execute(QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (\"CUENTA-DESDE\", "
                                  "\"CUENTA-HASTA\", Descripcion, Vista, PideVencimiento) "
                                  "VALUES ('110103', '110199', 'CLIENTES', 'V_CLIENTES', 1)"));
    f.db().execute(
        QStringLiteral("INSERT INTO TA_VISTAS (NOMBRE, TipoVista) VALUES (' V_CLIENTES ', 'CLI')"));
    ChartScreen& s = f.open();

    TypeCode(s, code);
    TypeName(s, QStringLiteral("CLIENTE"));
    f.dialogs().clear();
    // The answer is queued whether or not a question comes. The rows that expect no question
    // confirm that none is shown.
    f.dialogs().answerMessage(answer);
    Command(s, "GRABAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(messages[0].message.text,
                 QStringLiteral("Esta cuenta esta informada en el rango de cuentas de datos "
                                "adicionales,\r                ¿Desea Actualizar los datos "
                                "adicionales?"));
        QCOMPARE(messages[0].message.icon, MsgIcon::Exclamation);
        QCOMPARE(messages[0].message.buttons, MsgButtons::YesNo);
        QCOMPARE(messages[0].message.title, QStringLiteral("Atención!"));
    }
    QCOMPARE(CuentaActual, cuentaActual);
    // Yes opens the additional data of the account just saved, beside the chart.
    ExtraDataScreen* extra = ExtraDataScreen::Abierta();
    QCOMPARE(extra != nullptr, asked && answer == MsgAnswer::Yes);
    if (extra) {
        QVERIFY(extra->isVisible());
        QVERIFY(!extra->isModal());
        QCOMPARE(extra->txtFields[0]->text(), code);
        QVERIFY(extra->EsNuevo);
        extra->ActBar1_Click(QStringLiteral("CANCELAR"));
        QVERIFY(!ExtraDataScreen::Abierta());
    }
    QCOMPARE(Column(f, code, "TipoVista").toString(), tipoVista);
    // PideVencimiento is 1 wherever a view type is written, and 0 otherwise.
    QCOMPARE(Column(f, code, "PideVencimiento").toInt(), tipoVista.isEmpty() ? 0 : 1);
}

void TestChartSave::deleteFreshAccountWithCashFlow_data() {
    ChartFixture::kindRows();
}

// Two Yes answers are consumed in order: first the confirmation, then the cash-flow question.
void TestChartSave::deleteFreshAccountWithCashFlow() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    f.addAccount({"110103", "VALORES A DEPOSITAR"});
    AddCashDetail(f, "110103");
    AddCashDetail(f, "110101");
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("110103"));
    f.dialogs().clear();
    f.dialogs().answerMessage(MsgAnswer::Yes); // confirm
    f.dialogs().answerMessage(MsgAnswer::Yes); // its cash-flow detail too
    Command(s, "BORRAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].message.text, QStringLiteral("Confirma la baja de este registro?"));
    // The confirmation defaults to No.
    QCOMPARE(messages[0].message.defaultButton, MsgAnswer::No);
    QCOMPARE(messages[0].message.title, QStringLiteral("Atención!"));
    QCOMPARE(messages[1].message.text,
             QStringLiteral("La cuenta está asociada a un Cash-Flow se darán de baja sus "
                            "movimientos\rAcepta???"));
    QCOMPARE(messages[1].message.icon, MsgIcon::Information);
    QCOMPARE(messages[1].message.title, QStringLiteral("Aviso al Operador..."));
    QVERIFY(!AccountExists(f, "110103"));
    // Only the deleted account's cash-flow rows go. 110101's row stays.
    QCOMPARE(CashDetailLines(f, "110103"), 0);
    QCOMPARE(CashDetailLines(f, "110101"), 1);
    QVERIFY(!s.HayError);
    QCOMPARE(s.txtFields[0]->text(), QString());
    QVERIFY(!s.EsExistente);
}

void TestChartSave::deleteDeclined_data() {
    ChartFixture::kindRows();
}

// The first No stops the delete at the confirmation. The second attempt calls ActBar1_Click
// directly, confirms, then refuses the cash-flow question.
void TestChartSave::deleteDeclined() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    f.addAccount({"110103", "VALORES A DEPOSITAR"});
    AddCashDetail(f, "110103");
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("110103"));
    f.dialogs().answerMessage(MsgAnswer::No);
    Command(s, "BORRAR");
    QVERIFY(AccountExists(f, "110103"));

    f.dialogs().answerMessage(MsgAnswer::Yes); // confirm
    f.dialogs().answerMessage(MsgAnswer::No);  // but keep the cash-flow detail
    s.ActBar1_Click(QStringLiteral("BORRAR"));
    // Declining the cash-flow question keeps the account and its detail, and the screen still
    // shows it.
    QVERIFY(AccountExists(f, "110103"));
    QCOMPARE(CashDetailLines(f, "110103"), 1);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("VALORES A DEPOSITAR"));
}

// A code typed but never saved: the operator is told there is nothing to
// delete, not shown a failure report, and nothing changes.
void TestChartSave::deleteOfUnsavedCode() {
    // 110199 is typed but never saved, so EsNuevo holds. Exactly one call must come back, of kind
    // "message" and not an error report, and HayError is set.
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110199"));
    QVERIFY(s.EsNuevo);
    f.dialogs().clear();
    Command(s, "BORRAR");
    const auto calls = f.dialogs().calls;
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].kind, QStringLiteral("message"));
    QCOMPARE(calls[0].message.text,
             QStringLiteral("La cuenta no está grabada: no hay nada que eliminar"));
    QVERIFY(s.HayError);
    QVERIFY(!AccountExists(f, "110199"));
}

void TestChartSave::deleteRefusedForLowerLevel_data() {
    ChartFixture::kindRows();
}

// 1101 has 110101 and 110102 below it in the seeded chart, so its delete is refused with a
// Critical message.
void TestChartSave::deleteRefusedForLowerLevel() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    f.setParam(QStringLiteral("Rubro_Imputable"), QStringLiteral("SI"));
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("1101"));
    f.dialogs().clear();
    Command(s, "BORRAR");
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("No se puede eliminar esta cuenta porque posee un nivel inferior\r"
                            "Elimine primero las demás cuentas e inténtelo nuevamente"));
    QCOMPARE(messages[0].message.icon, MsgIcon::Critical);
    QVERIFY(s.HayError);
    QVERIFY(AccountExists(f, "1101"));
}

void TestChartSave::deleteRefusedForSubledger_data() {
    ChartFixture::kindRows();
}

// Sub-ledger D covers 110100 to 110109 as text, so 110102 falls inside it.
void TestChartSave::deleteRefusedForSubledger() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    f.db().execute(QStringLiteral("INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION, CUENTA, "
                                  "\"CUENTA-DESDE\", \"CUENTA-HASTA\") VALUES ('D', 'DEUDORES', "
                                  "'1101', '110100', '110109')"));
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110102"));
    f.dialogs().clear();
    Command(s, "BORRAR");
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("La cuenta pertence a un rango de subdiarios"));
    QCOMPARE(messages[0].message.title, QStringLiteral("Aviso al Operador"));
    QVERIFY(AccountExists(f, "110102"));
    // Unlike the lower-level refusal, this one leaves HayError false and resets the screen.
    QVERIFY(!s.HayError);
    QCOMPARE(s.txtFields[1]->text(), QString()); // screen reset
    QVERIFY(!s.EsExistente);
}

// An account that journal lines refer to is dropped instead of deleted, when
// the lines allow it; its cash-flow detail stays with it.
void TestChartSave::referredAccount_data() {
    // A negative openingAmount means no opening line is inserted. With lines in 2024 or a non-zero
    // opening balance, dropped is 0. A zero opening balance, or lines of 2023 only, give dropped
    // 1.
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("linePeriod");
    QTest::addColumn<double>("openingAmount"); // < 0: no opening line
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dropped");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: lines in the period", name)
            << kind << "2024" << -1.0
            << "La cuenta que intenta eliminar Tiene movimientos en "
               "este Ejercicio"
            << 0;
        QTest::addRow("%s: opening balance not zero", name)
            << kind << "" << 150.0 << "La cuenta que intenta eliminar no tiene Saldo 0 de Apertura"
            << 0;
        // Read back as floating point, a round amount must not come out as
        // "5e+05", which reads as zero.
        QTest::addRow("%s: opening balance of a round large amount", name)
            << kind << "" << 500000.0
            << "La cuenta que intenta eliminar no tiene Saldo 0 de Apertura" << 0;
        // The stored amount is no operator's text: a thousand or more with
        // three decimals is read as the number it is.
        QTest::addRow("%s: opening balance with three decimals", name)
            << kind << "" << 1234.567
            << "La cuenta que intenta eliminar no tiene Saldo 0 de Apertura" << 0;
        QTest::addRow("%s: opening balance zero", name) << kind << "" << 0.0 << "" << 1;
        QTest::addRow("%s: lines of earlier periods only", name)
            << kind << "2023" << -1.0 << "" << 1;
    }
}

// Both Yes answers are queued, and three messages are expected: the confirmation, the cash-flow
// question, then the outcome checked at index 2.
void TestChartSave::referredAccount() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, linePeriod);
    QFETCH(double, openingAmount);
    QFETCH(QString, message);
    QFETCH(int, dropped);
    ChartFixture f(kind);
    LoadChart(f);
    if (!linePeriod.isEmpty())
        AddLine(f, "110102", linePeriod, 10, false);
    if (openingAmount >= 0)
        AddLine(f, "110102", "2024", openingAmount, true);
    AddCashDetail(f, "110102");
    ChartScreen& s = f.open();
    QCOMPARE(PeriodoActual, QStringLiteral("2024"));

    TypeCode(s, QStringLiteral("110102"));
    f.dialogs().clear();
    f.dialogs().answerMessage(MsgAnswer::Yes);
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "BORRAR");

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[2].message.text, dropped ? kDroppedInstead : message);
    QCOMPARE(messages[2].message.icon, dropped ? MsgIcon::Information : MsgIcon::Critical);
    QCOMPARE(messages[2].message.title, dropped ? QStringLiteral("Aviso al operador...")
                                                : QStringLiteral("Aviso al operador!!!"));
    // Equal counts mean every dialog call was a message, so no error report was raised.
    QVERIFY(f.dialogs().calls.size() == messages.size()); // no error report
    // HayError is set and CuentaActual still names 110102 whether the account is dropped or the
    // delete refused.
    QVERIFY(s.HayError);
    QVERIFY(AccountExists(f, "110102"));
    QCOMPARE(Column(f, "110102", "Dada_De_Baja").toInt(), dropped);
    QCOMPARE(CashDetailLines(f, "110102"), 1);
    QCOMPARE(CuentaActual, QStringLiteral("110102"));
    if (!dropped) {
        QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS")); // still on screen
        return;
    }
    // A dropped account leaves the screen: nothing there can save it back.
    QCOMPARE(s.txtFields[0]->text(), QString());
    QCOMPARE(s.txtFields[1]->text(), QString());
    QVERIFY(!s.EsExistente);
    QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("GRABAR")));
    QVERIFY(!s.Modificado);
}

// Every step of a delete acts on the account on screen, the one the
// operator confirmed, even after a declined reuse of a dropped code or a
// tree click after a declined delete.
void TestChartSave::deleteActsOnTheAccountShown_data() {
    // The three roads: typing a dropped code and declining its reuse, clicking another tree node
    // after a declined delete, and typing another code without confirming it.
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("road");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: after a declined reuse", name) << kind << "reuse declined";
        QTest::addRow("%s: tree click after a declined delete", name) << kind << "tree click";
        QTest::addRow("%s: another code typed, not confirmed", name) << kind << "code typed";
    }
}

// 110103 is added as a dropped account, the one the reuse road declines. 110101 and 110102 each
// get a 2023 line, so a delete of either must end in a drop. 110101 also gets a cash-flow row, so
// any touch to it would show.
void TestChartSave::deleteActsOnTheAccountShown() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, road);
    const bool treeClick = road == QLatin1String("tree click");
    ChartFixture f(kind);
    LoadChart(f);
    f.addAccount({"110103", "VALORES", false, 0, false, 0, false, false, false, false, true});
    AddCashDetail(f, "110101");
    AddLine(f, "110101", "2023", 10, false);
    AddLine(f, "110102", "2023", 10, false);
    f.setTreePreference(true);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110101"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("CAJA"));

    // The delete is declined, then node C110102 is brought into view and clicked at its centre.
    if (treeClick) {
        f.dialogs().answerMessage(MsgAnswer::No);
        Command(s, "BORRAR");
        s.TreeV->expandAll();
        const QModelIndex node = s.TreeV->indexOfKey(QStringLiteral("C110102"));
        s.TreeV->scrollTo(node);
        QTest::mouseClick(s.TreeV->viewport(), Qt::LeftButton, {},
                          s.TreeV->visualRect(node).center());
        // Nothing was typed over CAJA: the click shows BANCOS, without a question.
        QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));
        QVERIFY(s.EsExistente);
        // After the clear, only one Yes is queued. The confirmed delete must ask nothing about
        // CAJA's cash flow.
        QCOMPARE(f.dialogs().messages().size(), 1); // the declined delete's
        f.dialogs().clear();
        f.dialogs().answerMessage(MsgAnswer::Yes); // confirm
        Command(s, "BORRAR");
        // The delete acts on BANCOS, the account shown: its lines keep it,
        // it is dropped instead; CAJA and its cash-flow detail stay.
        QCOMPARE(Column(f, "110102", "Dada_De_Baja").toInt(), 1);
        QCOMPARE(Column(f, "110101", "Dada_De_Baja").toInt(), 0);
        QCOMPARE(CashDetailLines(f, "110101"), 1);
        return;
    }

    // Selecting all and typing 110102 without Enter leaves CAJA as the account on display.
    if (road == QLatin1String("code typed")) {
        // BANCOS typed over CAJA without Enter: neither is touched.
        s.txtFields[0]->setFocus();
        s.txtFields[0]->selectAll();
        QTest::keyClicks(s.txtFields[0], "110102");
        f.dialogs().clear();
        Command(s, "BORRAR");
        QCOMPARE(MessageTexts(f), QStringList{QStringLiteral("La cuenta Ingresada no es la "
                                                             "consultada. Consúltela antes de "
                                                             "eliminarla.")});
        QVERIFY(s.HayError);
        QCOMPARE(Column(f, "110101", "Dada_De_Baja").toInt(), 0);
        QCOMPARE(Column(f, "110102", "Dada_De_Baja").toInt(), 0);
        QCOMPARE(CashDetailLines(f, "110101"), 1);
        QVERIFY(s.EsExistente); // CAJA still on display
        return;
    }

    // Typing the dropped code asks about reusing it; this queued No answers that question.
    f.dialogs().answerMessage(MsgAnswer::No); // do not reuse the dropped 110103
    TypeCode(s, QStringLiteral("110103"));
    f.dialogs().clear();
    f.dialogs().answerMessage(MsgAnswer::Yes);
    Command(s, "BORRAR");
    // The typed and confirmed 110103 is deleted; CAJA and its cash-flow
    // detail are untouched, and no question about them was asked.
    QCOMPARE(MessageTexts(f), QStringList{QStringLiteral("Confirma la baja de este registro?")});
    QVERIFY(!AccountExists(f, "110103"));
    QVERIFY(AccountExists(f, "110101"));
    QCOMPARE(Column(f, "110101", "Dada_De_Baja").toInt(), 0);
    QCOMPARE(CashDetailLines(f, "110101"), 1);
}

// Another existing code typed over the account on display is refused at
// save: nothing is written to either account.
void TestChartSave::otherExistingCodeTypedOverShownAccount_data() {
    ChartFixture::kindRows();
}

// CAJA is looked up and renamed, then 110102 is typed over it without Enter. The levels end at 1,
// 2, 4 and 6, so it shows as "1-1-01-02".
void TestChartSave::otherExistingCodeTypedOverShownAccount() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110101"));
    TypeName(s, QStringLiteral("CAJA CHICA"));
    FieldBox* code = s.txtFields[0];
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "110102");
    QCOMPARE(code->text(), QStringLiteral("1-1-01-02"));
    f.dialogs().clear();
    Command(s, "GRABAR");

    QCOMPARE(MessageTexts(f),
             QStringList{QStringLiteral("La cuenta Ingresada ya existe en el Plan General de "
                                        "Cuentas. Consúltela antes de grabar.")});
    QVERIFY(s.HayError);
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS"));
    QCOMPARE(Column(f, "110101", "DESCRIPCION").toString(), QStringLiteral("CAJA"));
    // A null modification stamp proves that no update reached 110102.
    QVERIFY(Column(f, "110102", "fechahora_modificacion").isNull());
    QCOMPARE(QApplication::focusWidget(), code);

    // Confirmed, the typed code shows that account.
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));
    QCOMPARE(CuentaActual, QStringLiteral("110102"));
}

// With bounds set, a code is covered when it lies between them as text, both ends included. "1190"
// sorts after "119" and "11" before "110", so both are outside; "11b" lies between "11A" and "11C"
// without case. With empty bounds, cuenta acts as a prefix.
void TestChartSave::subledgerCoverage_data() {
    QTest::addColumn<QString>("cuenta");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("covered");
    QTest::newRow("range: inside") << "1"
                                   << "110"
                                   << "119"
                                   << "1105" << true;
    QTest::newRow("range: lower bound") << "1"
                                        << "110"
                                        << "119"
                                        << "110" << true;
    QTest::newRow("range: upper bound") << "1"
                                        << "110"
                                        << "119"
                                        << "119" << true;
    QTest::newRow("range: after the bound as text") << "1"
                                                    << "110"
                                                    << "119"
                                                    << "1190" << false;
    QTest::newRow("range: a prefix of the bound") << "1"
                                                  << "110"
                                                  << "119"
                                                  << "11" << false;
    QTest::newRow("range: letters without case") << "1"
                                                 << "11A"
                                                 << "11C"
                                                 << "11b" << true;
    QTest::newRow("prefix: longer code") << "110"
                                         << ""
                                         << ""
                                         << "1105" << true;
    QTest::newRow("prefix: itself") << "110"
                                    << ""
                                    << ""
                                    << "110" << true;
    QTest::newRow("prefix: other") << "110"
                                   << ""
                                   << ""
                                   << "111" << false;
    // Trailing characters on cuenta are removed before comparing, so it acts as the prefix "110".
    QTest::newRow("padding removed") << QString("110") + QChar(0) + QChar(0xFF) << ""
                                     << ""
                                     << "1105" << true;
    // When cuenta is the 11-character code, only that code is covered, even though the range from
    // 1 to 9 holds "5".
    QTest::newRow("full code: only itself") << "11010100101"
                                            << "1"
                                            << "9"
                                            << "11010100101" << true;
    QTest::newRow("full code: not another") << "11010100101"
                                            << "1"
                                            << "9"
                                            << "5" << false;
}

// Each row first calls ValidaCuentaSubD with MA_SUBDIARIOS empty, which must return false. It then
// inserts the row's single sub-ledger and checks the row's expectation.
void TestChartSave::subledgerCoverage() {
    QFETCH(QString, cuenta);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, code);
    QFETCH(bool, covered);
    ChartFixture f;
    ChartScreen& s = f.open();
    QVERIFY(!s.ValidaCuentaSubD(code)); // no sub-ledgers at all
    f.db().execute(QStringLiteral("INSERT INTO MA_SUBDIARIOS (CODIGO, CUENTA, \"CUENTA-DESDE\", "
                                  "\"CUENTA-HASTA\") VALUES ('S', ?, ?, ?)"),
                   {cuenta, desde, hasta});
    QCOMPARE(s.ValidaCuentaSubD(code), covered);
}

// 1105 lies in both 1100–1109 (A2) and 110–119 (A); the expected result is A. "1190" is outside
// every range as text, so range and view come back empty and the type comes from the TA_VISTAS row
// named with blanks. For 3000, VX has no TA_VISTAS row, so the type keeps its prior value.
void TestChartSave::extraDataView_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("rango");
    QTest::addColumn<QString>("vista");
    QTest::addColumn<QString>("tipoVista");
    QTest::addColumn<bool>("pide");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: first of two overlapping ranges", name) << kind << "1105"
                                                                   << "A"
                                                                   << "VA"
                                                                   << "TA" << true;
        QTest::addRow("%s: second range", name) << kind << "1250"
                                                << "B"
                                                << "VB"
                                                << "TB" << false;
        QTest::addRow("%s: after the bound as text", name) << kind << "1190"
                                                           << ""
                                                           << ""
                                                           << "TVACIA" << false;
        QTest::addRow("%s: description without view", name) << kind << "2000"
                                                            << "SIN VISTA"
                                                            << ""
                                                            << "NN" << false;
        QTest::addRow("%s: view missing from TA_VISTAS", name) << kind << "3000"
                                                               << "C"
                                                               << "VX"
                                                               << "previo" << true;
    }
}

void TestChartSave::extraDataView() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, code);
    QFETCH(QString, rango);
    QFETCH(QString, vista);
    QFETCH(QString, tipoVista);
    QFETCH(bool, pide);
    ChartFixture f(kind);
    // Each range entry holds the lower bound, upper bound, description, view and the
    // PideVencimiento flag, given as text.
    const char* ranges[][5] = {{"1100", "1109", "A2", "VA2", "0"},
                               {"110", "119", "A", "VA", "1"},
                               {"1200", "1299", "B", "VB", "0"},
                               {"2000", "2000", "SIN VISTA", "", "0"},
                               {"3000", "3000", "C", "VX", "1"}};
    for (const auto& r : ranges)
        f.db().execute(QStringLiteral("INSERT INTO TA_RANGOS_DATOS_ADIC (\"CUENTA-DESDE\", "
                                      "\"CUENTA-HASTA\", Descripcion, Vista, PideVencimiento) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {r[0], r[1], r[2], r[3], QString::fromLatin1(r[4]).toInt()});
    f.db().execute(QStringLiteral("INSERT INTO TA_VISTAS (NOMBRE, TipoVista) VALUES "
                                  "('VA', 'TA'), ('VB', 'TB'), ('  ', 'TVACIA')"));
    ChartScreen& s = f.open();

    QString outRango = QStringLiteral("previo"), outVista = QStringLiteral("previo"),
            outTipo = QStringLiteral("previo");
    // Outputs start as "previo", and pide starts as its opposite. Each expected value therefore
    // shows the call writing it, except where "previo" is itself expected.
    bool outPide = !pide;
    s.ObtieneVistaRangoVto(code, &outRango, &outVista, &outTipo, &outPide);
    QCOMPARE(outRango, rango);
    QCOMPARE(outVista, vista);
    QCOMPARE(outTipo, tipoVista);
    QCOMPARE(outPide, pide);

    // Outputs not asked for are left alone.
    QString onlyTipo = QStringLiteral("previo");
    // Null pointers mark outputs not asked for. Only the type is written here.
    s.ObtieneVistaRangoVto(code, nullptr, nullptr, &onlyTipo, nullptr);
    QCOMPARE(onlyTipo, tipoVista);
}

// With no range rows at all, every output keeps the value it was given.
void TestChartSave::extraDataViewWithoutRanges() {
    ChartFixture f;
    ChartScreen& s = f.open();
    QString rango = QStringLiteral("r"), vista = QStringLiteral("v"), tipo = QStringLiteral("t");
    bool pide = true;
    s.ObtieneVistaRangoVto(QStringLiteral("1105"), &rango, &vista, &tipo, &pide);
    QCOMPARE(rango, QStringLiteral("r"));
    QCOMPARE(vista, QStringLiteral("v"));
    QCOMPARE(tipo, QStringLiteral("t"));
    QVERIFY(pide);
}

// Creates the application object and runs every private slot. The moc include supplies this
// Q_OBJECT class's meta-object code.
QTEST_MAIN(TestChartSave)
#include "test_chartsave.moc"
