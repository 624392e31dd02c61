#pragma once

#include <QStringList>
#include <QTextStream>

// kt410's own options, read before any window or database is opened. An
// argument beginning with "--" is an option: --help and --version answer on
// standard output and end (exit 0), any other is refused (exit 2). Every
// other argument belongs to the suite's command line ("@Server=...;") and is
// left as it is.

// Whether the arguments (the program's name first) carry an option at all.
bool HasProgramOptions(const QStringList& arguments);
// Answers the options and gives the exit code.
int RunProgramOptions(const QStringList& arguments, QTextStream& out, QTextStream& err);
