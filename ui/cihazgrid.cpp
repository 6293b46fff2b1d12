/*
 * Shows the Dataset through a CihazKolonlari proxy made for the given pencere, with a
 * DatasetCellEditor for its cells. arrangeColumns hides every field missing from the proxy's shown
 * list and moves the shown ones into that list's order; it runs at construction and again on each
 * reset of the proxy.
 */
#include "cihazgrid.h"

#include "dataset.h"
#include "datasetcelleditor.h"

#include <QHeaderView>

CihazGrid::CihazGrid(Dataset &dataset, CihazKolonlari::Pencere pencere, QWidget *parent)
    : QTableView(parent), m_dataset(dataset), m_kolonlar(new CihazKolonlari(pencere, this))
{
    m_kolonlar->setSourceModel(&dataset);
    setModel(m_kolonlar);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    setItemDelegate(new DatasetCellEditor(dataset, this));
    connect(m_kolonlar, &QAbstractItemModel::modelReset, this, &CihazGrid::arrangeColumns);
    // A state change of a reader shows at once, its text fitting the column.
    connect(&dataset, &QAbstractItemModel::dataChanged, this,
            [this] { resizeColumnToContents(m_dataset.fieldIndex(QStringLiteral("durum"))); });
    arrangeColumns();
}

void CihazGrid::arrangeColumns()
{
    QHeaderView *h = horizontalHeader();
    const QStringList &shown = m_kolonlar->shownFields();
    for (int c = 0; c < m_kolonlar->columnCount(); ++c)
        setColumnHidden(c, !shown.contains(m_dataset.fields().fieldName(c)));
    for (int i = 0; i < shown.size(); ++i) {
        // Fields the dataset does not have (index below 0) are skipped; section i takes the i-th
        // shown field.
        const int logical = m_dataset.fieldIndex(shown[i]);
        if (logical >= 0)
            h->moveSection(h->visualIndex(logical), i);
    }
    resizeColumnsToContents();
    h->setStretchLastSection(true);
}
