// The rules of a distribution, without the screen: cell checks, totals,
// account checks, load, save and the postings test.

#include "costcentrefixture.h"
#include "dataerror.h"
#include "distribucion.h"

class TestDistribucion : public QObject {
    Q_OBJECT

private slots:
    void percentageRange_data();
    void percentageRange();
    void roundedAndExactTotals();
    void costCentreCodes_data() { CostCentreFixture::kindRows(); }
    void costCentreCodes();
    void accountRules_data() { CostCentreFixture::kindRows(); }
    void accountRules();
    void loadCutsCodesAndPercentages_data() { CostCentreFixture::kindRows(); }
    void loadCutsCodesAndPercentages();
    void saveReplacesTheLines_data() { CostCentreFixture::kindRows(); }
    void saveReplacesTheLines();
    void failedSaveWritesNothing_data() { CostCentreFixture::kindRows(); }
    void failedSaveWritesNothing();
    void changedMeanwhileIsRefused_data() { CostCentreFixture::kindRows(); }
    void changedMeanwhileIsRefused();
    void postings_data() { CostCentreFixture::kindRows(); }
    void postings();
};

// One line with a cost centre; its percentage is checked alone.
void TestDistribucion::percentageRange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("held");
    QTest::newRow("zero") << "0" << QString() << "0";
    QTest::newRow("hundred") << "100" << QString() << "100";
    QTest::newRow("below zero") << "-0.01" << Distribucion::M6 << "-0.01";
    QTest::newRow("above hundred") << "100.01" << Distribucion::M6 << "100.01";
    QTest::newRow("comma reads the whole part") << "12,5" << QString() << "12,5";
    QTest::newRow("cut to six characters") << "12.34567" << QString() << "12.345";
    QTest::newRow("blank") << "" << QString() << "";
}

void TestDistribucion::percentageRange() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, held);
    Distribucion d;
    d.Extender(1);
    d.Lineas[1].setCCosto(QStringLiteral("ADMN"));
    QCOMPARE(d.ValidarPorcentaje(1, typed), message);
    QCOMPARE(d.Lineas[1].Porcentaje(), held); // a refused value stays in the line
    if (typed == QLatin1String("12,5"))
        QCOMPARE(Distribucion::Valor(d.Lineas[1].Porcentaje()), 12.0);
}

void TestDistribucion::roundedAndExactTotals() {
    struct Case {
        std::vector<const char*> percents;
        bool rounded;
        bool exact;
    };
    const Case cases[] = {
        {{"50.5", "50.5"}, true, false}, // 50 + 50 rounded (halves to even); 101 exact
        {{"60", "41"}, false, false},
        {{"33.4", "33.4", "33.4"}, true, false}, // 99 rounded, 100.2 exact
        {{"51.5", "48"}, true, true},            // 52 + 48
        {{"51.5", "48.5"}, true, true},          // 52 + 48
        {{"100", ""}, true, true},
    };
    for (const Case& c : cases) {
        Distribucion d;
        for (const char* p : c.percents) {
            Linea l;
            l.setCCosto(QStringLiteral("X"));
            l.setPorcentaje(QString::fromLatin1(p));
            d.Lineas.push_back(l);
        }
        QString message;
        QCOMPARE(d.ValidarSuma(message), c.rounded);
        QCOMPARE(message, c.rounded ? QString() : Distribucion::M7);
        QCOMPARE(d.ValidarTotal(), c.exact ? QString() : Distribucion::M8);
    }
    // The total reaches the cell check: the second 41 is refused with M7.
    Distribucion d;
    d.Extender(2);
    QCOMPARE(d.ValidarPorcentaje(1, QStringLiteral("60")), QString());
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("41")), Distribucion::M7);
}

void TestDistribucion::costCentreCodes() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    Distribucion d;
    d.Extender(3);

    // Lower case is stored as the table spells it, with its description.
    QCOMPARE(d.ValidarCCosto(1, QStringLiteral("admn")), QString());
    QCOMPARE(d.Lineas[1].CCosto(), QStringLiteral("ADMN"));
    QCOMPARE(d.Lineas[1].Descripcion(), QStringLiteral("Administración"));

    // The same code on another line, in any case, is refused and stays.
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("Admn")), Distribucion::M5);
    QCOMPARE(d.Lineas[2].CCosto(), QStringLiteral("Admn"));
    QCOMPARE(d.ValidarLineas(), Distribucion::M5);

    // An unknown code stays in the line, and a save refuses it.
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("XYZ")), Distribucion::M4);
    QCOMPARE(d.Lineas[2].CCosto(), QStringLiteral("XYZ"));
    QCOMPARE(d.ValidarLineas(), Distribucion::M4);

    // A blank cost centre empties the whole line.
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("prod")), QString());
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("30")), QString());
    QCOMPARE(d.ValidarCCosto(2, QString()), QString());
    QCOMPARE(d.Lineas[2].CCosto(), QString());
    QCOMPARE(d.Lineas[2].Descripcion(), QString());
    QCOMPARE(d.Lineas[2].Porcentaje(), QString());
    QCOMPARE(d.ValidarLineas(), QString());
}

