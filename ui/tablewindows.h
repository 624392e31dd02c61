#pragma once

#include "dialogs.h"

#include <QWidget>

class AccountTree;
class QSortFilterProxyModel;
class QTableView;

// A read-only table of rows, sorted by a click on a column heading. A window
// of its own, not modal; it frees itself when closed.
class SheetWindow : public QWidget {
    Q_OBJECT
public:
    explicit SheetWindow(const SheetRequest& request, QWidget* parent = nullptr);
    QTableView* table() const { return view_; }

private:
    QTableView* view_;
    QSortFilterProxyModel* proxy_;
};

// The nodes of a hierarchy as a tree. Not modal; frees itself when closed.
class HierarchyWindow : public QWidget {
    Q_OBJECT
public:
    HierarchyWindow(const QString& title, const std::vector<TreeNode>& nodes,
                    QWidget* parent = nullptr);
    AccountTree* tree() const { return tree_; }

private:
    AccountTree* tree_;
};
