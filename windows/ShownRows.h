#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTimer>

namespace qv {

// The found-server rows as the list view `ListView1` shows them. A scan lets events run after
// every address, and each row added to a list view costs a relayout and a repaint of every
// visible row, about a millisecond: with a server found every few hundred addresses, that cost
// set the pace of the scan. Rows added to the source join this model together, a few dozen times
// a second, so the view lays out and paints once per batch. Everything else passes through at
// once: a cleared list empties the view straight away, and a changed cell of a row already shown
// is repainted. The found-server list itself, which the scanner reads, is the source and never
// lags.
class ShownRows : public QAbstractTableModel {
    Q_OBJECT
public:
    ShownRows(QAbstractItemModel* source, QObject* parent = nullptr);

    // Shows every row of the source now.
    void Flush();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The same interval as the progress labels': the list and the labels move together.
    static constexpr int RefreshIntervalMs = 40;

private:
    void SourceRowsInserted();
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    void SourceReset();

    QPointer<QAbstractItemModel> source_;
    int shown_ = 0;
    QTimer refresh_;
};

}  // namespace qv
