#include "historyview.h"

#include "dialogs.h"
#include "sessioninfo.h"

#include <QDateTime>

History ScreenHistory(const QString& screen) {
    SessionInfo& session = SessionInfo::instance();
    return History(session.Connection(), session.user, QStringLiteral("kt410"), screen);
}

void ShowAccountHistory(const QString& account) {
    const QString code = account.trimmed();
    if (code.isEmpty()) {
        MsgBox(QStringLiteral("No hay una cuenta en pantalla: consulte una para ver su historial."),
               MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Aviso al operador..."));
        return;
    }
    SheetRequest request;
    request.title = QStringLiteral("Historial de la cuenta %1").arg(code);
    // The account is in the title: each line says when, who, where and what.
    request.columns = History::columns();
    request.columns.removeAt(4);
    request.rows.setColumnCount(int(request.columns.size()));
    for (QVariantList row : History::read(SessionInfo::instance().Connection(), code)) {
        row.removeAt(4);
        // Day first, as the operators read dates.
        row[0] = row[0].toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        request.rows.appendRow(row);
    }
    Dialogs::get().sheet(request);
}
