#pragma once

#include <QString>
#include <QVariant>
#include <exception>
#include <functional>

class QWidget;

// Reports trapped errors to the operator and offers small text helpers.
class ErrorReporter {
public:
    static ErrorReporter& instance();

    // Shows the error with Reintentar / Ignorar / Anular and answers 4
    // (retry), 5 (go on) or 3 (leave). A DataError shows its number and
    // OperatorText, an InvalidCall number 5, and any other failure (a fault
    // of the program itself) number 51 and its what(); then what the program
    // was doing, in the operator's words (ProcedureTask), never the
    // procedure's own name.
    int ReportError(const std::exception& error, const QString& procedure);
    void PrepareErrorHandling(bool flag); // nothing to prepare: accepted and ignored

    // A Null value becomes the empty text; anything else its text, a
    // floating-point number in plain decimals ("500000", "0.25").
    QString NullToEmpty(const QVariant& value) const;
    // Every occurrence of find replaced (removed without a replacement).
    QString ReplaceText(const QString& text, const QString& find,
                        const QString& replacement = {}) const;
    // Amount typed by an operator, read by AmountText::read ("1.500,50" is
    // 1500.5; "0.5" raises DataError 3421); a blank text is 0.
    double TextToMoney(const QString& text) const;
    // Percentage from its text, read as far as it makes a number: leading
    // blanks are skipped, a sign may lead, "." is the only decimal separator
    // and reading stops at the first character that cannot continue the
    // number ("12,5" reads 12, "50%" reads 50); a text without a number is 0.
    double TextToPercent(const QString& text) const;
    // A code or quantity is a number when it is made of digits only: account
    // codes take no sign, point or blank, and the empty text is no number.
    bool IsNumber(const QString& text) const;
    // The text cut on the right or filled with blanks on the right to width
    // characters ("" for a width of 0 or less).
    QString FitToWidth(const QString& text, int width) const;
    // A text is empty when it holds nothing but blanks (spaces, tabs, line
    // breaks): "  " is empty, "0" is not.
    bool IsEmptyText(const QString& text) const;
    // The folder the program runs from, as FolderInfo takes it.
    QString FolderPath() const;
    // Centres a top-level screen on its display (mode 0); other modes and
    // child widgets are left where they are.
    void PlaceForm(QWidget* screen, int mode);

private:
    ErrorReporter() = default;
};

// The text ReportError shows for a data error: for the failures an operator
// can act on (busy, connection lost, disk full, read-only) a Spanish
// sentence saying what happened and what to do, followed by the database's
// own text; for any other, the database's text.
class DataError;
QString OperatorText(const DataError& error);

// What a procedure that reports its errors was doing, as the error report
// tells the operator ("grabar o borrar los datos" for ActualizarDatos); empty
// for a name it does not know, which is then not shown at all.
QString ProcedureTask(const QString& procedure);

// The text of the "Error en conversion de datos" message every screen shows
// for a value of the wrong type: what may be wrong, then where ("En el
// campo: " and the box's tag "/" data field, or the column).
QString ConversionMessage(const QString& where);

// An invalid call, such as a move beyond the edge of a grid: number 5, the
// one failure some procedures may ignore and go on.
class InvalidCall : public std::exception {
public:
    static constexpr int Number = 5;
    const char* what() const noexcept override { return "Llamada a procedimiento no válida"; }
};

// Runs the steps of a procedure under ReportError: a failing step is reported
// under the procedure's name; retry runs it again, go-on goes on with the next
// step, leave ends the procedure.
//
//   ErrorSteps steps(QStringLiteral("Form_Load"));
//   if (!steps.run([&] { IniciarSesion(); })) return;
class ErrorSteps {
public:
    explicit ErrorSteps(QString procedure) : procedure_(std::move(procedure)) {}
    // false when the operator chose to leave the procedure.
    bool run(const std::function<void()>& step);
    // The error number of the last reported failure (0 when none).
    int lastError() const { return lastError_; }

private:
    QString procedure_;
    int lastError_ = 0;
};

// Runs a writer's request as the operator's save or delete: a failure is
// reported under the procedure's name, and Reintentar runs the same request
// again; Continuar and Salir end it with notWritten said to the operator
// (the entry stays on screen). A refusal whose description is the operator's
// sentence (another operator changed, deleted, created or holds the record)
// is shown as it is. onError may take a failure first (true: it told the
// operator itself). run() answers true only when the write committed.
class WriteSteps {
public:
    WriteSteps(QString procedure, QString notWritten);
    std::function<bool(const DataError&)> onError;
    bool run(const std::function<void()>& write);
    // The DataError number of the failure that ended the last run (0: none).
    int failure() const { return failure_; }

private:
    QString procedure_, notWritten_;
    int failure_ = 0;
};
