#include "multilinebox.h"

#include "typedkey.h"

#include <QFocusEvent>
#include <QKeyEvent>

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
