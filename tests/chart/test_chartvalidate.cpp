// Checking the code and description boxes of the chart screen, and the
// lookup of the focused box.

#include "chartfixture.h"

#include "bars.h"
#include "fieldbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

using namespace chartops;

namespace {

// Title that every informational notice of the chart screen carries; each test that checks a
// notice compares its title with this.
const QString kAviso = QStringLiteral("Aviso al operador...");

// Widths 1,1,2,3,3,2: level ends 1, 2, 4, 7, 10, 12.
void LoadChart(ChartFixture& f) {
    f.setWidths({1, 1, 2, 3, 3, 2});
    // Three titles (third field true) and three postable accounts under 1101. The long trailing
    // flag list on 1101003 is what makes droppedAccount and lookup treat it as a dropped account.
    f.addAccounts(
        {{"1", "ACTIVO", true},
         {"11", "ACTIVO CORRIENTE", true},
         {"1101", "CAJA Y BANCOS", true},
         {"1101001", "CAJA", false, 4},
         {"1101002", "BANCOS", false, 2},
         {"1101003", "MONEDA EXTRANJERA", false, 0, false, 0, false, false, false, false, true}});
}

// Gives the widget that holds keyboard focus across the whole application. Tests compare it with
// the code box (txtFields[0]) or the description box (txtFields[1]) to tell whether validation let
// the cursor move on or kept it.
QWidget* Focused() {
    return QApplication::focusWidget();
}

} // namespace

// Each slot that has a _data twin runs once for every row its twin adds, and QFETCH reads that
// row's columns by name.
class TestChartValidate : public QObject {
    Q_OBJECT
private slots:
    void codeRules_data();
    void codeRules();
    void separatorsIgnored();
    void droppedAccount_data();
    void droppedAccount();
    void postableCheckFails();
    void titleCodeTooLongFailsOnlyAtSave();
    void descriptionRequiredAtSave();
    void lookup_data();
    void lookup();
    void lookupFromDescriptionDoesNothing();
    void longestCodesFitTheBox_data();
    void longestCodesFitTheBox();
    void titleNeedsTitleParent_data();
    void titleNeedsTitleParent();
};

// With level ends 1, 2, 4, 7, 10, 12: "110" has 3 digits, which is no level end, so it fails the
// length rule. "1102" ends level 3 but is refused unless Rubro_Imputable is SI. "1101004" ends
// level 4 and is accepted under either setting.
void TestChartValidate::codeRules_data() {
    QTest::addColumn<QString>("alfanumericas");
    QTest::addColumn<QString>("rubroImputable");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // empty: the code is accepted as new
    // The expected text must match exactly, including the leading space and the embedded carriage
    // return.
    const QString a = QStringLiteral(" No esta permitido ingresar cuentas \rAlfanuméricas en esta "
                                     "configuración");
    const QString b =
        QStringLiteral("La cuenta Ingresada no es correcta verifique la cantidad de Digitos");
    const QString c = QStringLiteral("Cantidad de Dígitos incorrecto!, minimo 7");
    QTest::newRow("letters not allowed") << "NO"
                                         << "SI"
                                         << "11A" << a;
    // Lowercase "si" is accepted as allowing letters, so "11A" gets past the letter rule and is
    // then refused by the length rule.
    QTest::newRow("letters allowed: length rule next") << "si"
                                                       << "SI"
                                                       << "11A" << b;
    QTest::newRow("length not a level end") << "NO"
                                            << "SI"
                                            << "110" << b;
    QTest::newRow("third level without postable groups") << "NO"
                                                         << "NO"
                                                         << "1102" << c;
    // An empty Rubro_Imputable behaves like NO: "12" ends level 2 yet still gets the minimum-of-7
    // notice.
    QTest::newRow("second level without postable groups") << "NO"
                                                          << ""
                                                          << "12" << c;
    QTest::newRow("third level with postable groups") << "NO"
                                                      << "SI"
                                                      << "1102"
                                                      << "";
    QTest::newRow("fourth level") << "NO"
                                  << "NO"
                                  << "1101004"
                                  << "";
}

