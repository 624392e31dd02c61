// The account history: every write of the chart screen and its companions
// records exactly its entries, with the change; nothing else does.

#include "chartfixture.h"
#include "dataerror.h"
#include "distribucion.h"
#include "history.h"
#include "historyview.h"
#include "manualcuenta.h"

#include <QThread>
#include <QTimeZone>
#include <ctime>
#include <QCheckBox>
#include <QSet>

using namespace chartops;

namespace {

// This process's time zone for a while, as if it ran on another machine.
class ZoneScope {
public:
    // Remembers whether TZ was set and its value, then sets it. tzset makes the C library reread
    // TZ, so local-time conversions in this process follow the new zone at once.
    explicit ZoneScope(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores the old TZ, or unsets it if there was none, and calls tzset again. Nested scopes
    // must end in reverse order for the outer zone to come back.
    ~ZoneScope() {
        if (had_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Copying is disabled so that TZ is restored exactly once, by the one scope that set it.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    // Tells an unset TZ apart from one that was set, possibly to an empty value.
    bool had_;
    QByteArray saved_;
};

// The server's session zone: neither the client's nor UTC.
void ServerZone(Connection& db, TestDb::Kind kind) {
    // Only PostgreSQL has a session zone. Passing false to set_config keeps the zone for the whole
    // session, not just the current transaction.
    if (kind == TestDb::Kind::Postgres)
        db.scalar(QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
                  {QStringLiteral("Asia/Tokyo")});
}

// The users of the entries read, newest first, with their times as shown.
QStringList Shown(Connection& db, const QDate& from = {}, const QDate& to = {}) {
    QStringList rows;
    // An empty account filter reads every account. Column 0 is the time and column 1 the user, and
    // the time is formatted in whatever zone the returned QDateTime carries.
    for (const QVariantList& row : History::read(db, {}, from, to))
        rows << row[0].toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + u' ' +
                    row[1].toString();
    return rows;
}

// The entries stored, oldest first, as "CUENTA|QUE|COLUMNA|ANTES|DESPUES";
// a whole row's text is checked for the name it must hold and shown as "…".
QStringList Entries(ChartFixture& f, const QString& name = {}) {
    QStringList rows;
    // USUARIO and PROGRAMA are selected but only the first five columns go into the text.
    f.db().forEachRow(QStringLiteral("SELECT CUENTA, QUE, COLUMNA, ANTES, DESPUES, USUARIO, "
                                     "PROGRAMA FROM MA_CUENTAS_HISTORIAL ORDER BY ID"),
                      {}, [&](const Connection::Row& r) {
                          QStringList fields;
                          for (int i = 0; i < 5; ++i)
                              fields << r.text(i);
                          // Columns 3 and 4 are ANTES and DESPUES. A whole-row text there, with
                          // CODIGO= and DESCRIPCION=<name>, collapses to "…". With the default
                          // empty name, any row text that has both keys collapses.
                          for (int i : {3, 4})
                              if (fields[i].contains(QStringLiteral("CODIGO=")) &&
                                  fields[i].contains(QStringLiteral("DESCRIPCION=") + name))
                                  fields[i] = QStringLiteral("…");
                          rows << fields.join(u'|');
                      });
    return rows;
}

void AddMovement(ChartFixture& f, const QString& account, const QString& period) {
    // In chartWrites, the movement is dated in period 2023 while PERIODO is 2024, and that account
    // is expected to be marked dropped by BORRAR rather than deleted.
    f.db().execute(QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, "
                                  "CUENTA, Importe, ES_SALDO_APERTURA) VALUES (1, 1, ?, ?, ?, 0, "
                                  "0)"),
                   {QStringLiteral("2023-01-02"), period, account});
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void chartWrites_data();
    void chartWrites();
    // Each _data slot that calls kindRows runs its test once for each database kind the fixture
    // offers.
    void companionWrites_data() { ChartFixture::kindRows(); }
    void companionWrites();
    void batchRecorderAndReading_data() { ChartFixture::kindRows(); }
    void batchRecorderAndReading();
    void timesAreInstants_data() { ChartFixture::kindRows(); }
    void timesAreInstants();
    void earlierTablesKeepTheirForm_data() { ChartFixture::kindRows(); }
    void earlierTablesKeepTheirForm();
    void shownFromTheChartScreen();
    void captionsOfStoredNames();
};

// Paths that save nothing, are refused or fail expect no entries. A delete expects two, the
// cash-flow detail first because entries are listed by ID.
void TestHistory::chartWrites_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("entries");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: created", name)
            << kind << "created" << QStringList{"110103|CUENTA CREADA|||…"};
        QTest::addRow("%s: renamed", name)
            << kind << "renamed"
            << QStringList{"110102|CUENTA MODIFICADA|DESCRIPCION|BANCOS|BANCOS DEL PAIS"};
        QTest::addRow("%s: saved unchanged", name) << kind << "unchanged" << QStringList();
        QTest::addRow("%s: dropped", name)
            << kind << "dropped" << QStringList{"110102|CUENTA DADA DE BAJA|DADA_DE_BAJA|0|1"};
        QTest::addRow("%s: reused", name)
            << kind << "reused" << QStringList{"110103|CUENTA REUTILIZADA|DADA_DE_BAJA|1|0"};
        QTest::addRow("%s: deleted with its cash-flow detail", name)
            << kind << "deleted"
            << QStringList{"110103|DETALLE CASH-FLOW ELIMINADO|||", "110103|CUENTA ELIMINADA||…|"};
        QTest::addRow("%s: refused, changed by another operator", name)
            << kind << "changed meanwhile" << QStringList();
        QTest::addRow("%s: failed, history not writable", name)
            << kind << "history fails" << QStringList();
    }
}

// The setup differs per path, then the path's screen actions run, and every path ends with the
// same check on the history entries.
void TestHistory::chartWrites() {
    CHART_FETCH_KIND(kind);
    QFETCH(QString, path);
    QFETCH(QStringList, entries);
    ChartFixture f(kind);
    f.setParam(QStringLiteral("PERIODO"), QStringLiteral("2024"));
    AddCashAndBanks(f);
    // The operator name is set on the session singleton; the count at the end expects each entry
    // to carry it.
    SessionInfo::instance().user = QStringLiteral("ANA");
    // This is the description that Entries collapses to "…"; the created and deleted paths switch
    // it to VALORES.
    QString name = QStringLiteral("BANCOS");
    if (path == QLatin1String("reused")) {
        ChartFixture::Account a{"110103", "VALORES"};
        a.baja = true;
        f.addAccount(a);
    } else if (path == QLatin1String("deleted")) {
        f.addAccount({"110103", "VALORES"});
        f.db().execute(QStringLiteral("INSERT INTO \"MA_CASH-DETALLE\" (Codigo, nombre, CUENTA) "
                                      "VALUES ('CF1', 'COBROS', '110103')"));
    } else if (path == QLatin1String("dropped")) {
        AddMovement(f, QStringLiteral("110102"), QStringLiteral("2023"));
    }
    // Check digits as a save computes them: a save that rewrites one records it.
    for (const QString& code : {QStringLiteral("110102"), QStringLiteral("110103")})
        f.db().execute(QStringLiteral("UPDATE MA_CUENTAS SET dv = ? WHERE CODIGO = ?"),
                       {SystemParams::instance().CheckDigit(code), code});
    ChartScreen& s = f.open();

    if (path == QLatin1String("created")) {
        TypeCode(s, QStringLiteral("110103"));
        TypeName(s, QStringLiteral("VALORES"));
        name = QStringLiteral("VALORES");
        Command(s, "GRABAR");
    } else if (path == QLatin1String("renamed")) {
        TypeCode(s, QStringLiteral("110102"));
        TypeName(s, QStringLiteral("BANCOS DEL PAIS"));
        Command(s, "GRABAR");
    } else if (path == QLatin1String("unchanged")) {
        TypeCode(s, QStringLiteral("110102"));
        Command(s, "GRABAR");
    } else if (path == QLatin1String("dropped")) {
        TypeCode(s, QStringLiteral("110102"));
        // The confirmation is queued before BORRAR so that the stub answers the question the drop
        // asks.
        f.dialogs().answerMessage(MsgAnswer::Yes);
        Command(s, "BORRAR");
        QCOMPARE(Column(f, "110102", "Dada_De_Baja").toInt(), 1);
    } else if (path == QLatin1String("reused")) {
        // This answer is queued before TypeCode because the reuse question is asked while the code
        // is validated.
        f.dialogs().answerMessage(MsgAnswer::Yes);
        TypeCode(s, QStringLiteral("110103"));
        Command(s, "GRABAR");
        QCOMPARE(Column(f, "110103", "Dada_De_Baja").toInt(), 0);
    } else if (path == QLatin1String("deleted")) {
        TypeCode(s, QStringLiteral("110103"));
        name = QStringLiteral("VALORES");
        // Two Yes answers are queued, one for each question the delete asks.
        f.dialogs().answerMessage(MsgAnswer::Yes);
        f.dialogs().answerMessage(MsgAnswer::Yes);
        Command(s, "BORRAR");
        QVERIFY(Column(f, "110103", "CODIGO").isNull());
    } else if (path == QLatin1String("changed meanwhile")) {
        TypeCode(s, QStringLiteral("110102"));
        // A second connection with the same values changes the row between load and save, so the
        // save finds it changed and is refused.
        auto other = Connection::open(f.db().values());
        other->execute(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'BANCO NACION' "
                                      "WHERE CODIGO = '110102'"));
        TypeName(s, QStringLiteral("BANCOS DEL PAIS"));
        Command(s, "GRABAR");
        QVERIFY(s.HayError);
    } else if (path == QLatin1String("history fails")) {
        TypeCode(s, QStringLiteral("110102"));
        TypeName(s, QStringLiteral("BANCOS DEL PAIS"));
        // Renaming the history table makes its insert fail inside the save. It is renamed back so
        // that the queries below and the fixture find it again.
        f.db().execute(QStringLiteral("ALTER TABLE MA_CUENTAS_HISTORIAL RENAME TO H_APARTE"));
        Command(s, "GRABAR");
        f.db().execute(QStringLiteral("ALTER TABLE H_APARTE RENAME TO MA_CUENTAS_HISTORIAL"));
        QVERIFY(s.HayError);
        // The change went with its history: the account is as it was.
        QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS"));
    }
    // Joined, so that a failure shows the entries.
    QCOMPARE(Entries(f, name).join(u'\n'), entries.join(u'\n'));
    if (!entries.isEmpty()) {
        // Stamped on the operator's clock, whatever zone the server runs in.
        const QDateTime stamp = History::read(f.db(), {}, {}, {}).first().first().toDateTime();
        QVERIFY2(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 600,
                 qPrintable(stamp.toString(Qt::ISODate)));
        // USUARIO, PROGRAMA and PANTALLA are counted together; all three must match on every entry
        // written.
        QCOMPARE(f.db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                            "USUARIO = 'ANA' AND PROGRAMA = 'kt410' AND "
                                            "PANTALLA = 'ChartScreen'"))
                     .toInt(),
                 entries.size());
    }
}

