/*
 * Shows a DatasetColumns model through a row filter and keeps the view's current row and the
 * dataset's current row in step. Each direction goes through datasetRowChanged or viewRowChanged,
 * and the m_syncing flag stops either one from echoing the other. Editing stays off until
 * setEditable; the local delegate then opens an editor that fits the column's kind, holds the row
 * in edit while it is open, and stores or cancels when it closes. Column widths may follow
 * weights, recomputed on every resize. Errors from moving the dataset or opening an edit go to
 * onError.
 */
#include "datasetgrid.h"

#include "dataset.h"
#include "sql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimeEdit>

namespace
{

// The rows of the columns model that a filter lets through, in the dataset's order.
class RowFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // An empty function lets every row through.
    std::function<bool(int)> accept;
    // One layout change: a filter that takes out scattered rows would otherwise announce every
    // stretch of them on its own, and the view would re-arrange itself for each.
    void refilter() { invalidate(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // Receives the source row, which is the dataset row, so the filter can read dataset values
        // directly.
        return !accept || accept(sourceRow);
    }
};

// The editors of the columns. Opening one holds the row in edit state, as a data-aware grid
// does: the navigator's post and cancel then apply to it, and a re-read of the dataset waits.
// Committing stores the cell (edit, set, post); closing without committing (Escape) leaves the
// row as it was.
class CellEditor : public QStyledItemDelegate
{
public:
    explicit CellEditor(DatasetGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Only one dataset is watched at a time; the previous one's connections are removed first.
    void watch(Dataset *dataset)
    {
        if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
        m_dataset = dataset;
        if (!dataset) return;
        connect(dataset, &Dataset::stateChanged, this, [this](Dataset::State state) {
            // Cancelled from the navigator while typing: the editor goes without storing its text.
            if (state == Dataset::State::Browse && m_editor && !m_committing)
                emit closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
        });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        DatasetColumns *columns = m_grid->columns();
        // Returns no editor when no columns or dataset are bound or the grid is read-only.
        if (!columns || !m_dataset || !m_grid->isEditable()) return nullptr;
        const int column = index.column();
        try {
            // View rows differ from dataset rows when rows are filtered out: if rows 0 and 1 are
            // hidden, view row 0 is dataset row 2.
            m_dataset->setCurrentRow(sourceRow(index));
            m_dataset->edit();
        } catch (const SqlError &e) {
            if (m_grid->onError) m_grid->onError(e);
            return nullptr;
        }
        // Reset for each editor, so an earlier commit cannot stop this editor's close from
        // cancelling.
        m_committed = false;
        QWidget *editor = nullptr;
        switch (columns->editor(column)) {
        case DatasetColumns::Editor::Integer: {
            auto *spin = new QSpinBox(parent);
            // Matches the Integer kind: whole numbers from 0 up to the largest int.
            spin->setRange(0, std::numeric_limits<int>::max());
            editor = spin;
            break;
        }
        case DatasetColumns::Editor::Date: {
            auto *date = new QDateEdit(parent);
            date->setCalendarPopup(true);
            date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            editor = date;
            break;
        }
        case DatasetColumns::Editor::Time: {
            auto *time = new QTimeEdit(parent);
            time->setDisplayFormat(QStringLiteral("HH:mm"));
            editor = time;
            break;
        }
        case DatasetColumns::Editor::Choice: {
            auto *box = new QComboBox(parent);
            // The list is filled when the editor opens, so codes added since the column was set up
            // appear.
            columns->choices(column).fill(box);
            editor = box;
            break;
        }
        case DatasetColumns::Editor::Text:
            editor = QStyledItemDelegate::createEditor(parent, option, index);
            break;
        // These kinds get no editor; check cells toggle through the check state instead.
        case DatasetColumns::Editor::None:
        case DatasetColumns::Editor::Check:
            break;
        }
        m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Reads the stored value, not the display text, so codes, dates and times reach the editor
        // unformatted.
        const QVariant v = index.data(Qt::EditRole);
        if (auto *date = qobject_cast<QDateEdit *>(editor))
            // An empty or invalid date becomes today's.
            date->setDate(v.toDate().isValid() ? v.toDate() : m_grid->today());
        else if (auto *time = qobject_cast<QTimeEdit *>(editor))
            time->setTime(v.toTime().isValid() ? v.toTime() : QTime(0, 0));
        else if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(v.isNull() ? -1 : box->findData(v.toInt()));
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(v.toInt());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // m_committing stops the dataset's state change during the store from closing this editor;
        // m_committed stops destroyEditor from cancelling afterwards.
        const QScopedValueRollback committing(m_committing, true);
        m_committed = true;
        if (auto *date = qobject_cast<QDateEdit *>(editor))
            model->setData(index, date->date());
        else if (auto *time = qobject_cast<QTimeEdit *>(editor))
            model->setData(index, QTime(time->time().hour(), time->time().minute()));
        else if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentIndex() < 0 ? QVariant() : box->currentData());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            model->setData(index, spin->value());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor) m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
        // Closed without storing (Escape): the row leaves edit state as it was. A refused store
        // keeps the row in edit with what was typed.
        if (!m_committed && m_dataset && m_dataset->state() == Dataset::State::Edit) m_dataset->cancel();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Check cells of a grid that is not editable do not toggle.
        if (!m_grid->isEditable()) return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    int sourceRow(const QModelIndex &index) const
    {
        // The index comes from this view, whose model is always the RowFilter, so the cast holds.
        auto *view = static_cast<const QSortFilterProxyModel *>(index.model());
        return view->mapToSource(index).row();
    }

