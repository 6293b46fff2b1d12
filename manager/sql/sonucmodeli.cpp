/*
 * Shows a spooled query result without loading it whole. ac and kapat swap the spool inside a
 * model reset. rowCount caps the spool's count at INT_MAX. data reads a whole row once and serves
 * that row's other cells from the cached copy.
 */
#include "sonucmodeli.h"

#include "rowspool.h"
#include "tablewriter.h"

void SonucModeli::ac(std::shared_ptr<RowSpool> spool, const QList<ExportColumn> &sutunlar)
{
    beginResetModel();
    m_spool = std::move(spool);
    m_sutunlar = sutunlar;
    // The cache is invalidated so a row of the old spool is never shown for the new one.
    m_satirNo = -1;
    endResetModel();
}

void SonucModeli::kapat()
{
    if (!m_spool) return;
    beginResetModel();
    m_spool.reset();
    m_satirNo = -1;
    endResetModel();
}

int SonucModeli::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_spool ? 0 : int(std::min<qint64>(m_spool->count(), INT_MAX));
}

int SonucModeli::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sutunlar.size());
}

QVariant SonucModeli::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_spool) return QVariant();
    if (index.row() != m_satirNo) {
        try {
            m_satir = m_spool->row(index.row());
        } catch (const ExportError &) {
            // A row that cannot be read shows empty cells: value(c) on an empty list gives an
            // invalid QVariant.
            m_satir.clear();
        }
        m_satirNo = index.row();
    }
    const int c = index.column();
    return displayText(typedValue(m_sutunlar.value(c).type, m_satir.value(c)));
}

QVariant SonucModeli::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_sutunlar.value(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
