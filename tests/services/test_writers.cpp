// The record writers on their failure paths: each statement of a write
// failing in turn leaves nothing written, and the same request run again
// writes it once; another operator's change, delete, creation or lock is
// refused with the operator's sentence; a commit whose outcome was lost is
// settled by reading.

#include "accountwriter.h"
#include "connection.h"
#include "dataerror.h"
#include "dialect.h"
#include "extradatawriter.h"
#include "manualwriter.h"
#include "recordset.h"
#include "testdb.h"

#include <QDateTime>
#include <QTest>
#include <functional>

namespace {

// Fetches the kind of the current row and skips that row when TestDb::available says the database
// cannot be reached; the skip leaves the slot before any database is created.
#define WRITERS_FETCH_KIND(var)                                                                    \
    QFETCH(TestDb::Kind, var);                                                                     \
    if (!TestDb::available(var))                                                                   \
        QSKIP("KT410_TEST_PG no nombra un servidor PostgreSQL");

// Adds one row per database kind, so each writer test runs once on SQLite and once on PostgreSQL.
void KindRows() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::newRow("sqlite") << TestDb::Kind::Sqlite;
    QTest::newRow("postgres") << TestDb::Kind::Postgres;
}

// Builds the history recorder each writer gets, on the same connection the writer writes through
// and with fixed texts.
History Recorder(Connection& db) {
    return History(db, QStringLiteral("ana"), QStringLiteral("kt410"), QStringLiteral("Test"));
}

// Fails the step-th statement (or commit) the connection runs, once.
struct FailStep {
    // The default error is a database failure, the kind a real statement can report; a test may
    // pass another.
    explicit FailStep(int step, DataError error = DataError(DataError::DatabaseFailure,
                                                            QStringLiteral("falla inyectada")))
        : step_(step), error_(std::move(error)) {
        // The hook is static on Connection and is replaced by each constructor here, so only one
        // FailStep or LoseCommitAnswer may be alive at a time.
        Connection::setFaultHook([this](const QString& what) -> std::optional<DataError> {
            // COMMITTED is not counted, because a failure there would come after the commit took
            // effect, and each injected failure must leave nothing written.
            if (what == QLatin1String("COMMITTED"))
                return std::nullopt;
            // Counts each statement and commit; only the call whose count equals step gets the
            // error, and later calls pass.
            return ++seen_ == step_ ? std::optional<DataError>(error_) : std::nullopt;
        });
    }
    ~FailStep() { Connection::setFaultHook({}); }
    // True once the step-th call was reached, whether or not the write then threw;
    // FailEachStepThenWrite uses it to tell an injected failure from a real one.
    bool failed() const { return seen_ >= step_; }

private:
    int step_;
    int seen_ = 0;
    DataError error_;
};

// The commit goes through and its answer is lost, as when the connection
// drops during COMMIT.
struct LoseCommitAnswer {
    // Lets every statement and the commit through, then reports the connection lost once the
    // commit has taken effect.
    LoseCommitAnswer() {
        Connection::setFaultHook([](const QString& what) -> std::optional<DataError> {
            if (what == QLatin1String("COMMITTED"))
                return DataError(DataError::ConnectionLost, QStringLiteral("se perdió"));
            return std::nullopt;
        });
    }
    ~LoseCommitAnswer() { Connection::setFaultHook({}); }
};

// Sets dv, AJUSTE, INDICE, BLOQUEO and Dada_De_Baja to 0 so the seeded row is complete; title is
// stored as 1 or 0.
void AddAccount(Connection& db, const QString& code, const QString& name, bool title) {
    db.execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, "
                              "INDICE, BLOQUEO, Dada_De_Baja) VALUES (?, ?, ?, 0, 0, 0, 0, 0)"),
               {code, name, title ? 1 : 0});
}

// Reads the whole stored row by exact code, in the form History::rowValues gives, for the tests to
// pass as the before of a request.
QVariantMap Row(Connection& db, const QString& table, const QString& code) {
    RecordSet rs;
    rs.open(db, QStringLiteral("SELECT * FROM %1 WHERE CODIGO = ?").arg(table), {code});
    return History::rowValues(rs);
}

