/*
 * Checks ErrorReporter and its step runners through ScriptedDialogs, which records every dialog
 * shown and plays back queued answers. ReportError shows an error number, a Spanish text for the
 * operator and the procedure name, and returns the answer as an int. ErrorSteps and WriteSteps run
 * lambdas and act on that answer by running the step again, going on or stopping. WriteSteps also
 * tells the operator when nothing was written and shows certain refusals as plain messages. The
 * rest covers text helpers: reading Argentine-style money, reading percents loosely, fitting text
 * to a width, turning nulls into text, checking for digits and blanks, and centring a window.
 */
#include "dataerror.h"
#include "errorreporter.h"
#include "scripteddialogs.h"

#include <QTest>
#include <QWidget>
#include <stdexcept>

class TestErrorReporter : public QObject {
    Q_OBJECT
private slots:
    void reportErrorShowsNumberTextAndProcedure();
    void commonFailuresSayWhatToDo_data();
    void commonFailuresSayWhatToDo();
    void stepsFollowTheAnswer_data();
    void stepsFollowTheAnswer();
    void writeStepsNeverPretend_data();
    void writeStepsNeverPretend();
    void textToMoney_data();
    void textToMoney();
    void textToPercent_data();
    void textToPercent();
    void fitToWidth_data();
    void fitToWidth();
    void textHelpers();
    void placeFormCentresAWindow();
};

void TestErrorReporter::reportErrorShowsNumberTextAndProcedure() {
    // installNew starts a fresh recorder, and the three queued answers are used in order by the
    // three ReportError calls below.
    auto& dialogs = ScriptedDialogs::installNew();
    dialogs.answerError(ReportAnswer::GoOn);
    dialogs.answerError(ReportAnswer::Leave);
    dialogs.answerError(ReportAnswer::GoOn);
    auto& reporter = ErrorReporter::instance();
    QCOMPARE(
        reporter.ReportError(DataError(3200, QStringLiteral("referida")), QStringLiteral("Borrar")),
        int(ReportAnswer::GoOn));
    // A standard exception that is not a DataError is still reported, and the answer is passed
    // back.
    QCOMPARE(reporter.ReportError(std::runtime_error("fallo"), QStringLiteral("Form_Load")),
             int(ReportAnswer::Leave));
    QCOMPARE(reporter.ReportError(InvalidCall(), QStringLiteral("EditKeyCode")),
             int(ReportAnswer::GoOn));
    QCOMPARE(dialogs.calls.size(), 3);
    QCOMPARE(dialogs.calls[0].kind, QStringLiteral("error"));
    QCOMPARE(dialogs.calls[0].errorNumber, 3200);
    QCOMPARE(dialogs.calls[0].procedure, QStringLiteral("Borrar"));
    // A fault of the program is never number 5, the invalid call that some
    // handlers may ignore.
    QCOMPARE(dialogs.calls[1].errorNumber, 51);
    QCOMPARE(dialogs.calls[1].procedure, QStringLiteral("Form_Load"));
    // InvalidCall is reported as number 5.
    QCOMPARE(dialogs.calls[2].errorNumber, 5);
    // The operator reads what the program was doing, never a procedure's name.
    QCOMPARE(dialogs.calls[1].message.text,
             QStringLiteral("fallo\n\nOcurrió al abrir la pantalla."));
    QVERIFY(!dialogs.calls[0].message.text.contains(QStringLiteral("Borrar")));
    // This procedure's message describes its task in the operator's words, mentioning custom
    // fields, and never shows the procedure name.
    reporter.ReportError(std::runtime_error("x"), QStringLiteral("UltimoNumero$"));
    QVERIFY(!dialogs.calls[3].message.text.contains(QStringLiteral("UltimoNumero")));
    QVERIFY(dialogs.calls[3].message.text.contains(QStringLiteral("campos personalizados")));
}

void TestErrorReporter::commonFailuresSayWhatToDo_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("what"); // part of the Spanish text
    // Each known failure gets a Spanish hint. DatabaseFailure gets only the database's own text.
    QTest::newRow("locked") << int(DataError::DatabaseBusy) << "ocupada o bloqueada";
    QTest::newRow("connection lost") << int(DataError::ConnectionLost) << "Se perdió la conexión";
    QTest::newRow("disk full") << int(DataError::DiskFull)
                               << "disco de la base de datos está lleno";
    QTest::newRow("read-only") << int(DataError::ReadOnly) << "solo lectura";
    QTest::newRow("any other: the database's text alone") << int(DataError::DatabaseFailure) << "";
}

