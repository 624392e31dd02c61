/*
 * Builds the screens' two command bars from fixed tables of words, captions and function keys.
 * MakeButtons turns each entry into a tool button with a painted icon and a tooltip naming its
 * key, lays the buttons out in table order and files them by word. A click reaches a plain
 * function that casts the bar back and emits its Click(word). ActBar also turns function keys into
 * the same Click through KeyDown. NavBar shows icons only, and setCommandKey names its keys
 * afterwards.
 */
#include "bars.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <array>

namespace {

// One entry of a bar. word is the button's object name, its lookup key and the text Click carries;
// caption is what the button shows.
struct Command {
    const char* word;
    const char* caption;
    int key; // 0: no key
    // The key raises the command even while its button is switched off: the
    // listing and the printed chart only read, so they are offered from the
    // keyboard on every screen, in every mode.
    bool keyAlways = false;
};

// Table order is the left-to-right order of the buttons and the order KeyDown searches; each key
// appears in one entry only.
constexpr std::array<Command, 8> ActCommands{{
    {"NUEVO", "Nuevo", Qt::Key_F2},
    {"BORRAR", "Borrar", Qt::Key_F6},
    {"GRABAR", "Grabar", Qt::Key_F5},
    {"PLANILLA", "Planilla", Qt::Key_F7, true},
    {"CONSULTAR", "Consultar", Qt::Key_F3},
    {"REPORTE", "Reporte", Qt::Key_F8, true},
    {"CERRAR", "Cerrar", Qt::Key_F10},
    {"CANCELAR", "Cancelar", Qt::Key_F9},
}};

constexpr std::array<Command, 5> NavCommands{{
    {"PRIMERO", "Primero", 0},
    {"ANTERIOR", "Anterior", 0},
    {"SIGUIENTE", "Siguiente", 0},
    {"ULTIMO", "Último", 0},
    {"FILTRAR", "Filtrar", 0},
}};

constexpr int IconSize = 24;

// Each command's picture, drawn here on a 24 x 24 grid.
void Paint(QPainter& p, const QString& word) {
    // The pen set here outlines every shape unless a branch sets its own. A word with no branch
    // below gets an empty, transparent picture.
    const QColor ink(40, 60, 90);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A sheet whose top-right corner is cut from (15,2) to (19,6), filled with the given colour
    // and then outlined.
    const auto page = [&p](QColor fill) {
        QPainterPath path;
        path.moveTo(5, 2);
        path.lineTo(15, 2);
        path.lineTo(19, 6);
        path.lineTo(19, 22);
        path.lineTo(5, 22);
        path.closeSubpath();
        p.fillPath(path, fill);
        p.drawPath(path);
    };
    // A filled triangle with its tip at tipX on the middle line. Its base stands 8 units to the
    // right when it points left and 8 to the left otherwise, spanning y 5 to 19.
    const auto triangle = [&p, ink](double tipX, bool left) {
        QPainterPath path;
        const double base = left ? tipX + 8 : tipX - 8;
        path.moveTo(tipX, 12);
        path.lineTo(base, 5);
        path.lineTo(base, 19);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    if (word == QLatin1String("NUEVO")) {
        page(Qt::white);
        p.setPen(QPen(QColor(30, 140, 60), 2.4));
        p.drawLine(QPointF(12, 9), QPointF(12, 17));
        p.drawLine(QPointF(8, 13), QPointF(16, 13));
    } else if (word == QLatin1String("BORRAR")) {
        p.setPen(QPen(QColor(190, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (word == QLatin1String("GRABAR")) {
        p.setBrush(QColor(60, 100, 170));
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.setBrush(QColor(220, 225, 235));
        p.drawRect(QRectF(6, 13, 12, 8));
    } else if (word == QLatin1String("PLANILLA")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 4, 18, 16));
        for (double y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(3, y), QPointF(21, y));
        p.drawLine(QPointF(9, 4), QPointF(9, 20));
        p.drawLine(QPointF(15, 4), QPointF(15, 20));
    } else if (word == QLatin1String("CONSULTAR")) {
        p.setBrush(QColor(210, 230, 250));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(20, 20));
    } else if (word == QLatin1String("REPORTE")) {
        page(Qt::white);
        for (double y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
    } else if (word == QLatin1String("CERRAR")) {
        p.setBrush(QColor(200, 170, 120));
        p.drawRect(QRectF(4, 3, 10, 18));
        p.setPen(QPen(QColor(190, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 12), QPointF(21, 12));
        p.drawLine(QPointF(18, 9), QPointF(21, 12));
        p.drawLine(QPointF(18, 15), QPointF(21, 12));
    } else if (word == QLatin1String("CANCELAR")) {
        p.setPen(QPen(QColor(190, 40, 40), 2.4));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
    } else if (word == QLatin1String("PRIMERO")) {
        // Example: a bar from x 4 to 6.5, then left-pointing triangles with tips at 7 and 14 and
        // bases at 15 and 22.
        p.fillRect(QRectF(4, 5, 2.5, 14), ink);
        triangle(7, true);
        triangle(14, true);
    } else if (word == QLatin1String("ANTERIOR")) {
        triangle(8, true);
    } else if (word == QLatin1String("SIGUIENTE")) {
        triangle(16, false);
    } else if (word == QLatin1String("ULTIMO")) {
        triangle(10, false);
        triangle(17, false);
        p.fillRect(QRectF(17.5, 5, 2.5, 14), ink);
    } else if (word == QLatin1String("FILTRAR")) {
        QPainterPath funnel;
        funnel.moveTo(3, 4);
        funnel.lineTo(21, 4);
        funnel.lineTo(14, 12);
        funnel.lineTo(14, 20);
        funnel.lineTo(10, 18);
        funnel.lineTo(10, 12);
        funnel.closeSubpath();
        p.fillPath(funnel, QColor(210, 230, 250));
        p.drawPath(funnel);
    }
}

QIcon CommandIcon(const QString& word) {
    QPixmap pixmap(IconSize, IconSize);
    // A new pixmap's contents are undefined, so it is cleared before drawing to keep the corners
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Paint(p, word);
    p.end();
    return QIcon(pixmap);
}

// The callback is a plain function pointer, so each bar passes a lambda without captures, and the
// bar is handed back to it to emit from. The layout is installed on bar itself, and NavBar later
// reads it back through layout().
template <std::size_t N>
QHash<QString, QToolButton*> MakeButtons(QWidget* bar, const std::array<Command, N>& commands,
                                         void (*clicked)(QWidget*, const QString&)) {
    QHash<QString, QToolButton*> buttons;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Command& c : commands) {
        const QString word = QString::fromLatin1(c.word);
        auto* b = new QToolButton(bar);
        b->setObjectName(word);
        b->setText(QString::fromUtf8(c.caption));
        b->setIcon(CommandIcon(word));
        b->setIconSize(QSize(IconSize, IconSize));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus); // the focus stays in the screen's boxes
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const QString name = QString::fromUtf8(c.caption);
        // Example: "Grabar (F5)". An entry with key 0 shows only its caption.
        b->setToolTip(c.key ? QStringLiteral("%1 (%2)").arg(
                                  name, QKeySequence(c.key).toString(QKeySequence::NativeText))
                            : name);
        QObject::connect(b, &QToolButton::clicked, bar,
                         [bar, word, clicked] { clicked(bar, word); });
        layout->addWidget(b);
        buttons.insert(word, b);
    }
    return buttons;
}

} // namespace

ActBar::ActBar(QWidget* parent) : QWidget(parent) {
    // The widget handed back is always this bar, the one given to MakeButtons.
    buttons_ = MakeButtons(this, ActCommands, [](QWidget* bar, const QString& word) {
        emit static_cast<ActBar*>(bar)->Click(word);
    });
}

void ActBar::setCommandEnabled(const QString& word, bool enabled) {
    if (QToolButton* b = button(word))
        b->setEnabled(enabled);
}

bool ActBar::commandEnabled(const QString& word) const {
    const QToolButton* b = button(word);
    // isEnabledTo(this) looks only at the button and the widgets between it and the bar. A button
    // switched on therefore reads as enabled even while the bar itself is disabled.
    return b && b->isEnabledTo(this);
}

QToolButton* ActBar::button(const QString& word) const {
    // Words match trimmed and in capitals, so " grabar " finds GRABAR. An unknown word gives
    // nullptr, which setCommandEnabled ignores.
    return buttons_.value(word.trimmed().toUpper());
}

void ActBar::KeyDown(int key) {
    for (const Command& c : ActCommands) {
        if (c.key != key)
            continue;
        const QToolButton* b = button(QString::fromLatin1(c.word));
        // F7 and F8 follow the bar's own state, which includes its parents. Every other key needs
        // its button enabled, and that also fails while the bar is disabled. Only the first entry
        // with the key is tried, and a key in no entry does nothing.
        if (b && (c.keyAlways ? isEnabled() : b->isEnabled()))
            emit Click(QString::fromLatin1(c.word));
        return;
    }
}

NavBar::NavBar(QWidget* parent) : QWidget(parent) {
    buttons_ = MakeButtons(this, NavCommands, [](QWidget* bar, const QString& word) {
        emit static_cast<NavBar*>(bar)->Click(word);
    });
    // The bar is wider than a screen without its tree: keep the buttons
    // together on the left so none is cut off.
    for (QToolButton* b : std::as_const(buttons_)) {
        // Fixed width replaces the Expanding policy set by MakeButtons. The buttons show icons
        // only and keep a minimum width of 40.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setMinimumWidth(40);
    }
    // The stretch after the last button takes the spare width and keeps the buttons on the left.
    static_cast<QHBoxLayout*>(layout())->addStretch(1);
}

void NavBar::setCommandKey(const QString& word, const QKeySequence& key) {
    QToolButton* b = button(word);
    if (!b)
        return;
    // Replaces the tooltip set by MakeButtons with the caption and the key in the platform's text;
    // an unknown word changes nothing.
    b->setToolTip(QStringLiteral("%1 (%2)").arg(b->text(), key.toString(QKeySequence::NativeText)));
}

QToolButton* NavBar::button(const QString& word) const {
    return buttons_.value(word.trimmed().toUpper());
}