// Counts the history rows of every account, so a test sees any row a failed step left behind.
int HistoryCount(Connection& db) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS_HISTORIAL")).toInt();
}

QString Text(Connection& db, const QString& sql, const QVariantList& binds = {}) {
    return db.scalar(sql, binds).toString();
}

// Runs write with each of its statements failing in turn (each failure must
// leave unchanged() true), then unfailed; answers how many steps it took.
int FailEachStepThenWrite(const std::function<void()>& write,
                          const std::function<void()>& unchanged) {
    // Tries step 1, 2 and so on in turn with the same request, so the run that finally writes is a
    // retry after every earlier failure.
    for (int step = 1;; ++step) {
        FailStep fail(step);
        try {
            write();
        } catch (const DataError& e) {
            // The write failed before the step-th call was reached, so the error is real, not
            // injected, and is passed on.
            if (!fail.failed())
                throw;
            // After an injected failure nothing may be written; the check runs before the next,
            // higher step.
            unchanged();
            continue;
        }
        // The write finished without reaching the step-th call, so it made step - 1 calls and
        // wrote; for example, a write of lock, read, update, history and commit fails at steps 1
        // to 5, finishes at step 6 and answers 5.
        if (!fail.failed())
            return step - 1;
        // Here the step-th call failed yet write returned normally, so a failure was swallowed and
        // reported as done.
        QTest::qFail("a failed step was reported as written", __FILE__, __LINE__);
        return -1;
    }
}

} // namespace

class TestWriters : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and row. A test that stops early could leave a hook set, and
    // WaitMs() is one value shared by every writer, so the lock test's short wait must not reach
    // later tests.
    void cleanup() {
        Connection::setFaultHook({});
        RowWrite::WaitMs() = 5000;
    }
    void accountSaveFailsAtEachStep_data() { KindRows(); }
    void accountSaveFailsAtEachStep();
    void newAccountFailsAtEachStep_data() { KindRows(); }
    void newAccountFailsAtEachStep();
    void accountRefusals_data() { KindRows(); }
    void accountRefusals();
    void lostCommitIsSettledByReading_data() { KindRows(); }
    void lostCommitIsSettledByReading();
    void lockHeldByAnotherIsBounded_data() { KindRows(); }
    void lockHeldByAnotherIsBounded();
    void removeFailsAtEachStepAndDrops_data() { KindRows(); }
    void removeFailsAtEachStepAndDrops();
    void extraDataMergesOtherOperatorsBoxes_data() { KindRows(); }
    void extraDataMergesOtherOperatorsBoxes();
    void extraDataFailsAtEachStep_data() { KindRows(); }
    void extraDataFailsAtEachStep();
    void manualFailsAtEachStepAndMerges_data() { KindRows(); }
    void manualFailsAtEachStepAndMerges();
    void sqlServerStatementsBoundTheirWait();
};

void TestWriters::accountSaveFailsAtEachStep() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    AddAccount(*db, QStringLiteral("1"), QStringLiteral("ACTIVO"), true);
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    AccountSave request;
    request.code = QStringLiteral("11");
    // before is the row as this operator read it; accountRefusals shows a save refused once the
    // stored row differs from it.
    request.before = Row(*db, QStringLiteral("MA_CUENTAS"), request.code);
    // Three columns change, yet the final count shows only DESCRIPCION and BLOQUEO recorded; the
    // modification stamp adds no history row.
    request.after = {{QStringLiteral("DESCRIPCION"), QStringLiteral("CAJA CHICA")},
                     {QStringLiteral("BLOQUEO"), 1},
                     {QStringLiteral("FECHAHORA_MODIFICACION"), QDateTime::currentDateTime()}};
    const AccountWriter writer(*db, Recorder(*db));

    const int steps = FailEachStepThenWrite(
        [&] { writer.save(request); },
        [&] {
            // Checked after each injected failure: the old description is still stored and no
            // history row exists.
            QCOMPARE(Text(*db, QStringLiteral("SELECT DESCRIPCION FROM "
                                              "MA_CUENTAS WHERE CODIGO = '11'")),
                     QStringLiteral("CAJA"));
            QCOMPARE(HistoryCount(*db), 0);
        });
    QVERIFY2(steps >= 4, "lock, read, write, history and commit each failed once");
    // The request run again after every failure wrote it once.
    QCOMPARE(Text(*db, QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '11'")),
             QStringLiteral("CAJA CHICA"));
    QCOMPARE(HistoryCount(*db), 2); // DESCRIPCION and BLOQUEO
    // Run once more, it finds its values stored and writes nothing.
    QCOMPARE(writer.save(request), RowWrite::Result::AlreadyWritten);
    QCOMPARE(HistoryCount(*db), 2);
}

