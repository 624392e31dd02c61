#include "fieldbox.h"

#include "typedkey.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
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
    if (keyPress && e->matches(QKeySequence::Paste) && !isReadOnly()) {
        e->accept();
        typeText(QGuiApplication::clipboard()->text());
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

void FieldBox::typeText(const QString& text) {
    QString line = text;
    while (line.endsWith(u'\n') || line.endsWith(u'\r') || line.endsWith(u'\t'))
        line.chop(1);
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    TypeText(
        line, keyPress, [](QChar) { return false; }, [this](const QString& s) { insert(s); });
}

// The middle button pastes the selection where the window system keeps one.
void FieldBox::mouseReleaseEvent(QMouseEvent* e) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (keyPress && e->button() == Qt::MiddleButton && clipboard->supportsSelection() &&
        !isReadOnly()) {
        e->accept();
        deselect();
        typeText(clipboard->text(QClipboard::Selection));
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

// The committed text goes in between the replacement the event asks for and
// its new preedit text, as the box itself would place it.
void FieldBox::inputMethodEvent(QInputMethodEvent* e) {
    if (!keyPress || e->commitString().isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    const auto pass = [this](QInputMethodEvent* part) { QLineEdit::inputMethodEvent(part); };
    WithoutCommit(e, false, pass);
    typeText(e->commitString());
    if (!e->preeditString().isEmpty())
        WithoutCommit(e, true, pass);
    e->accept();
}

// A text dragged within the box has passed the rules already.
void FieldBox::dropEvent(QDropEvent* e) {
    if (!keyPress || isReadOnly() || e->source() == this || !e->mimeData()->hasText()) {
        QLineEdit::dropEvent(e);
        return;
    }
    // The drag's own caret goes as it goes when the drag leaves.
    QDragLeaveEvent leave;
    QLineEdit::dragLeaveEvent(&leave);
    deselect();
    setCursorPosition(cursorPositionAt(e->position().toPoint()));
    typeText(e->mimeData()->text());
    e->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}
