#pragma once

#include "history.h"

#include <QString>

// The history recorder of one of this program's screens: the session's
// connection and user (@Usuario, else the operating-system user), program
// "kt410".
History ScreenHistory(const QString& screen);

// Shows the history of an account, newest first (when, who, what, before,
// after), in a read-only sheet; with no account it says so.
void ShowAccountHistory(const QString& account);
