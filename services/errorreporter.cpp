#include "errorreporter.h"

#include "amount.h"
#include "dataerror.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// Number reported for a failure that is neither the data layer's nor an
// invalid call: a fault of the program itself (a bad argument, a missing
// command-line terminator...). It is never 5, which some handlers ignore.
constexpr int ProgramFailure = 51;

int ErrorNumber(const std::exception& error) {
    if (auto* data = dynamic_cast<const DataError*>(&error))
        return data->number();
    if (dynamic_cast<const InvalidCall*>(&error))
        return InvalidCall::Number;
    return ProgramFailure;
}
} // namespace

ErrorReporter& ErrorReporter::instance() {
    static ErrorReporter reporter;
    return reporter;
}

// What the operator reads for the failures he can act on: what happened and
// what to do, then the database's own text. Other failures show that text alone.
QString OperatorText(const DataError& error) {
    QString text;
    switch (error.number()) {
    case DataError::DatabaseBusy:
        text = QStringLiteral("La base de datos está ocupada o bloqueada por otro programa u otro "
                              "operador. Espere unos segundos y elija Reintentar; si sigue "
                              "bloqueada, cierre el otro programa que la usa.");
        break;
    case DataError::ConnectionLost:
        text = QStringLiteral("Se perdió la conexión con el servidor de la base de datos: lo que "
                              "se estaba grabando no se grabó. Cuando el servidor vuelva a estar "
                              "disponible elija Reintentar: la próxima operación se conecta de "
                              "nuevo.");
        break;
    case DataError::DiskFull:
        text = QStringLiteral("El disco de la base de datos está lleno: no se grabó nada. Libere "
                              "espacio en ese disco y elija Reintentar.");
        break;
    case DataError::ReadOnly:
        text = QStringLiteral("La base de datos es de solo lectura: no se grabó nada. Pida "
                              "permiso de escritura sobre la base de datos (o su carpeta) y "
                              "vuelva a intentarlo.");
        break;
    default:
        return error.description();
    }
    const QString own = error.description().simplified();
    if (!own.isEmpty())
        text += QStringLiteral("\n\nDetalle: ") + own;
    return text;
}

QString ProcedureTask(const QString& procedure) {
    static const QHash<QString, QString> tasks = {
        {QStringLiteral("Form_Load"), QStringLiteral("abrir la pantalla")},
        {QStringLiteral("Form_Unload"), QStringLiteral("cerrar la pantalla")},
        {QStringLiteral("Unload"), QStringLiteral("cerrar la pantalla")},
        {QStringLiteral("Generar"), QStringLiteral("leer los datos de la pantalla")},
        {QStringLiteral("ActualizarDatos"), QStringLiteral("grabar o borrar los datos")},
        {QStringLiteral("Actualizar_Datos"), QStringLiteral("grabar o borrar los datos")},
        {QStringLiteral("Campo_Valida"), QStringLiteral("verificar un dato")},
        {QStringLiteral("txtFields_LostFocus"), QStringLiteral("dejar un campo")},
        {QStringLiteral("txtFields_KeyDown"), QStringLiteral("verificar un dato")},
        {QStringLiteral("txtFields_KeyUp"), QStringLiteral("escribir el código")},
        {QStringLiteral("AsignarDatos"), QStringLiteral("mostrar la cuenta")},
        {QStringLiteral("OptTipoCuenta"), QStringLiteral("cambiar el tipo de cuenta")},
        {QStringLiteral("ButtonClick"), QStringLiteral("ejecutar un comando")},
        {QStringLiteral("Actbar1_Click"), QStringLiteral("ejecutar un comando")},
        {QStringLiteral("NavBar1_Click"), QStringLiteral("pasar de una cuenta a otra")},
        {QStringLiteral("Treev_Estado"), QStringLiteral("mostrar u ocultar el árbol")},
        {QStringLiteral("TreeV_Expand"), QStringLiteral("abrir una rama del árbol")},
        {QStringLiteral("TreeV_NodeClick"), QStringLiteral("elegir una cuenta del árbol")},
        {QStringLiteral("TreeV_KeyPress"), QStringLiteral("escribir un código desde el árbol")},
        {QStringLiteral("Buscar"), QStringLiteral("buscar en el plan de cuentas")},
        {QStringLiteral("Historial"), QStringLiteral("mostrar el historial de la cuenta")},
        {QStringLiteral("ProponerCodigoLibre"), QStringLiteral("proponer el próximo código libre")},
        {QStringLiteral("UltimoNumero$"), QStringLiteral("leer los campos personalizados")},
        {QStringLiteral("EditKeyCode"), QStringLiteral("pasar de una celda a otra")},
        {QStringLiteral("DeterminaVista"),
         QStringLiteral("elegir los datos adicionales a mostrar")},
        {QStringLiteral("ObtieneVistaRango"),
         QStringLiteral("buscar el rango de datos adicionales de la cuenta")},
        {QStringLiteral("ValidaCuentaSubd"), QStringLiteral("verificar el subdiario de la cuenta")},
        {QStringLiteral("TieneMov"), QStringLiteral("buscar movimientos de la cuenta")},
        {QStringLiteral("IniContable"), QStringLiteral("leer las opciones contables")},
    };
    // Names are compared without regard to case (Campo_valida is Campo_Valida).
    for (auto it = tasks.constBegin(); it != tasks.constEnd(); ++it)
        if (it.key().compare(procedure.trimmed(), Qt::CaseInsensitive) == 0)
            return *it;
    return {};
}

