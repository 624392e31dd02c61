#pragma once

#include "dialogs.h"

#include <QWidget>

class AccountTree;
class QSortFilterProxyModel;
class QTableView;

class QPushButton;

// A read-only table of rows, sorted by a click on a column heading, each
// column as wide as its longest text. A window of its own, not modal; it
// frees itself when closed (Escape and Ctrl+W close it). "Exportar" writes
// the rows as shown, in their order, to a CSV file.
class SheetWindow : public QWidget {
    Q_OBJECT
public:
    explicit SheetWindow(const SheetRequest& request, QWidget* parent = nullptr);
    ~SheetWindow() override;
    QTableView* table() const { return view_; }
    QPushButton* exportButton() const { return export_; }
    // Asks for a file and writes the rows shown to it; false when nothing
    // was written (given up, or the file could not be written: said so).
    bool exportRows();

private:
    // The rows in the order shown, as a CSV file.
    QByteArray shownDocument() const;
    void sizeColumns(const SheetRequest& request);
    QTableView* view_;
    QSortFilterProxyModel* proxy_;
    QPushButton* export_;
    SheetRequest request_;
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
