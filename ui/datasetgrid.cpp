#include "datasetgrid.h"

#include "dataset.h"
#include "sql.h"

#include <QHeaderView>
#include <QResizeEvent>

DatasetGrid::DatasetGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

void DatasetGrid::setColumns(DatasetColumns *columns)
{
    if (m_columns) {
        disconnect(m_columns, nullptr, this, nullptr);
        if (m_columns->dataset()) disconnect(m_columns->dataset(), nullptr, this, nullptr);
    }
    m_columns = columns;
    setModel(columns);
    if (!columns) return;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current); });
    if (Dataset *d = columns->dataset()) {
        connect(d, &Dataset::currentRowChanged, this, &DatasetGrid::datasetRowChanged);
        connect(d, &Dataset::opened, this, [this] {
            if (m_followNewest) goToNewest();
        });
        datasetRowChanged(d->currentRow());
    }
    connect(columns, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followNewest) goToNewest();
    });
}

void DatasetGrid::goToNewest()
{
    Dataset *d = m_columns ? m_columns->dataset() : nullptr;
    if (!d || d->isEmpty()) return;
    try {
        d->last();
    } catch (const SqlError &e) {
        if (onError) onError(e);
    }
    datasetRowChanged(d->currentRow());
    scrollToBottom();
}

void DatasetGrid::datasetRowChanged(int row)
{
    if (m_syncing || !m_columns) return;
    m_syncing = true;
    if (row < 0 || row >= m_columns->rowCount()) {
        selectionModel()->clearSelection();
    } else {
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(m_columns->index(row, col));
        scrollTo(m_columns->index(row, col));
    }
    m_syncing = false;
}

void DatasetGrid::viewRowChanged(const QModelIndex &current)
{
    if (m_syncing || !current.isValid() || !m_columns || !m_columns->dataset()) return;
    m_syncing = true;
    try {
        m_columns->dataset()->setCurrentRow(current.row());
    } catch (const SqlError &e) {
        if (onError) onError(e);
    }
    m_syncing = false;
    // A failed move leaves the dataset where it was; show that row again.
    if (m_columns->dataset()->currentRow() != current.row())
        datasetRowChanged(m_columns->dataset()->currentRow());
}

void DatasetGrid::setColumnWeights(const QList<int> &weights)
{
    m_weights = weights;
    horizontalHeader()->setStretchLastSection(false);
    fitColumns();
}

void DatasetGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void DatasetGrid::fitColumns()
{
    if (m_weights.isEmpty() || !model()) return;
    const int n = std::min(int(m_weights.size()), model()->columnCount());
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += m_weights[i];
    if (total <= 0) return;
    // The last column takes what rounding leaves over, so the columns fill the width exactly.
    const int width = viewport()->width();
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const int w = i == n - 1 ? width - used : width * m_weights[i] / total;
        setColumnWidth(i, std::max(w, 10));
        used += w;
    }
}
