#include "tablewindows.h"

#include "accounttree.h"
#include "rowsmodel.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

SheetWindow::SheetWindow(const SheetRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new QTableView(this)),
      proxy_(new QSortFilterProxyModel(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(request.title.isEmpty() ? ApplicationTitle() : request.title);
    proxy_->setSourceModel(new RowsModel<QVariantList>(request.columns, request.rows, proxy_));
    view_->setModel(proxy_);
    // No heading chosen yet: switching sorting on would otherwise sort every
    // row by the first column only to undo it on the next line.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    view_->sortByColumn(-1, Qt::AscendingOrder); // rows as they came until a heading is clicked
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(720, 460);
}

HierarchyWindow::HierarchyWindow(const QString& title, const std::vector<TreeNode>& nodes,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), tree_(new AccountTree(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
    tree_->setPassKeys(false);
    tree_->setNodes(nodes);
    // A window to look at: Escape closes it, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(480, 560);
}