// The report says what happened and what to do, then the database's text.
void TestErrorReporter::commonFailuresSayWhatToDo() {
    QFETCH(int, number);
    QFETCH(QString, what);
    auto& dialogs = ScriptedDialogs::installNew();
    dialogs.answerError(ReportAnswer::Retry);
    // The same raw text is used in every row, so the checks show only what the reporter adds
    // around it.
    const QString own = QStringLiteral("database is locked");
    QCOMPARE(ErrorReporter::instance().ReportError(DataError(number, own), QStringLiteral("P")),
             int(ReportAnswer::Retry));
    const QString shown = dialogs.calls.at(0).message.text;
    QCOMPARE(dialogs.calls.at(0).errorNumber, number);
    // For the row with no hint, the message must be exactly the database's text and nothing more.
    if (what.isEmpty()) {
        QCOMPARE(shown, own);
        return;
    }
    QVERIFY2(shown.contains(what), qPrintable(shown));
    // The hint must also tell the operator to retry or to come back later.
    QVERIFY2(shown.contains(QLatin1String("Reintentar")) || shown.contains(QLatin1String("vuelva")),
             qPrintable(shown));
    // The database's own text comes last, after "Detalle: ".
    QVERIFY2(shown.endsWith(QStringLiteral("Detalle: ") + own), qPrintable(shown));
    // Without a text of the database's own, the Spanish text alone.
    QVERIFY(!OperatorText(DataError(number, QString())).contains(QLatin1String("Detalle")));
}

// The second of three steps fails once; the answer decides what runs after it.
void TestErrorReporter::stepsFollowTheAnswer_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<bool>("goesOn");
    // In the trace, "b!" marks the failing run of the second step. Retry runs it again as "b", go
    // on skips to "c", and leave makes run return false, so "c" never runs.
    QTest::newRow("retry runs the step again") << int(ReportAnswer::Retry) << "a b! b c" << true;
    QTest::newRow("go on continues with the next") << int(ReportAnswer::GoOn) << "a b! c" << true;
    QTest::newRow("leave stops the procedure") << int(ReportAnswer::Leave) << "a b!" << false;
}

void TestErrorReporter::stepsFollowTheAnswer() {
    QFETCH(int, answer);
    QFETCH(QString, trace);
    QFETCH(bool, goesOn);
    auto& dialogs = ScriptedDialogs::installNew();
    dialogs.answerError(answer);
    QStringList done;
    bool failed = false;
    ErrorSteps steps(QStringLiteral("Proc"));
    // The runs are chained with &&, so a run that returns false skips every later step. failed
    // makes the second step throw only the first time it runs.
    bool completed = steps.run([&] { done << "a"; }) && steps.run([&] {
        if (!failed) {
            failed = true;
            done << "b!";
            throw DataError(3021, QStringLiteral("sin fila"));
        }
        done << "b";
    }) && steps.run([&] { done << "c"; });
    QCOMPARE(done.join(u' '), trace);
    QCOMPARE(completed, goesOn);
    // lastError keeps the number of the failed step even after a retry succeeded.
    QCOMPARE(steps.lastError(), 3021);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].procedure, QStringLiteral("Proc"));
}

// A write run as the operator's save: Reintentar repeats the same request
// until it goes through; Continuar and Salir say that nothing was written;
// refusals in the operator's words are shown as they are, without a retry.
void TestErrorReporter::writeStepsNeverPretend_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("kinds"); // the dialogs shown, in order
    // With Continuar or Salir, the error report is followed by a message carrying the not-written
    // text.
    const QStringList reportThenNotWritten{"error", "message"};
    QTest::newRow("failure, Reintentar")
        << 3146 << int(ReportAnswer::Retry) << true << QStringList{"error"};
    QTest::newRow("failure, Continuar")
        << 3146 << int(ReportAnswer::GoOn) << false << reportThenNotWritten;
    QTest::newRow("failure, Salir")
        << 3146 << int(ReportAnswer::Leave) << false << reportThenNotWritten;
    // These four numbers are shown only as a message with the refusal text and are never retried,
    // even though Retry is queued.
    for (const int plain : {int(DataError::ChangedByOther), int(DataError::DuplicateKey),
                            int(DataError::DatabaseBusy), int(DataError::PermissionDenied)})
        QTest::addRow("refusal %d", plain)
            << plain << int(ReportAnswer::Retry) << false << QStringList{"message"};
}

