// The chart screen when a save fails at its history entry, answered each
// way: Reintentar saves the account with exactly one entry; Continuar and
// Salir leave the entry on screen, say that nothing was saved, and store
// nothing. On PostgreSQL the failure is the server's own (a trigger that
// fails once: sequences are not rolled back).

#include "chartfixture.h"

#include "dataerror.h"
#include "dialogs.h"

using namespace chartops;

namespace {

// The next insert into the history fails once: on PostgreSQL through a
// trigger, on SQLite through the connection's fault hook.
class HistoryFailsOnce {
public:
    explicit HistoryFailsOnce(ChartFixture& f) {
        if (f.db().kind() == DbKind::Postgres) {
            f.db().execute(QStringLiteral("CREATE SEQUENCE kt_fail_once"));
            f.db().execute(QStringLiteral(
                "CREATE FUNCTION kt_fail_once() RETURNS trigger AS $$ BEGIN IF "
                "nextval('kt_fail_once') = 1 THEN RAISE EXCEPTION 'falla de prueba'; END IF; "
                "RETURN NEW; END $$ LANGUAGE plpgsql"));
            f.db().execute(QStringLiteral(
                "CREATE TRIGGER kt_fail_once BEFORE INSERT ON MA_CUENTAS_HISTORIAL FOR EACH ROW "
                "EXECUTE FUNCTION kt_fail_once()"));
            return;
        }
        Connection::setFaultHook([this](const QString& sql) -> std::optional<DataError> {
            if (failed_ || !sql.contains(QLatin1String("MA_CUENTAS_HISTORIAL")))
                return std::nullopt;
            failed_ = true;
            return DataError(DataError::DatabaseFailure, QStringLiteral("falla de prueba"));
        });
    }
    ~HistoryFailsOnce() { Connection::setFaultHook({}); }

private:
    bool failed_ = false;
};

// The entries of an account's name (a rename) or of its creation.
int Entries(ChartFixture& f, const QString& code) {
    return f.db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL WHERE CUENTA = ? AND "
                               "(COLUMNA = 'DESCRIPCION' OR COLUMNA IS NULL)"),
                {code})
        .toInt();
}

const QString kNotSaved = QStringLiteral(
    "La cuenta no se grabó: sus datos siguen en pantalla para grabarlos o cancelarlos.");

} // namespace

class TestChartFailures : public QObject {
    Q_OBJECT

private slots:
    void renameFailingAtHistory_data();
    void renameFailingAtHistory();
    void newAccountFailingAtHistory_data();
    void newAccountFailingAtHistory();
};

void TestChartFailures::renameFailingAtHistory_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<int>("answer");
    for (const auto& [kind, name] : ChartFixture::kinds()) {
        QTest::addRow("%s: Reintentar", name) << kind << int(ReportAnswer::Retry);
        QTest::addRow("%s: Continuar", name) << kind << int(ReportAnswer::GoOn);
        QTest::addRow("%s: Salir", name) << kind << int(ReportAnswer::Leave);
    }
}

void TestChartFailures::renameFailingAtHistory() {
    CHART_FETCH_KIND(kind);
    QFETCH(int, answer);
    ChartFixture f(kind);
    AddCashAndBanks(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110102"));
    TypeName(s, QStringLiteral("BANCOS DEL EXTERIOR"));
    HistoryFailsOnce failure(f);
    f.dialogs().clear();
    f.dialogs().answerError(answer);
    Command(s, "GRABAR");

    const auto calls = f.dialogs().calls;
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls[0].kind, QStringLiteral("error"));
    QCOMPARE(calls[0].procedure, QStringLiteral("ActualizarDatos"));
    if (answer == ReportAnswer::Retry) {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(),
                 QStringLiteral("BANCOS DEL EXTERIOR"));
        QCOMPARE(Entries(f, QStringLiteral("110102")), 1);
        QVERIFY(!s.HayError);
        QCOMPARE(s.txtFields[1]->text(), QString()); // the screen made ready for the next
        return;
    }
    // Nothing saved, and the operator is told so with the entry on screen.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].message.text, kNotSaved);
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS"));
    QCOMPARE(Entries(f, QStringLiteral("110102")), 0);
    QVERIFY(s.HayError);
    QCOMPARE(s.txtFields[1]->text(), QStringLiteral("BANCOS DEL EXTERIOR"));
    QCOMPARE(s.txtFields[0]->text(), QStringLiteral("1-1-01-02"));
    // GRABAR again saves what is on screen, once.
    f.dialogs().clear();
    Command(s, "GRABAR");
    QCOMPARE(Column(f, "110102", "DESCRIPCION").toString(), QStringLiteral("BANCOS DEL EXTERIOR"));
    QCOMPARE(Entries(f, QStringLiteral("110102")), 1);
}

void TestChartFailures::newAccountFailingAtHistory_data() {
    renameFailingAtHistory_data();
}

void TestChartFailures::newAccountFailingAtHistory() {
    CHART_FETCH_KIND(kind);
    QFETCH(int, answer);
    ChartFixture f(kind);
    AddCashAndBanks(f);
    ChartScreen& s = f.open();
    TypeCode(s, QStringLiteral("110103"));
    QVERIFY(s.EsNuevo);
    TypeName(s, QStringLiteral("VALORES"));
    HistoryFailsOnce failure(f);
    f.dialogs().clear();
    f.dialogs().answerError(answer);
    Command(s, "GRABAR");

    const bool saved = answer == ReportAnswer::Retry;
    QCOMPARE(Column(f, "110103", "DESCRIPCION").isNull(), !saved);
    QCOMPARE(Entries(f, QStringLiteral("110103")), saved ? 1 : 0);
    QCOMPARE(s.EsNuevo, !saved);
    if (!saved) {
        QCOMPARE(s.txtFields[1]->text(), QStringLiteral("VALORES"));
        Command(s, "GRABAR");
        QCOMPARE(Column(f, "110103", "DESCRIPCION").toString(), QStringLiteral("VALORES"));
        QCOMPARE(Entries(f, QStringLiteral("110103")), 1);
    }
}

QTEST_MAIN(TestChartFailures)
#include "test_chartfailures.moc"
