// The rules of a distribution, without the screen: cell checks, totals,
// account checks, load, save and the postings test.

#include "costcentrefixture.h"
#include "dataerror.h"
#include "distribucion.h"

#include <memory>
#include <utility>

class TestDistribucion : public QObject {
    Q_OBJECT

private slots:
    void percentageRange_data();
    void percentageRange();
    void exactTotals();
    void storedValuesReadBackWhole_data();
    void storedValuesReadBackWhole();
    void costCentreCodes_data() { CostCentreFixture::kindRows(); }
    void costCentreCodes();
    void accountRules_data() { CostCentreFixture::kindRows(); }
    void accountRules();
    void uneditedSaveChangesNothing_data() { CostCentreFixture::kindRows(); }
    void uneditedSaveChangesNothing();
    void saveReplacesTheLines_data() { CostCentreFixture::kindRows(); }
    void saveReplacesTheLines();
    void failedSaveWritesNothing_data() { CostCentreFixture::kindRows(); }
    void failedSaveWritesNothing();
    void changedMeanwhileIsRefused_data() { CostCentreFixture::kindRows(); }
    void changedMeanwhileIsRefused();
    void saveWhileAnotherIsSaving_data() { CostCentreFixture::kindRows(); }
    void saveWhileAnotherIsSaving();
    void postings_data() { CostCentreFixture::kindRows(); }
    void postings();
    void paddedLinesAreTheAccounts_data() { CostCentreFixture::kindRows(); }
    void paddedLinesAreTheAccounts();
};

// One line with a cost centre holding 40; its percentage is checked alone.
// A refused value leaves the line as it was.
void TestDistribucion::percentageRange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("held");
    QTest::newRow("zero") << "0" << QString() << "0";
    QTest::newRow("hundred") << "100" << QString() << "100";
    QTest::newRow("below zero") << "-0.01" << Distribucion::M6 << "40";
    QTest::newRow("above hundred") << "100.01" << Distribucion::M6 << "40";
    QTest::newRow("decimal comma") << "12,5" << QString() << "12,5";
    QTest::newRow("decimal point") << "33.33" << QString() << "33,33";
    QTest::newRow("leading point") << ".5" << QString() << "0,5";
    QTest::newRow("blanks around") << " 7 " << QString() << "7";
    QTest::newRow("letters") << "ABC" << Distribucion::NoEsNumero << "40";
    QTest::newRow("two separators") << "12,5,5" << Distribucion::NoEsNumero << "40";
    QTest::newRow("thousands are no percentage") << "1.000,5" << Distribucion::NoEsNumero << "40";
    QTest::newRow("exponent") << "1e2" << Distribucion::NoEsNumero << "40";
    QTest::newRow("a separator alone") << "," << Distribucion::NoEsNumero << "40";
    QTest::newRow("blank") << "" << QString() << "";
}

void TestDistribucion::percentageRange() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, held);
    Distribucion d;
    d.Extender(1);
    d.Lineas[1].setCCosto(QStringLiteral("ADMN"));
    d.Lineas[1].setPorcentaje(QStringLiteral("40"));
    QCOMPARE(d.ValidarPorcentaje(1, typed), message);
    QCOMPARE(d.Lineas[1].Porcentaje(), held);
}

// The total is exact and compared rounded to six decimals, in the cell
// check (M7) and before a save (M8) alike.
void TestDistribucion::exactTotals() {
    auto repetido = [](int n, const char* p) { return std::vector<QString>(size_t(n), p); };
    const QString tercio = porcentaje::Mostrar(100.0 / 3); // as a stored 100/3 shows
    struct Case {
        const char* name;
        std::vector<QString> percents;
        bool accepted;
        QString total;
    };
    std::vector<QString> doce = repetido(8, "8,33");
    for (const QString& p : repetido(4, "8,34"))
        doce.push_back(p);
    const Case cases[] = {
        {"binary noise", {"10,2", "73,9", "15,9"}, true, "100"},
        {"eight and four", doce, true, "100"},
        {"rounded lines above", {"25,6", "25,6", "48,8"}, true, "100"},
        {"rounded lines below", {"33,5", "33,5", "33"}, true, "100"},
        {"three stored thirds", {tercio, tercio, tercio}, true, "100"},
        {"below seven decimals", {"100", "0,0000004"}, true, "100"},
        {"a millionth above", {"99,999999", "0,000002"}, false, "100,000001"},
        {"halves", {"50,5", "50,5"}, false, "101"},
        {"three of 33.4", {"33,4", "33,4", "33,4"}, false, "100,2"},
        {"a blank one", {"100", ""}, true, "100"},
    };
    for (const Case& c : cases) {
        Distribucion d;
        for (const QString& p : c.percents) {
            Linea l;
            l.setCCosto(QStringLiteral("X"));
            l.setPorcentaje(p);
            d.Lineas.push_back(l);
        }
        QString message;
        QVERIFY2(d.ValidarSuma(message) == c.accepted, c.name);
        QCOMPARE(message, c.accepted ? QString() : Distribucion::M7);
        QCOMPARE(d.ValidarTotal(), c.accepted ? QString() : Distribucion::M8);
        QCOMPARE(porcentaje::MostrarTotal(d.Total()), c.total);
    }
    // The cells: typed as operators type them, the last one completes 100.
    Distribucion d;
    d.Extender(3);
    QCOMPARE(d.ValidarPorcentaje(1, QStringLiteral("33,33")), QString());
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("33.33")), QString());
    QCOMPARE(d.ValidarPorcentaje(3, QStringLiteral("33,35")), Distribucion::M7);
    QCOMPARE(d.Lineas[3].Porcentaje(), QString());
    QCOMPARE(d.ValidarPorcentaje(3, QStringLiteral("33,34")), QString());
    QCOMPARE(porcentaje::MostrarTotal(d.Total()), QStringLiteral("100"));
}

