#pragma once

#include "dataset.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

// The cell editor of a grid whose rows are a dataset's rows. Typing in a cell holds the row in
// edit state, as the data module expects of a grid: a refresh from elsewhere then does not
// reload the grid under the open editor, and the navigator's cancel reverts the row.
// Committing the cell stores it (edit, set, post).
class HucreDuzenleyici : public QStyledItemDelegate
{
public:
    HucreDuzenleyici(Dataset &dataset, QObject *parent);

    // Told the database's message when a committed cell could not be stored.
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
