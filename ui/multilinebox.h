#pragma once

#include <QPlainTextEdit>
#include <functional>

// A multi-line text box with a vertical scroll bar, for free texts of any
// screen. Tab and Backtab move the focus as in a field box (they type no
// tab); Enter starts a new line.
//
//  - keyPress(ch): the character a key types; answer the character to let
//    through (another one is typed in its place), or a null QChar to discard
//    it. Only printable characters come here: Backspace, Enter and the other
//    control keys reach the box unfiltered.
//    Text that comes in other ways (the input method's committed text, a
//    paste, a drop) meets it character by character, as if typed; line
//    breaks and tabs in it are kept.
//  - lostFocus(reason): the box lost the focus, for whatever reason (the
//    screen decides which ones matter).
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // Replaces the whole text; the box then counts as unmodified.
    void setText(const QString& text);

    std::function<QChar(QChar ch)> keyPress;

signals:
    void focused();
    void lostFocus(Qt::FocusReason reason);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Types text at the caret, in place of any selection, through keyPress.
    void typeText(const QString& text);
};