// Sets both parameters before open(), types one code, then checks either the accepted state or the
// rejected state against the row's message.
void TestChartValidate::codeRules() {
    QFETCH(QString, alfanumericas);
    QFETCH(QString, rubroImputable);
    QFETCH(QString, code);
    QFETCH(QString, message);
    ChartFixture f;
    LoadChart(f);
    f.setParam(QStringLiteral("CUENTASALFANUMERICAS"), alfanumericas);
    f.setParam(QStringLiteral("Rubro_Imputable"), rubroImputable);
    ChartScreen& s = f.open();

    TypeCode(s, code);

    // Notices are collected by the fixture's dialog stub rather than shown, so their count and
    // contents can be asserted.
    const auto messages = f.dialogs().messages();
    if (message.isEmpty()) {
        QCOMPARE(messages.size(), 0);
        QVERIFY(!s.HayError);
        QVERIFY(s.EsNuevo);
        QVERIFY(!s.EsExistente);
        QVERIFY(s.Modificado);
        QCOMPARE(CuentaActual, code);
        QCOMPARE(Focused(), s.txtFields[1]); // the focus moved on
        QVERIFY(s.OptTipoCuenta[0]->isChecked());
        // The label must show exactly the check digit that SystemParams computes for the raw code.
        QCOMPARE(s.LblDV->text(), QString::number(SystemParams::instance().CheckDigit(code)));
        return;
    }
    // Rejection path: exactly one Ok notice; the error flag is set, no mode is entered,
    // CuentaActual stays empty and focus stays in the code box.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text, message);
    QCOMPARE(messages[0].message.icon, MsgIcon::Information);
    QCOMPARE(messages[0].message.buttons, MsgButtons::Ok);
    QCOMPARE(messages[0].message.title, kAviso);
    QVERIFY(s.HayError);
    QVERIFY(!s.EsNuevo);
    QVERIFY(!s.EsExistente);
    QVERIFY(!s.Modificado);
    QVERIFY(CuentaActual.isEmpty());
    QCOMPARE(Focused(), s.txtFields[0]);
    // A disabled description box means the screen never left browsing for editing.
    QVERIFY(!s.txtFields[1]->isEnabled()); // still browsing
}

// A code typed with dashes is looked up by its digits alone ("1-1-02" finds 1102), while the box
// keeps the text as typed.
void TestChartValidate::separatorsIgnored() {
    ChartFixture f;
    LoadChart(f);
    f.setParam(QStringLiteral("Rubro_Imputable"), QStringLiteral("SI"));
    f.addAccount({"1102", "INVERSIONES", true});
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("1-1-02"));
    QCOMPARE(f.dialogs().messages().size(), 0);
    QVERIFY(s.EsExistente);
    QCOMPARE(CuentaActual, QStringLiteral("1102"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-02"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("INVERSIONES"));
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
    QCOMPARE(s.LblDV->text(), QStringLiteral("0"));
    QVERIFY(!s.ChkBloqueo->isEnabled()); // title rules
}

// One row for each database kind and each answer to the reuse question.
void TestChartValidate::droppedAccount_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<MsgAnswer>("answer");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: reused", name) << kind << MsgAnswer::Yes;
        QTest::addRow("%s: declined", name) << kind << MsgAnswer::No;
    }
}

