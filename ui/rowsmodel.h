#pragma once

#include "rowtable.h"

#include <QAbstractTableModel>
#include <QStringList>

// Read-only rows for a table view, over the rows as read (no item per cell,
// no copy), so large lists stay cheap. Numbers keep their type, so a sort
// orders them as numbers and they align right.
class RowsModel : public QAbstractTableModel {
public:
    RowsModel(QStringList columns, RowTable rows, QObject* parent)
        : QAbstractTableModel(parent), columns_(std::move(columns)), rows_(std::move(rows)) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(rows_.rowCount());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.column() >= rows_.columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return rows_.value(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                Qt::AlignVCenter |
                (rows_.isNumber(index.row(), index.column()) ? Qt::AlignRight : Qt::AlignLeft));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
            return columns_.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList columns_;
    RowTable rows_;
};