void TestDistribucion::accountRules() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    QCOMPARE(Distribucion::ValidarCuenta(QString()), Distribucion::M1);
    QCOMPARE(Distribucion::ValidarCuenta(QStringLiteral("999")), Distribucion::M2);
    QCOMPARE(Distribucion::ValidarCuenta(QStringLiteral("51")), Distribucion::M3);
    QCOMPARE(Distribucion::ValidarCuenta(QStringLiteral("510101")), QString());
    QCOMPARE(Distribucion::DescripcionCuenta(QStringLiteral("510101")), QStringLiteral("SUELDOS"));
}

void TestDistribucion::loadCutsCodesAndPercentages() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    // A cost centre whose code is longer than a line holds (the column is
    // widened as another program of the suite might have it).
    if (kind == TestDb::Kind::Sqlite) {
        f.db().execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES "
                                      "('ADMIN2', 'Administración 2')"));
    } else {
        f.db().execute(QStringLiteral("ALTER TABLE TA_CCOSTO ALTER COLUMN CODIGO TYPE VARCHAR(8)"));
        f.db().execute(
            QStringLiteral("ALTER TABLE MA_CUENTASCCOSTO ALTER COLUMN CCOSTO TYPE VARCHAR(8)"));
        f.db().execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES "
                                      "('ADMIN2', 'Administración 2')"));
    }
    f.addLine(QStringLiteral("510101"), QStringLiteral("ADMIN2"), 33.3333);
    f.addLine(QStringLiteral("510101"), QStringLiteral("PROD"), 66.6667);

    Distribucion d;
    QVERIFY(d.Cargar(QStringLiteral("510101")));
    QCOMPARE(d.Ultima(), 2);
    QCOMPARE(d.Lineas[1].CCosto(), QStringLiteral("ADMI"));
    QCOMPARE(d.Lineas[1].Descripcion(), QStringLiteral("Administración 2"));
    QCOMPARE(d.Lineas[1].Porcentaje(), QStringLiteral("33.333")); // "." whatever the locale
    QCOMPARE(d.Lineas[2].Porcentaje(), QStringLiteral("66.666"));

    // An account without lines leaves the lines as they were.
    QVERIFY(!d.Cargar(QStringLiteral("510102")));
    QCOMPARE(d.Ultima(), 2);
}

void TestDistribucion::saveReplacesTheLines() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 100);
    f.addLine(QStringLiteral("510102"), QStringLiteral("ADMN"), 100);

    Distribucion d;
    QVERIFY(d.Cargar(account));
    d.Reducir();
    d.Extender(4);
    QCOMPARE(d.ValidarCCosto(1, QStringLiteral("prod")), QString());
    QCOMPARE(d.ValidarPorcentaje(1, QStringLiteral("12,5")), QString());
    QCOMPARE(d.ValidarCCosto(3, QStringLiteral("COMR")), QString());
    QCOMPARE(d.ValidarPorcentaje(3, QStringLiteral("87.5")), QString());
    d.Lineas[4].setPorcentaje(QStringLiteral("10")); // no cost centre: not saved
    d.Grabar(account, false);
    QCOMPARE(f.stored(account), (QStringList{"COMR=87.5", "PROD=12"}));
    QCOMPARE(f.stored(QStringLiteral("510102")), QStringList{"ADMN=100"});

    // Saving again after the save needs no reload; then only deleting.
    d.Grabar(account, true);
    QCOMPARE(f.stored(account), QStringList());
    QCOMPARE(f.stored(QStringLiteral("510102")), QStringList{"ADMN=100"});
}

