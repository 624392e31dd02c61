// Saving and deleting additional data through the screen, on both kinds of
// database.

#include "extradatafixture.h"

#include "bars.h"
#include "dataerror.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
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
    void storedAmountSurvivesASaveOfAnotherBox_data();
    void storedAmountSurvivesASaveOfAnotherBox();
    void typedAmountIsReadTheArgentineWay_data();
    void typedAmountIsReadTheArgentineWay();
    void amountBoxTakesTheKeypadCommaAndShowsHowItWasRead();
    void deleteWithoutDataDeletesNothing();
    void hiddenCodeWithdrawnFromItsSourceDoesNotBlock_data();
    void hiddenCodeWithdrawnFromItsSourceDoesNotBlock();
    void codesAreWrittenAsTheirTablesSpellThem_data();
    void codesAreWrittenAsTheirTablesSpellThem();
    void textThatIsNotUtf8CanBeSaved();
    void historyOfEachWrite_data();
    void historyOfEachWrite();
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
    QCOMPARE(Box(again, 18)->text(), QStringLiteral("1.500,50"));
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
    QVERIFY(messages[0].message.text.contains(QStringLiteral("Límite de Crédito")));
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
    // The question names the account whose data goes.
    QCOMPARE(asked[0].message.text,
             QStringLiteral("Confirma la baja de este registro?\r\n\r\nDatos adicionales de la "
                            "cuenta 110301003 Distribuidora Norte S.R.L."));
    QCOMPARE(asked[0].message.title, QStringLiteral("Atención!"));
    QCOMPARE(asked[0].message.buttons, MsgButtons::YesNo);
    QCOMPARE(asked[0].message.defaultButton, MsgAnswer::No);
    QCOMPARE(f.screen(), &s);

    f.dialogs().answerMessage(MsgAnswer::Yes);
    s.ActBar1_Click(QStringLiteral("borrar"));
    QVERIFY(!f.hasRow(code));
    QCOMPARE(f.rows(), 2);
    QVERIFY(f.hasRow(QStringLiteral("110301002")));
    QVERIFY(f.hasRow(QStringLiteral("210101002")));
    // Its account is gone: the screen closes, so no second delete can reach
    // another account's row.
    QVERIFY(!f.screen());
    QCOMPARE(f.dialogs().messages().size(), 2);
}

// An account without additional data has nothing to delete: no other row is.
void TestExtraDataSave::deleteWithoutDataDeletesNothing() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301004"));
    f.dialogs().answerMessage(MsgAnswer::Yes);
    s.ActBar1_Click(QStringLiteral("BORRAR"));
    QCOMPARE(f.rows(), 3);
    QCOMPARE(f.messageTexts(), QStringList{QStringLiteral(
                                   "La cuenta 110301004 no tiene datos adicionales grabados.")});
    QCOMPARE(f.screen(), &s);
    QVERIFY(s.EsNuevo);
}

// Another operator changed the row since it was shown: a box only the other
// changed keeps the other's value and the save goes through; a box both
// changed refuses the save, the row keeps the other operator's values and the
// screen what was typed.
void TestExtraDataSave::rowChangedByAnotherOperatorIsRefused_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::rowChangedByAnotherOperatorIsRefused() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    ExtraDataScreen& s = f.open(code);
    // The other operator's save stamps the row, as every save does.
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET CONTACTO = 'Otro operador', "
                                  "fechahora_modificacion = ? WHERE CODIGO = ?"),
                   {QDateTime::currentDateTime().addSecs(-60), code});
    Type(Box(s, 2), QStringLiteral("Nueva calle"));
    Save(s);
    QCOMPARE(f.messageTexts(), QStringList());
    QVERIFY(!f.screen());
    QCOMPARE(Text(f.column(code, "CONTACTO")), QStringLiteral("Otro operador"));
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Nueva calle"));

    ExtraDataScreen& again = f.open(code);
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET CALLE = 'Calle del otro' WHERE "
                                  "CODIGO = ?"),
                   {code});
    Type(Box(again, 2), QStringLiteral("Mi calle"));
    Save(again);
    const QStringList texts = f.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts[0].contains(QStringLiteral("otro operador"), Qt::CaseInsensitive));
    QCOMPARE(f.screen(), &again);
    QCOMPARE(Box(again, 2)->text(), QStringLiteral("Mi calle"));
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Calle del otro"));
}

