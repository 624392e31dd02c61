/*
 * Checks the accounting schema and the demo company's data on SQLite and on PostgreSQL, with every
 * test row keyed by a TestDb::Kind and skipped at run time when that kind has no server. Most
 * tests share one demo and one empty database per kind. These are opened lazily on first use and
 * kept by the test object until it is destroyed, so tests that write must undo their changes
 * inside a Transaction. Schema creation works on a fresh database of its own, and the session
 * fixture test disconnects the global session when it ends. The level helpers split an account
 * code into levels by its length alone, and the chart-rule test relies on that split.
 */
#include "connection.h"
#include "dataerror.h"
#include "dbadmin.h"
#include "recordset.h"
#include "sessioninfo.h"
#include "systemparams.h"
#include "testdb.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QtTest>
#include <map>

namespace {

// Only Sqlite maps to DbKind::Sqlite; every other kind, Postgres included, becomes
// DbKind::Postgres.
DbKind dbKind(TestDb::Kind kind) {
    return kind == TestDb::Kind::Sqlite ? DbKind::Sqlite : DbKind::Postgres;
}

// Its result prefixes every data row name, so rows read like "sqlite: chart sheet".
const char* kindName(TestDb::Kind kind) {
    return kind == TestDb::Kind::Sqlite ? "sqlite" : "postgres";
}

// Level end positions of the demo's code structure (widths 1, 1, 2, 2, 3, 2).
const int LevelEnds[] = {1, 2, 4, 6, 9, 11};

// Gives the 1-based level whose end position equals the code's length, scanning all six entries of
// LevelEnds. For example, "1103" has length 4, which matches LevelEnds[2], so it is level 3;
// "110301002" has length 9, which is level 5. A length that is not an end position, such as 3 or
// 5, returns 0, and the chart test rejects such a code.
int levelOf(const QString& code) {
    for (int i = 0; i < 6; ++i)
        if (code.size() == LevelEnds[i])
            return i + 1;
    // Zero marks a code whose length fits no level; parentOf turns that into an empty parent.
    return 0;
}

// Cuts the code at the end position of the level above. For "110301002" (level 5) that is
// left(LevelEnds[3]) = "110301". Level 1 and invalid codes give an empty string, which callers
// read as having no parent.
QString parentOf(const QString& code) {
    const int level = levelOf(code);
    return level > 1 ? code.left(LevelEnds[level - 2]) : QString();
}

// Built once on first call and then returned by reference. "MA_CASH-DETALLE" holds a hyphen, so
// every caller must pass each name through the dialect's name() before using it in SQL.
const QStringList& schemaObjects() {
    static const QStringList names = {"TA_PARAMETROS",        "MA_CUENTAS",      "MA_CUENTASADIC",
                                      "MA_CUENTASCCOSTO",     "TA_CCOSTO",       "MV_ASIENTOS",
                                      "MV_ASIENTOSCCOSTO",    "MA_CASH-DETALLE", "MA_SUBDIARIOS",
                                      "TA_RANGOS_DATOS_ADIC", "TA_VISTAS",       "TA_CONDIVA",
                                      "TA_ESTADOS",           "TA_PAISES",       "TA_TIPODOCUMENTO",
                                      "V_TA_CATEGORIA",       "V_TA_CPRA_VTA"};
    return names;
}

} // namespace

// Each private slot with a _data twin runs once per row, and each row opens or reuses the
// connection for its kind.
class TestSchema : public QObject {
    Q_OBJECT

    // One database per kind, shared by the tests that only read it or work
    // inside a transaction they roll back.
    std::map<TestDb::Kind, std::unique_ptr<Connection>> demo_, empty_;

    // operator[] inserts an empty pointer on first access, so the first call per kind creates the
    // demo database and later calls reuse it. std::map nodes do not move, so the returned
    // reference stays valid for the life of the test object.
    Connection& demo(TestDb::Kind kind) {
        auto& db = demo_[kind];
        if (!db)
            db = TestDb::create(kind, true);
        return *db;
    }
    // Same lazy creation as demo(), with false passed to TestDb::create instead of true; the
    // deletion test relies on this database holding no chart.
    Connection& empty(TestDb::Kind kind) {
        auto& db = empty_[kind];
        if (!db)
            db = TestDb::create(kind, false);
        return *db;
    }

    // Both kinds are always added, even without a server, so the row names stay the same; the test
    // itself skips unavailable kinds.
    static void addKinds() {
        QTest::addColumn<TestDb::Kind>("kind");
        for (auto kind : {TestDb::Kind::Sqlite, TestDb::Kind::Postgres})
            QTest::newRow(kindName(kind)) << kind;
    }

