#pragma once

#include "dataset.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

// The cell editor of a grid bound to a dataset. Typing in a cell holds the row in edit state, as
// the data module expects of a grid: a reader's state update then does not reload the grid under
// the open editor, and the navigator's cancel reverts the row. Committing the cell stores it
// (edit, set, post); a refused store (a check of the dataset, a database error) is handed to
// onError with its message.
class DatasetCellEditor : public QStyledItemDelegate
{
public:
    DatasetCellEditor(Dataset &dataset, QObject *parent);

    std::function<void(const QString &message)> onError;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

private:
    Dataset &m_dataset;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_committing = false;
};
