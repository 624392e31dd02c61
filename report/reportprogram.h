#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// kt410r's arguments: its own options and the suite's command line, the text
// of keyed values the report launcher composes ("@Menu=Rp_PlanCtas;@Server=
// ...;brex@;").
struct ReportOptions {
    QString commandLine; // every argument that is not an option, joined with blanks
    QString output;      // --output FILE; empty: a temporary file, opened in the viewer
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument, with the reason in Spanish, on a wrong use of
// the options (an unknown option, --output without a file).
ReportOptions ParseReportArguments(const QStringList& arguments);
QString ReportUsage();

// Removes the documents that earlier runs without --output left in `folder`
// (named as this program names them) once they are older than a day: the
// viewer has long been given them. Answers how many went.
int RemoveOldReports(const QString& folder, const QDateTime& now);

// Prints the report the command line names for the session it names and
// answers the exit code: 0 when the document was written (its path goes to
// standard output), 1 with the reason on standard error otherwise (also in a
// message box when interactive). The password is never printed.
int RunReport(const ReportOptions& options, bool interactive);