// The answer is queued before typing because the reuse question pops up while the code is being
// validated.
void TestChartValidate::droppedAccount() {
    CHART_FETCH_KIND(kind);
    QFETCH(MsgAnswer, answer);
    ChartFixture f(kind);
    LoadChart(f);
    ChartScreen& s = f.open();

    f.dialogs().answerMessage(answer);
    TypeCode(s, QStringLiteral("1101003"));

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text,
             QStringLiteral("La cuenta Solicitada se encuentra Actualmente dada de Baja ¿Desea "
                            "reutilizarla?"));
    QCOMPARE(messages[0].message.icon, MsgIcon::Question);
    QCOMPARE(messages[0].message.buttons, MsgButtons::YesNo);
    QCOMPARE(messages[0].message.defaultButton, MsgAnswer::Yes);
    QCOMPARE(messages[0].message.title, QStringLiteral("Confirmación!!!"));
    // The question itself is no error; EsExistente is set whatever the answer.
    QVERIFY(!s.HayError);
    QVERIFY(s.EsExistente);
    QVERIFY(!s.EsNuevo);

    if (answer == MsgAnswer::No) {
        // Valid, and nothing shown: the focus moves on, the mode stays.
        QCOMPARE(s.txtFields[1]->text(), QString());
        QVERIFY(!s.Modificado);
        QVERIFY(CuentaActual.isEmpty());
        QVERIFY(!s.ActBar1->commandEnabled(QStringLiteral("GRABAR")));
        return;
    }
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("MONEDA EXTRANJERA"));
    QVERIFY(s.Modificado);
    QCOMPARE(CuentaActual, QStringLiteral("1101003"));

    // Saving it as shown reuses it, without asking again.
    f.dialogs().clear();
    // After a Yes, saving clears Dada_De_Baja on the stored row and asks nothing more.
    Command(s, "GRABAR");
    QCOMPARE(f.dialogs().messages().size(), 0);
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("SELECT Dada_De_Baja FROM MA_CUENTAS WHERE CODIGO = ?"),
                         {QStringLiteral("1101003")})
                 .toInt(),
             0);
}

// A failed postable check shows the reason it gives and keeps what the
// look-up had set.
void TestChartValidate::postableCheckFails() {
    // 1102001 needs the level-3 account 1102, which LoadChart does not add, so the postable check
    // fails.
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("1102001"));

    QString expected;
    // The expected text is taken from the same check, given the formatted code, instead of being
    // written out here.
    QVERIFY(!SystemParams::instance().CheckPostableCode(QStringLiteral("1-1-02-001"), expected));
    QVERIFY(!expected.isEmpty());
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text, expected);
    QCOMPARE(messages[0].message.title, kAviso);
    QCOMPARE(messages[0].message.icon, MsgIcon::Information);
    QVERIFY(s.HayError);
    QVERIFY(s.EsNuevo);
    // Even though the check failed, the account stays marked new and current, as the look-up left
    // it.
    QCOMPARE(CuentaActual, QStringLiteral("1102001"));
    QCOMPARE(Focused(), s.txtFields[0]);
}

void TestChartValidate::titleCodeTooLongFailsOnlyAtSave() {
    ChartFixture f;
    LoadChart(f);
    // Ends 1, 2, 4, 6, 9, 11: a full code still fits the code box formatted.
    f.setWidths({1, 1, 2, 2, 3, 2});
    // 110101001 ends level 5 under these widths, so it is the title parent of the 11-digit code
    // typed below.
    f.addAccount({"110101001", "CAJA CHICA", true});
    ChartScreen& s = f.open();

    TypeCode(s, QStringLiteral("11010100101"));
    QCOMPARE(f.dialogs().messages().size(), 0);
    // The type is switched to title after the code has been accepted; the code-box check passed
    // because the code was postable at that point.
    QTest::mouseClick(s.OptTipoCuenta[1], Qt::LeftButton);
    QVERIFY(s.OptTipoCuenta[1]->isChecked());
    QTest::keyClicks(s.txtFields[1], "SUCURSAL");
    QTest::keyClick(s.txtFields[1], Qt::Key_Return); // the description is not checked on exit
    QCOMPARE(f.dialogs().messages().size(), 0);

    // Only saving checks the title against the code length: one notice, Modificado kept, no row
    // written.
    Command(s, "GRABAR");
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(
        messages[0].message.text,
        QStringLiteral("La cantidad de digitos ingresados, no permite que sea cuenta Titulo!"));
    QCOMPARE(messages[0].message.title, kAviso);
    QVERIFY(s.HayError);
    QVERIFY(!s.Grabando);
    QVERIFY(s.Modificado);
    QVERIFY(f.db()
                .scalar(QStringLiteral("SELECT 1 FROM MA_CUENTAS WHERE CODIGO = ?"),
                        {QStringLiteral("11010100101")})
                .isNull());
}

