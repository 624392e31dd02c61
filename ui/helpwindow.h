#pragma once

#include <QWidget>

class QTextBrowser;

// The user guide in a plain window: the Markdown text with its pictures,
// scrolled to a section's heading. Escape closes it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the guide; false (and a notice in the window) when it cannot.
    bool load(const QString& guide);
    // Shows the heading whose text is `section` (compared without regard to
    // case) at the top; false, leaving the view where it was, when there is
    // none.
    bool showSection(const QString& section);
    QTextBrowser* browser() const { return browser_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* browser_;
    QString guide_;
};