void TestErrorReporter::writeStepsNeverPretend() {
    QFETCH(int, number);
    QFETCH(int, answer);
    QFETCH(bool, written);
    QFETCH(QStringList, kinds);
    auto& dialogs = ScriptedDialogs::installNew();
    dialogs.answerError(answer);
    int tries = 0;
    WriteSteps write(QStringLiteral("ActualizarDatos"), QStringLiteral("No se grabó nada."));
    // The lambda throws only on its first try, so a successful retry leaves tries at 2.
    const bool done = write.run([&] {
        if (++tries == 1)
            throw DataError(number, QStringLiteral("texto del rechazo"));
    });
    QCOMPARE(done, written);
    QCOMPARE(tries, written ? 2 : 1);
    // failure() is 0 after a retry succeeded and the error number otherwise.
    QCOMPARE(write.failure(), written ? 0 : number);
    QStringList shown;
    for (const auto& c : dialogs.calls)
        shown << c.kind;
    QCOMPARE(shown, kinds);
    // With two dialogs, the message is the not-written text given to WriteSteps; with one, it is
    // the refusal text itself.
    if (kinds.last() == QLatin1String("message"))
        QCOMPARE(dialogs.calls.last().message.text, kinds.size() == 2
                                                        ? QStringLiteral("No se grabó nada.")
                                                        : QStringLiteral("texto del rechazo"));
}

// Amounts typed the Argentine way; anything else is refused, never guessed
// (0 or a thousand times what was meant would be stored silently).
void TestErrorReporter::textToMoney_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("amount");
    // Rows are named by case rather than by their text. Refused rows carry 0.0, which is never
    // compared.
    auto ok = [](const char* name, const char* text, double amount) {
        QTest::newRow(name) << QString::fromUtf8(text) << true << amount;
    };
    auto refused = [](const char* name, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(text) << false << 0.0;
    };
    ok("grouped, comma decimal", "1.500,50", 1500.5);
    ok("point thousands alone", "1.500", 1500.0);
    ok("comma decimal", "1234,56", 1234.56);
    ok("comma before three digits is decimal", "2,125", 2.125);
    ok("several groups and decimals", "1.234.567,5", 1234567.5);
    ok("zero then three decimals", "0,125", 0.125);
    ok("no whole part", ",125", 0.125);
    ok("negative grouped", "-1.500", -1500.0);
    ok("plus sign", "+7", 7.0);
    ok("blanks around", "  1.234,50 ", 1234.5);
    // Blank or empty text reads as zero here and is not refused.
    ok("blank", "   ", 0.0);
    ok("empty", "", 0.0);
    refused("point decimal", "0.5");
    refused("point decimal after four digits", "1234.56");
    refused("point then comma groups", "1,500.50");
    refused("letters", "abc");
    refused("number then letters", "12abc");
    refused("sign alone", "-");
    refused("separator alone", ",");
    refused("trailing separator", "12,");
    // The first group may hold at most three digits, every later group exactly three, and no group
    // may follow the decimal comma.
    refused("group of two", "1.50.000");
    refused("first group too long", "1500.000,5");
    refused("two decimal separators", "1.500,5,5");
    refused("group after the decimals", "1,5.000");
    refused("blank inside", "1 234,50");
    refused("exponent", "1e5");
}

void TestErrorReporter::textToMoney() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, amount);
    auto& reporter = ErrorReporter::instance();
    if (readable) {
        QCOMPARE(reporter.TextToMoney(text), amount);
        return;
    }
    try {
        reporter.TextToMoney(text);
        QFAIL("an unreadable amount was read");
    } catch (const DataError& e) {
        QCOMPARE(e.number(), int(DataError::WrongType));
        // A refusal is a WrongType DataError whose description quotes the trimmed text, so the
        // operator sees what was typed.
        QVERIFY(e.description().contains(text.trimmed()));
    }
}

