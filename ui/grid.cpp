#include "grid.h"

#include "fieldbox.h"
#include "widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;
} // namespace

Grid::Grid(QWidget* parent) : QTableWidget(parent), editor_(new FieldBox(viewport())) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Twips(255));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    setWordWrap(false);
    editor_->hide();
    editor_->setFrame(false);
}

void Grid::setRows(int rows) {
    setRowCount(qMax(0, rows));
    styleCells();
}

void Grid::setCols(int cols) {
    setColumnCount(qMax(0, cols));
    styleCells();
}

void Grid::setFixedRows(int n) {
    fixedRows_ = qMax(0, n);
    styleCells();
}

void Grid::setFixedCols(int n) {
    fixedCols_ = qMax(0, n);
    styleCells();
}

bool Grid::isFixed(int row, int col) const {
    return row < fixedRows_ || col < fixedCols_;
}

QTableWidgetItem* Grid::cellItem(int row, int col) {
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(alignments_.value(col, DefaultAlignment));
        if (isFixed(row, col)) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
        } else {
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        setItem(row, col, it);
    }
    return it;
}

// Fixed cells are shaded and cannot be selected; the others are plain.
void Grid::styleCells() {
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem* it = item(r, c);
            if (!it)
                it = cellItem(r, c);
            if (isFixed(r, c)) {
                it->setFlags(Qt::ItemIsEnabled);
                it->setBackground(palette().button());
            } else {
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                it->setBackground(QBrush());
            }
        }
    }
    if (currentRow() >= 0 && isFixed(currentRow(), currentColumn()))
        setCell(currentRow(), currentColumn());
}

QString Grid::text(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void Grid::setText(int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    cellItem(row, col)->setText(text);
}

void Grid::setColAlignment(int col, Qt::Alignment alignment) {
    alignments_.insert(col, alignment);
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, col))
            it->setTextAlignment(alignment);
}

void Grid::clearCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                it->setText(QString());
}

void Grid::setCell(int row, int col) {
    if (rowCount() <= fixedRows_ || columnCount() <= fixedCols_)
        return;
    row = qBound(fixedRows_, row, rowCount() - 1);
    col = qBound(fixedCols_, col, columnCount() - 1);
    setCurrentCell(row, col);
}

int Grid::colWidthTwips(int col) const {
    return ToTwips(columnWidth(col));
}

void Grid::setColWidthTwips(int col, int twips) {
    setColumnWidth(col, Twips(twips));
}

int Grid::rowHeightTwips(int row) const {
    return ToTwips(rowHeight(row));
}

void Grid::setRowHeightTwips(int row, int twips) {
    setRowHeight(row, Twips(twips));
}

QRect Grid::cellRect(int row, int col) const {
    const QRect r = visualRect(model()->index(row, col));
    return r.translated(viewport()->pos());
}

int Grid::cellLeft() const {
    return ToTwips(cellRect(row(), col()).left());
}

int Grid::cellTop() const {
    return ToTwips(cellRect(row(), col()).top());
}

int Grid::cellWidth() const {
    return ToTwips(cellRect(row(), col()).width());
}

int Grid::cellHeight() const {
    return ToTwips(cellRect(row(), col()).height());
}

int Grid::topRow() const {
    return qMax(fixedRows_, rowAt(0));
}

void Grid::setTopRow(int row) {
    executeDelayedItemsLayout(); // rows just added must count in the scroll range
    updateGeometries();
    verticalScrollBar()->setValue(qMax(0, row));
}

bool Grid::editorVisible() const {
    return !editor_->isHidden();
}

void Grid::showEditor() {
    editorRow_ = row();
    editorCol_ = col();
    editor_->setGeometry(visualRect(model()->index(editorRow_, editorCol_)));
    editor_->show();
    editor_->raise();
    if (editor_->isEnabled())
        editor_->setFocus();
}

void Grid::closeEditor(bool store) {
    if (store && editorRow_ >= 0)
        setText(editorRow_, editorCol_, editor_->text());
    editor_->clear();
    editor_->hide();
    editorRow_ = editorCol_ = -1;
}

void Grid::keyPressEvent(QKeyEvent* e) {
    // Keys the edit box left alone travel up to the grid; they are not the grid's.
    if (editor_->hasFocus()) {
        e->ignore();
        return;
    }
    const QString typed = e->text();
    if (!typed.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit characterTyped(typed.at(0));
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// A press on a heading or a line number leaves the current cell where it is.
void Grid::mousePressEvent(QMouseEvent* e) {
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && isFixed(at.row(), at.column())) {
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void Grid::focusInEvent(QFocusEvent* e) {
    QTableWidget::focusInEvent(e);
    emit gotFocus();
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (!current.isValid())
        return;
    if (isFixed(current.row(), current.column())) {
        setCell(current.row(), current.column());
        return;
    }
    if (current.row() == lastRow_ && current.column() == lastCol_)
        return;
    if (lastRow_ >= 0 && lastRow_ < rowCount() && lastCol_ < columnCount())
        emit leaveCell(lastRow_, lastCol_);
    lastRow_ = current.row();
    lastCol_ = current.column();
    emit enterCell(lastRow_, lastCol_);
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    if (to.isValid() && isFixed(to.row(), to.column())) {
        const int r = qMax(fixedRows_, to.row());
        const int c = qMax(fixedCols_, to.column());
        to = (r < rowCount() && c < columnCount()) ? model()->index(r, c) : currentIndex();
    }
    return to;
}
