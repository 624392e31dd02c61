/*
 * Checks LookupTitle, which turns a table name into a lookup window title, and LookupHeading,
 * which gives a column heading.
 */
#include "lookupcaptions.h"

#include <QTest>

class TestLookupCaptions : public QObject {
    Q_OBJECT
private slots:
    void title_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("chart") << "MA_CUENTAS"
                               << "Consulta de cuentas";
        QTest::newRow("cost centres") << "ta_ccosto"
                                      << "Consulta de centros de costo";
        QTest::newRow("view") << "V_TA_CPRA_VTA"
                              << "Consulta de condiciones de compra/venta";
        // This name has no title of its own: the part after TA_ becomes lower-case words, with
        // underscores turned into spaces.
        QTest::newRow("unknown") << "TA_MOTIVO_STOCK"
                                 << "Consulta de motivo stock";
        // With nothing after the prefix, only the bare word remains.
        QTest::newRow("prefix only") << "TA_"
                                     << "Consulta";
    }
    void title() {
        QFETCH(QString, table);
        QFETCH(QString, title);
        QCOMPARE(LookupTitle(table), title);
    }

    void headings() {
        // With the second argument true, the heading is Código whatever the column name is.
        QCOMPARE(LookupHeading(QStringLiteral("IDCOND_CPRA_VTA"), true), QStringLiteral("Código"));
        QCOMPARE(LookupHeading(QStringLiteral("Descripcion"), false),
                 QStringLiteral("Descripción"));
        QCOMPARE(LookupHeading(QStringLiteral("RAZON_SOCIAL"), false),
                 QStringLiteral("Razon social"));
    }
};

QTEST_MAIN(TestLookupCaptions)
#include "test_lookupcaptions.moc"
