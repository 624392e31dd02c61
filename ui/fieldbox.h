#pragma once

#include <QLineEdit>
#include <functional>

// A field box of a screen's control array: a line edit bound to a column
// (dataField), with its lookup source (tag) and its name in messages (toolTip).
//
// Key hooks, in the order a key meets them:
//  - keyDown(key): before the box handles the key (Tab and Backtab included);
//    answer true to consume the key.
//  - keyPress(ch): the character a key types; answer the character to let
//    through (another one is typed in its place), or a null QChar to discard
//    it. Only printable characters come here: Backspace, Enter and the other
//    control keys reach the box unfiltered.
//  - then the box itself edits its text.
//  - keyUp(key, text): after the key is released.
//
// Text that comes in other ways (the input method's committed text, as a
// dead key's accented letter arrives; a paste, with the keys or the middle
// button; a drop) meets keyPress character by character, as if typed. In a
// one-line box a line break or tab inside such a text becomes a space, and
// those at its end are dropped.
class FieldBox : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldBox(QWidget* parent = nullptr);

    QString dataField() const { return dataField_; }
    void setDataField(const QString& name) { dataField_ = name; }
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    std::function<bool(int key)> keyDown;
    std::function<QChar(QChar ch)> keyPress;
    std::function<void(int key, const QString& text)> keyUp;
    // The modifiers held while the key keyUp reports was down: at its press
    // or at its release (Ctrl may be let go before the letter).
    Qt::KeyboardModifiers releaseModifiers() const { return releaseModifiers_; }

signals:
    void focused();
    // The right button was pressed over the box (it opens no menu of its own:
    // the screens use the right button for their lookups).
    void rightClicked();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Types text at the caret, in place of any selection, through keyPress.
    void typeText(const QString& text);

    QString dataField_;
    QString tag_;
    Qt::KeyboardModifiers releaseModifiers_;
    int pressedKey_ = 0;
    Qt::KeyboardModifiers pressedWith_;
};
