/*
 * Keeps the one Dialogs implementation the program talks to, which is a QtDialogs made on first
 * use unless another was installed before. It also gives the message shorthands built on it and
 * the column mapping a SheetRequest uses to show its cells. MsgBox fills a Message and hands it to
 * whichever implementation get() answers at that moment.
 */
#include "dialogs.h"

#include "qtdialogs.h"

namespace {
// A function-local static, so the holder exists from its first call, whatever order statics are
// built in; install() replaces the held object and destroys the one before it.
std::unique_ptr<Dialogs>& installed() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}
} // namespace

Dialogs& Dialogs::get() {
    auto& d = installed();
    // Made only when nothing is installed, so an install before the first get() means no QtDialogs
    // is ever built; after install(nullptr) the next get() makes a fresh one.
    if (!d)
        d = std::make_unique<QtDialogs>();
    return *d;
}

void Dialogs::install(std::unique_ptr<Dialogs> dialogs) {
    installed() = std::move(dialogs);
}

QString ApplicationTitle() {
    return QStringLiteral("kt410");
}

MsgAnswer DefaultAnswer(const Message& m) {
    const auto offered = [&m](MsgAnswer a) {
        switch (m.buttons) {
        case MsgButtons::Ok:
            return a == MsgAnswer::Ok;
        case MsgButtons::OkCancel:
            return a == MsgAnswer::Ok || a == MsgAnswer::Cancel;
        case MsgButtons::YesNo:
            return a == MsgAnswer::Yes || a == MsgAnswer::No;
        case MsgButtons::YesNoCancel:
            return a == MsgAnswer::Yes || a == MsgAnswer::No || a == MsgAnswer::Cancel;
        }
        // Reached only for a buttons value outside the four enumerators.
        return false;
    };
    // Example: YesNo with defaultButton left at Ok, the Message default, is not offered, so Yes is
    // answered.
    if (offered(m.defaultButton))
        return m.defaultButton;
    return (m.buttons == MsgButtons::YesNo || m.buttons == MsgButtons::YesNoCancel) ? MsgAnswer::Yes
                                                                                    : MsgAnswer::Ok;
}

MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                 std::optional<MsgAnswer> defaultButton) {
    Message m;
    m.text = text;
    m.icon = icon;
    m.buttons = buttons;
    m.title = title;
    if (defaultButton)
        m.defaultButton = *defaultButton;
    else
        m.defaultButton = (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel)
                              ? MsgAnswer::Yes
                              : MsgAnswer::Ok;
    return Dialogs::get().message(m);
}

int SheetRequest::heldColumn(int column) const {
    // With shown empty, a shown column is its held column; otherwise column must lie below
    // shown.size().
    return shown.isEmpty() ? column : shown.at(column).held;
}

bool SheetRequest::isMade(int column) const {
    return !shown.isEmpty() && bool(shown.at(column).make);
}

QVariant SheetRequest::value(qsizetype row, int column) const {
    const QVariant held = rows.value(row, heldColumn(column));
    return isMade(column) ? shown.at(column).make(held) : held;
}

QString SheetRequest::text(qsizetype row, int column) const {
    // Made columns go through value() to be converted; plain ones take the held text straight from
    // rows, with no QVariant in between.
    return isMade(column) ? value(row, column).toString() : rows.text(row, heldColumn(column));
}
