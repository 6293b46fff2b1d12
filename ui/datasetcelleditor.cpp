/*
 * Keeps a dataset's row in edit state for as long as a grid cell editor is open. Opening an editor
 * moves the dataset to the cell's row and starts the edit. Committing hands the value to the base
 * delegate while a flag is set, so the state change caused by storing does not close the editor.
 * Destroying the editor cancels whatever is still in edit. A switch to browse from anywhere else
 * closes the open editor and drops its text.
 */
#include "datasetcelleditor.h"

#include <QScopedValueRollback>

DatasetCellEditor::DatasetCellEditor(Dataset &dataset, QObject *parent)
    : QStyledItemDelegate(parent), m_dataset(dataset)
{
    connect(&dataset, &Dataset::stateChanged, this, [this](Dataset::State state) {
        // Cancelled from the navigator while typing: the editor goes without storing its text.
        if (state == Dataset::State::Browse && m_editor && !m_committing)
            emit closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
    });
}

QWidget *DatasetCellEditor::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    try {
        m_dataset.setCurrentRow(index.row());
        m_dataset.edit();
    } catch (const SqlError &) {
        // A failed move or edit opens no editor, so the cell stays as it was.
        return nullptr;
    }
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void DatasetCellEditor::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    const QScopedValueRollback committing(m_committing, true);
    QStyledItemDelegate::setModelData(editor, model, index);
    if (!m_dataset.lastError().isEmpty() && onError) onError(m_dataset.lastError());
}

void DatasetCellEditor::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor) m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
    // Closed without storing (Escape): the row leaves edit state as it was.
    if (m_dataset.state() == Dataset::State::Edit) m_dataset.cancel();
}