    static bool skipUnavailable(TestDb::Kind kind) { return !TestDb::available(kind); }

private slots:
    void createsEveryTableOnAnEmptyDatabase_data() { addKinds(); }
    // Uses a database of its own, created here, so running CreateSchema does not touch the shared
    // demo or empty connections.
    void createsEveryTableOnAnEmptyDatabase() {
        QFETCH(TestDb::Kind, kind);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        auto db = Connection::create(TestDb::freshDatabase(kind));
        // Precondition: the fresh database must start with no tables, or the checks below would
        // prove nothing.
        QVERIFY(!DbAdmin::HasTables(*db));
        DbAdmin::CreateSchema(*db);
        QVERIFY(DbAdmin::HasTables(*db));
        for (const QString& name : schemaObjects()) {
            RecordSet rs;
            // The name goes through the dialect so that the hyphenated MA_CASH-DETALLE is quoted
            // on each kind; eof on open means the object exists and is empty.
            rs.open(*db, QStringLiteral("SELECT * FROM ") + db->dialect().name(name));
            QVERIFY2(rs.eof(), qPrintable(name));
        }
        // A second run fails and changes nothing.
        QVERIFY_THROWS_EXCEPTION(DataError, DbAdmin::CreateSchema(*db));
        // The failed second run must not have loaded rows into MA_CUENTAS.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toInt(), 0);
    }