// Distributions and manuals, written by their own classes; two operators
// each record under their own name.
void TestHistory::companionWrites() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    AddCashAndBanks(f);
    f.db().execute(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADMN', "
                                  "'Administración'), ('PROD', 'Producción')"));
    f.db().execute(QStringLiteral("INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE) "
                                  "VALUES ('110101', 'ADMN', 100)"));
    const QString account = QStringLiteral("110101");
    auto& session = SessionInfo::instance();

    // Start: ADMN holds 100%. Saving the unchanged lines writes nothing. ADMN=60 with PROD=40
    // gives one entry under ANA. The same split again, reordered and typed as "60,0", writes
    // nothing.
    session.user = QStringLiteral("ANA");
    Distribucion d;
    QVERIFY(d.Cargar(account));
    d.Grabar(account, false); // unchanged
    // Each round of lines starts with Reducir before rows 1 and 2 are entered through the
    // validators, which return an empty text on success.
    d.Reducir();
    QCOMPARE(d.ValidarCCosto(1, QStringLiteral("PROD")), QString());
    QCOMPARE(d.ValidarPorcentaje(1, QStringLiteral("40")), QString());
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("ADMN")), QString());
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("60")), QString());
    d.Grabar(account, false);
    // The same lines entered again in another order are no change.
    d.Reducir();
    QCOMPARE(d.ValidarCCosto(1, QStringLiteral("ADMN")), QString());
    QCOMPARE(d.ValidarPorcentaje(1, QStringLiteral("60,0")), QString());
    QCOMPARE(d.ValidarCCosto(2, QStringLiteral("PROD")), QString());
    QCOMPARE(d.ValidarPorcentaje(2, QStringLiteral("40")), QString());
    d.Grabar(account, false);

    session.user = QStringLiteral("LUIS");
    // Saving with true records the removal under LUIS, listing the lines it drops.
    d.Grabar(account, true);
    ManualCuenta m;
    QVERIFY(m.Buscar(account));
    // The newline is expected back as CR LF in the stored entry. The second identical save adds
    // nothing.
    m.Grabar(QStringLiteral("Cobros\nen efectivo"), QString());
    m.Grabar(QStringLiteral("Cobros\nen efectivo"), QString()); // unchanged

    QCOMPARE(Entries(f), (QStringList{
                             "110101|DISTRIBUCION GRABADA||ADMN=100|ADMN=60; PROD=40",
                             "110101|DISTRIBUCION ELIMINADA||ADMN=60; PROD=40|",
                             "110101|MANUAL MODIFICADO|MANUAL||Cobros\r\nen efectivo",
                         }));
    QStringList who;
    f.db().forEachRow(QStringLiteral("SELECT USUARIO, PANTALLA FROM MA_CUENTAS_HISTORIAL ORDER "
                                     "BY ID"),
                      {}, [&](const Connection::Row& r) { who << r.text(0) + u'/' + r.text(1); });
    // Each class records under its own screen name, and the user is whoever the session holds at
    // the moment of the write.
    QCOMPARE(who,
             (QStringList{"ANA/CostCentreScreen", "LUIS/CostCentreScreen", "LUIS/ManualScreen"}));
}

