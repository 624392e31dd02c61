#pragma once

#include <QApplication>
#include <QRect>
#include <functional>

class QWidget;

// Positions are given in twips (1/1440 inch): 15 twips per pixel at 96 dpi.
int Twips(int twips);
QRect TwipsRect(int left, int top, int width, int height);
int ToTwips(int pixels);

// The screens' font: their positions are laid out for captions in a small
// 8-point font; a condensed face, where the system has one, keeps the longer
// captions within their designed width.
void UseScreenFont(QWidget* screen);

// The screen of that class that is open (a top-level window whose unload has
// not run: Descargada() is false), if any.
template <class Screen> Screen* OpenScreen() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (auto* s = qobject_cast<Screen*>(w); s && !s->Descargada())
            return s;
    return nullptr;
}

// Lets fn see every key pressed on screen (or any of its children) before the
// focused control does.
void InstallKeyPreview(QWidget* screen, std::function<void(int key)> fn);

// Closes every other window on screen through its own close, whose close
// event may ask the operator and keep it open. False as soon as one stays
// open (the windows after it are not asked).
bool CloseOtherWindows(const QWidget* keep);

// Sends a Tab key to the focused control (moves on as Tab would).
void SendTab();

// Gives the memory freed by a long listing back to the system, so that the
// program returns near its ready size once the listing is closed (the C
// library would otherwise keep it for later use).
void ReturnFreedMemory();

// Returns freed memory when it goes out of scope, after whatever was
// declared after it: declared before a long listing's rows.
struct FreedMemoryReturn {
    FreedMemoryReturn() = default;
    FreedMemoryReturn(const FreedMemoryReturn&) = delete;
    FreedMemoryReturn& operator=(const FreedMemoryReturn&) = delete;
    ~FreedMemoryReturn() { ReturnFreedMemory(); }
};
