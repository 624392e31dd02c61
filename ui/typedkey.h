#pragma once

#include <QInputMethodEvent>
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

// Text that enters a box other than by a key (the input method's committed
// text, a paste, a drop) is typed as if its characters were keyed one by
// one: each printable character meets the keyPress hook, and insert gets
// what the hook answers, one character at a time, so that a hook that looks
// at the box sees what has been typed so far. A character outside the 16-bit
// range (a surrogate pair) passes as it is; any other character that is not
// printable goes to insert only when keep(ch) says so.
template <typename Keep, typename Insert>
void TypeText(const QString& text, const std::function<QChar(QChar)>& keyPress, Keep&& keep,
              Insert&& insert) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            insert(text.mid(i, 2));
            ++i;
        } else if (c.isPrint()) {
            const QChar ch = keyPress ? keyPress(c) : c;
            if (!ch.isNull())
                insert(QString(ch));
        } else if (keep(c)) {
            insert(QString(c));
        }
    }
}

// Hands handle an input method's event with its committed text taken out:
// with withPreedit false, the replacement it asks for (the old preedit text
// goes); with withPreedit true, its new preedit text alone. The committed
// text goes in between the two (see TypeText).
template <typename Handler>
void WithoutCommit(const QInputMethodEvent* e, bool withPreedit, Handler&& handle) {
    QInputMethodEvent rest(withPreedit ? e->preeditString() : QString(),
                           withPreedit ? e->attributes() : QList<QInputMethodEvent::Attribute>());
    if (!withPreedit)
        rest.setCommitString(QString(), e->replacementStart(), e->replacementLength());
    handle(&rest);
}
