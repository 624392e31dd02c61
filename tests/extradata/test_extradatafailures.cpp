// The additional-data screen when its save fails or meets another operator:
// the entry stays on screen, the operator is told that nothing was saved, and
// every answer leaves the stored rows right.

#include "extradatafixture.h"

#include "bars.h"
#include "dataerror.h"
#include "dialogs.h"
#include "extradatawriter.h"

#include <QToolButton>

using namespace extraops;

namespace {

void Save(ExtraDataScreen& s) {
    QToolButton* b = s.ActBar1->button(QStringLiteral("GRABAR"));
    QVERIFY(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// The insert of the row fails once.
struct InsertFailsOnce {
    InsertFailsOnce() {
        Connection::setFaultHook([this](const QString& sql) -> std::optional<DataError> {
            if (failed || !sql.startsWith(QLatin1String("INSERT INTO MA_CUENTASADIC")))
                return std::nullopt;
            failed = true;
            return DataError(DataError::DatabaseFailure, QStringLiteral("falla de prueba"));
        });
    }
    ~InsertFailsOnce() { Connection::setFaultHook({}); }
    bool failed = false;
};

int Rows(ExtraDataFixture& f, const QString& code) {
    return f.db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTASADIC WHERE CODIGO = ?"), {code})
        .toInt();
}

} // namespace

class TestExtraDataFailures : public QObject {
    Q_OBJECT
private slots:
    void failedSaveAnsweredEachWay_data();
    void failedSaveAnsweredEachWay();
    void secondOperatorCreatingTheSameRow_data() { ExtraDataFixture::kindRows(); }
    void secondOperatorCreatingTheSameRow();
};

void TestExtraDataFailures::failedSaveAnsweredEachWay_data() {
    QTest::addColumn<TestDb::Kind>("kind");
    QTest::addColumn<int>("answer");
    QTest::newRow("sqlite: Reintentar") << TestDb::Kind::Sqlite << int(ReportAnswer::Retry);
    QTest::newRow("sqlite: Continuar") << TestDb::Kind::Sqlite << int(ReportAnswer::GoOn);
    QTest::newRow("postgres: Salir") << TestDb::Kind::Postgres << int(ReportAnswer::Leave);
}

void TestExtraDataFailures::failedSaveAnsweredEachWay() {
    EXTRA_FETCH_KIND(kind);
    QFETCH(int, answer);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301004");
    ExtraDataScreen& s = f.open(code);
    FillRequired(s);
    InsertFailsOnce failure;
    f.dialogs().answerError(answer);
    Save(s);
    if (answer == ReportAnswer::Retry) {
        QCOMPARE(f.messageTexts().join(u'|'), QString());
        QVERIFY(!f.screen());
        QCOMPARE(Rows(f, code), 1);
        return;
    }
    QCOMPARE(f.messageTexts(),
             QStringList{QStringLiteral("Los datos adicionales no se grabaron: siguen en pantalla "
                                        "para grabarlos o cancelarlos.")});
    QVERIFY(f.screen());
    QCOMPARE(Rows(f, code), 0);
    QCOMPARE(Box(s, 2)->text(), QStringLiteral("Mitre")); // the entry as typed
    Save(s);
    QCOMPARE(Rows(f, code), 1);
    QVERIFY(!f.screen());
}

// Two operators typing the additional data of one account: the second save
// is refused plainly, keeps its entry, and the first one's row stays whole.
void TestExtraDataFailures::secondOperatorCreatingTheSameRow() {
    EXTRA_FETCH_KIND(kind);
    ExtraDataFixture f(kind);
    const QString code = QStringLiteral("110301004");
    ExtraDataScreen& s = f.open(code);
    QVERIFY(s.EsNuevo);
    FillRequired(s);
    auto other = Connection::open(f.db().values());
    other->execute(
        QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, CALLE) VALUES (?, 'Belgrano')"),
        {code});
    Save(s);
    QCOMPARE(f.messageTexts(), QStringList{ExtraDataWriter::RowCreated});
    QVERIFY(f.screen());
    QCOMPARE(Box(s, 2)->text(), QStringLiteral("Mitre"));
    QCOMPARE(f.column(code, "CALLE").toString(), QStringLiteral("Belgrano"));
    QCOMPARE(Rows(f, code), 1);
}

QTEST_MAIN(TestExtraDataFailures)
#include "test_extradatafailures.moc"