// A stored amount is shown in the operator's form and, left alone, kept
// whole by a save that changed another box, whatever its decimals (a NUMERIC
// column of SQLite keeps every decimal it was given).
void TestExtraDataSave::storedAmountSurvivesASaveOfAnotherBox_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    for (const auto& [kind, name] : ExtraDataFixture::kinds()) {
        QTest::addRow("%s: millions", name) << kind << "1234567.89"
                                            << "1.234.567,89";
        QTest::addRow("%s: round", name) << kind << "500000"
                                         << "500.000,00";
        QTest::addRow("%s: thousand with decimals", name) << kind << "1500.5"
                                                          << "1.500,50";
    }
    QTest::addRow("sqlite: more decimals than the column") << TestDb::Kind::Sqlite << "2.125"
                                                           << "2,125";
    QTest::addRow("sqlite: thousands and three decimals") << TestDb::Kind::Sqlite << "1234.567"
                                                          << "1.234,567";
}

void TestExtraDataSave::storedAmountSurvivesASaveOfAnotherBox() {
    EXTRA_FETCH_KIND(kind);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET LIMITE_CREDITO = ? WHERE CODIGO = ?"),
                   {stored.toDouble(), code});
    ExtraDataScreen& s = f.open(code);
    QCOMPARE(Box(s, 18)->text(), shown);
    Type(Box(s, 10), QStringLiteral("4555-1234"));
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(Text(f.column(code, "TELEFONO")), QStringLiteral("4555-1234"));
    QCOMPARE(f.column(code, "LIMITE_CREDITO").toDouble(), stored.toDouble());

    ExtraDataScreen& again = f.open(code);
    QCOMPARE(Box(again, 18)->text(), shown);
}

// What the operator types is read the Argentine way, shown so once the box is
// left, stored exactly and shown so again after reopening; anything else is
// refused with a message that names the box by its caption and says what to
// type, and nothing is saved.
void TestExtraDataSave::typedAmountIsReadTheArgentineWay_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // when refused: what the message says
    QTest::addColumn<double>("stored"); // 0 when refused
    for (const auto& [kind, name] : ExtraDataFixture::kinds()) {
        QTest::addRow("%s: grouped with decimals", name) << kind << "1.234.567,89"
                                                         << "1.234.567,89" << 1234567.89;
        QTest::addRow("%s: comma before three digits", name) << kind << "2,5"
                                                             << "2,50" << 2.5;
        QTest::addRow("%s: thousands", name) << kind << "1.500"
                                             << "1.500,00" << 1500.0;
        QTest::addRow("%s: plain", name) << kind << "1500"
                                         << "1.500,00" << 1500.0;
        QTest::addRow("%s: point decimal", name) << kind << "0.5"
                                                 << "escriba 0,5" << 0.0;
        QTest::addRow("%s: point decimal after a comma group", name) << kind << "1,500.50"
                                                                     << "escriba 1.500,50" << 0.0;
        QTest::addRow("%s: more decimals than the column", name) << kind << "2,125"
                                                                 << "admite 2 decimales" << 0.0;
    }
}

