#include "errorreporter.h"

#include "dataerror.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// Number reported for a failure that is not the data layer's (the program's
// own: a bad argument, a missing command-line terminator...).
constexpr int ProgramFailure = 5;
} // namespace

ErrorReporter& ErrorReporter::instance() {
    static ErrorReporter reporter;
    return reporter;
}

int ErrorReporter::ReportError(const std::exception& error, const QString& procedure) {
    if (auto* data = dynamic_cast<const DataError*>(&error))
        return Dialogs::get().errorReport(data->number(), data->description(), procedure);
    return Dialogs::get().errorReport(ProgramFailure, QString::fromUtf8(error.what()), procedure);
}

// Nothing to prepare: every handler reports through ReportError on its own.
void ErrorReporter::PrepareErrorHandling(bool) {}

QString ErrorReporter::NullToEmpty(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QString();
    // QVariant writes large or small floating-point values with an exponent
    // ("5e+05"), which no box shows and TextToMoney does not read.
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return value.toString();
}

QString ErrorReporter::ReplaceText(const QString& text, const QString& find,
                                   const QString& replacement) const {
    if (find.isEmpty())
        return text;
    QString result = text;
    return result.replace(find, replacement);
}

bool ErrorReporter::IsNumber(const QString& text) const {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Rule: blanks are ignored; with both "." and "," in the text the last one is
// the decimal separator and the other one groups thousands; a single
// separator that appears once is the decimal separator, one that appears more
// than once groups thousands; anything else that is not a signed number is 0.
double ErrorReporter::TextToMoney(const QString& text) const {
    QString t = text;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    if (t.isEmpty())
        return 0.0;
    const qsizetype lastDot = t.lastIndexOf(u'.');
    const qsizetype lastComma = t.lastIndexOf(u',');
    QChar decimal;
    if (lastDot >= 0 && lastComma >= 0)
        decimal = lastDot > lastComma ? u'.' : u',';
    else if (lastDot >= 0)
        decimal = t.count(u'.') == 1 ? QChar(u'.') : QChar();
    else if (lastComma >= 0)
        decimal = t.count(u',') == 1 ? QChar(u',') : QChar();
    QString plain;
    plain.reserve(t.size());
    for (QChar ch : t) {
        if (ch == u'.' || ch == u',') {
            if (ch == decimal)
                plain += u'.';
        } else {
            plain += ch;
        }
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(plain).hasMatch())
        return 0.0;
    bool ok = false;
    const double value = plain.toDouble(&ok); // C locale: "." is the decimal point
    return ok ? value : 0.0;
}

// Rule: the longest leading part of the form [blanks][sign]digits[.digits]
// (or [sign].digits) is the number; anything after it is not read.
double ErrorReporter::TextToPercent(const QString& text) const {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const auto match = leading.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok); // C locale: "." is the decimal point
    return ok ? value : 0.0;
}

// Rule: a longer text is cut on the right, a shorter one is filled with blanks
// on the right; a width of 0 or less gives the empty text.
QString ErrorReporter::FitToWidth(const QString& text, int width) const {
    if (width <= 0)
        return QString();
    return text.left(width).leftJustified(width, u' ');
}

// Rule: nothing but blanks (spaces, tabs, line breaks) is empty.
bool ErrorReporter::IsEmptyText(const QString& text) const {
    return text.trimmed().isEmpty();
}

QString ErrorReporter::FolderPath() const {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// Centres a top-level screen on the screen it belongs to; other modes and
// child widgets are left where they are.
void ErrorReporter::PlaceForm(QWidget* screen, int mode) {
    if (!screen || mode != 0 || !screen->isWindow())
        return;
    QScreen* display = screen->screen();
    if (!display)
        display = QGuiApplication::primaryScreen();
    if (!display)
        return;
    QRect frame = screen->frameGeometry();
    frame.moveCenter(display->availableGeometry().center());
    screen->move(frame.topLeft());
}

bool ErrorSteps::run(const std::function<void()>& step) {
    for (;;) {
        try {
            step();
            return true;
        } catch (const std::exception& error) {
            const auto* data = dynamic_cast<const DataError*>(&error);
            lastError_ = data ? data->number() : ProgramFailure;
            const int answer = ErrorReporter::instance().ReportError(error, procedure_);
            if (answer == ReportAnswer::Retry)
                continue;
            return answer == ReportAnswer::GoOn;
        }
    }
}