void TestWriters::newAccountFailsAtEachStep() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    AddAccount(*db, QStringLiteral("1"), QStringLiteral("ACTIVO"), true);
    AccountSave request;
    request.code = QStringLiteral("12");
    // A request with a parent and no before is a creation.
    request.parent = QStringLiteral("1");
    request.after = {{QStringLiteral("CODIGO"), QStringLiteral("12")},
                     {QStringLiteral("DESCRIPCION"), QStringLiteral("BANCOS")},
                     {QStringLiteral("TITULO"), 0},
                     {QStringLiteral("DV"), 3},
                     {QStringLiteral("AJUSTE"), 0},
                     {QStringLiteral("INDICE"), 0},
                     {QStringLiteral("BLOQUEO"), 0},
                     {QStringLiteral("DADA_DE_BAJA"), 0},
                     {QStringLiteral("FECHAHORA_GRABACION"), QDateTime::currentDateTime()}};
    const AccountWriter writer(*db, Recorder(*db));
    // After each failure the code must still be absent and no history recorded.
    const auto absent = [&] {
        QVERIFY(
            db->scalar(QStringLiteral("SELECT 1 FROM MA_CUENTAS WHERE CODIGO = '12'")).isNull());
        QCOMPARE(HistoryCount(*db), 0);
    };
    QVERIFY(FailEachStepThenWrite([&] { writer.save(request); }, absent) >= 4);
    QCOMPARE(Text(*db, QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '12'")),
             QStringLiteral("BANCOS"));
    // A creation is recorded as one row marked History::Created, not as one row per column.
    QCOMPARE(Text(*db, QStringLiteral("SELECT QUE FROM MA_CUENTAS_HISTORIAL")), History::Created);
    QCOMPARE(HistoryCount(*db), 1);
}

void TestWriters::accountRefusals() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    // A second connection to the same database, standing for another operator.
    auto other = Connection::open(db->values());
    AddAccount(*db, QStringLiteral("1"), QStringLiteral("ACTIVO"), true);
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    const AccountWriter writer(*db, Recorder(*db));
    // Answers the number and description of the refusal, or 0 and an empty text when the save goes
    // through.
    auto refusal = [&](const AccountSave& r) {
        try {
            writer.save(r);
        } catch (const DataError& e) {
            return std::make_pair(e.number(), e.description());
        }
        return std::make_pair(0, QString());
    };

    // Changed by another operator since it was read.
    AccountSave change;
    change.code = QStringLiteral("11");
    change.before = Row(*db, QStringLiteral("MA_CUENTAS"), change.code);
    change.after = {{QStringLiteral("DESCRIPCION"), QStringLiteral("CAJA CHICA")}};
    // The other operator changes the description after before was read, so the stored row no
    // longer equals it.
    other->execute(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'CAJA GRANDE' WHERE "
                                  "CODIGO = '11'"));
    QCOMPARE(refusal(change),
             std::make_pair(int(DataError::ChangedByOther), AccountWriter::Changed));
    // Deleted by another operator since it was read.
    other->execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = '11'"));
    // The same request, with its stale before, now meets no row at all and is refused with a
    // different text.
    QCOMPARE(refusal(change),
             std::make_pair(int(DataError::ChangedByOther), AccountWriter::Deleted));

    // Created by another operator meanwhile.
    AccountSave created;
    created.code = QStringLiteral("12");
    created.parent = QStringLiteral("1");
    created.after = {{QStringLiteral("CODIGO"), QStringLiteral("12")},
                     {QStringLiteral("DESCRIPCION"), QStringLiteral("BANCOS")},
                     {QStringLiteral("TITULO"), 0}};
    // The other operator creates 12 first, so the insert meets an existing code.
    AddAccount(*other, QStringLiteral("12"), QStringLiteral("VALORES"), false);
    QCOMPARE(refusal(created),
             std::make_pair(int(DataError::DuplicateKey), AccountWriter::Existing));
    // Its parent title deleted meanwhile.
    other->execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO IN ('12', '1')"));
    // With 12 deleted too the duplicate is gone, so the refusal comes from the missing parent the
    // request names.
    QCOMPARE(refusal(created),
             std::make_pair(int(DataError::ChangedByOther), AccountWriter::NoParent));
    // Refusals write no history.
    QCOMPARE(HistoryCount(*db), 0);
}