// The recorder a batch writer uses: its own program and the database user,
// entries only when committed, each connection's entries its own; read back
// newest first, by account and by day.
void TestHistory::batchRecorderAndReading() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    Connection& db = f.db();
    const QVariantMap before{{QStringLiteral("CODIGO"), QStringLiteral("1")},
                             {QStringLiteral("DESCRIPCION"), QStringLiteral("ACTIVO")},
                             {QStringLiteral("TITULO"), 1},
                             {QStringLiteral("FECHAHORA_MODIFICACION"), QStringLiteral("x")}};
    QVariantMap after = before;
    after[QStringLiteral("DESCRIPCION")] = QStringLiteral("ACTIVOS");
    after[QStringLiteral("FECHAHORA_MODIFICACION")] = QStringLiteral("y");
    {
        Transaction t(db);
        HistoryBatch batch(db);
        batch.accountWritten(QStringLiteral("1"), {}, before);
        batch.accountWritten(QStringLiteral("1"), before, before); // stamps only: nothing
        // Only DESCRIPCION is recorded, although the stamp changed too.
        batch.accountWritten(QStringLiteral("1"), before, after);
        batch.write();
        t.commit();
    }
    {
        // This transaction is destroyed without commit, so its entry must not survive.
        Transaction t(db); // rolled back: nothing
        HistoryBatch batch(db);
        batch.accountWritten(QStringLiteral("2"), {}, before);
        batch.write();
    }
    {
        HistoryBatch batch(db); // never written: nothing
        batch.accountWritten(QStringLiteral("3"), {}, before);
    }
    // SQLite takes one writer at a time: there the second one writes after.
    auto other = Connection::open(db.values());
    {
        Transaction first(db);
        History(db, QStringLiteral("ANA"), QStringLiteral("kt410"), QStringLiteral("S"))
            .record({QStringLiteral("11"), History::Modified, QStringLiteral("C"), "a", "b"});
        if (kind == TestDb::Kind::Postgres)
            History(*other, QStringLiteral("LUIS"), QStringLiteral("kt410"), QStringLiteral("S"))
                .record({QStringLiteral("11"), History::Modified, QStringLiteral("C"), "b", "c"});
        first.commit();
    }
    if (kind == TestDb::Kind::Sqlite)
        History(*other, QStringLiteral("LUIS"), QStringLiteral("kt410"), QStringLiteral("S"))
            .record({QStringLiteral("11"), History::Modified, QStringLiteral("C"), "b", "c"});

    QCOMPARE(History::rowText(before), QStringLiteral("CODIGO=1; DESCRIPCION=ACTIVO; TITULO=1"));
    QCOMPARE(Entries(f),
             (QStringList{"1|CUENTA CREADA|||…", "1|CUENTA MODIFICADA|DESCRIPCION|ACTIVO|ACTIVOS",
                          "11|CUENTA MODIFICADA|C|a|b", "11|CUENTA MODIFICADA|C|b|c"}));
    // When the connection has no user, the batch is expected to use the system user.
    const QString dbUser = db.values().user.isEmpty() ? History::systemUser() : db.values().user;
    // The two entries committed by the first batch carry the admin program and the default screen,
    // import.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                      "PROGRAMA = 'kt410-admin' AND PANTALLA = 'import' AND "
                                      "USUARIO = ?"),
                       {dbUser})
                 .toInt(),
             2);

    // Four entries in all: the two from the batch and the two recorded directly.
    const QList<QVariantList> all = History::read(db, QString());
    QCOMPARE(all.size(), 4);
    QVERIFY(all[0][0].toDateTime().isValid());
    QVERIFY(all[0][0].toDateTime() >= all[3][0].toDateTime());
    // The account filter " 1 " matches account 1 only, once trimmed: two entries, the newest being
    // the modification.
    const QList<QVariantList> one = History::read(db, QStringLiteral(" 1 "));
    QCOMPARE(one.size(), 2);
    QCOMPARE(one[0][5].toString(), History::Modified); // newest first
    QCOMPARE(one[0][1].toString(), dbUser);
    QCOMPARE(one[0][2].toString(), QStringLiteral("kt410-admin"));
    const QDate today = all[0][0].toDateTime().date();
    // From and to are inclusive days: today finds all four entries, while a range that starts
    // tomorrow or ends yesterday finds none.
    QCOMPARE(History::read(db, QString(), today, today).size(), 4);
    QCOMPARE(History::read(db, QString(), today.addDays(1)).size(), 0);
    QCOMPARE(History::read(db, QString(), {}, today.addDays(-1)).size(), 0);

    {
        // Many at once: written a few hundred per statement, all of them.
        Transaction t(db);
        // The named screen keeps these 300 entries apart from the rest for counting.
        HistoryBatch batch(db, QStringLiteral("masivo"));
        for (int n = 0; n < 300; ++n)
            batch.accountWritten(QStringLiteral("9%1").arg(n), {}, before);
        batch.write();
        t.commit();
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                      "PANTALLA = 'masivo'"))
                 .toInt(),
             300);
    // What every row of a statement shares is bound once: Null stays Null.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                      "PANTALLA = 'masivo' AND QUE = ? AND COLUMNA IS NULL AND "
                                      "ANTES IS NULL AND DESPUES = ?"),
                       {History::Created, History::rowText(before)})
                 .toInt(),
             300);
    // Rows alike but for an empty text against a missing one keep them apart.
    History(db, QStringLiteral("ANA"), QStringLiteral("kt410"), QStringLiteral("S"))
        .record({{QStringLiteral("12"), History::Modified, QStringLiteral("C"), QString(), "x"},
                 {QStringLiteral("12"), History::Modified, QStringLiteral("C"), QStringLiteral(""),
                  "x"}});
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                      "CUENTA = '12' AND ANTES IS NULL"))
                 .toInt(),
             1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE "
                                      "CUENTA = '12' AND ANTES = '' AND DESPUES = 'x'"))
                 .toInt(),
             1);
}