    DatasetGrid *m_grid;
    QPointer<Dataset> m_dataset;
    // Guarded, so an editor destroyed elsewhere reads as null.
    mutable QPointer<QWidget> m_editor;
    mutable bool m_committing = false;
    mutable bool m_committed = false;
};

} // namespace

DatasetGrid::DatasetGrid(QWidget *parent) : QTableView(parent)
{
    // Editing stays off until setEditable turns it on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(false);
    // The row height is the font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    m_view = new RowFilter(this);
    setModel(m_view);
    // setColumns and the row mapping rely on this delegate being a CellEditor and this model being
    // the RowFilter.
    setItemDelegate(new CellEditor(this));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current); });
    // A re-read, or a filter that changes which rows show, keeps the current row selected.
    const auto reselect = [this] {
        if (m_columns && m_columns->dataset()) datasetRowChanged(m_columns->dataset()->currentRow());
    };
    connect(m_view, &QAbstractItemModel::modelReset, this, reselect);
    connect(m_view, &QAbstractItemModel::layoutChanged, this, reselect);
}

void DatasetGrid::setColumns(DatasetColumns *columns)
{
    if (m_columns) {
        disconnect(m_columns, nullptr, this, nullptr);
        // The old dataset's connections to this grid are dropped as well, so its row moves no
        // longer select rows here.
        if (m_columns->dataset()) disconnect(m_columns->dataset(), nullptr, this, nullptr);
    }
    m_columns = columns;
    m_view->setSourceModel(columns);
    // The delegate watches the dataset bound at this moment.
    static_cast<CellEditor *>(itemDelegate())->watch(columns ? columns->dataset() : nullptr);
    if (!columns) return;
    if (Dataset *d = columns->dataset()) {
        connect(d, &Dataset::currentRowChanged, this, &DatasetGrid::datasetRowChanged);
        connect(d, &Dataset::opened, this, [this] {
            if (m_followNewest) goToNewest();
        });
        // The grid starts on whatever row the dataset already has as current.
        datasetRowChanged(d->currentRow());
    }
    connect(columns, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followNewest) goToNewest();
    });
    fitColumns();
}

