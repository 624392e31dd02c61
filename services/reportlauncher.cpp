#include "reportlauncher.h"

#include "dialogs.h"
#include "misc.h"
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
    // password is part of its interface; it is never written to any log.
    return QStringLiteral("@Menu=") + report + QStringLiteral(";@Server=") + s.server +
           QStringLiteral(";@DbName=") + s.database + QStringLiteral(";@Usuario=") + s.user +
           QStringLiteral(";@Password=") + s.password + QStringLiteral(";brex@;");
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
        if (start)
            start(program, {arguments});
        else
            QProcess::startDetached(program, {arguments});
    } catch (...) {
    }
}

void LlamarReporte(const QString& report) {
    LlamarReporte(report, QCoreApplication::applicationDirPath());
}