// Entries written from a UTC shell and from Buenos Aires, against a server
// in a third zone, read back in order and at their hours in Buenos Aires and
// in Madrid; days are the reader's.
void TestHistory::timesAreInstants() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    Connection& db = f.db();
    ServerZone(db, kind);
    // Five seconds of slack on each side bound the instants read back.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-5);
    {
        ZoneScope utc("UTC");
        // forAdmin records as the admin program under the UTC zone. The sleep after it keeps the
        // two instants apart in order.
        History::forAdmin(db, QStringLiteral("import"))
            .record({QStringLiteral("1"), History::Created, {}, {}, QStringLiteral("x")});
    }
    QThread::msleep(5);
    {
        ZoneScope buenosAires("America/Argentina/Buenos_Aires");
        History(db, QStringLiteral("ANA"), QStringLiteral("kt410"), QStringLiteral("S"))
            .record({QStringLiteral("1"), History::Modified, QStringLiteral("C"), "x", "y"});
    }
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(5);
    if (kind == TestDb::Kind::Sqlite)
        db.forEachRow(QStringLiteral("SELECT FECHAHORA FROM MA_CUENTAS_HISTORIAL"), {},
                      [](const Connection::Row& r) {
                          // SQLite keeps UTC text with milliseconds, e.g.
                          // "2025-03-02T02:40:00.000Z", which is 24 characters.
                          QVERIFY2(r.text(0).size() == 24 && r.text(0).endsWith(u'Z'),
                                   qPrintable(r.text(0)));
                      });
    for (const char* zone : {"America/Argentina/Buenos_Aires", "Europe/Madrid"}) {
        ZoneScope reader(zone);
        const QList<QVariantList> rows = History::read(db, QStringLiteral("1"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("ANA"));
        const QDateTime newest = rows[0][0].toDateTime(), oldest = rows[1][0].toDateTime();
        QVERIFY2(start <= oldest && oldest <= newest && newest <= end,
                 qPrintable(oldest.toString(Qt::ISODateWithMs) + u' ' +
                            newest.toString(Qt::ISODateWithMs)));
        // Shown on the reader's clock.
        QCOMPARE(newest.offsetFromUtc(), QTimeZone(QByteArray(zone)).offsetFromUtc(newest));
        // A day range on the newest entry's own local date finds both entries written moments
        // apart.
        QCOMPARE(History::read(db, {}, newest.date(), newest.date()).size(), 2);
    }

    // Fixed instants near midnight, the later one entered first: ordered by
    // instant, and each day is the reader's.
    const auto add = [&](const QDateTime& at, const QString& user) {
        const QString value =
            kind == TestDb::Kind::Postgres ? at.toString(Qt::ISODate) : History::instantText(at);
        db.execute(QStringLiteral("INSERT INTO MA_CUENTAS_HISTORIAL (FECHAHORA, USUARIO, "
                                  "PROGRAMA, PANTALLA, CUENTA, QUE) VALUES (%1, ?, 'kt410', "
                                  "'S', '2', 'CUENTA MODIFICADA')")
                       .arg(kind == TestDb::Kind::Postgres
                                ? QStringLiteral("CAST(? AS TIMESTAMP WITH TIME ZONE)")
                                : QStringLiteral("?")),
                   {value, user});
    };
    db.execute(QStringLiteral("DELETE FROM MA_CUENTAS_HISTORIAL"));
    // 02:40 UTC is inserted before 02:30 UTC. In Buenos Aires (UTC-3) they are 23:40 and 23:30 on
    // 1 March; in Madrid (UTC+1 in early March) they are 03:40 and 03:30 on 2 March. Newest first,
    // OPERADOR leads.
    add(QDateTime(QDate(2025, 3, 2), QTime(2, 40), Qt::UTC), QStringLiteral("OPERADOR"));
    add(QDateTime(QDate(2025, 3, 2), QTime(2, 30), Qt::UTC), QStringLiteral("ADMIN"));
    const QDate first(2025, 3, 1), second(2025, 3, 2);
    {
        ZoneScope reader("America/Argentina/Buenos_Aires");
        const QStringList both{"01/03/2025 23:40:00 OPERADOR", "01/03/2025 23:30:00 ADMIN"};
        QCOMPARE(Shown(db), both);
        QCOMPARE(Shown(db, first, first), both);
        QCOMPARE(Shown(db, second, second), QStringList());
        // A range that starts on 2 March finds nothing in Buenos Aires, where both entries fall on
        // 1 March.
        QCOMPARE(Shown(db, second), QStringList());
        QCOMPARE(Shown(db, {}, first), both);
    }
    {
        ZoneScope reader("Europe/Madrid");
        const QStringList both{"02/03/2025 03:40:00 OPERADOR", "02/03/2025 03:30:00 ADMIN"};
        QCOMPARE(Shown(db), both);
        QCOMPARE(Shown(db, first, first), QStringList());
        QCOMPARE(Shown(db, second, second), both);
    }

    // psqlODBC reads the same instants, whatever its session's zone.
    const QString dsn = qEnvironmentVariable("KT410_TEST_ODBC_DSN");
    // This runs only against PostgreSQL when a DSN is given. The ODBC session is set to Auckland
    // so that the reading cannot depend on the session zone.
    if (kind == TestDb::Kind::Postgres && !dsn.isEmpty()) {
        const ConnectionValues v = db.values();
        auto odbc =
            Connection::open({QStringLiteral("odbc:") + dsn, v.database, v.user, v.password});
        odbc->scalar(QStringLiteral("SELECT set_config('TimeZone', ?, false)"),
                     {QStringLiteral("Pacific/Auckland")});
        ZoneScope reader("Europe/Madrid");
        QCOMPARE(Shown(*odbc),
                 (QStringList{"02/03/2025 03:40:00 OPERADOR", "02/03/2025 03:30:00 ADMIN"}));
        QCOMPARE(Shown(*odbc, first, first), QStringList());
    }
}

