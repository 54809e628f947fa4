#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

#include "scanner/FoundServerList.h"

namespace qv {

// The found-server rows: the data behind the report list `ListView1`. The window shows it in a
// view; the headless command uses it alone.
class ReportList : public QAbstractTableModel, public FoundServerList {
    Q_OBJECT
public:
    static constexpr int ColumnCount = FoundServerColumnCount;

    explicit ReportList(QObject* parent = nullptr);

    // FoundServerList
    void Clear() override;
    int Count() const override { return static_cast<int>(rows_.size()); }
    int Add(const QString& text) override;
    void SetText(int row, const QString& text) override { SetCell(row, 0, text); }
    void SetSubItem(int row, int n, const QString& text) override;
    QString Text(int row) const override { return Cell(row, 0); }
    QString SubItem(int row, int n) const override { return Cell(row, n); }
    void SetPorts(int row, const ServerPorts& ports) override;
    std::optional<ServerPorts> Ports(int row) const override;

    // The text shown when the pointer rests on a row, and read as each of its cells' accessible
    // description; an empty text shows none.
    void SetToolTipText(int row, const QString& text);
    QString ToolTipText(int row) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    using Row = std::array<QString, ColumnCount>;
    // Column n of row `row` (1-based); the empty text outside the list.
    QString Cell(int row, int n) const;
    void SetCell(int row, int n, const QString& text);

    std::vector<Row> rows_;
    // By row, beside rows_: what each row keeps and shows in no column.
    struct Kept {
        std::optional<ServerPorts> ports;
        QString toolTip;
    };
    std::vector<Kept> kept_;
};

}  // namespace qv