void TestErrorReporter::textToPercent_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("percent");
    // TextToPercent reads a leading number with a point decimal and stops at the first character
    // that cannot continue it, so "12,5" gives 12 and "1.2.3" gives 1.2. Text with no number gives
    // 0 instead of an error.
    QTest::newRow("whole") << "50" << 50.0;
    QTest::newRow("point decimal") << "33.333" << 33.333;
    QTest::newRow("comma stops the number") << "12,5" << 12.0;
    QTest::newRow("leading blanks") << "  7.5" << 7.5;
    QTest::newRow("negative") << "-0.01" << -0.01;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("number then letters") << "50%" << 50.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
}

void TestErrorReporter::textToPercent() {
    QFETCH(QString, text);
    QFETCH(double, percent);
    QCOMPARE(ErrorReporter::instance().TextToPercent(text), percent);
}

void TestErrorReporter::fitToWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("fitted");
    // The result always has exactly width characters, padded with blanks or cut on the right, and
    // width 0 gives empty text.
    QTest::newRow("short is filled on the right") << "01" << 4 << "01  ";
    QTest::newRow("long is cut on the right") << "ABCDEF" << 4 << "ABCD";
    QTest::newRow("exact stays") << "ABCD" << 4 << "ABCD";
    QTest::newRow("no width") << "ABCD" << 0 << "";
}

void TestErrorReporter::fitToWidth() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, fitted);
    QCOMPARE(ErrorReporter::instance().FitToWidth(text, width), fitted);
}

void TestErrorReporter::textHelpers() {
    auto& reporter = ErrorReporter::instance();
    // An invalid variant and a null QString variant both give an empty string.
    QCOMPARE(reporter.NullToEmpty(QVariant()), QString());
    QCOMPARE(reporter.NullToEmpty(QVariant(QMetaType::fromType<QString>())), QString());
    QCOMPARE(reporter.NullToEmpty(QVariant(12)), QStringLiteral("12"));
    // Amounts read from the database as floating point keep plain decimals
    // (no exponent), the form a machine reader takes.
    QCOMPARE(reporter.NullToEmpty(QVariant(500000.0)), QStringLiteral("500000"));
    QCOMPARE(reporter.NullToEmpty(QVariant(-2350000.5)), QStringLiteral("-2350000.5"));
    QCOMPARE(reporter.NullToEmpty(QVariant(0.000001)), QStringLiteral("0.000001"));
    // With two arguments, ReplaceText removes every match, as it does here with the dashes of a
    // formatted code. With three, it puts the third text in place of each match.
    QCOMPARE(reporter.ReplaceText(QStringLiteral("1-1-01-01"), QStringLiteral("-")),
             QStringLiteral("110101"));
    QCOMPARE(
        reporter.ReplaceText(QStringLiteral("a=b=c"), QStringLiteral("="), QStringLiteral("+")),
        QStringLiteral("a+b+c"));
    QVERIFY(!reporter.FolderPath().isEmpty());
    // Only a non-empty run of digits counts as a number; a sign, point, blank, letter or dash
    // makes it fail.
    QVERIFY(reporter.IsNumber(QStringLiteral("110201")));
    for (const char* notNumber : {"", "11A", "-11", "1.1", " 11", "1-1"})
        QVERIFY2(!reporter.IsNumber(QString::fromLatin1(notNumber)), notNumber);
    // Empty text or text made only of whitespace, including tabs and line breaks, counts as empty.
    // Any visible character, even a point, does not.
    for (const char* empty : {"", " ", " \t\r\n "})
        QVERIFY2(reporter.IsEmptyText(QString::fromLatin1(empty)), empty);
    for (const char* filled : {"0", " 5 ", "."})
        QVERIFY2(!reporter.IsEmptyText(QString::fromLatin1(filled)), filled);
}

void TestErrorReporter::placeFormCentresAWindow() {
    QWidget window;
    window.resize(200, 100);
    window.move(0, 0);
    // The window starts at the corner, so the horizontal check shows that PlaceForm moved its
    // frame to the centre of the screen's available area, allowing one pixel for rounding.
    ErrorReporter::instance().PlaceForm(&window, 0);
    const QRect available = window.screen()->availableGeometry();
    QVERIFY(qAbs(window.frameGeometry().center().x() - available.center().x()) <= 1);
    ErrorReporter::instance().PlaceForm(nullptr, 0); // harmless
}

QTEST_MAIN(TestErrorReporter)
#include "test_errorreporter.moc"