// A table of an earlier kt410 (wall-clock times) goes on getting what that
// one wrote, the client's wall clock, until it is converted.
void TestHistory::earlierTablesKeepTheirForm() {
    CHART_FETCH_KIND(kind);
    ChartFixture f(kind);
    const ConnectionValues values = f.db().values();
    ZoneScope here("America/Argentina/Buenos_Aires");
    // PostgreSQL turns the column into a timestamp without a zone. SQLite gets a row stored as
    // plain wall-clock text without Z.
    if (kind == TestDb::Kind::Postgres)
        f.db().execute(QStringLiteral(
            "ALTER TABLE MA_CUENTAS_HISTORIAL ALTER COLUMN FECHAHORA TYPE TIMESTAMP"));
    else
        f.db().execute(QStringLiteral(
            "INSERT INTO MA_CUENTAS_HISTORIAL (FECHAHORA, USUARIO, PROGRAMA, PANTALLA, CUENTA, "
            "QUE) VALUES ('2025-03-01 10:00:00', 'ANA', 'kt410', 'S', '1', 'CUENTA CREADA')"));
    // A fresh connection is opened after the change, and it must see the earlier form.
    auto db = Connection::open(values);
    ServerZone(*db, kind);
    QVERIFY(!History::storesInstants(*db));
    History(*db, QStringLiteral("ANA"), QStringLiteral("kt410"), QStringLiteral("S"))
        .record({QStringLiteral("1"), History::Modified, QStringLiteral("C"), "x", "y"});
    const QString text = db->scalar(QStringLiteral("SELECT CAST(FECHAHORA AS VARCHAR(40)) FROM "
                                                   "MA_CUENTAS_HISTORIAL ORDER BY ID DESC"))
                             .toString();
    QVERIFY2(!text.endsWith(u'Z'), qPrintable(text));
    const QDateTime wall =
        QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The stored wall clock is the client's, Buenos Aires here, within ten minutes of local now.
    QVERIFY2(qAbs(wall.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(text));
    const QDateTime read = History::read(*db, {}).first().first().toDateTime();
    QVERIFY2(qAbs(read.secsTo(QDateTime::currentDateTime())) < 600,
             qPrintable(read.toString(Qt::ISODate)));
    // Converted, it takes instants from then on, on this connection too.
    {
        Transaction t(*db);
        // Returns the count of rows converted: 1 on PostgreSQL (the entry just recorded), 2 on
        // SQLite (the inserted row and that entry).
        QCOMPARE(History::convertToInstants(
                     *db, QTimeZone(QByteArrayLiteral("America/Argentina/Buenos_Aires"))),
                 std::optional<qint64>(kind == TestDb::Kind::Postgres ? 1 : 2));
        t.commit();
    }
    QVERIFY(History::storesInstants(*db));
    History(*db, QStringLiteral("ANA"), QStringLiteral("kt410"), QStringLiteral("S"))
        .record({QStringLiteral("1"), History::Modified, QStringLiteral("C"), "y", "z"});
    const QList<QVariantList> rows = History::read(*db, {});
    // The converted row and the new instant lie within ten minutes of each other.
    QVERIFY(qAbs(rows[0][0].toDateTime().secsTo(rows[1][0].toDateTime())) < 600);
}

// Ctrl+H on the chart screen shows the history of the account on display.
void TestHistory::shownFromTheChartScreen() {
    ChartFixture f;
    AddCashAndBanks(f);
    f.db().execute(QStringLiteral("UPDATE MA_CUENTAS SET dv = ? WHERE CODIGO = '110102'"),
                   {SystemParams::instance().CheckDigit(QStringLiteral("110102"))});
    ChartScreen& s = f.open();
    // Renaming and toggling Bloqueo in one save gives two entries for 110102.
    TypeCode(s, QStringLiteral("110102"));
    TypeName(s, QStringLiteral("BANCOS DEL PAIS"));
    s.ChkBloqueo->click();
    Command(s, "GRABAR");
    TypeCode(s, QStringLiteral("110102"));
    f.dialogs().clear();
    // Ctrl+H pressed in the code box opens one sheet through the dialog stub.
    QTest::keyClick(s.txtFields[0], Qt::Key_H, Qt::ControlModifier);
    const auto calls = f.dialogs().calls;
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].kind, QStringLiteral("sheet"));
    // The screen, the columns and the values in the operator's words, the
    // code as the screen shows it.
    QCOMPARE(calls[0].sheet.title, QStringLiteral("Historial de la cuenta 1-1-01-02"));
    QCOMPARE(calls[0].sheet.rows.size(), 2);
    // On the operator's clock.
    const QDateTime when = QDateTime::fromString(calls[0].sheet.rows.text(0, 0),
                                                 QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QVERIFY2(qAbs(when.secsTo(QDateTime::currentDateTime())) < 600,
             qPrintable(calls[0].sheet.rows.text(0, 0)));
    // The two lines are compared as a set, each without column 0, the time.
    QSet<QString> shown;
    for (int r = 0; r < 2; ++r) {
        QStringList line;
        for (const QVariant& v : calls[0].sheet.rows.row(r).mid(1))
            line << v.toString();
        shown << line.join(u'|');
    }
    // No session user is set in this test, so the entries are expected to carry
    // History::systemUser().
    const QString who = History::systemUser() + QStringLiteral("|kt410|Plan de cuentas|");
    QCOMPARE(shown, (QSet<QString>{who + QStringLiteral("CUENTA MODIFICADA|Nombre|BANCOS|BANCOS "
                                                        "DEL PAIS"),
                                   who + QStringLiteral("CUENTA MODIFICADA|Bloqueo|No|Sí")}));
    // What is stored keeps the stored names.
    QVERIFY(Entries(f).contains(QStringLiteral("110102|CUENTA MODIFICADA|BLOQUEO|0|1")));
}