void TestWriters::lostCommitIsSettledByReading() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    AccountSave request;
    request.code = QStringLiteral("11");
    request.before = Row(*db, QStringLiteral("MA_CUENTAS"), request.code);
    request.after = {{QStringLiteral("DESCRIPCION"), QStringLiteral("CAJA CHICA")},
                     {QStringLiteral("FECHAHORA_MODIFICACION"), QDateTime::currentDateTime()}};
    const AccountWriter writer(*db, Recorder(*db));
    {
        // Scoped so the hook is cleared before the retry below.
        LoseCommitAnswer lose;
        try {
            writer.save(request);
            QFAIL("the lost answer was not reported");
        } catch (const DataError& e) {
            // The save is reported as failed with ConnectionLost even though its commit took
            // effect.
            QCOMPARE(e.number(), int(DataError::ConnectionLost));
        }
    }
    // The retry reads the stored row, finds the change already there and writes nothing; the one
    // history row comes from the commit whose answer was lost.
    QCOMPARE(writer.save(request), RowWrite::Result::AlreadyWritten);
    QCOMPARE(HistoryCount(*db), 1);
}

void TestWriters::lockHeldByAnotherIsBounded() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    AccountSave request;
    request.code = QStringLiteral("11");
    request.before = Row(*db, QStringLiteral("MA_CUENTAS"), request.code);
    request.after = {{QStringLiteral("DESCRIPCION"), QStringLiteral("CAJA CHICA")}};
    // Shortens the writer's wait to 200; cleanup puts back 5000.
    RowWrite::WaitMs() = 200;

    // Another program holds the row (the whole file, on SQLite) in an open
    // transaction for longer than the save waits.
    auto other = Connection::open(db->values());
    other->begin();
    // Takes the row lock with the dialect's own statements inside the other connection's open
    // transaction.
    for (const Dialect::Bound& s : other->dialect().lockRow(
             QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), QStringLiteral("11"), 200))
        other->execute(s.sql, s.binds);
    try {
        AccountWriter(*db, Recorder(*db)).save(request);
        QFAIL("the save went through a held lock");
    } catch (const DataError& e) {
        QCOMPARE(e.number(), int(DataError::DatabaseBusy));
        QCOMPARE(e.description(), RowWrite::BusyText());
    }
    QVERIFY(other->inTransaction()); // refused while the lock was still held
    other->rollback();
    // Once the other transaction is rolled back, a new writer with the same request writes.
    QCOMPARE(AccountWriter(*db, Recorder(*db)).save(request), RowWrite::Result::Written);
}

