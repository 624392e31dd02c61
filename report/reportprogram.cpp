/*
 * Turns the program's command line into a PDF report and an exit code. ParseReportArguments
 * separates the program's own options from the suite's keyed command line. RunReport then looks up
 * the report named by @Menu in kReports, opens the Output before starting the session, has the
 * report write into it, commits it and, without --output, hands the temporary file to the desktop
 * viewer. Every failure goes through one helper that prints to standard error, and to a message
 * box when interactive, with the password masked. RemoveOldReports deletes the temporary documents
 * that earlier runs left behind.
 */
#include "reportprogram.h"

#include "chartreport.h"
#include "dialogs.h"
#include "session.h"
#include "sessioninfo.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The reports this program prints, by name (compared without regard to case).
struct Report {
    const char* name;
    // Writes the whole document to device; it runs only after the session has started, because the
    // writers read the session's connection.
    void (*write)(QIODevice& device);
};

void WriteChartOfAccounts(QIODevice& device) {
    // Takes the connection from the session singleton, so this must not run before IniciarSesion
    // has succeeded; RunReport keeps that order.
    Connection& db = SessionInfo::instance().Connection();
    WriteChartPdf(device, SessionChartHeader(),
                  [&](const ChartLineSink& sink) { ReadChartLines(db, sink); });
}

// FindReport, KnownReports and RemoveOldReports all walk this table, but Output names every
// temporary file with the Rp_PlanCtas template whatever the report.
constexpr Report kReports[] = {{"Rp_PlanCtas", WriteChartOfAccounts}};

// Linear search that answers a pointer into the static table, valid for the program's life:
// "rp_planctas" finds the entry, "Rp_Plan" answers null.
const Report* FindReport(const QString& name) {
    for (const Report& report : kReports)
        if (name.compare(QLatin1String(report.name), Qt::CaseInsensitive) == 0)
            return &report;
    return nullptr;
}

// With the single entry this answers "Rp_PlanCtas"; more names would be joined with ", ".
QString KnownReports() {
    QStringList names;
    for (const Report& report : kReports)
        names << QLatin1String(report.name);
    return names.join(QStringLiteral(", "));
}

void Print(FILE* stream, const QString& text) {
    std::fputs(
        qPrintable(QCoreApplication::applicationName() + QStringLiteral(": ") + text + u'\n'),
        stream);
    // Flushed so each message leaves at once, before the viewer is launched or the program exits.
    std::fflush(stream);
}

// The session ended by start-up (a connection that could not be opened).
struct SessionEnded {
    // The exit code start-up asked for, carried by an exception so RunReport unwinds, and Output's
    // destructor runs, instead of the process ending.
    int code;
};

// Where the document goes: the named file, replaced only once the document is
// complete, or a new temporary file kept for the viewer.
class Output {
public:
    explicit Output(const QString& path) {
        if (path.isEmpty()) {
            // QTemporaryFile replaces the XXXXXX with a unique suffix when the file is opened.
            auto file = std::make_unique<QTemporaryFile>(
                QDir::temp().filePath(QStringLiteral("Rp_PlanCtas-XXXXXX.pdf")));
            // Kept after the program ends so the viewer can read it; RemoveOldReports deletes it a
            // day later, and the destructor deletes it if commit never succeeded.
            file->setAutoRemove(false);
            temporary_ = file.get();
            file_ = std::move(file);
        } else {
            // QSaveFile writes to a side file and replaces path only on commit, so a failed run
            // leaves any existing file at path as it was.
            file_ = std::make_unique<QSaveFile>(path);
        }
    }
    ~Output() {
        if (temporary_ && !done_)
            temporary_->remove(); // a half-written document helps nobody
    }

    // QTemporaryFile's open() takes no mode and creates the unique name; QSaveFile needs
    // WriteOnly.
    bool open() { return temporary_ ? temporary_->open() : file_->open(QIODevice::WriteOnly); }
    QIODevice& device() { return *file_; }
    QString path() const { return QFileInfo(file_->fileName()).absoluteFilePath(); }
    QString errorString() const { return file_->errorString(); }

    // A write that failed on the way (disk full) must not pass for a document.
    bool commit() {
        // The flush pushes buffered bytes so that a full disk shows up in error(); an error from
        // any earlier write of the report also fails here.
        if (!file_->flush() || file_->error() != QFileDevice::NoError) {
            // Cancelling keeps the target from being replaced; the temporary file is left to the
            // destructor, which deletes it because done_ stays false.
            if (auto* save = qobject_cast<QSaveFile*>(file_.get()))
                save->cancelWriting();
            return false;
        }
        if (auto* save = qobject_cast<QSaveFile*>(file_.get()))
            done_ = save->commit();
        else {
            file_->close();
            done_ = file_->error() == QFileDevice::NoError;
        }
        return done_;
    }

private:
    std::unique_ptr<QFileDevice> file_;
    // Non-owning view of file_, set only for the temporary case; open() and the destructor use it
    // to tell the two cases apart.
    QTemporaryFile* temporary_ = nullptr;
    // True only after commit() succeeded.
    bool done_ = false;
};

} // namespace

