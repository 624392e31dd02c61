/*
 * A table of cell items whose first fixedRows_ rows and fixedCols_ columns stay in place while the
 * rest scrolls. Three QTableViews on the same model are laid over the viewport as a top band, a
 * left band and their corner, and layoutFrozen keeps their sizes and scroll values in step with
 * the grid. Fixed cells are shaded and unselectable, and setCell, moveCursor, currentChanged and
 * mousePressEvent keep the current cell off them. Scrolling goes per item, so scroll values are
 * row and column indices. Typed characters go out as characterTyped, and a FieldBox shown over the
 * current cell edits it, its text stored by closeEditor.
 */
#include "grid.h"

#include "fieldbox.h"
#include "widgets.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
constexpr Qt::Alignment DefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;
} // namespace

// The editor is a child of the viewport, so a rectangle from visualRect places it as it is.
Grid::Grid(QWidget* parent) : QTableWidget(parent), editor_(new FieldBox(viewport())) {
    // The corner view is made last, and layoutFrozen returns while it is null, since layouts can
    // be asked for before all three views exist.
    frozenTop_ = makeFrozenView();
    frozenLeft_ = makeFrozenView();
    frozenCorner_ = makeFrozenView();
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Twips(255));
    // Cells are edited only through the FieldBox that showEditor opens.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A scroll bar's value is then the first row (column) in view.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // Tab leaves the grid instead of moving between cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    editor_->hide();
    editor_->setFrame(false);

    // The top band follows the grid sideways and the left band follows it up and down; the corner
    // never scrolls.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozenTop_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenLeft_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::layoutFrozen);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &Grid::layoutFrozen);
}

// A view of the same cells laid over the grid; it takes neither the focus
// nor the mouse, which reach the grid below it.
QTableView* Grid::makeFrozenView() {
    auto* view = new QTableView(this);
    // Sharing the model makes each band show the very same items, texts and shading as the cells
    // below it.
    view->setModel(model());
    view->setFocusPolicy(Qt::NoFocus);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->hide();
    return view;
}

int Grid::frozenHeight() const {
    int height = 0;
    // qMin lets the fixed count exceed the table. Example: two fixed rows of 20 pixels give a band
    // 40 pixels high.
    for (int r = 0; r < qMin(fixedRows_, rowCount()); ++r)
        height += rowHeight(r);
    return height;
}

int Grid::frozenWidth() const {
    int width = 0;
    for (int c = 0; c < qMin(fixedCols_, columnCount()); ++c)
        width += columnWidth(c);
    return width;
}

void Grid::layoutFrozen() {
    if (!frozenCorner_)
        return; // still being built
    const QRect area = viewport()->geometry();
    const int height = qMin(frozenHeight(), area.height());
    const int width = qMin(frozenWidth(), area.width());
    // Each view spans the whole model and is only clipped by its geometry, so every view gets
    // every row height and column width.
    for (QTableView* view : {frozenTop_, frozenLeft_, frozenCorner_}) {
        for (int c = 0; c < columnCount(); ++c)
            view->setColumnWidth(c, columnWidth(c));
        for (int r = 0; r < rowCount(); ++r)
            view->setRowHeight(r, rowHeight(r));
        view->setShowGrid(showGrid());
    }
    // All three views start at the viewport's corner and overlap; the corner is raised last, so it
    // stays above both bands.
    frozenTop_->setGeometry(area.x(), area.y(), area.width(), height);
    frozenLeft_->setGeometry(area.x(), area.y(), width, area.height());
    frozenCorner_->setGeometry(area.x(), area.y(), width, height);
    frozenTop_->setVisible(height > 0);
    frozenLeft_->setVisible(width > 0);
    frozenCorner_->setVisible(height > 0 && width > 0);
    frozenTop_->raise();
    frozenLeft_->raise();
    frozenCorner_->raise();
    // A new geometry can move a view's scroll bars, so they are set to the grid's values again.
    frozenTop_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    frozenLeft_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void Grid::updateGeometries() {
    QTableWidget::updateGeometries();
    layoutFrozen();
}

// A cell brought into view must not lie under the fixed rows or columns:
// scroll back until the cells hidden under them are those just before it.
void Grid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    // Example: two fixed rows of 20 pixels and row 10 wanted. The loop counts row 9 (covered 20),
    // then row 8 (covered 40), and stops before row 7, since 60 exceeds 40. The bar is set to 8,
    // so rows 8 and 9 lie under the band and row 10 shows just below it.
    if (index.row() >= fixedRows_ && cell.top() < frozenHeight()) {
        int first = index.row();
        for (int covered = 0; first > 0 && covered + rowHeight(first - 1) <= frozenHeight();)
            covered += rowHeight(--first);
        verticalScrollBar()->setValue(first);
    }
    if (index.column() >= fixedCols_ && cell.left() < frozenWidth()) {
        int first = index.column();
        for (int covered = 0; first > 0 && covered + columnWidth(first - 1) <= frozenWidth();)
            covered += columnWidth(--first);
        horizontalScrollBar()->setValue(first);
    }
}

void Grid::setRows(int rows) {
    // Negative counts become zero, and styleCells runs over the whole table, giving each new cell
    // an item in its fixed or plain style.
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
    layoutFrozen();
}