void TestExtraDataSave::typedAmountIsReadTheArgentineWay() {
    EXTRA_FETCH_KIND(kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301002");
    ExtraDataScreen& s = f.open(code);
    s.SSTab1->setCurrentIndex(1);
    Type(Box(s, 18), typed);
    QTest::keyClick(Box(s, 18), Qt::Key_Tab);
    if (stored == 0.0) {
        const auto messages = f.dialogs().messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].message.title, QStringLiteral("Error en conversion de datos"));
        const QString text = messages[0].message.text;
        QVERIFY2(text.contains(QStringLiteral("Límite de Crédito")) && text.contains(shown),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("LIMITE_CREDITO")));
        QCOMPARE(QApplication::focusWidget(), Box(s, 18));
        QCOMPARE(Box(s, 18)->text(), typed);
        f.dialogs().clear();
        Save(s);
        QCOMPARE(f.dialogs().messages().size(), 1);
        QCOMPARE(f.screen(), &s);
        QCOMPARE(f.column(code, "LIMITE_CREDITO").toDouble(), 1500000.0);
        return;
    }
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QCOMPARE(Box(s, 18)->text(), shown);
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(f.column(code, "LIMITE_CREDITO").toDouble(), stored);
    ExtraDataScreen& again = f.open(code);
    QCOMPARE(Box(again, 18)->text(), shown);
}

void TestExtraDataSave::amountBoxTakesTheKeypadCommaAndShowsHowItWasRead() {
    ExtraDataFixture f;
    ExtraDataScreen& s = f.open(QStringLiteral("110301002"));
    s.SSTab1->setCurrentIndex(1);
    Type(Box(s, 18), QStringLiteral("12"));
    QTest::keyClick(Box(s, 18), Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(Box(s, 18), Qt::Key_5);
    QCOMPARE(Box(s, 18)->text(), QStringLiteral("12,5"));
    // Left by a click elsewhere, it shows how it was read.
    QTest::mouseClick(Box(s, 17), Qt::LeftButton);
    QCOMPARE(Box(s, 18)->text(), QStringLiteral("12,50"));
    QVERIFY(f.dialogs().calls.isEmpty());
    // Elsewhere a point stays a point.
    s.SSTab1->setCurrentIndex(0);
    Type(Box(s, 2), QStringLiteral("Av"));
    QTest::keyClick(Box(s, 2), Qt::Key_Period, Qt::KeypadModifier);
    QCOMPARE(Box(s, 2)->text(), QStringLiteral("Av."));
}

// A coded box the view hides is not checked: its stored code withdrawn from
// its source does not block the save; it is written Null as before.
void TestExtraDataSave::hiddenCodeWithdrawnFromItsSourceDoesNotBlock_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::hiddenCodeWithdrawnFromItsSourceDoesNotBlock() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("210101002");
    f.db().execute(QStringLiteral(
        "DELETE FROM TA_VISTAS WHERE NOMBRE = 'PROVEEDORES' AND Campo <> 'Condición de Compra "
        "Venta'"));
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET IDCATEGORIA = 'ZZZ' WHERE CODIGO = ?"),
                   {code});
    ExtraDataScreen& s = f.open(code);
    QVERIFY(ExtraDataScreen::OcultaPorVista(Box(s, 19)));
    Type(Box(s, 10), QStringLiteral("4555-0000"));
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(Text(f.column(code, "TELEFONO")), QStringLiteral("4555-0000"));
    QVERIFY(f.column(code, "IDCATEGORIA").isNull());
}

// Codes are written as their tables spell them: a saved account joins to the
// descriptions of its document type, condition and category.
void TestExtraDataSave::codesAreWrittenAsTheirTablesSpellThem_data() {
    ExtraDataFixture::kindRows();
}

void TestExtraDataSave::codesAreWrittenAsTheirTablesSpellThem() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("210101002");
    ExtraDataScreen& s = f.open(code);
    Type(Box(s, 11), QStringLiteral("80"));
    s.SSTab1->setCurrentIndex(1);
    Type(Box(s, 17), QStringLiteral("CC"));
    Type(Box(s, 19), QStringLiteral("MIN"));
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(f.column(code, "DOCUMENTO_TIPO").toString(), QStringLiteral("80"));
    QCOMPARE(f.column(code, "IDCOND_Cpra_Vta").toString(), QStringLiteral("CC"));
    QCOMPARE(f.column(code, "IDCATEGORIA").toString(), QStringLiteral("MIN"));
    const QVariant joined = f.db().scalar(
        QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASADIC a "
                       "JOIN TA_TIPODOCUMENTO d ON d.CODIGO = a.DOCUMENTO_TIPO "
                       "JOIN V_TA_CPRA_VTA c ON c.IDCOND_Cpra_Vta = a.IDCOND_Cpra_Vta "
                       "JOIN V_TA_CATEGORIA g ON g.IDCATEGORIA = a.IDCATEGORIA "
                       "WHERE a.CODIGO = ?"),
        {code});
    QCOMPARE(joined.toInt(), 1);
}

