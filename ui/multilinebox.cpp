/*
 * A QPlainTextEdit whose input goes through the keyPress hook. Keys go through FilterTypedKey.
 * Input-method commits, pastes and drops go through typeText, which hands them to TypeText with
 * line breaks and tabs allowed. Without a keyPress hook, these all fall back to the base class, as
 * do input-method events in a read-only box. The focused and lostFocus signals fire after the base
 * class has handled the focus change.
 */
#include "multilinebox.h"

#include "typedkey.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void MultiLineBox::setText(const QString& text) {
    setPlainText(text);
    document()->setModified(false);
}

void MultiLineBox::keyPressEvent(QKeyEvent* e) {
    FilterTypedKey(e, keyPress, [this](QKeyEvent* k) { QPlainTextEdit::keyPressEvent(k); });
}

void MultiLineBox::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    emit focused();
}

void MultiLineBox::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    emit lostFocus(e->reason());
}

// One edit block makes the whole text a single undo step. Converting \r\n to \n first makes a
// pasted Windows line break one newline.
void MultiLineBox::typeText(const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TypeText(
        plain, keyPress, [](QChar c) { return c == u'\n' || c == u'\t'; },
        [&cursor](const QString& s) { cursor.insertText(s); });
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

// The commit is taken out of the event: the rest goes on to the base class first, the commit is
// typed through keyPress, and any preedit text is passed on again afterwards.
void MultiLineBox::inputMethodEvent(QInputMethodEvent* e) {
    if (!keyPress || e->commitString().isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const auto pass = [this](QInputMethodEvent* part) { QPlainTextEdit::inputMethodEvent(part); };
    WithoutCommit(e, false, pass);
    typeText(e->commitString());
    if (!e->preeditString().isEmpty())
        WithoutCommit(e, true, pass);
    e->accept();
}

// Every paste (keys, menu, middle button) and every drop comes here.
void MultiLineBox::insertFromMimeData(const QMimeData* source) {
    if (!keyPress || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    typeText(source->text());
}
