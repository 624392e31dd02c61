#pragma once

#include <QKeyEvent>
#include <functional>

// Runs a key press through a box's keyPress hook (see FieldBox) and hands
// the box's own handler the key, the character typed in its place, or
// nothing when the hook discards it. Only printable characters meet the hook.
template <typename Handler>
void FilterTypedKey(QKeyEvent* e, const std::function<QChar(QChar)>& keyPress, Handler&& handle) {
    const QString text = e->text();
    // A command key (Ctrl+A, Ctrl+C...) types nothing, whatever text it carries;
    // Ctrl with Alt is AltGr on some systems and types.
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool command =
        (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    if (keyPress && !command && text.size() == 1 && text.at(0).isPrint()) {
        const QChar typed = text.at(0);
        const QChar ch = keyPress(typed);
        if (ch.isNull()) {
            e->accept();
            return;
        }
        if (ch != typed) {
            QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(ch), e->isAutoRepeat(),
                               ushort(e->count()));
            handle(&replaced);
            e->setAccepted(replaced.isAccepted());
            return;
        }
    }
    handle(e);
}