// A SQLite text that is not UTF-8 reads back otherwise than it is stored; the
// row can still be saved, whether that box was changed or not, and deleted.
void TestExtraDataSave::textThatIsNotUtf8CanBeSaved() {
    ExtraDataFixture f;
    const QString code = QStringLiteral("110301002");
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASADIC SET CONTACTO = CAST(X'4AE96E' AS TEXT), "
                                  "OBSERVACIONES = CAST(X'B0' AS TEXT) WHERE CODIGO = ?"),
                   {code});
    ExtraDataScreen& s = f.open(code);
    Type(Box(s, 2), QStringLiteral("Sarmiento"));
    Save(s);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(Text(f.column(code, "CALLE")), QStringLiteral("Sarmiento"));

    ExtraDataScreen& again = f.open(code);
    Type(Box(again, 1), QStringLiteral("Juan"));
    Save(again);
    QCOMPARE(f.messageTexts().join(u'|'), QString());
    QVERIFY(!f.screen());
    QCOMPARE(Text(f.column(code, "CONTACTO")), QStringLiteral("Juan"));

    ExtraDataScreen& last = f.open(code);
    f.dialogs().answerMessage(MsgAnswer::Yes);
    last.ActBar1_Click(QStringLiteral("BORRAR"));
    QVERIFY(!f.hasRow(code));
}

void TestExtraDataSave::historyOfEachWrite_data() {
    ExtraDataFixture::kindRows();
}

// Each save and delete records its entries with it: a new row once with its
// values, a changed one per column changed, an unchanged save nothing.
void TestExtraDataSave::historyOfEachWrite() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString fresh = QStringLiteral("110301004"), stored = QStringLiteral("110301003");
    const QString street = Text(f.column(stored, "CALLE"));

    ExtraDataScreen& created = f.open(fresh);
    FillRequired(created);
    Save(created);
    ExtraDataScreen& changed = f.open(stored);
    Type(Box(changed, 2), QStringLiteral("Sarmiento"));
    Save(changed);
    Save(f.open(stored));
    ExtraDataScreen& deleted = f.open(stored);
    f.dialogs().answerMessage(MsgAnswer::Yes);
    deleted.ActBar1_Click(QStringLiteral("BORRAR"));
    QVERIFY(!f.hasRow(stored));

    QStringList entries;
    SessionInfo::instance().Connection().forEachRow(
        QStringLiteral("SELECT CUENTA, QUE, COLUMNA, ANTES, DESPUES, PANTALLA FROM "
                       "MA_CUENTAS_HISTORIAL ORDER BY ID"),
        {}, [&](const Connection::Row& r) {
            QString before = r.text(3), after = r.text(4);
            // A whole row's text: its code and street are enough here.
            static const QRegularExpression street(QStringLiteral("(^|; )(CALLE=[^;]*)"));
            for (QString* t : {&before, &after})
                if (t->contains(QStringLiteral("CODIGO=")))
                    *t = street.match(*t).captured(2) + QStringLiteral("; …");
            entries << QStringList{r.text(0), r.text(1), r.text(2), before, after, r.text(5)}.join(
                u'|');
        });
    QCOMPARE(entries.join(u'\n'),
             QStringList({fresh + "|DATOS ADICIONALES GRABADOS|||CALLE=Mitre; …|ExtraDataScreen",
                          stored + "|DATOS ADICIONALES GRABADOS|CALLE|" + street +
                              "|Sarmiento|ExtraDataScreen",
                          stored + "|DATOS ADICIONALES ELIMINADOS||CALLE=Sarmiento; …||"
                                   "ExtraDataScreen"})
                 .join(u'\n'));
}

QTEST_MAIN(TestExtraDataSave)
#include "test_extradatasave.moc"