// A database failure in the middle of the save (after the delete and the
// first row) leaves the stored lines as they were.
void TestDistribucion::failedSaveWritesNothing() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 100);
    f.failInsertsOf(QStringLiteral("SIST"));

    Distribucion d;
    QVERIFY(d.Cargar(account));
    d.Reducir();
    QCOMPARE(d.ValidarCCosto(1, QStringLiteral("PROD")), QString());
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("SIST")), QString());
    QVERIFY_THROWS_EXCEPTION(DataError, d.Grabar(account, false));
    QCOMPARE(f.stored(account), QStringList{"ADMN=100"});
    QVERIFY(!f.db().inTransaction());

    // Once the cause is gone the same save goes through.
    f.db().execute(
        QStringLiteral("DROP TRIGGER falla") +
        (kind == TestDb::Kind::Postgres ? QStringLiteral(" ON MA_CUENTASCCOSTO") : QString()));
    d.Grabar(account, false);
    QCOMPARE(f.stored(account), (QStringList{"PROD=0", "SIST=0"}));
}

void TestDistribucion::changedMeanwhileIsRefused() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 60);

    struct Change {
        const char* name;
        QString sql;
    };
    const Change changes[] = {
        {"percentage changed", QStringLiteral("UPDATE MA_CUENTASCCOSTO SET PORCENTAJE = 70")},
        {"line added", QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE) "
                                      "VALUES ('510101', 'SIST', 10)")},
        {"line removed", QStringLiteral("DELETE FROM MA_CUENTASCCOSTO")},
    };
    for (const Change& c : changes) {
        f.db().execute(QStringLiteral("DELETE FROM MA_CUENTASCCOSTO"));
        f.addLine(account, QStringLiteral("ADMN"), 60);
        Distribucion d;
        QVERIFY(d.Cargar(account));
        QCOMPARE(d.ValidarCCosto(2, QStringLiteral("PROD")), QString());
        f.db().execute(c.sql); // another operator
        const QStringList theirs = f.stored(account);
        try {
            d.Grabar(account, false);
            QFAIL(c.name);
        } catch (const DataError& e) {
            QCOMPARE(e.number(), int(DataError::ChangedByOther));
        }
        QCOMPARE(f.stored(account), theirs);
    }
    // An account that had no lines when read, given some meanwhile.
    Distribucion d;
    QVERIFY(!d.Cargar(QStringLiteral("510102")));
    f.addLine(QStringLiteral("510102"), QStringLiteral("SIST"), 10);
    QCOMPARE(d.ValidarCCosto(1, QStringLiteral("PROD")), QString());
    QVERIFY_THROWS_EXCEPTION(DataError, d.Grabar(QStringLiteral("510102"), false));
    QCOMPARE(f.stored(QStringLiteral("510102")), QStringList{"SIST=10"});
}

void TestDistribucion::postings() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    QVERIFY(!Distribucion::TieneMov(QStringLiteral("510101")));
    f.addPosting(QStringLiteral("510102"), QStringLiteral("ADMN"), 0); // an amount of 0 counts
    QVERIFY(Distribucion::TieneMov(QStringLiteral("510102")));
    QVERIFY(Distribucion::TieneMov(QStringLiteral(" 510102 ")));
    QVERIFY(!Distribucion::TieneMov(QStringLiteral("510101")));

    // Postings without an amount (a table as other programs of the suite
    // may keep it, Importe allowing NULL) are no postings.
    f.db().execute(QStringLiteral("DROP TABLE MV_ASIENTOSCCOSTO"));
    f.db().execute(QStringLiteral("CREATE TABLE MV_ASIENTOSCCOSTO (ID INTEGER PRIMARY KEY, NUMERO "
                                  "INTEGER, PERIODO VARCHAR(6), CUENTA VARCHAR(15), CCOSTO "
                                  "VARCHAR(4), Importe NUMERIC(15,2))"));
    const QString posting = QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (ID, NUMERO, PERIODO, "
                                           "CUENTA, CCOSTO, Importe) VALUES (?, 1, "
                                           "'202512', '510103', ?, ?)");
    f.db().execute(posting, {1, QStringLiteral("ADMN"), QVariant(QMetaType(QMetaType::Double))});
    f.db().execute(posting, {2, QStringLiteral("PROD"), QVariant(QMetaType(QMetaType::Double))});
    QVERIFY(!Distribucion::TieneMov(QStringLiteral("510103")));
    f.db().execute(posting, {3, QStringLiteral("SIST"), 10.0});
    QVERIFY(Distribucion::TieneMov(QStringLiteral("510103")));
}

QTEST_MAIN(TestDistribucion)
#include "test_distribucion.moc"
