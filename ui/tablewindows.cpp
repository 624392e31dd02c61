#include "tablewindows.h"

#include "widgets.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Rows of values as they came; numbers and dates keep their type so that a
// sort orders them as such.
class ValuesModel : public QAbstractTableModel {
public:
    ValuesModel(QStringList columns, QList<QVariantList> rows, QObject* parent)
        : QAbstractTableModel(parent), columns_(std::move(columns)), rows_(std::move(rows)) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const QVariantList& row = rows_.at(index.row());
        const QVariant value = index.column() < row.size() ? row.at(index.column()) : QVariant();
        if (role == Qt::DisplayRole)
            return value;
        if (role == Qt::TextAlignmentRole) {
            const bool number = value.typeId() == QMetaType::Int ||
                                value.typeId() == QMetaType::LongLong ||
                                value.typeId() == QMetaType::Double;
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
            return columns_.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList columns_;
    QList<QVariantList> rows_;
};

} // namespace

SheetWindow::SheetWindow(const SheetRequest& request, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(new QTableView(this)),
      proxy_(new QSortFilterProxyModel(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(request.title.isEmpty() ? ApplicationTitle() : request.title);
    proxy_->setSourceModel(new ValuesModel(request.columns, request.rows, proxy_));
    view_->setModel(proxy_);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(480, 560);
}