int ErrorReporter::ReportError(const std::exception& error, const QString& procedure) {
    const auto* data = dynamic_cast<const DataError*>(&error);
    QString text = data ? OperatorText(*data) : QString::fromUtf8(error.what());
    const QString task = ProcedureTask(procedure);
    if (!task.isEmpty())
        text += QStringLiteral("\n\nOcurrió al ") + task + u'.';
    return Dialogs::get().errorReport(data ? data->number() : ErrorNumber(error), text, procedure);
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

// The operator's amount rule lives in AmountText, the one reader of typed
// amounts; a blank text is 0 here.
double ErrorReporter::TextToMoney(const QString& text) const {
    if (text.trimmed().isEmpty())
        return 0.0;
    return AmountText::read(text).toDouble();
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
            lastError_ = ErrorNumber(error);
            const int answer = ErrorReporter::instance().ReportError(error, procedure_);
            if (answer == ReportAnswer::Retry)
                continue;
            return answer == ReportAnswer::GoOn;
        }
    }
}

WriteSteps::WriteSteps(QString procedure, QString notWritten)
    : procedure_(std::move(procedure)), notWritten_(std::move(notWritten)) {}

bool WriteSteps::run(const std::function<void()>& write) {
    for (;;) {
        try {
            write();
            failure_ = 0;
            return true;
        } catch (const std::exception& error) {
            failure_ = ErrorNumber(error);
            const auto* data = dynamic_cast<const DataError*>(&error);
            if (data && onError && onError(*data))
                return false;
            switch (failure_) {
            case DataError::ChangedByOther:
                MsgBox(data->description(), MsgIcon::Critical, MsgButtons::Ok,
                       QStringLiteral("Aviso al operador..."));
                return false;
            case DataError::DuplicateKey:
                MsgBox(data->description(), MsgIcon::Information, MsgButtons::Ok,
                       QStringLiteral("Aviso al operador..."));
                return false;
            case DataError::DatabaseBusy:
                MsgBox(data->description(), MsgIcon::Exclamation, MsgButtons::Ok,
                       QStringLiteral("Aviso al operador..."));
                return false;
            case DataError::PermissionDenied:
                // Retrying cannot help: the operator's rights decide.
                MsgBox(data->description(), MsgIcon::Critical, MsgButtons::Ok,
                       QStringLiteral("Aviso al operador..."));
                return false;
            default:
                break;
            }
            ErrorReporter::instance().PrepareErrorHandling(false);
            if (ErrorReporter::instance().ReportError(error, procedure_) == ReportAnswer::Retry)
                continue;
            MsgBox(notWritten_, MsgIcon::Exclamation, MsgButtons::Ok,
                   QStringLiteral("Aviso al operador..."));
            return false;
        }
    }
}

QString ConversionMessage(const QString& where) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Verifique las siguientes opciones: ") + crlf + crlf +
           QStringLiteral("1) Ha ingresado letras donde debe ingresar numeros") + crlf + crlf +
           QStringLiteral("2) Debe ingresar una fecha y el formato es incorrecto") + crlf + crlf +
           QStringLiteral("En el campo: ") + where;
}