QString ReportUsage() {
    return QStringLiteral(
               "Uso: kt410r [--output ARCHIVO] \"@Menu=REPORTE;@Server=...;@DbName=...;"
               "@Usuario=...;[@SSL=MODO;]brex@;\"\n"
               "La contraseña se toma de la variable de entorno KT410_PASSWORD (que el programa\n"
               "quita de su entorno antes de abrir el visor), o de @Password=...; si se da, o de\n"
               "PGPASSWORD, ~/.pgpass o PGSERVICE. @SSL=disable|require|verify-ca|verify-full "
               "pide\n"
               "a PostgreSQL una conexión cifrada (certificados: PGSSLROOTCERT, PGSSLCERT,\n"
               "PGSSLKEY).\n"
               "Escribe el reporte en PDF (reportes: %1). Sin --output lo deja en un archivo "
               "temporal\n(%2, borrado al día siguiente) y lo abre con el visor del escritorio; "
               "siempre dice dónde\nlo escribió.\n"
               "  --output ARCHIVO  escribe el PDF en ARCHIVO y no abre nada\n"
               "  --help            muestra esta ayuda\n"
               "  --version         muestra la versión\n"
               "Códigos de salida: 0 escrito, 1 no se pudo (el motivo sale por la salida de "
               "errores),\n2 opciones equivocadas.\n")
        .arg(KnownReports(), QDir::toNativeSeparators(
                                 QDir::temp().filePath(QStringLiteral("Rp_PlanCtas-XXXXXX.pdf"))));
}

// The pattern is each report name plus a hyphen and six characters, the shape the XXXXXX template
// gives. A file modified 25 hours before now is removed, one modified 23 hours before is kept, and
// one that cannot be removed is skipped without being counted.
int RemoveOldReports(const QString& folder, const QDateTime& now) {
    QStringList patterns;
    for (const Report& report : kReports)
        patterns << QLatin1String(report.name) + QStringLiteral("-??????.pdf");
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files);
    for (const QFileInfo& file : files)
        if (file.lastModified().secsTo(now) > 24 * 60 * 60 && QFile::remove(file.filePath()))
            ++removed;
    return removed;
}

ReportOptions ParseReportArguments(const QStringList& arguments) {
    ReportOptions options;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Both forms refuse a missing or empty file, which would otherwise be taken as the
        // temporary-file case.
        if (argument == QLatin1String("--output")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                throw std::invalid_argument("falta el archivo después de --output");
            options.output = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--output="))) {
            // 9 is the length of "--output=".
            options.output = argument.mid(9);
            if (options.output.isEmpty())
                throw std::invalid_argument("falta el archivo después de --output");
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw std::invalid_argument(
                QStringLiteral("opción desconocida: %1").arg(argument).toStdString());
        } else {
            // Everything not starting with "--", single-dash words included, goes to the suite
            // command line; only "-h" is recognised.
            rest << argument;
        }
    }
    // Rejoins a command line that arrives split across several arguments, using single blanks.
    options.commandLine = rest.join(u' ');
    return options;
}

int RunReport(const ReportOptions& options, bool interactive) {
    QString password; // kept out of every message
    const auto fail = [&](QString text) {
        // The check matters because replacing an empty string would put "****" between every
        // character of the message.
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("****"));
        Print(stderr, text);
        if (interactive)
            MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador"));
        // Answers 1 so every failure path can read `return fail(...)`.
        return 1;
    };

    const Report* report = nullptr;
    // ExtraerClave or the lookup may throw; any such error ends the run with exit code 1.
    try {
        password = ExtraerClave(options.commandLine, QStringLiteral("@Password"));
        const QString name = ExtraerClave(options.commandLine, QStringLiteral("@Menu"));
        if (name.isEmpty())
            return fail(QStringLiteral("la línea de órdenes no nombra el reporte (@Menu=...;)"));
        report = FindReport(name);
        if (!report)
            return fail(QStringLiteral("el reporte \"%1\" no existe (reportes: %2)")
                            .arg(name, KnownReports()));
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }

    // The documents of earlier runs are the viewer's no more.
    if (options.output.isEmpty())
        RemoveOldReports(QDir::tempPath(), QDateTime::currentDateTime());

    // The path is tried before connecting: a wrong one costs nothing.
    Output output(options.output);
    // A bad path fails here, before any connection is attempted.
    if (!output.open())
        return fail(QStringLiteral("no se puede escribir \"%1\": %2")
                        .arg(output.path(), output.errorString()));

    // Start-up's requests to end the program now throw SessionEnded, which unwinds to the catch
    // below.
    SetEndProgramHandler([](int code) { throw SessionEnded{code}; });
    try {
        IniciarSesion(options.commandLine);
        password = SessionInfo::instance().password; // it may have come from the environment
    } catch (const SessionEnded& ended) {
        // Start-up has said why on standard error.
        if (interactive)
            MsgBox(QStringLiteral("No se pudo abrir la base de datos del reporte."),
                   MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Aviso al operador"));
        // A code of 0 would announce success although nothing was written, so it becomes 1.
        return ended.code == 0 ? 1 : ended.code;
    } catch (const std::exception& error) {
        return fail(QStringLiteral("no se pudo iniciar la sesión: %1")
                        .arg(QString::fromUtf8(error.what())));
    }

    try {
        // report is non-null here, since the lookup above returned on every other outcome.
        report->write(output.device());
    } catch (const std::exception& error) {
        return fail(
            QStringLiteral("no se pudo hacer el reporte: %1").arg(QString::fromUtf8(error.what())));
    }
    // Reached only when the report threw nothing; after a throw, Output's destructor discards the
    // unfinished file.
    if (!output.commit())
        return fail(QStringLiteral("no se pudo escribir \"%1\": %2")
                        .arg(output.path(), output.errorString()));

    // The path is printed before the viewer is tried, so a calling script learns it even when no
    // viewer opens.
    Print(stdout, QStringLiteral("reporte escrito en %1").arg(output.path()));
    if (options.output.isEmpty() &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(output.path()))) {
        const QString text = QStringLiteral("No hay un visor de PDF para abrirlo; el reporte "
                                            "quedó en %1")
                                 .arg(output.path());
        Print(stdout, text);
        if (interactive)
            MsgBox(text, MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador"));
    }
    // Still 0 when no viewer opened: the document was written.
    return 0;
}