// A stored value shows in the fewest digits that read back as the same
// double, so a line saved unedited writes back what was stored.
void TestDistribucion::storedValuesReadBackWhole_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("third") << 100.0 / 3 << "33,333333333333336";
    QTest::newRow("four decimals") << 33.3333 << "33,3333";
    QTest::newRow("tiny") << 1e-7 << "0,0000001";
    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("tenths") << 10.2 << "10,2";
}

void TestDistribucion::storedValuesReadBackWhole() {
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QCOMPARE(porcentaje::Mostrar(stored), shown);
    QCOMPARE(porcentaje::Numero(shown), stored);
    QVERIFY(porcentaje::Leer(shown).has_value());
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

    // The same code on another line, in any case, and an unknown code are
    // refused and leave the line as it was.
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("SIST")), QString());
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("Admn")), Distribucion::M5);
    QCOMPARE(d.Lineas[2].CCosto(), QStringLiteral("SIST"));
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("XYZ")), Distribucion::M4);
    QCOMPARE(d.Lineas[2].CCosto(), QStringLiteral("SIST"));
    QCOMPARE(d.ValidarLineas(), QString());

    // A save still refuses lines that bypassed the cell check.
    d.Lineas[3].setCCosto(QStringLiteral("XYZ"));
    QCOMPARE(d.ValidarLineas(), Distribucion::M4);
    d.Lineas[3].setCCosto(QStringLiteral("admn"));
    QCOMPARE(d.ValidarLineas(), Distribucion::M5);
    d.Lineas[3].clear();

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

// Stored values are held whole (the widths limit typing only), and a save
// with no edits changes nothing stored, stamps included.
void TestDistribucion::uneditedSaveChangesNothing() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 33.3333);
    f.addLine(account, QStringLiteral("PROD"), 1e-7);
    f.addLine(account, QStringLiteral("SIST"), 100.0 / 3);
    f.db().execute(QStringLiteral("UPDATE MA_CUENTASCCOSTO SET FECHAHORA_MODIFICACION = ?"),
                   {QDateTime(QDate(2025, 3, 1), QTime(10, 0))});
    const auto exactos = [&] {
        QStringList rows;
        f.db().forEachRow(QStringLiteral("SELECT CCOSTO, PORCENTAJE, FECHAHORA_MODIFICACION FROM "
                                         "MA_CUENTASCCOSTO ORDER BY CCOSTO"),
                          {}, [&](const Connection::Row& r) {
                              rows << r.text(0) + u'|' +
                                          QString::number(r.value(1).toDouble(), 'g',
                                                          QLocale::FloatingPointShortest) +
                                          u'|' + r.text(2);
                          });
        return rows;
    };
    const QStringList antes = exactos();

    Distribucion d;
    QVERIFY(d.Cargar(account));
    QCOMPARE(d.Ultima(), 3);
    QCOMPARE(d.Lineas[1].CCosto(), QStringLiteral("ADMN"));
    QCOMPARE(d.Lineas[1].Descripcion(), QStringLiteral("Administración"));
    QCOMPARE(d.Lineas[1].Porcentaje(), QStringLiteral("33,3333"));
    QCOMPARE(d.Lineas[2].Porcentaje(), QStringLiteral("0,0000001"));
    QCOMPARE(d.Lineas[3].Porcentaje(), QStringLiteral("33,333333333333336"));
    // Confirmed unchanged in its cell, a value keeps its text.
    QCOMPARE(d.ValidarPorcentaje(3, QStringLiteral("33,333333333333336")), QString());
    d.Grabar(account, false);
    QCOMPARE(exactos(), antes);

    // One line changed: every line is written, the others with their values whole.
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("1")), QString());
    d.Grabar(account, false);
    QStringList despues = exactos();
    QCOMPARE(despues.size(), 3);
    QVERIFY2(despues[0].startsWith(QStringLiteral("ADMN|33.3333|")), qPrintable(despues[0]));
    QVERIFY2(despues[1].startsWith(QStringLiteral("PROD|1|")), qPrintable(despues[1]));
    QVERIFY2(despues[2].startsWith(QStringLiteral("SIST|") +
                                   QString::number(100.0 / 3, 'g', QLocale::FloatingPointShortest)),
             qPrintable(despues[2]));

    // An account without lines leaves the lines as they were.
    QVERIFY(!d.Cargar(QStringLiteral("510102")));
    QCOMPARE(d.Ultima(), 3);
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
    QCOMPARE(f.stored(account), (QStringList{"COMR=87.5", "PROD=12.5"}));
    // Codes as the cost-centre table spells them, never padded.
    f.db().execute(
        QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('C1', 'Uno')"));
    QCOMPARE(d.ValidarCCosto(4, QStringLiteral("c1")), QString());
    d.Grabar(account, false);
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("SELECT CCOSTO FROM MA_CUENTASCCOSTO WHERE CODIGO = ? AND "
                                        "PORCENTAJE = 10"),
                         {account})
                 .toString(),
             QStringLiteral("C1"));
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