void TestWriters::removeFailsAtEachStepAndDrops() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    AddAccount(*db, QStringLiteral("12"), QStringLiteral("BANCOS"), false);
    // A cash-flow detail line naming 11; the table name holds a dash, so it is written quoted.
    db->execute(QStringLiteral("INSERT INTO \"MA_CASH-DETALLE\" (Codigo, nombre, CUENTA) VALUES "
                               "('CF1', 'COBROS', '11')"));
    // 12 has a journal line in an earlier period: it is dropped, not deleted.
    db->execute(QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, CUENTA, "
                               "Importe, ES_SALDO_APERTURA) VALUES (1, 1, ?, '2023', '12', 10, 0)"),
                {QStringLiteral("2023-01-02")});
    const AccountWriter writer(*db, Recorder(*db));
    // The request is built positionally: code, the row as read, a flag and a period; the two
    // removals below differ in the flag and in the journal lines of their accounts.
    AccountDelete del{QStringLiteral("11"), Row(*db, QStringLiteral("MA_CUENTAS"), "11"), true,
                      2024};
    AccountWriter::Removal removal{};
    // removal keeps the answer of the one run that finished.
    FailEachStepThenWrite([&] { removal = writer.remove(del); },
                          [&] {
                              // Each failed step leaves the cash-flow line in place and no
                              // history.
                              QCOMPARE(Text(*db, QStringLiteral("SELECT COUNT(*) FROM "
                                                                "\"MA_CASH-DETALLE\"")),
                                       QStringLiteral("1"));
                              QCOMPARE(HistoryCount(*db), 0);
                          });
    // 11 has no journal line, so it is deleted outright.
    QCOMPARE(removal, AccountWriter::Removal::Deleted);
    QVERIFY(db->scalar(QStringLiteral("SELECT 1 FROM MA_CUENTAS WHERE CODIGO = '11'")).isNull());
    QCOMPARE(Text(*db, QStringLiteral("SELECT COUNT(*) FROM \"MA_CASH-DETALLE\"")),
             QStringLiteral("0"));
    QCOMPARE(HistoryCount(*db), 2); // cash flow removed, account deleted

    AccountDelete drop{QStringLiteral("12"), Row(*db, QStringLiteral("MA_CUENTAS"), "12"), false,
                       2024};
    // During the drop's failures the history stays at the two rows of the earlier delete.
    FailEachStepThenWrite([&] { removal = writer.remove(drop); },
                          [&] { QCOMPARE(HistoryCount(*db), 2); });
    QCOMPARE(removal, AccountWriter::Removal::Dropped);
    // The drop keeps the row with Dada_De_Baja set to 1, and its history row is marked
    // History::Dropped.
    QCOMPARE(Text(*db, QStringLiteral("SELECT Dada_De_Baja FROM MA_CUENTAS WHERE CODIGO = '12'")),
             QStringLiteral("1"));
    QCOMPARE(Text(*db, QStringLiteral("SELECT QUE FROM MA_CUENTAS_HISTORIAL WHERE CUENTA = '12'")),
             History::Dropped);

    // With a line in the current period it stays as it is.
    db->execute(QStringLiteral("INSERT INTO MV_ASIENTOS (NUMERO, RENGLON, FECHA, PERIODO, CUENTA, "
                               "Importe, ES_SALDO_APERTURA) VALUES (2, 1, ?, '2024', '12', 10, 0)"),
                {QStringLiteral("2024-01-02")});
    // Read again because the drop changed Dada_De_Baja; the old before would no longer equal the
    // stored row.
    drop.before = Row(*db, QStringLiteral("MA_CUENTAS"), "12");
    // A journal line in the period the request names stops both delete and drop.
    QCOMPARE(writer.remove(drop), AccountWriter::Removal::HasMovements);
}

namespace {
void AddExtraData(Connection& db, const QString& code) {
    // Seeds CALLE and LOCALIDAD so that two boxes can be changed separately.
    db.execute(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, CALLE, LOCALIDAD) VALUES "
                              "(?, 'CALLE 1', 'SALTA')"),
               {code});
}
} // namespace

