#pragma once

#include <QTableWidget>

class FieldBox;
class QTableView;

// A grid of text cells whose first rows and columns may be fixed (headings
// and line numbers: shaded, never current, never edited, and kept in view
// while the other cells scroll under them), with geometry in
// twips and one floating edit box that lies over a cell while its value is
// typed. Row and column numbers count the fixed ones, as cell (0, 0) is the
// top-left heading.
//
// The grid never edits a cell by itself: a typed character goes out as
// characterTyped, a double click as cellDoubleClicked, and the screen opens
// the edit box as its rules say. A text committed by the input method (an
// accented letter typed with a dead key) is typed the same way: its first
// character goes out as characterTyped, the rest to the edit box if that
// opened.
class Grid : public QTableWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    int rows() const { return rowCount(); }
    void setRows(int rows);
    int cols() const { return columnCount(); }
    void setCols(int cols);
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int fixedCols() const { return fixedCols_; }
    void setFixedCols(int n);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // Alignment of a column's cells, kept for cells written later.
    void setColAlignment(int col, Qt::Alignment alignment);
    // Empties every cell; the shape (rows, columns, fixed ones) stays.
    void clearCells();

    // The current cell; outside the fixed part (moved into it when asked).
    int row() const { return currentRow(); }
    int col() const { return currentColumn(); }
    void setCell(int row, int col);

    int colWidthTwips(int col) const;
    void setColWidthTwips(int col, int twips);
    int rowHeightTwips(int row) const;
    void setRowHeightTwips(int row, int twips);
    // The current cell's place in the grid's own coordinates, in twips.
    int cellLeft() const;
    int cellTop() const;
    int cellWidth() const;
    int cellHeight() const;
    // A cell's place in pixels, in the grid's own coordinates.
    QRect cellRect(int row, int col) const;

    // First row shown below the fixed rows; setting it scrolls.
    int topRow() const;
    void setTopRow(int row);

    // The floating edit box (a child of the grid, hidden until shown).
    FieldBox* editor() const { return editor_; }
    bool editorVisible() const;
    // Lays the box exactly over the current cell, shows it and gives it the
    // focus when it is enabled.
    void showEditor();
    // Hides the box; with store, its text first goes into the cell it lay
    // over. The box is emptied either way.
    void closeEditor(bool store);

signals:
    void characterTyped(QChar ch);    // a key that types something, Enter and Escape included
    void leaveCell(int row, int col); // before enterCell, with the cell being left
    void enterCell(int row, int col);
    void gotFocus();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    bool isFixed(int row, int col) const;
    QTableWidgetItem* cellItem(int row, int col);
    void styleCells();
    // The fixed rows and columns drawn over the scrolling cells.
    QTableView* makeFrozenView();
    void layoutFrozen();
    int frozenHeight() const; // pixels taken by the fixed rows
    int frozenWidth() const;  // and by the fixed columns

    int fixedRows_ = 0;
    int fixedCols_ = 0;
    QHash<int, Qt::Alignment> alignments_;
    FieldBox* editor_;
    QTableView* frozenTop_ = nullptr;    // fixed rows, scrolled sideways with the grid
    QTableView* frozenLeft_ = nullptr;   // fixed columns, scrolled up and down with it
    QTableView* frozenCorner_ = nullptr; // where both meet: never scrolled
    int editorRow_ = -1;
    int editorCol_ = -1;
    int lastRow_ = -1; // the cell reported by the last enterCell
    int lastCol_ = -1;
};
