/*
 * Trims each line, drops blank and "--" lines, joins the kept lines with newlines, and ends a
 * statement at a line ending in ';' with that semicolon removed; any unterminated text left at the
 * end becomes the last statement.
 */
#include "sqlscript.h"

QStringList SplitSqlScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& raw : script.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (!current.isEmpty())
            current += u'\n';
        if (line.endsWith(u';')) {
            current += line.chopped(1);
            statements << current;
            current.clear();
        } else {
            current += line;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}
