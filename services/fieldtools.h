#pragma once

#include <QHash>
#include <QString>
#include <vector>

class FieldBox;
class QWidget;
class RecordSet;

// Helpers over a screen's field boxes.
class FieldTools {
public:
    static FieldTools& instance();

    // Index of the box bound to column (without regard to case), -1 when none.
    int FieldIndex(const QString& column, const std::vector<FieldBox*>& boxes) const;
    // Enter, Return, Tab, Backtab, Up and Down move between boxes.
    bool IsMoveKey(int key) const;
    // Moves the focus as the key asks: back for Backtab and Up, on otherwise,
    // to the next enabled, visible control of the window that takes Tab.
    void MoveFocus(int key) const;
    // Empties the screen's field boxes (mode 1: only the boxes other than the
    // first one created); other controls are left as they are.
    void ClearForm(QWidget* screen, int mode = 0) const;
    // The same for a screen that keeps its boxes, in the order created.
    void ClearForm(const std::vector<FieldBox*>& boxes, int mode = 0) const;
    // Sets each box's maximum length from its text column's defined size in
    // table, unless the box was designed with a smaller one; boxes of other
    // columns are left as they are.
    void SizeFields(const std::vector<FieldBox*>& boxes, const QString& table) const;
    // Every box shows the value of the column named by its data field in the
    // set's current row (a Null as the empty text); a box without a data field,
    // or whose column the set lacks, is left as it is.
    void ShowFields(const std::vector<FieldBox*>& boxes, const RecordSet& rs) const;
    // The comma, as Argentine operators write decimals, whatever the
    // machine's locale: a typed point in a number is turned into it.
    QChar DecimalSeparator() const;
    // The character code to let into an input control: printable characters
    // and the editing keys Backspace, Tab, Enter and Escape pass unchanged;
    // any other control character answers 0 (dropped), so nothing invisible
    // reaches a stored value.
    int FilterKey(QWidget* control, int key) const;

private:
    FieldTools() = default;
    // Text column sizes by connection and table, as SizeFields read them.
    mutable QHash<QString, QHash<QString, int>> sizes_;
};
