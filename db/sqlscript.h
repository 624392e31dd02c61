#pragma once

#include <QStringList>

// The statements of a schema script: "--" comment lines are dropped and a
// semicolon at the end of a line ends a statement. Scripts hold no semicolons
// inside statements (no triggers or bodies).
QStringList SplitSqlScript(const QString& script);
