#include "fieldbox.h"

#include "typedkey.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

FieldBox::FieldBox(QWidget* parent) : QLineEdit(parent) {}

// Tab and Backtab never reach keyPressEvent (QWidget turns them into a focus
// move first), so keyDown sees them here; when it lets them through, the
// focus moves on as usual.
bool FieldBox::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (keyDown && keyDown(k->key())) {
                k->accept();
                return true;
            }
            const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            if (focusNextPrevChild(forward)) {
                k->accept();
                return true;
            }
            k->ignore();
            return false;
        }
    }
    return QLineEdit::event(e);
}

void FieldBox::keyPressEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat()) {
        pressedKey_ = e->key();
        pressedWith_ = e->modifiers();
    }
    if (keyDown && keyDown(e->key())) {
        e->accept();
        return;
    }
    FilterTypedKey(e, keyPress, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); });
}

void FieldBox::keyReleaseEvent(QKeyEvent* e) {
    QLineEdit::keyReleaseEvent(e);
    // One release per key, as held keys repeat only their press.
    releaseModifiers_ = e->modifiers();
    if (e->key() == pressedKey_)
        releaseModifiers_ |= pressedWith_;
    if (keyUp && !e->isAutoRepeat())
        keyUp(e->key(), e->text());
}

void FieldBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    emit focused();
}

void FieldBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        e->accept();
        emit rightClicked();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

// The line edit's own menu (cut, copy, paste) would hide the lookup.
void FieldBox::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
}
