// Saving and deleting additional data through the screen, on both kinds of
// database.

#include "extradatafixture.h"

#include "bars.h"
#include "dataerror.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace extraops;

class TestExtraDataSave : public QObject {
    Q_OBJECT
private slots:
    void firstSaveInsertsThenUpdates_data();
    void firstSaveInsertsThenUpdates();
    void hiddenCategoryIsWrittenNull_data();
    void hiddenCategoryIsWrittenNull();
    void wrongCreditLimitNamesTheField_data();
    void wrongCreditLimitNamesTheField();
    void deleteRemovesOnlyTheRowOnDisplay_data();
    void deleteRemovesOnlyTheRowOnDisplay();
    void rowChangedByAnotherOperatorIsRefused_data();
    void rowChangedByAnotherOperatorIsRefused();
};

namespace {

QString Text(const QVariant& v) {
    return v.toString().trimmed();
}

// The operator presses "Grabar".
void Save(ExtraDataScreen& s) {
    QToolButton* b = s.ActBar1->button(QStringLiteral("GRABAR"));
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

void TestExtraDataSave::firstSaveInsertsThenUpdates_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::firstSaveInsertsThenUpdates() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301004");
    ExtraDataScreen& s = f.open(code);
    FillRequired(s);
    Type(Box(s, 11), QStringLiteral("  ")); // blank document type
    s.SSTab1->setCurrentIndex(1);
    Type(Box(s, 18), QStringLiteral("1.500,50"));
    Type(Box(s, 19), QStringLiteral("MIN"));
    Save(s);

    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen()); // a successful save closes the screen
    QCOMPARE(Text(f.column(code, "CODIGO")), code);
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Mitre"));
    QCOMPARE(Text(f.column(code, "NUMERO_DOCUMENTO")), QStringLiteral("20-12345678-9"));
    QVERIFY(f.column(code, "DOCUMENTO_TIPO").isNull());
    QCOMPARE(Text(f.column(code, "IDCATEGORIA")), QStringLiteral("MIN"));
    QCOMPARE(f.column(code, "LIMITE_CREDITO").toDouble(), 1500.5);
    const QVariant created = f.column(code, "fechahora_grabacion");
    QVERIFY(!created.isNull());
    QVERIFY(f.column(code, "fechahora_modificacion").isNull());

    ExtraDataScreen& again = f.open(code);
    QVERIFY(again.EsExistente);
    QVERIFY(!again.EsNuevo);
    QCOMPARE(Box(again, 2)->text(), QStringLiteral("Mitre"));
    QCOMPARE(Box(again, 18)->text(), QStringLiteral("1500.5"));
    QCOMPARE(again.lblDetalle[5]->text(), QStringLiteral("Minorista"));
    Type(Box(again, 2), QStringLiteral("Sarmiento"));
    Save(again);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Sarmiento"));
    QCOMPARE(f.column(code, "fechahora_grabacion"), created);
    QVERIFY(!f.column(code, "fechahora_modificacion").isNull());
    QCOMPARE(f.rows(), 4);
}

// The view hides the category: it is written as Null although the box still
// shows the stored code.
void TestExtraDataSave::hiddenCategoryIsWrittenNull_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::hiddenCategoryIsWrittenNull() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    f.db().execute(QStringLiteral(
        "DELETE FROM TA_VISTAS WHERE NOMBRE = 'PROVEEDORES' AND Campo <> 'Condición de Compra "
        "Venta'"));
    const QString code = QStringLiteral("210101002");
    ExtraDataScreen& s = f.open(code);
    QVERIFY(Box(s, 19)->isHidden());
    QCOMPARE(Box(s, 19)->text(), QStringLiteral("MAY"));
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QVERIFY(f.column(code, "IDCATEGORIA").isNull());
    QCOMPARE(Text(f.column(code, "IDCOND_Cpra_Vta")), QStringLiteral("60D"));
    // The blank credit limit stays not given.
    QVERIFY(f.column(code, "LIMITE_CREDITO").isNull());
}

// An amount that cannot be read ends in the conversion message naming the
// box (it has no tag); nothing is written and the typed text stays.
void TestExtraDataSave::wrongCreditLimitNamesTheField_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::wrongCreditLimitNamesTheField() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    ExtraDataScreen& s = f.open(code);
    Type(Box(s, 2), QStringLiteral("Otra"));
    s.SSTab1->setCurrentIndex(1);
    Type(Box(s, 18), QStringLiteral("1.50.000"));
    Save(s);

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].message.title, QStringLiteral("Error en conversion de datos"));
    QCOMPARE(messages[0].message.icon, MsgIcon::Critical);
    QVERIFY(
        messages[0].message.text.endsWith(QStringLiteral("\r\n\r\nEn el campo: /LIMITE_CREDITO")));
    QCOMPARE(f.screen(), &s);
    QCOMPARE(Box(s, 18)->text(), QStringLiteral("1.50.000"));
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Av. Colón"));
    QCOMPARE(f.column(code, "LIMITE_CREDITO").toDouble(), 1500000.0);

    // Mended, the next save goes through.
    f.dialogs().clear();
    Type(Box(s, 18), QStringLiteral("2.000"));
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(f.column(code, "LIMITE_CREDITO").toDouble(), 2000.0);
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Otra"));
}

void TestExtraDataSave::deleteRemovesOnlyTheRowOnDisplay_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::deleteRemovesOnlyTheRowOnDisplay() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301003");
    ExtraDataScreen& s = f.open(code);

    f.dialogs().answerMessage(MsgAnswer::No);
    s.ActBar1_Click(QStringLiteral("BORRAR"));
    QVERIFY(f.hasRow(code));
    const auto asked = f.dialogs().messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].message.text, QStringLiteral("Confirma la baja de este registro?"));
    QCOMPARE(asked[0].message.title, QStringLiteral("Atención!"));
    QCOMPARE(asked[0].message.buttons, MsgButtons::YesNo);
    QCOMPARE(asked[0].message.defaultButton, MsgAnswer::No);

    f.dialogs().answerMessage(MsgAnswer::Yes);
    s.ActBar1_Click(QStringLiteral("borrar"));
    QVERIFY(!f.hasRow(code));
    QCOMPARE(f.rows(), 2);
    QVERIFY(f.hasRow(QStringLiteral("110301002")));
    QCOMPARE(f.screen(), &s);
    QVERIFY(!s.NavBar1->isHidden());
    QVERIFY(!Box(s, 2)->isEnabled());
    QVERIFY(s.EsExistente);
}

// Another operator changed the row since it was shown: the save is refused,
// the row keeps the other operator's values and the screen what was typed.
void TestExtraDataSave::rowChangedByAnotherOperatorIsRefused_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::rowChangedByAnotherOperatorIsRefused() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    ExtraDataScreen& s = f.open(code);
    f.db().execute(
        QStringLiteral("UPDATE MA_CUENTASADIC SET CONTACTO = 'Otro operador' WHERE CODIGO = ?"),
        {code});
    Type(Box(s, 2), QStringLiteral("Nueva calle"));
    Save(s);

    const QStringList texts = f.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts[0].contains(QStringLiteral("otro operador")));
    QCOMPARE(f.screen(), &s);
    QCOMPARE(Box(s, 2)->text(), QStringLiteral("Nueva calle"));
    QCOMPARE(Text(f.column(code, "CONTACTO")), QStringLiteral("Otro operador"));
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Av. Colón"));
}

QTEST_MAIN(TestExtraDataSave)
#include "test_extradatasave.moc"
