#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Starts a program without waiting for it; true when it started.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

// The report program's argument text: the report name and the session, as
// keyed entries in the suite's command-line format.
QString ReportArguments(const QString& report);

// LlamarReporte with the folder that holds the report program and the way to
// start it given (an empty starter starts a detached process). The public
// LlamarReporte passes the program's own folder.
void LlamarReporte(const QString& report, const QString& folder, const ProgramStarter& start = {});