void TestChartValidate::descriptionRequiredAtSave() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("1101004"));
    // A description of nothing but spaces counts as no name at save.
    QTest::keyClicks(s.txtFields[1], "   ");
    Command(s, "GRABAR");
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text, QStringLiteral("Debe ingresar el nombre de la cuenta"));
    QCOMPARE(messages[0].message.title, kAviso);
    QCOMPARE(Focused(), s.txtFields[1]);
    QVERIFY(!s.Grabando);
}

// With postable groups (SI), the level-3 title 1101 is offered next to the postable accounts; the
// titles 1 and 11 are offered in neither row.
void TestChartValidate::lookup_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("rubroImputable");
    QTest::addColumn<QStringList>("offered");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: postable groups", name)
            << kind << "SI" << QStringList{"1101", "1101001", "1101002", "1101003"};
        QTest::addRow("%s: no postable groups", name)
            << kind << "NO" << QStringList{"1101001", "1101002", "1101003"};
    }
}

void TestChartValidate::lookup() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, rubroImputable);
    QFETCH(QStringList, offered);
    ChartFixture f(kind);
    LoadChart(f);
    f.setParam(QStringLiteral("Rubro_Imputable"), rubroImputable);
    ChartScreen& s = f.open();
    // CONSULTAR is enabled only once the code box holds the focus, which is checked next.
    s.txtFields[0]->setFocus();
    QVERIFY(s.ActBar1->commandEnabled(QStringLiteral("CONSULTAR")));

    // The pick is queued before the command so that the lookup stub returns it.
    f.dialogs().pickKey(QStringLiteral("1101002"));
    Command(s, "CONSULTAR");

    // Exactly one dialog call is made, and it is the lookup; its request lists the rows offered.
    QCOMPARE(f.dialogs().calls.size(), 1);
    const LookupRequest& request = f.dialogs().calls[0].lookup;
    QStringList keys;
    for (qsizetype i = 0; i < request.rows.size(); ++i)
        keys << request.rows.text(i, request.keyColumn).trimmed();
    QCOMPARE(keys, offered);
    // The dropped account is marked, the others are not.
    QCOMPARE(request.marked.size(), request.rows.size());
    for (qsizetype i = 0; i < request.rows.size(); ++i)
        QCOMPARE(request.marked.at(i), keys.at(i) == QLatin1String("1101003"));
    QVERIFY(!request.markNote.isEmpty());
    // The picked account is checked and shown.
    QVERIFY(s.EsExistente);
    QCOMPARE(CuentaActual, QStringLiteral("1101002"));
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS"));
}

void TestChartValidate::lookupFromDescriptionDoesNothing() {
    ChartFixture f;
    LoadChart(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("1101001"));
    s.txtFields[1]->setFocus();
    // IndiceCampo 1 is the description box; ConsultarCampo from there must open no dialog at all.
    QCOMPARE(s.IndiceCampo, qint16(1));
    s.ConsultarCampo();
    QCOMPARE(f.dialogs().calls.size(), 0);
}

// The code box holds the longest code of the structure, formatted, whether
// typed or shown; typing stops at the structure's digits.
void TestChartValidate::longestCodesFitTheBox_data() {
    // Widths 1,1,2,3,3,2 sum to 12 digits, formatted to 16 characters; widths 2,2,2,3,3,2 sum to
    // 14 digits, formatted to 18.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12 digits") << QList<int>{1, 1, 2, 3, 3, 2} << "1101001001"
                               << "110100100101"
                               << "1-1-01-001-00101";
    QTest::newRow("14 digits") << QList<int>{2, 2, 2, 3, 3, 2} << "101010001001"
                               << "10101000100101"
                               << "10-10-10-001-00101";
}

