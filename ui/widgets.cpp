#include "widgets.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
constexpr int TwipsPerPixel = 15;
} // namespace

int Twips(int twips) {
    return (twips >= 0 ? twips + TwipsPerPixel / 2 : twips - TwipsPerPixel / 2) / TwipsPerPixel;
}

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

int ToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

void UseScreenFont(QWidget* screen) {
    QFont letra = screen->font();
    letra.setPointSize(8);
    letra.setStretch(QFont::Condensed);
    screen->setFont(letra);
}

namespace {

// Watches the whole application and hands fn the keys meant for the screen
// or any control inside it. Owned by the screen, so it goes with it.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* screen, std::function<void(int)> fn)
        : QObject(screen), screen_(screen), fn_(std::move(fn)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        if (target != screen_ && !screen_->isAncestorOf(target))
            return false;
        // A key the focused control ignored travels up to its parents; the
        // screen has seen it already.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != target && target->isAncestorOf(focus))
            return false;
        // The same key travelling up after fn_ ran a modal dialog: the focus
        // may not be back yet, so tell it by the event itself (keys from the
        // window system carry their time).
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->timestamp() != 0 && key == seen_ && key->timestamp() == seenStamp_)
            return false;
        seen_ = key;
        seenStamp_ = key->timestamp();
        fn_(key->key());
        return false;
    }

private:
    QWidget* screen_;
    std::function<void(int)> fn_;
    const QKeyEvent* seen_ = nullptr;
    quint64 seenStamp_ = 0;
};

} // namespace

void InstallKeyPreview(QWidget* screen, std::function<void(int key)> fn) {
    if (screen && fn)
        new KeyPreview(screen, std::move(fn));
}

bool CloseOtherWindows(const QWidget* keep) {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != keep && w->isVisible() &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible() && !w->close())
            return false;
    return true;
}

void SendTab() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    QCoreApplication::postEvent(
        focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")));
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab,
                                                     Qt::NoModifier, QStringLiteral("\t")));
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
