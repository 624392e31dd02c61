#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QToolButton;

// The action bar: eight command words, each with its enable switch. A click
// or an enabled command's key raises Click(word).
//
// Keys: F2 Nuevo, F3 Consultar, F5 Grabar, F6 Borrar, F7 Planilla, F8 Reporte,
// F9 Cancelar, F10 Cerrar. Escape is left to the boxes and grid editors, where
// it drops only the text being typed, never the whole record.
class ActBar : public QWidget {
    Q_OBJECT
public:
    explicit ActBar(QWidget* parent = nullptr);
    void setCommandEnabled(const QString& word, bool enabled);
    bool commandEnabled(const QString& word) const;
    QToolButton* button(const QString& word) const;
    // Every key pressed on the screen; raises the enabled command it belongs to.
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

signals:
    void Click(const QString& word);

private:
    QHash<QString, QToolButton*> buttons_;
};
