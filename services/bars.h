#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QWidget>

class QToolButton;

// The action bar: eight command words, each with its enable switch. A click
// or an enabled command's key raises Click(word).
//
// Keys: F2 Nuevo, F3 Consultar, F5 Grabar, F6 Borrar, F7 Planilla, F8 Reporte,
// F9 Cancelar, F10 Cerrar. F7 and F8 raise their commands even while their
// buttons are switched off (never from a disabled bar). Escape is left to the boxes and grid
// editors, where it drops only the text being typed, never the whole record.
class ActBar : public QWidget {
    Q_OBJECT
public:
    explicit ActBar(QWidget* parent = nullptr);
    void setCommandEnabled(const QString& word, bool enabled);
    bool commandEnabled(const QString& word) const;
    QToolButton* button(const QString& word) const;
    // Every key pressed on the screen; raises the command it belongs to when
    // that command is enabled (F7 and F8: when the bar is).
    void KeyDown(int key);

signals:
    void Click(const QString& word);

private:
    QHash<QString, QToolButton*> buttons_;
};

// The navigation bar: PRIMERO, ANTERIOR, SIGUIENTE, ULTIMO, FILTRAR.
class NavBar : public QWidget {
    Q_OBJECT
public:
    explicit NavBar(QWidget* parent = nullptr);
    QToolButton* button(const QString& word) const;
    // The key the screen runs the command with, named in its button's tooltip
    // ("Primero (Alt+Inicio)"); the screen binds the key itself.
    void setCommandKey(const QString& word, const QKeySequence& key);

signals:
    void Click(const QString& word);

private:
    QHash<QString, QToolButton*> buttons_;
};
