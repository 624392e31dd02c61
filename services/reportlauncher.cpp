#include "reportlauncher.h"

#include "dialogs.h"
#include "misc.h"
#include "secrets.h"
#include "sessioninfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

#ifdef Q_OS_WIN
const QString kReportProgram = QStringLiteral("kt410r.exe");
#else
const QString kReportProgram = QStringLiteral("kt410r");
#endif

} // namespace

QString ReportArguments(const QString& report) {
    const SessionInfo& s = SessionInfo::instance();
    // Values go in as they are: the report program reads them this way. The
    // password goes in its environment instead.
    QString text = QStringLiteral("@Menu=") + report + QStringLiteral(";@Server=") + s.server +
                   QStringLiteral(";@DbName=") + s.database + QStringLiteral(";@Usuario=") +
                   s.user + u';';
    if (!s.sslMode.isEmpty())
        text += QStringLiteral("@SSL=") + s.sslMode + u';';
    return text + QStringLiteral("brex@;");
}

QProcessEnvironment ReportEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString variable = QString::fromLatin1(kPasswordVariable);
    environment.remove(variable);
    const QString& password = SessionInfo::instance().password;
    if (!password.isEmpty())
        environment.insert(variable, password);
    return environment;
}

bool StartDetached(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, qint64* pid) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    return process.startDetached(pid);
}

void LlamarReporte(const QString& report, const QString& folder, const ProgramStarter& start) {
    // The report is an extra: whatever goes wrong here ends the request
    // quietly and the command that asked for it ends normally.
    try {
        if (report.trimmed().isEmpty())
            return;
        const QString arguments = ReportArguments(report);
        const QString program = QDir(folder).filePath(kReportProgram);
        if (!QFileInfo(program).isFile()) {
            MsgBox(QStringLiteral("Error de integridad en los Archivos del sistema (KT410R), copie "
                                  "este mensaje y comuniquese con su proveedor de software"),
                   MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador"));
            return;
        }
        // No shell and the argument text as one argument: neither the path
        // nor the values need quoting, blanks included.
        const QProcessEnvironment environment = ReportEnvironment();
        if (start)
            start(program, {arguments}, environment);
        else
            StartDetached(program, {arguments}, environment);
    } catch (...) {
    }
}

void LlamarReporte(const QString& report) {
    LlamarReporte(report, QCoreApplication::applicationDirPath());
}
