#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

// Read-only rows for a table view, without an item per cell so large lists
// stay cheap. Row is a list of cells (QStringList or QVariantList); numbers
// keep their type, so a sort orders them as numbers and they align right.
template <typename Row> class RowsModel : public QAbstractTableModel {
public:
    RowsModel(QStringList columns, QList<Row> rows, QObject* parent)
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
        const Row& row = rows_.at(index.row());
        const QVariant value =
            index.column() < row.size() ? QVariant(row.at(index.column())) : QVariant();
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
    QList<Row> rows_;
};
