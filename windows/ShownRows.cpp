#include "windows/ShownRows.h"

#include <algorithm>

namespace qv {

ShownRows::ShownRows(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source), shown_(source->rowCount()) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshIntervalMs);
    refresh_.setTimerType(Qt::CoarseTimer);
    connect(&refresh_, &QTimer::timeout, this, &ShownRows::Flush);
    connect(source, &QAbstractItemModel::rowsInserted, this, &ShownRows::SourceRowsInserted);
    connect(source, &QAbstractItemModel::dataChanged, this, &ShownRows::SourceDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
    // The found-server list only grows or is cleared; any other change of its shape is taken
    // the way a clear is: the view starts over from the source.
    connect(source, &QAbstractItemModel::modelReset, this, &ShownRows::SourceReset);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &ShownRows::SourceReset);
    connect(source, &QAbstractItemModel::rowsMoved, this, &ShownRows::SourceReset);
    connect(source, &QAbstractItemModel::columnsInserted, this, &ShownRows::SourceReset);
    connect(source, &QAbstractItemModel::columnsRemoved, this, &ShownRows::SourceReset);
    connect(source, &QAbstractItemModel::layoutChanged, this, &ShownRows::SourceReset);
}

void ShownRows::Flush() {
    refresh_.stop();
    const int rows = source_ ? source_->rowCount() : 0;
    if (rows <= shown_) return;
    beginInsertRows(QModelIndex(), shown_, rows - 1);
    shown_ = rows;
    endInsertRows();
}

void ShownRows::SourceRowsInserted() {
    if (!refresh_.isActive()) refresh_.start();
}

void ShownRows::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    // Rows not shown yet are read whole when they join.
    const int last = std::min(bottomRight.row(), shown_ - 1);
    if (topLeft.row() > last) return;
    emit dataChanged(index(topLeft.row(), topLeft.column()), index(last, bottomRight.column()),
                     roles);
}

void ShownRows::SourceReset() {
    refresh_.stop();
    beginResetModel();
    shown_ = source_ ? source_->rowCount() : 0;
    endResetModel();
}

int ShownRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int ShownRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

QVariant ShownRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_ || !source_) return QVariant();
    return source_->data(source_->index(index.row(), index.column()), role);
}

QVariant ShownRows::headerData(int section, Qt::Orientation orientation, int role) const {
    return source_ ? source_->headerData(section, orientation, role) : QVariant();
}

}  // namespace qv