void TestWriters::extraDataMergesOtherOperatorsBoxes() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    auto other = Connection::open(db->values());
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    AddExtraData(*db, QStringLiteral("11"));
    const ExtraDataWriter writer(*db, Recorder(*db));
    ExtraDataSave mine;
    mine.account = QStringLiteral("11");
    mine.before = Row(*db, QStringLiteral("MA_CUENTASADIC"), "11");
    mine.after = {{QStringLiteral("CALLE"), QStringLiteral("CALLE 2")}};

    // Another operator changed another box: both changes are kept.
    other->execute(QStringLiteral("UPDATE MA_CUENTASADIC SET LOCALIDAD = 'JUJUY'"));
    // Only CALLE differs from before in this request, so LOCALIDAD, changed by the other operator,
    // is left as stored.
    QCOMPARE(writer.save(mine), RowWrite::Result::Written);
    // || concatenates in both SQLite and PostgreSQL, so one text checks both boxes.
    QCOMPARE(Text(*db, QStringLiteral("SELECT CALLE || LOCALIDAD FROM MA_CUENTASADIC")),
             QStringLiteral("CALLE 2JUJUY"));

    // Answers the refusal's description, or an empty text when the save goes through.
    auto refusal = [&](const std::function<void()>& write) {
        try {
            write();
        } catch (const DataError& e) {
            return e.description();
        }
        return QString();
    };
    // The same box changed by both: refused, saying so.
    other->execute(QStringLiteral("UPDATE MA_CUENTASADIC SET CALLE = 'CALLE 3'"));
    // mine.before still says CALLE 1, the stored CALLE is now 3 and the request wants 4, so the
    // same box differs on both sides.
    mine.after = {{QStringLiteral("CALLE"), QStringLiteral("CALLE 4")}};
    QCOMPARE(refusal([&] { writer.save(mine); }), ExtraDataWriter::Conflict);
    // Deleted meanwhile.
    other->execute(QStringLiteral("DELETE FROM MA_CUENTASADIC"));
    QCOMPARE(refusal([&] { writer.save(mine); }), ExtraDataWriter::RowDeleted);
    // Created by another while this one was typing a new row.
    ExtraDataSave fresh;
    fresh.account = QStringLiteral("11");
    fresh.after = {{QStringLiteral("CALLE"), QStringLiteral("CALLE 5")}};
    // fresh has no before, so it asks to create the row the other operator has just created.
    AddExtraData(*other, QStringLiteral("11"));
    QCOMPARE(refusal([&] { writer.save(fresh); }), ExtraDataWriter::RowCreated);
    // The refused creation left the other operator's row as it was.
    QCOMPARE(Text(*db, QStringLiteral("SELECT CALLE FROM MA_CUENTASADIC")),
             QStringLiteral("CALLE 1"));
    // The account itself deleted meanwhile.
    other->execute(QStringLiteral("DELETE FROM MA_CUENTASADIC"));
    // The extra-data row is gone first, so RowCreated cannot answer and the refusal comes from the
    // missing account.
    other->execute(QStringLiteral("DELETE FROM MA_CUENTAS"));
    QCOMPARE(refusal([&] { writer.save(fresh); }), ExtraDataWriter::AccountDeleted);
}

