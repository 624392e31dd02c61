#pragma once

#include "history.h"

#include <QString>
#include <functional>

// The history recorder of one of this program's screens: the session's
// connection and user (@Usuario, else the operating-system user), program
// "kt410".
History ScreenHistory(const QString& screen);

// Shows the history of an account, newest first (when, who, what, before,
// after), in a read-only sheet; with no account it says so.
void ShowAccountHistory(const QString& account);

// How the viewer shows what the history stores, in the operator's words;
// what is stored does not change. A screen by its title ("ChartScreen" is
// "Plan de cuentas"); a column by its caption on screen ("DESCRIPCION" is
// "Nombre", "AJUSTE" "Ajustable"); a value as the screen shows it: a flag as
// "Sí" or "No", the account type as "Título" or "Imputable", a code
// formatted by formatCode. A whole row recorded as "COLUMN=value; ..." is
// shown pair by pair the same way. Names the viewer does not know (the
// custom columns, a batch task) are shown as stored.
class HistoryCaptions {
public:
    explicit HistoryCaptions(std::function<QString(const QString&)> formatCode);

    static QString screen(const QString& stored);
    static QString column(const QString& stored);
    QString value(const QString& column, const QString& stored) const;
    // ANTES or DESPUES of an entry of that column (empty: a whole row).
    QString text(const QString& column, const QString& stored) const;

private:
    std::function<QString(const QString&)> formatCode_;
};
