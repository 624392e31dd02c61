#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// Starts a program without waiting for it, in the given environment; true
// when it started.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                          const QProcessEnvironment& environment)>;

// The report program's argument text: the report name and the session, as
// keyed entries in the suite's command-line format, without the password
// (any local user can read a program's arguments).
QString ReportArguments(const QString& report);

// The report program's environment: this program's, with the session's
// password in KT410_PASSWORD (without it when there is none).
QProcessEnvironment ReportEnvironment();

// Starts a program detached, in its own environment (the default starter).
bool StartDetached(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, qint64* pid = nullptr);

// LlamarReporte with the folder that holds the report program and the way to
// start it given (an empty starter starts a detached process). The public
// LlamarReporte passes the program's own folder.
void LlamarReporte(const QString& report, const QString& folder, const ProgramStarter& start = {});