    // Every statement the program sends, in its bound form, against the demo.
    // Expected: rows returned by a SELECT, rows affected otherwise (each one
    // runs in a transaction that is rolled back). The sets the screens write
    // through are also opened updatable and write one column of their first
    // row back, so their table and key are found on every kind.
    void statementsRunOnTheDemo_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("rewrite"); // column written back; "" for a read-only set
        // Taken once while the rows are built, so every statement bound with it gets the same
        // timestamp.
        const QDateTime now = QDateTime::currentDateTime();
        for (auto kind : {TestDb::Kind::Sqlite, TestDb::Kind::Postgres}) {
            // Statement text is built with this kind's dialect, so the SQL of the same row differs
            // between kinds while the expected count stays the same.
            const Dialect& d = Dialect::forKind(dbKind(kind));
            const QString from = d.name("CUENTA-DESDE"), to = d.name("CUENTA-HASTA");
            const QString cash = d.name("MA_CASH-DETALLE");
            // rewrite defaults to an empty string, which makes the test open a read-only set and
            // skip the write-back.
            auto row = [&](const char* name, const QString& sql, const QVariantList& binds,
                           int expected, const QString& rewrite = QString()) {
                QTest::addRow("%s: %s", kindName(kind), name)
                    << kind << sql << binds << expected << rewrite;
            };
            // %1 is left open and later filled with 0 or 1 for the opening-balance flag. The two ?
            // placeholders take the account code and the period, in that order.
            const QString movements = "SELECT * FROM MV_ASIENTOS WHERE " + d.trim("CUENTA") +
                                      " = ? AND " + d.toInt("PERIODO") +
                                      " = ? AND (ES_SALDO_APERTURA = %1)";

            // This set has a rewrite column, so it is opened updatable and DESCRIPCION of its one
            // row is written back unchanged.
            row("first postable account", d.selectFirst(1, "* FROM MA_CUENTAS WHERE TITULO = 0"),
                {}, 1, "DESCRIPCION");
            // Expects 204 rows against 205 for the full tree below, because the demo holds exactly
            // one dropped account, as the chart-rule test asserts.
            row("chart sheet",
                "SELECT CODIGO,DV,DESCRIPCION,TITULO,AJUSTE,INDICE,BLOQUEO FROM MA_CUENTAS WHERE "
                "(DADA_DE_BAJA = 0) ORDER BY CODIGO",
                {}, 204);
            row("account by code", "SELECT * FROM MA_CUENTAS WHERE " + d.trim("CODIGO") + " = ?",
                {"110101001"}, 1, "Dada_De_Baja");
            row("account tree", "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO", {},
                205);
            row("account description",
                d.selectFirst(1, "DESCRIPCION FROM MA_CUENTAS WHERE " + d.trim("CODIGO") + " = ?"),
                {"110301002"}, 1);
            // The bound 4 keeps codes longer than four characters, which means levels 4 to 6 under
            // LevelEnds: 159 accounts in the demo.
            row("account lookup above a length",
                "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE " + d.length("CODIGO") +
                    " > ? ORDER BY CODIGO",
                {4}, 159);
            row("movements in the period", movements.arg(0), {"110101001", 2026}, 1);
            // Binds the period as the string "2026" against the dialect's toInt expression, and
            // expects the same single match as the integer bind does.
            row("period given as text", movements.arg(0), {"530201001", "2026"}, 1);
            // Same statement with an account whose movements lie only outside period 2026, so no
            // row comes back.
            row("only earlier movements", movements.arg(0), {"520101004", 2026}, 0);
            row("zero opening balance", movements.arg(1), {"110201002", 2026}, 1);
            row("no opening balance", movements.arg(1), {"520101004", 2026}, 0);
            row("sub-ledgers", "SELECT * FROM MA_SUBDIARIOS", {}, 2);
            row("ranges by first code", "SELECT * FROM TA_RANGOS_DATOS_ADIC ORDER BY " + from, {},
                3);
            row("ranges", "SELECT * FROM TA_RANGOS_DATOS_ADIC", {}, 3);
            row("ranges by description", "SELECT * FROM TA_RANGOS_DATOS_ADIC ORDER BY DESCRIPCION",
                {}, 3);
            row("view fields", "SELECT * FROM TA_VISTAS WHERE " + d.trim("NOMBRE") + " = ?",
                {"CLIENTES"}, 3);
            // An empty name must match no view rows on either kind.
            row("view without fields", "SELECT * FROM TA_VISTAS WHERE " + d.trim("NOMBRE") + " = ?",
                {""}, 0);
            QString inRanges;
            // Each term has two placeholders, a lower and an upper bound. Digits sort before 'Z'
            // byte by byte, so "1103" to "1103ZZZ" takes in every digit code that starts with
            // 1103.
            const QString term =
                " (" + d.trim("CODIGO") + ">= ? AND " + d.trim("CODIGO") + "<= ? ) ";
            // The three terms take the six binds in pairs: 1103, 2101 and 110402 ranges, which
            // give 26 accounts in all.
            inRanges = term + " OR " + term + " OR " + term;
            row("accounts in the extra-data ranges",
                "SELECT CODIGO FROM MA_CUENTAS WHERE " + inRanges,
                {"1103", "1103ZZZ", "2101", "2101ZZZ", "110402", "110402ZZZ"}, 26);
            row("first extra-data row", d.selectFirst(1, "* FROM MA_CUENTASADIC"), {}, 1, "CALLE");
            row("extra-data sheet", "SELECT * FROM MA_CUENTASADIC", {}, 3);
            row("extra data of an account",
                "SELECT * FROM MA_CUENTASADIC WHERE " + d.trim("CODIGO") + " = ?", {"110301002"}, 1,
                "P_DIAS_ENTREGA");
            row("VAT conditions", "SELECT CODIGO,DESCRIPCION FROM TA_CONDIVA ORDER BY CODIGO", {},
                6);
            row("provinces", "SELECT CODIGO,DESCRIPCION FROM TA_ESTADOS ORDER BY CODIGO", {}, 24);
            row("countries", "SELECT CODIGO,DESCRIPCION FROM TA_PAISES ORDER BY CODIGO", {}, 13);
            row("document types", "SELECT CODIGO,DESCRIPCION FROM TA_TIPODOCUMENTO ORDER BY CODIGO",
                {}, 8);
            row("province description",
                "SELECT * FROM TA_ESTADOS WHERE " + d.trim("CODIGO") + " = ?", {"03"}, 1);
            // The table and column names are written in mixed case here and in upper case in the
            // next row, so both spellings must resolve on every kind.
            row("purchase/sale condition",
                "SELECT * FROM V_TA_Cpra_Vta WHERE " + d.trim("IDCOND_Cpra_Vta") + " = ?", {"30D"},
                1);
            // "120D" is expected to find no row in this view.
            row("condition out of use",
                "SELECT * FROM V_TA_CPRA_VTA WHERE " + d.trim("IDCOND_Cpra_Vta") + " = ?", {"120D"},
                0);
            row("category", "SELECT * FROM V_TA_CATEGORIA WHERE " + d.trim("idcategoria") + " = ?",
                {"MAY"}, 1);
            row("distribution", "SELECT * FROM MA_CUENTASCCOSTO WHERE CODIGO = ? ORDER BY CCOSTO",
                {"530101001"}, 3, "PORCENTAJE");
            row("cost-centre postings",
                "SELECT * FROM MV_ASIENTOSCCOSTO WHERE " + d.trim("CUENTA") + "= ?", {"530101001"},
                3);
            row("cost-centre description",
                "SELECT descripcion FROM ta_ccosto WHERE " + d.trim("codigo") + " = ?", {"ADMN"},
                1);
            // The "C COSTOS" alias holds a space, so it is quoted through the dialect. Trimming
            // both sides of each join lets codes match even if one side is stored with padding.
            row("distribution listing",
                "SELECT MA_CUENTASCCOSTO.CODIGO,MA_CUENTAS.DESCRIPCION ,MA_CUENTASCCOSTO.CCOSTO "
                "AS " +
                    d.name("C COSTOS") +
                    ",TA_CCOSTO.DESCRIPCION, MA_CUENTASCCOSTO.PORCENTAJE FROM "
                    "MA_CUENTAS,MA_CUENTASCCOSTO,TA_CCOSTO WHERE " +
                    d.trim("MA_CUENTASCCOSTO.CODIGO") + " = " + d.trim("MA_CUENTAS.CODIGO") +
                    " AND " + d.trim("TA_CCOSTO.CODIGO") + " = " +
                    d.trim("MA_CUENTASCCOSTO.CCOSTO"),
                {}, 8);
            // Lower- and mixed-case identifiers such as tITULO and ma_cuentas must resolve the
            // same as upper case.
            row("title of an account",
                "SELECT tITULO FROM ma_cuentas WHERE " + d.trim("CODIGO") + " = ?", {"1103"}, 1);
            row("manual of an account", "SELECT * FROM Ma_Cuentas WHERE CODIGO = ?", {"110301002"},
                1, "Manual_Haber");
            row("cash-flow detail", "SELECT * FROM " + cash + " WHERE " + d.trim("CUENTA") + " = ?",
                {"110103002"}, 1);
            row("parameters", "SELECT NOMBRE, VALOR FROM TA_PARAMETROS", {}, 19);

            // From here on the rows are writes, where the expected count is the rows affected;
            // each runs inside the test's rolled-back transaction, so rows that follow still see
            // the demo as loaded.
            row("delete cash-flow detail",
                "DELETE FROM " + cash + " WHERE " + d.trim("CUENTA") + " = ?", {"110103002"}, 1);
            // The account has two distribution lines, so both are deleted and the count is 2.
            row("delete a distribution", "DELETE FROM MA_CUENTASCCOSTO WHERE CODIGO = ?",
                {"530201002"}, 2);
            row("drop an account",
                "UPDATE MA_CUENTAS SET Dada_De_Baja = ? WHERE " + d.trim("CODIGO") + " = ?",
                {true, "520101004"}, 1);
            row("save a manual",
                "UPDATE MA_CUENTAS SET Manual = ?, Manual_haber = ? WHERE CODIGO = ?",
                {"Débitos", "", "110101002"}, 1);
            row("update an account",
                "UPDATE MA_CUENTAS SET DESCRIPCION = ?, fechahora_modificacion = ?, TipoVista = ?, "
                "PideVencimiento = ? WHERE " +
                    d.trim("CODIGO") + " = ?",
                {"Ferretería El Tornillo SRL", now, "CL", true, "110301004"}, 1);
            // The binds mix bool, int, text and QDateTime values so that each kind's conversion of
            // bound types is exercised on insert.
            row("insert an account",
                "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, INDICE, BLOQUEO, "
                "LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, Bienes, Dada_De_Baja, TipoVista, "
                "PideVencimiento, fechahora_grabacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?)",
                {"110101004", "Caja Sucursal Rosario", false, 7, true, 2, false, false, false,
                 false, false, "", false, now},
                1);
            row("insert a distribution line",
                "INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, FECHAHORA_MODIFICACION) "
                "VALUES (?, ?, ?, ?)",
                {"530201003", "SIST", 33.33, now}, 1);
            // The empty QVariant binds DOCUMENTO_TIPO as NULL.
            row("insert extra data",
                "INSERT INTO MA_CUENTASADIC (CODIGO, CALLE, DOCUMENTO_TIPO, LIMITE_CREDITO, "
                "IDCATEGORIA, fechahora_grabacion, P_RUBRO, P_DIAS_ENTREGA) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?)",
                {"110301004", "San Martín", QVariant(), 250000.5, "MIN", now, "Ferretería", 3}, 1);
        }
    }
    // Takes one data row and runs its statement on the shared demo, comparing rows returned or
    // affected with the expected count.
    void statementsRunOnTheDemo() {
        QFETCH(TestDb::Kind, kind);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(int, expected);
        QFETCH(QString, rewrite);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        Connection& db = demo(kind);
        Transaction transaction(db); // rolled back: the demo stays as loaded
        int count = 0;
        // Only a statement whose text starts with SELECT, in any case, is treated as a query;
        // every other statement goes through execute() and counts affected rows.
        if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            RecordSet rs;
            rs.open(db, sql, binds,
                    rewrite.isEmpty() ? RecordSet::Mode::ReadOnly : RecordSet::Mode::Updatable);
            count = rs.recordCount();
            // Writes the column back with its own value. The update must find the table and the
            // key of the set, and an empty set has nothing to write, so eof skips this step.
            if (!rewrite.isEmpty() && !rs.eof()) {
                const QVariant before = rs.value(rewrite);
                rs.setValue(rewrite, before);
                rs.update();
                // The value read after update() must equal the one written, so the round trip
                // changes nothing.
                QCOMPARE(rs.value(rewrite), before);
            }
        } else {
            count = db.execute(sql, binds);
        }
        QCOMPARE(count, expected);
    }

    // Types and defined sizes the screens read from the row set: the boxes'
    // lengths and the widths values are fitted to when they are saved.
    void columnsHaveTheirTypeAndSize_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size"); // -1: not a text column
        // Text columns are compared by their QMetaType id, the same kind of id FieldInfo::type is
        // checked against.
        const int text = QMetaType::QString;
        for (auto kind : {TestDb::Kind::Sqlite, TestDb::Kind::Postgres}) {
            auto row = [&](const char* table, const char* column, int type, int size) {
                QTest::addRow("%s: %s.%s", kindName(kind), table, column)
                    << kind << QString(table) << QString(column) << type << size;
            };
            row("MA_CUENTAS", "CODIGO", text, 15);
            row("MA_CUENTAS", "DESCRIPCION", text, 30);
            row("MA_CUENTAS", "TITULO", QMetaType::Int, -1);
            row("MA_CUENTAS", "TipoVista", text, 10);
            row("MA_CUENTAS", "fechahora_modificacion", QMetaType::QDateTime, -1);
            // Manual and Manual_Haber are text with size -1, so only their type is checked.
            row("MA_CUENTAS", "Manual", text, -1);
            row("MA_CUENTAS", "Manual_Haber", text, -1);
            row("MA_CUENTASCCOSTO", "CCOSTO", text, 4);
            row("MA_CUENTASCCOSTO", "PORCENTAJE", QMetaType::Double, -1);
            row("MA_CUENTASADIC", "CALLE", text, 30);
            row("MA_CUENTASADIC", "NUMERO", text, 6);
            row("MA_CUENTASADIC", "DOCUMENTO_TIPO", text, 4);
            row("MA_CUENTASADIC", "NUMERO_DOCUMENTO", text, 13);
            row("MA_CUENTASADIC", "IDCOND_Cpra_Vta", text, 4);
            row("MA_CUENTASADIC", "LIMITE_CREDITO", QMetaType::Double, -1);
            row("MA_CUENTASADIC", "idcategoria", text, 4);
            row("MA_CUENTASADIC", "P_RUBRO", text, 30);
            row("MA_CUENTASADIC", "P_DIAS_ENTREGA", QMetaType::Int, -1);
            row("TA_VISTAS", "Campo", text, 50);
        }
    }
    void columnsHaveTheirTypeAndSize() {
        QFETCH(TestDb::Kind, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(int, size);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        RecordSet rs;
        // WHERE 1 = 0 returns no rows but still gives the set's field metadata. It is opened
        // updatable, as the screens open it.
        rs.open(demo(kind), QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {},
                RecordSet::Mode::Updatable);
        const FieldInfo info = rs.field(column);
        QCOMPARE(int(info.type), type);
        // Only positive sizes are compared, so -1 rows check the type alone.
        if (size > 0)
            QCOMPARE(info.size, size);
    }

    // A code or a name holding quotes or SQL is stored and found as typed,
    // and nothing else happens.
    void quotedValuesAreStoredAsTyped_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        for (auto kind : {TestDb::Kind::Sqlite, TestDb::Kind::Postgres}) {
            // A code and a name that each hold one single quote.
            QTest::addRow("%s: quote", kindName(kind))
                << kind << QStringLiteral("1101'01") << QStringLiteral("Caja D'Angelo");
            // Values shaped like SQL statements: if they ran as SQL, the table would vanish or the
            // count at the end would change.
            QTest::addRow("%s: statement", kindName(kind))
                << kind << QStringLiteral("';DROP TABLE--")
                << QStringLiteral("'; DROP TABLE MA_CUENTAS; --");
        }
    }
    void quotedValuesAreStoredAsTyped() {
        QFETCH(TestDb::Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        Connection& db = demo(kind);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS");
        // Counted before the transaction opens, so the +1 check compares against the demo as
        // loaded.
        const int accounts = db.scalar(count).toInt();
        Transaction transaction(db); // rolled back: the demo stays as loaded
        const QString byCode = QStringLiteral("SELECT * FROM MA_CUENTAS WHERE %1 = ?")
                                   .arg(db.dialect().trim(QStringLiteral("CODIGO")));
        RecordSet rs;
        // The code must not exist yet; the addNew below then inserts a new row rather than
        // changing an old one.
        rs.open(db, byCode, {code}, RecordSet::Mode::Updatable);
        QVERIFY(rs.eof());
        rs.addNew();
        rs.setValue(QStringLiteral("CODIGO"), code);
        rs.setValue(QStringLiteral("DESCRIPCION"), name);
        rs.setValue(QStringLiteral("TITULO"), false);
        rs.update();

        // Reopens with the same bound code to prove the insert stored the exact text and that the
        // same bind finds it again.
        rs.open(db, byCode, {code});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(QStringLiteral("CODIGO")).toString(), code);
        QCOMPARE(rs.value(QStringLiteral("DESCRIPCION")).toString(), name);
        // Also finds the row by the name bound as a parameter, so the quote inside the name
        // matches as typed.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE DESCRIPCION = ?"), {name})
                .toString(),
            code);
        // Exactly one more account than before: the insert added its own row and nothing else
        // changed MA_CUENTAS.
        QCOMPARE(db.scalar(count).toInt(), accounts + 1);
    }

    // Journal lines, cost-centre postings, additional data and distributions
    // keep their account; the cash-flow detail does not.
    void deleteOfAReferredAccountIsRefused_data() {
        QTest::addColumn<TestDb::Kind>("kind");
        QTest::addColumn<QString>("referrer"); // an insert binding the account code
        QTest::addColumn<int>("error");        // 0: the delete goes through
        for (auto kind : {TestDb::Kind::Sqlite, TestDb::Kind::Postgres}) {
            const Dialect& d = Dialect::forKind(dbKind(kind));
            auto row = [&](const char* name, const QString& insert, int error) {
                QTest::addRow("%s: %s", kindName(kind), name) << kind << insert << error;
            };
            row("journal line",
                "INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, CUENTA, Importe) "
                "VALUES (1, 1, '2026-03-01', '2026', ?, 10)",
                DataError::RowReferenced);
            row("cost-centre posting",
                "INSERT INTO MV_ASIENTOSCCOSTO (NUMERO, PERIODO, CUENTA, CCOSTO, Importe) "
                "VALUES (1, '2026', ?, 'ADMN', 10)",
                DataError::RowReferenced);
            row("additional data", "INSERT INTO MA_CUENTASADIC (CODIGO, CALLE) VALUES (?, 'Mitre')",
                DataError::RowReferenced);
            row("distribution",
                "INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE) VALUES (?, 'ADMN', 100)",
                DataError::RowReferenced);
            // The cash-flow detail refers to the account, yet deleting the account is expected to
            // succeed.
            row("cash-flow detail only",
                "INSERT INTO " + d.name("MA_CASH-DETALLE") +
                    " (Codigo, nombre, CUENTA) VALUES ('A01', 'Cobranzas', ?)",
                0);
            // An empty referrer inserts nothing, which checks that a lone account can be deleted.
            row("nothing", QString(), 0);
        }
    }
    void deleteOfAReferredAccountIsRefused() {
        QFETCH(TestDb::Kind, kind);
        QFETCH(QString, referrer);
        QFETCH(int, error);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        // Uses the empty database, so the only account present is the one inserted below.
        Connection& db = empty(kind);
        const QString code = QStringLiteral("110101001");
        Transaction transaction(db); // rolled back: each row starts from an empty chart
        // Creates the account that every referrer row binds as its code.
        db.execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO) VALUES (?, "
                                  "?, 0)"),
                   {code, QStringLiteral("Caja")});
        if (!referrer.isEmpty())
            db.execute(referrer, {code});
        const QString remove = QStringLiteral("DELETE FROM MA_CUENTAS WHERE %1 = ?")
                                   .arg(db.dialect().trim(QStringLiteral("CODIGO")));
        // When no error is expected, exactly one row must be deleted.
        if (error == 0) {
            QCOMPARE(db.execute(remove, {code}), 1);
            return;
        }
        // Otherwise the delete must throw a DataError whose number equals the expected one;
        // returning normally fails the row.
        try {
            db.execute(remove, {code});
            QFAIL("the delete of a referred account went through");
        } catch (const DataError& e) {
            QCOMPARE(e.number(), error);
        }
    }

    // What the screens and their tests rely on in the demo company.
    void demoKeepsTheChartRules_data() { addKinds(); }
    // Walks the whole chart once and collects per-row checks plus totals, then checks parents,
    // entries, distributions, ranges and options against what was collected.
    void demoKeepsTheChartRules() {
        QFETCH(TestDb::Kind, kind);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        Connection& db = demo(kind);

        RecordSet rs;
        rs.open(db, QStringLiteral("SELECT * FROM MA_CUENTAS ORDER BY CODIGO"));
        // Filled during the first pass so that the parent and posting checks below can look up any
        // code.
        QHash<QString, bool> isTitle;
        struct Row {
            QString code;
            bool title;
        };
        QList<Row> rows;
        int dropped = 0, blocked = 0, purchases = 0, sales = 0, assets = 0;
        for (; !rs.eof(); rs.moveNext()) {
            // Codes are trimmed before their length is measured, so padding does not change the
            // level.
            const QString code = rs.value("CODIGO").toString().trimmed();
            const bool title = rs.value("TITULO").toInt() == 1;
            const QString name = rs.value("DESCRIPCION").toString();
            QVERIFY2(levelOf(code) > 0, qPrintable(code));
            // Descriptions must be non-blank and at most 30 characters, the size the column test
            // expects for DESCRIPCION.
            QVERIFY2(!name.trimmed().isEmpty() && name.size() <= 30, qPrintable(code));
            const int ajuste = rs.value("AJUSTE").toInt(), indice = rs.value("INDICE").toInt();
            // Title accounts must carry zero check digit, zero adjustment and zero index.
            if (title) {
                QCOMPARE(rs.value("dv").toInt(), 0);
                QCOMPARE(ajuste, 0);
                QCOMPARE(indice, 0);
            } else {
                QVERIFY2(levelOf(code) >= 4, qPrintable(code)); // Rubro_Imputable NO
                QCOMPARE(rs.value("dv").toInt(), SystemParams::instance().CheckDigit(code));
                // Without adjustment the index must be 0; with it, 1 to 4, the same count as the
                // NOMBRE_INDICE1..4 options checked below.
                QVERIFY2(ajuste == 0 ? indice == 0 : indice >= 1 && indice <= 4, qPrintable(code));
            }
            // An account may be in the purchase VAT book or the sales one, never both.
            QVERIFY2(rs.value("LIBRO_IVA_COMPRAS").toInt() + rs.value("LIBRO_IVA_VENTAS").toInt() <=
                         1,
                     qPrintable(code));
            dropped += rs.value("Dada_De_Baja").toInt();
            blocked += rs.value("BLOQUEO").toInt();
            purchases += rs.value("LIBRO_IVA_COMPRAS").toInt();
            sales += rs.value("LIBRO_IVA_VENTAS").toInt();
            assets += rs.value("Bienes").toInt();
            isTitle.insert(code, title);
            rows.append({code, title});
        }
        // Counts over the whole chart: at least 150 accounts, exactly one dropped and one blocked,
        // and at least one each in purchases, sales and fixed assets.
        QVERIFY(rows.size() >= 150);
        QCOMPARE(dropped, 1);
        QCOMPARE(blocked, 1);
        QVERIFY(purchases > 0 && sales > 0 && assets > 0);
        // For example "110301002" needs "110301" to be present and to be a title. Level-1 codes
        // have no parent and are skipped.
        for (const Row& row : rows) {
            const QString parent = parentOf(row.code);
            if (parent.isEmpty())
                continue;
            QVERIFY2(isTitle.contains(parent), qPrintable(row.code + " sin nivel superior"));
            QVERIFY2(isTitle.value(parent), qPrintable(row.code + " bajo una cuenta imputable"));
        }

        // Journal lines and distributions stand on postable accounts; every
        // entry balances; every distribution adds up to 100.
        rs.open(db, QStringLiteral("SELECT CUENTA, NUMERO, Importe FROM MV_ASIENTOS"));
        // Keyed by entry NUMERO. Each line's Importe adds to its entry, and a balanced entry sums
        // to zero within floating-point tolerance.
        QHash<int, double> balance;
        for (; !rs.eof(); rs.moveNext()) {
            const QString account = rs.value("CUENTA").toString().trimmed();
            // Every line's account must exist in the chart and be postable.
            QVERIFY2(isTitle.contains(account) && !isTitle.value(account), qPrintable(account));
            balance[rs.value("NUMERO").toInt()] += rs.value("Importe").toDouble();
        }
        for (auto it = balance.cbegin(); it != balance.cend(); ++it)
            QVERIFY2(qFuzzyIsNull(it.value()), qPrintable(QString::number(it.key())));
        rs.open(db, QStringLiteral("SELECT CODIGO, SUM(PORCENTAJE) AS TOTAL FROM MA_CUENTASCCOSTO "
                                   "GROUP BY CODIGO"));
        for (; !rs.eof(); rs.moveNext()) {
            const QString account = rs.value("CODIGO").toString().trimmed();
            // The default of true makes an account missing from the chart fail the check, just as
            // a title account would.
            QVERIFY2(!isTitle.value(account, true), qPrintable(account));
            // QCOMPARE on doubles is fuzzy, so a total such as 33.33 + 33.33 + 33.34 still equals
            // 100.
            QCOMPARE(rs.value("TOTAL").toDouble(), 100.0);
        }
        // No distribution line may name a cost centre missing from TA_CCOSTO.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM MA_CUENTASCCOSTO WHERE CCOSTO NOT IN (SELECT "
                           "CODIGO FROM TA_CCOSTO)")
                     .toInt(),
                 0);

        // Every range names a view of TA_VISTAS, or none ("NN" accounts).
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TA_RANGOS_DATOS_ADIC WHERE Vista <> '' AND Vista "
                           "NOT IN (SELECT NOMBRE FROM TA_VISTAS)")
                     .toInt(),
                 0);

        // The options the program reads.
        rs.open(db, QStringLiteral("SELECT NOMBRE, VALOR FROM TA_PARAMETROS"));
        // Names are upper-cased so the table's spelling does not matter; values are compared as
        // stored.
        QHash<QString, QString> params;
        for (; !rs.eof(); rs.moveNext())
            params.insert(rs.value("NOMBRE").toString().toUpper(), rs.value("VALOR").toString());
        const QHash<QString, QString> expected = {{"PERIODO", "2026"},
                                                  {"NOMBRE", "DEMO S.A."},
                                                  {"DIGITOS_CAPITULO", "1"},
                                                  {"DIGITOS_SUBCAPITULO", "1"},
                                                  {"DIGITOS_RUBRO", "2"},
                                                  {"DIGITOS_SUBRUBRO", "2"},
                                                  {"DIGITOS_CUENTA", "3"},
                                                  {"DIGITOS_SUBCUENTA", "2"},
                                                  {"USADIGITOVERIFICADOR", "SI"},
                                                  {"USACCOSTO", "SI"},
                                                  {"USA BIENES DE USO", "SI"},
                                                  {"CUENTASALFANUMERICAS", "NO"},
                                                  {"RUBRO_IMPUTABLE", "NO"},
                                                  {"USADATOSADIC", "SI"},
                                                  {"ESCRIBE_SOLO_MAYUSCULAS", "SI"},
                                                  {"NOMBRE_INDICE1", "I.P.C."},
                                                  {"NOMBRE_INDICE2", "I.P.I.M."},
                                                  {"NOMBRE_INDICE3", "C.E.R."},
                                                  {"NOMBRE_INDICE4", "U.V.A."}};
        // Only the listed options are checked and extra ones are ignored; a missing option reads
        // as an empty string and fails.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(params.value(it.key()), it.value());
    }

    // The fixture the screen tests start from: the demo as the session's
    // database, its options loaded.
    void fixtureAttachesTheSession_data() { addKinds(); }
    // Attaches the demo for this kind as the global session, as the screen tests do, and checks
    // the kind and loaded options.
    void fixtureAttachesTheSession() {
        QFETCH(TestDb::Kind, kind);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        TestDb::attachSession(kind, true);
        QVERIFY(SessionInfo::instance().Connected());
        QCOMPARE(SessionInfo::instance().Connection().kind(), dbKind(kind));
        // The name is passed in lower case while the table test reads PERIODO in upper case.
        QCOMPARE(SystemParams::instance().GetParam("periodo"), QStringLiteral("2026"));
        QVERIFY(SystemParams::instance().IsSet("USA BIENES DE USO"));
        // Disconnects so the global session does not carry into the next row or test.
        SessionInfo::instance().Disconnect();
    }

    // Texts keep their accents on every kind, and codes order byte by byte.
    void demoTextsAndOrder_data() { addKinds(); }
    void demoTextsAndOrder() {
        QFETCH(TestDb::Kind, kind);
        if (skipUnavailable(kind))
            QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");
        Connection& db = demo(kind);
        // The stored description must come back with its accented letter unchanged.
        QCOMPARE(db.scalar("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {"110401001"})
                     .toString(),
                 QStringLiteral("IVA Crédito Fiscal"));
        RecordSet rs;
        rs.open(db, QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO"));
        QString previous;
        for (; !rs.eof(); rs.moveNext()) {
            const QString code = rs.value("CODIGO").toString();
            // QString's operator< compares UTF-16 code units, not locale order. Being strict, it
            // also fails on duplicate codes; codes here are not trimmed.
            QVERIFY2(previous < code, qPrintable(previous + " / " + code));
            previous = code;
        }
    }
};

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