// A whole row is shown pair by pair; what the viewer does not know, as stored.
void TestHistory::captionsOfStoredNames() {
    // The formatter puts a dash after the first digit: "11" is shown as "1-1".
    const HistoryCaptions captions(
        [](const QString& code) { return code.left(1) + u'-' + code.mid(1); });
    QCOMPARE(captions.text({}, QStringLiteral("CODIGO=11; DESCRIPCION=ACTIVO; TITULO=1; AJUSTE=0")),
             QStringLiteral("Código=1-1; Nombre=ACTIVO; Tipo de Cuenta=Título; Ajustable=No"));
    // Pairs with names the captions do not know are shown as stored.
    QCOMPARE(captions.text({}, QStringLiteral("001=50; 002=50")), QStringLiteral("001=50; 002=50"));
    QCOMPARE(captions.text(QStringLiteral("TITULO"), QStringLiteral("0")),
             QStringLiteral("Imputable"));
    // An unknown column keeps both its stored name and its stored value; an unknown screen name is
    // also kept as is.
    QCOMPARE(captions.text(QStringLiteral("P_RUBRO"), QStringLiteral("1")), QStringLiteral("1"));
    QCOMPARE(HistoryCaptions::column(QStringLiteral("P_RUBRO")), QStringLiteral("P_RUBRO"));
    QCOMPARE(HistoryCaptions::column(QStringLiteral("Limite_Credito")),
             QStringLiteral("Límite de Crédito"));
    QCOMPARE(HistoryCaptions::screen(QStringLiteral("import")), QStringLiteral("import"));
}

// The moc include below is needed because TestHistory is declared in this .cpp file.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
