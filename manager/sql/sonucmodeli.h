#pragma once

#include "rowsource.h"

#include <QAbstractTableModel>
#include <memory>

class RowSpool;

// The result grid's rows: a query's rows kept in a spool file, read as the grid shows them, each
// value shown as text under the caption of its column.
class SonucModeli : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A new result with its columns.
    void ac(std::shared_ptr<RowSpool> spool, const QList<ExportColumn> &sutunlar);
    // No rows; the columns stay.
    void kapat();
    bool acik() const { return bool(m_spool); }
    std::shared_ptr<RowSpool> spool() const { return m_spool; }
    QList<ExportColumn> sutunlar() const { return m_sutunlar; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<RowSpool> m_spool;
    QList<ExportColumn> m_sutunlar;
    // The row read last: a grid asks for its cells one after another.
    mutable qint64 m_satirNo = -1;
    mutable QVariantList m_satir;
};