void Grid::setFixedCols(int n) {
    fixedCols_ = qMax(0, n);
    styleCells();
    layoutFrozen();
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
    // An item is made for every cell, so this costs rows times columns on each size or fixed-count
    // change.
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
    // Once more rows or columns are fixed, the current cell may lie under them, and setCell moves
    // it into the scrolling area.
    if (currentRow() >= 0 && isFixed(currentRow(), currentColumn()))
        setCell(currentRow(), currentColumn());
}

QString Grid::text(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void Grid::setText(int row, int col, const QString& text) {
    // Writes outside the table are ignored, so no item is made for them.
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    cellItem(row, col)->setText(text);
}

void Grid::setColAlignment(int col, Qt::Alignment alignment) {
    // The alignment is kept for cells that cellItem makes later; of the existing cells, only those
    // that already have an item change.
    alignments_.insert(col, alignment);
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, col))
            it->setTextAlignment(alignment);
}

// Only the texts go; the items keep their flags, shading and alignment.
void Grid::clearCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                it->setText(QString());
}

void Grid::setCell(int row, int col) {
    // With no scrolling cell at all, the current cell is left as it is.
    if (rowCount() <= fixedRows_ || columnCount() <= fixedCols_)
        return;
    // Example: one fixed row and 10 rows, row -3 becomes 1 and row 20 becomes 9.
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
    // visualRect answers viewport coordinates; the viewport's position turns them into the grid's
    // own.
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
    // The row at the band's lower edge is the first one seen below it; with no row there, the
    // answer is fixedRows_.
    const int row = rowAt(frozenHeight());
    return row < 0 ? fixedRows_ : qMax(fixedRows_, row);
}

// The fixed rows cover as many rows as they take, so the bar stands that
// many rows before the wanted one.
void Grid::setTopRow(int row) {
    // Without the layout and geometry update, the bar's range would still lack new rows and clamp
    // the value. Example: one fixed row and row 10 wanted put the bar at 9.
    executeDelayedItemsLayout(); // rows just added must count in the scroll range
    updateGeometries();
    verticalScrollBar()->setValue(qMax(0, row - fixedRows_));
}

bool Grid::editorVisible() const {
    return !editor_->isHidden();
}

void Grid::showEditor() {
    // The cell is remembered, so closeEditor stores into it even if the current cell has moved
    // since.
    editorRow_ = row();
    editorCol_ = col();
    editor_->setGeometry(visualRect(model()->index(editorRow_, editorCol_)));
    editor_->show();
    editor_->raise();
    // A disabled editor is shown but does not take the focus.
    if (editor_->isEnabled())
        editor_->setFocus();
}

void Grid::closeEditor(bool store) {
    // editorRow_ is -1 when no editor was opened, so closing stores nothing; the text is cleared
    // either way.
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
    // Only the first character of a key's text goes out, and the grid does not browse on it; keys
    // with no text, such as arrows, and Ctrl or Alt combinations reach the table.
    if (!typed.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit characterTyped(typed.at(0));
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void Grid::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (editor_->hasFocus() || commit.isEmpty()) {
        QTableWidget::inputMethodEvent(e);
        return;
    }
    e->accept();
    emit characterTyped(commit.at(0));
    // The editor can have the focus here only if a slot of characterTyped gave it the focus; the
    // rest of the commit then reaches it as its own input method text.
    if (commit.size() > 1 && editor_->hasFocus()) {
        QInputMethodEvent rest;
        rest.setCommitString(commit.mid(1));
        QCoreApplication::sendEvent(editor_, &rest);
    }
}

// A press on a heading or a line number leaves the current cell where it is.
void Grid::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const QModelIndex at = indexAt(pos);
    // Presses over the frozen bands are swallowed, so the selection and the current cell stay
    // where they are.
    const bool onFixed = pos.y() < frozenHeight() || pos.x() < frozenWidth();
    if (onFixed || (at.isValid() && isFixed(at.row(), at.column()))) {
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
    // setCell moves the current cell out of the fixed area, which calls this method again with a
    // scrolling cell.
    if (isFixed(current.row(), current.column())) {
        setCell(current.row(), current.column());
        return;
    }
    // A repeated change to the same cell raises no signals.
    if (current.row() == lastRow_ && current.column() == lastCol_)
        return;
    // leaveCell is skipped when the last cell no longer lies in the table, as after rows or
    // columns were removed.
    if (lastRow_ >= 0 && lastRow_ < rowCount() && lastCol_ < columnCount())
        emit leaveCell(lastRow_, lastCol_);
    lastRow_ = current.row();
    lastCol_ = current.column();
    emit enterCell(lastRow_, lastCol_);
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    // A move that lands on a fixed cell is pushed to the first scrolling row and column. Example:
    // with one fixed row and one fixed column, (0,0) becomes (1,1); with no such cell, the cursor
    // stays put.
    if (to.isValid() && isFixed(to.row(), to.column())) {
        const int r = qMax(fixedRows_, to.row());
        const int c = qMax(fixedCols_, to.column());
        to = (r < rowCount() && c < columnCount()) ? model()->index(r, c) : currentIndex();
    }
    return to;
}
