#include "platform/ReportList.h"

namespace qv {
ReportList::ReportList(QObject* parent) : QAbstractTableModel(parent) {}

void ReportList::Clear() {
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    kept_.clear();
    endResetModel();
}

int ReportList::Add(const QString& text) {
    const int at = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(Row{text, QString(), QString(), QString()});
    kept_.emplace_back();
    endInsertRows();
    return at + 1;
}

void ReportList::SetSubItem(int row, int n, const QString& text) {
    if (n >= 1) SetCell(row, n, text);
}

void ReportList::SetCell(int row, int n, const QString& text) {
    if (row < 1 || row > Count() || n < 0 || n >= ColumnCount) return;
    rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(n)] = text;
    const QModelIndex cell = index(row - 1, n);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void ReportList::SetPorts(int row, const ServerPorts& ports) {
    if (row >= 1 && row <= Count()) kept_[static_cast<std::size_t>(row - 1)].ports = ports;
}

std::optional<ServerPorts> ReportList::Ports(int row) const {
    if (row < 1 || row > Count()) return std::nullopt;
    return kept_[static_cast<std::size_t>(row - 1)].ports;
}

void ReportList::SetToolTipText(int row, const QString& text) {
    if (row < 1 || row > Count()) return;
    kept_[static_cast<std::size_t>(row - 1)].toolTip = text;
    emit dataChanged(index(row - 1, 0), index(row - 1, ColumnCount - 1),
                     {Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

QString ReportList::ToolTipText(int row) const {
    if (row < 1 || row > Count()) return QString();
    return kept_[static_cast<std::size_t>(row - 1)].toolTip;
}

QString ReportList::Cell(int row, int n) const {
    if (row < 1 || row > Count() || n < 0 || n >= ColumnCount) return QString();
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(n)];
}

int ReportList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int ReportList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReportList::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        const QString text = ToolTipText(index.row() + 1);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return QVariant();
    return Cell(index.row() + 1, index.column());
}

QVariant ReportList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return FoundServerColumnHeaders()[static_cast<std::size_t>(section)];
}

}  // namespace qv