void TestChartValidate::longestCodesFitTheBox() {
    QFETCH(QList<int>, widths);
    QFETCH(QString, parent);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    ChartFixture f;
    // The six widths are copied element by element into the list that setWidths takes.
    f.setWidths({widths[0], widths[1], widths[2], widths[3], widths[4], widths[5]});
    // The parent is a level-5 title. The neighbour differs only in its last digit, so the save
    // below must leave it untouched.
    f.addAccount({parent, QStringLiteral("GRUPO"), true});
    f.addAccount({code.left(code.size() - 1) + QStringLiteral("9"), QStringLiteral("VECINA")});
    ChartScreen& s = f.open();
    FieldBox* box = s.txtFields[0];

    // Typing 13 digits keeps 12 (or 15 keeps 14): the extra "7" is dropped, and the code is
    // accepted as new.
    TypeCode(s, code + QStringLiteral("7")); // one digit too many
    QCOMPARE(box->text(), shown);
    QCOMPARE(f.dialogs().messages().size(), 0);
    QVERIFY(s.EsNuevo);
    QCOMPARE(CuentaActual, code);
    TypeName(s, QStringLiteral("SUBCUENTA"));
    Command(s, "GRABAR");
    QCOMPARE(f.dialogs().messages().size(), 0);
    QCOMPARE(Column(f, code, "DESCRIPCION").toString(), QStringLiteral("SUBCUENTA"));
    QCOMPARE(Column(f, code.left(code.size() - 1) + QStringLiteral("9"), "DESCRIPCION").toString(),
             QStringLiteral("VECINA"));

    // Shown from the database, the code is not cut either.
    TypeCode(s, code);
    QVERIFY(s.EsExistente);
    QCOMPARE(box->text(), shown);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("SUBCUENTA"));
}

// A title below the first level needs a title one level up, as a postable
// account does; the first level has none to need.
void TestChartValidate::titleNeedsTitleParent_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // empty: saved
    // 1199001 ends level 4, so its parent is 1199, shown as 1-1-99, which is absent. 1101001001
    // ends level 5 and needs 1101001 (CAJA), which is postable. 1102 needs 11, which is a title.
    // "2" is first level and needs nothing.
    QTest::newRow("parent missing") << "1199001"
                                    << "La cuenta de nivel superior 1-1-99 no existe";
    QTest::newRow("parent postable") << "1101001001"
                                     << "La cuenta de nivel superior 1-1-01-001 no es una cuenta "
                                        "Título";
    QTest::newRow("parent a title") << "1102"
                                    << "";
    QTest::newRow("first level") << "2"
                                 << "";
}

void TestChartValidate::titleNeedsTitleParent() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    ChartFixture f;
    LoadChart(f);
    // SI lets the level-3 code 1102 pass the code check (see codeRules), so that only the save's
    // title rule is tested.
    f.setParam(QStringLiteral("Rubro_Imputable"), QStringLiteral("SI"));
    ChartScreen& s = f.open();
    TypeCode(s, code);
    QTest::mouseClick(s.OptTipoCuenta[1], Qt::LeftButton);
    TypeName(s, QStringLiteral("GRUPO NUEVO"));
    // Cleared so that only the notices raised by the save are counted.
    f.dialogs().clear();
    Command(s, "GRABAR");

    const auto messages = f.dialogs().messages();
    if (message.isEmpty()) {
        QCOMPARE(messages.size(), 0);
        QCOMPARE(Column(f, code, "TITULO").toInt(), 1);
        return;
    }
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.text, message);
    QCOMPARE(messages[0].message.title, kAviso);
    QVERIFY(s.HayError);
    // A refused save writes no row, so the TITULO column reads null.
    QVERIFY(Column(f, code, "TITULO").isNull());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestChartValidate)
#include "test_chartvalidate.moc"
