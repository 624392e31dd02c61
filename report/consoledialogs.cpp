/*
 * Writes each dialog message and error report to standard error, prefixed with the application
 * name, and answers at once without waiting for anyone.
 */
#include "consoledialogs.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
void PrintError(const QString& text) {
    std::fputs(
        qPrintable(QCoreApplication::applicationName() + QStringLiteral(": ") + text + u'\n'),
        stderr);
    std::fflush(stderr);
}
} // namespace

MsgAnswer ConsoleDialogs::message(const Message& m) {
    PrintError(m.title.isEmpty() ? m.text : m.title + QStringLiteral(": ") + m.text);
    return DefaultAnswer(m);
}

int ConsoleDialogs::errorReport(int number, const QString& description, const QString& procedure) {
    // The first arg fills %1 with the number, and the second fills %2 with the procedure and %3
    // with the description, giving text such as "error 5 en Cargar: sin datos".
    PrintError(QStringLiteral("error %1 en %2: %3").arg(number).arg(procedure, description));
    return Leave;
}
