#pragma once

#include <QString>
#include <vector>

class FieldBox;
class QWidget;

// Helpers over a screen's field boxes.
class FieldTools {
public:
    static FieldTools& instance();

    // Index of the box bound to column (without regard to case), -1 when none.
    int FieldIndex(const QString& column, const std::vector<FieldBox*>& boxes) const;
    // Enter, Return, Tab, Backtab, Up and Down move between boxes.
    bool IsMoveKey(int key) const;
    // Moves the focus as the key asks: back for Backtab and Up, on otherwise.
    void MoveFocus(int key) const;
    // Empties the screen's field boxes (mode 1: only the boxes other than the first).
    void ClearForm(QWidget* screen, int mode = 0) const;
    // Sets each box's maximum length from its column's defined size in table.
    void SizeFields(const std::vector<FieldBox*>& boxes, const QString& table) const;

private:
    FieldTools() = default;
};