void TestWriters::extraDataFailsAtEachStep() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    const ExtraDataWriter writer(*db, Recorder(*db));
    ExtraDataSave fresh;
    fresh.account = QStringLiteral("11");
    fresh.after = {{QStringLiteral("CALLE"), QStringLiteral("CALLE 5")}};
    // Stamps travel apart from after; the creation still adds a single history row.
    fresh.stamps = {{QStringLiteral("FECHAHORA_GRABACION"), QDateTime::currentDateTime()}};
    const auto none = [&] {
        QCOMPARE(Text(*db, QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASADIC")),
                 QStringLiteral("0"));
        QCOMPARE(HistoryCount(*db), 0);
    };
    // Each failure leaves no row and no history, and the final run creates the row.
    QVERIFY(FailEachStepThenWrite([&] { writer.save(fresh); }, none) >= 4);
    QCOMPARE(Text(*db, QStringLiteral("SELECT CALLE FROM MA_CUENTASADIC")),
             QStringLiteral("CALLE 5"));
    QCOMPARE(HistoryCount(*db), 1);
    // Saved again unchanged (a retry after a lost answer): nothing more.
    QCOMPARE(writer.save(fresh), RowWrite::Result::AlreadyWritten);

    // The row as stored, which remove is given as what this operator read.
    const QVariantMap before = Row(*db, QStringLiteral("MA_CUENTASADIC"), "11");
    // Each failed delete leaves the row and only the creation's history row.
    FailEachStepThenWrite([&] { writer.remove(QStringLiteral("11"), before); },
                          [&] {
                              QCOMPARE(Text(*db, QStringLiteral("SELECT COUNT(*) FROM "
                                                                "MA_CUENTASADIC")),
                                       QStringLiteral("1"));
                              QCOMPARE(HistoryCount(*db), 1);
                          });
    QCOMPARE(Text(*db, QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASADIC")), QStringLiteral("0"));
    // The delete adds one history row to the creation's.
    QCOMPARE(HistoryCount(*db), 2);
    // Deleted already: settled, nothing recorded twice.
    QCOMPARE(writer.remove(QStringLiteral("11"), before), RowWrite::Result::AlreadyWritten);
    QCOMPARE(HistoryCount(*db), 2);
}

void TestWriters::manualFailsAtEachStepAndMerges() {
    WRITERS_FETCH_KIND(kind);
    auto db = TestDb::create(kind);
    auto other = Connection::open(db->values());
    AddAccount(*db, QStringLiteral("11"), QStringLiteral("CAJA"), false);
    const ManualWriter writer(*db, Recorder(*db));
    // Both manual texts were empty when this operator read them.
    const QVariantMap before{{QStringLiteral("MANUAL"), QVariant()},
                             {QStringLiteral("MANUAL_HABER"), QVariant()}};
    // The line break inside the text must be stored unchanged, as the check below shows.
    const QVariantMap debe{{QStringLiteral("MANUAL"), QStringLiteral("Cobros\r\nen efectivo")}};
    // Another operator wrote the credit text meanwhile: it is kept.
    other->execute(QStringLiteral("UPDATE MA_CUENTAS SET Manual_Haber = 'Pagos'"));
    // save fills stored with the row as it stands after the write.
    QVariantMap stored;
    FailEachStepThenWrite([&] { writer.save(QStringLiteral("11"), before, debe, &stored); },
                          [&] { QCOMPARE(HistoryCount(*db), 0); });
    QCOMPARE(Text(*db, QStringLiteral("SELECT Manual FROM MA_CUENTAS")),
             QStringLiteral("Cobros\r\nen efectivo"));
    // The other operator's credit text survives this write of the debit text.
    QCOMPARE(stored.value(QStringLiteral("MANUAL_HABER")).toString(), QStringLiteral("Pagos"));
    QCOMPARE(HistoryCount(*db), 1);
    // The credit text changed from what this operator read: refused.
    try {
        // before still holds an empty credit text while the stored one is Pagos, so changing that
        // box is refused.
        writer.save(QStringLiteral("11"), before,
                    {{QStringLiteral("MANUAL_HABER"), QStringLiteral("Otros")}});
        QFAIL("another operator's text was overwritten");
    } catch (const DataError& e) {
        QCOMPARE(e.number(), int(DataError::ChangedByOther));
    }
}

void TestWriters::sqlServerStatementsBoundTheirWait() {
    // Only builds statements, so no SQL Server connection is opened.
    const Dialect& d = Dialect::forKind(DbKind::SqlServer);
    // The wait given here becomes a SET LOCK_TIMEOUT sent before the locking SELECT.
    const auto lock = d.lockAndRead(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"),
                                    QStringLiteral("11"), {QStringLiteral("DESCRIPCION")}, 2500);
    QCOMPARE(lock.size(), size_t(2));
    QCOMPARE(lock[0].sql, QStringLiteral("SET LOCK_TIMEOUT 2500"));
    // UPDLOCK with ROWLOCK holds the row for update until the transaction ends; the code is
    // compared trimmed and bound as a parameter.
    QCOMPARE(lock[1].sql, QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WITH (UPDLOCK, "
                                         "ROWLOCK) WHERE LTRIM(RTRIM(CODIGO)) = ?"));
    QCOMPARE(lock[1].binds, QVariantList{QStringLiteral("11")});
    // lockRow starts with the same timeout statement, built from its own wait.
    QCOMPARE(
        d.lockRow(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), QStringLiteral("11"), 100)
            .front()
            .sql,
        QStringLiteral("SET LOCK_TIMEOUT 100"));
}

// Runs without a GUI application, since no test here shows a dialog.
QTEST_GUILESS_MAIN(TestWriters)
#include "test_writers.moc"