// Two operators save one account at once, on two real connections: the
// first one's transaction is still open when the second saves. The second
// waits (a few seconds at most), then is refused and writes nothing; once the
// first is committed, the second finds the lines changed.
void TestDistribucion::saveWhileAnotherIsSaving() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    f.addLine(account, QStringLiteral("ADMN"), 100);
    Distribucion d;
    d.EsperaMs = 300;
    QVERIFY(d.Cargar(account));
    QCOMPARE(d.ValidarPorcentaje(1, QStringLiteral("60")), QString());
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("PROD")), QString());
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("40")), QString());

    // The first operator's save, as Grabar makes it, not yet committed.
    std::unique_ptr<Connection> otro = Connection::open(f.db().values());
    otro->begin();
    for (const Dialect::Bound& b : otro->dialect().lockRow(QStringLiteral("MA_CUENTAS"),
                                                           QStringLiteral("CODIGO"), account, 300))
        otro->execute(b.sql, b.binds);
    for (const auto& [centro, p] : {std::pair{"SIST", 30}, std::pair{"COMR", 70}})
        otro->execute(QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE) "
                                     "VALUES (?, ?, ?)"),
                      {account, QString::fromLatin1(centro), p});
    try {
        d.Grabar(account, false);
        QFAIL("the second save went through");
    } catch (const DataError& e) {
        QCOMPARE(e.number(), int(DataError::ChangedByOther));
        QCOMPARE(e.description(),
                 QStringLiteral("Otro operador está grabando la distribución de la cuenta 510101"));
    }
    QVERIFY(!f.db().inTransaction());
    otro->commit();
    const QStringList primero{"ADMN=100", "COMR=70", "SIST=30"};
    QCOMPARE(f.stored(account), primero);

    QVERIFY_THROWS_EXCEPTION(DataError, d.Grabar(account, false));
    QCOMPARE(f.stored(account), primero);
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

// A line an earlier version stored with a padded account code is the
// account's: loaded with it and replaced by its save.
void TestDistribucion::paddedLinesAreTheAccounts() {
    CC_FETCH_KIND(kind);
    CostCentreFixture f(kind);
    const QString account = QStringLiteral("510101");
    // Stored when the code's key did not hold it to the chart.
    const bool sqlite = kind == TestDb::Kind::Sqlite;
    f.db().execute(sqlite ? QStringLiteral("PRAGMA foreign_keys=OFF")
                          : QStringLiteral("SET session_replication_role = replica"));
    f.addLine(account + QStringLiteral("  "), QStringLiteral("ADMN"), 100);
    f.db().execute(sqlite ? QStringLiteral("PRAGMA foreign_keys=ON")
                          : QStringLiteral("SET session_replication_role = DEFAULT"));

    Distribucion d;
    QVERIFY(d.Cargar(account));
    QCOMPARE(d.Lineas[1].CCosto(), QStringLiteral("ADMN"));
    d.Grabar(account, true);
    QCOMPARE(f.db()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASCCOSTO WHERE "
                                        "LTRIM(RTRIM(CODIGO)) = ?"),
                         {account})
                 .toInt(),
             0);
}