void DatasetGrid::setEditable(bool editable)
{
    m_editable = editable;
    // Double click, the edit key, typing or clicking a selected cell opens the editor.
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
}

void DatasetGrid::setRowFilter(std::function<bool(int row)> accept)
{
    static_cast<RowFilter *>(m_view)->accept = std::move(accept);
    refilter();
}

void DatasetGrid::refilter()
{
    static_cast<RowFilter *>(m_view)->refilter();
    // After the filter changes, the dataset's row is selected again, or the selection is cleared
    // if that row is now hidden.
    if (m_columns && m_columns->dataset()) datasetRowChanged(m_columns->dataset()->currentRow());
}

int DatasetGrid::viewRow(int datasetRow) const
{
    if (!m_columns || datasetRow < 0 || datasetRow >= m_columns->rowCount()) return -1;
    // A row that the filter hides maps to an invalid index, whose row is -1.
    return m_view->mapFromSource(m_columns->index(datasetRow, 0)).row();
}

void DatasetGrid::goToNewest()
{
    Dataset *d = m_columns ? m_columns->dataset() : nullptr;
    // An empty dataset has no last row to move to.
    if (!d || d->isEmpty()) return;
    try {
        d->last();
    } catch (const SqlError &e) {
        if (onError) onError(e);
    }
    // Even if the move failed, the view shows wherever the dataset now is.
    datasetRowChanged(d->currentRow());
    scrollToBottom();
}

void DatasetGrid::datasetRowChanged(int row)
{
    // Ignored while a sync is under way, so setCurrentIndex below does not send the move back to
    // the dataset through viewRowChanged.
    if (m_syncing || !m_columns) return;
    m_syncing = true;
    const int shown = viewRow(row);
    if (shown < 0) {
        selectionModel()->clearSelection();
    } else {
        // The current column is kept when moving to another row; with no current cell, column 0 is
        // used.
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex at = m_view->index(shown, col);
        setCurrentIndex(at);
        scrollTo(at);
    }
    m_syncing = false;
}

void DatasetGrid::viewRowChanged(const QModelIndex &current)
{
    if (m_syncing || !current.isValid() || !m_columns || !m_columns->dataset()) return;
    // The filter's row is mapped back to the dataset's row before moving.
    const int row = m_view->mapToSource(current).row();
    m_syncing = true;
    try {
        m_columns->dataset()->setCurrentRow(row);
    } catch (const SqlError &e) {
        if (onError) onError(e);
    }
    m_syncing = false;
    // A failed move leaves the dataset where it was; show that row again.
    if (m_columns->dataset()->currentRow() != row) datasetRowChanged(m_columns->dataset()->currentRow());
}

void DatasetGrid::setColumnWeights(const QList<int> &weights)
{
    m_weights = weights;
    // The weights alone decide the widths, so the last section must not stretch on its own.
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
    // Without weights the view keeps its own column widths.
    if (m_weights.isEmpty() || !model()) return;
    // Hidden columns take no share.
    QList<int> shown;
    int total = 0;
    // Weights beyond the column count are ignored, and columns past the weights keep their width.
    for (int i = 0; i < std::min(int(m_weights.size()), model()->columnCount()); ++i)
        if (!isColumnHidden(i)) {
            shown << i;
            total += m_weights[i];
        }
    if (total <= 0) return;
    // The last column takes what rounding leaves over, so the columns fill the width exactly.
    const int width = viewport()->width();
    int used = 0;
    for (int i : std::as_const(shown)) {
        // Example: weights {1, 2, 1}, width 401, column 1 hidden: total is 2, column 0 gets
        // 401*1/2 = 200 and column 2 gets 401 - 200 = 201.
        const int w = i == shown.last() ? width - used : width * m_weights[i] / total;
        // No column is made narrower than 10 pixels, though the computed width is still what
        // counts toward the used width.
        setColumnWidth(i, std::max(w, 10));
        used += w;
    }
}
