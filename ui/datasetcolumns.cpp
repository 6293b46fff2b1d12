/*
 * Maps a dataset onto a table model whose columns are added one at a time, each naming a dataset
 * field. Rows match the dataset's rows one to one: its reset, insert and remove notices are
 * forwarded as this model's own, so views see the same row numbers. Three parallel lists hold each
 * column's description, editor and icon function, and addColumn extends all three together so one
 * index is valid in each. Cells are read with dataset->value(row, field). An edit makes the row
 * current, sets the value and posts, and a refusal goes to onError.
 */
#include "datasetcolumns.h"

#include "dataset.h"
#include "sql.h"

#include <QDate>
#include <QTime>

DatasetColumns::DatasetColumns(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetColumns::setDataset(Dataset *dataset)
{
    beginResetModel();
    // Drops every connection from the old dataset so its notices no longer reach this model.
    if (m_dataset) disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this, &DatasetColumns::beginResetModel);
        connect(dataset, &QAbstractItemModel::modelReset, this, &DatasetColumns::endResetModel);
        connect(dataset, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    beginInsertRows(QModelIndex(), first, last);
                });
        connect(dataset, &QAbstractItemModel::rowsInserted, this, &DatasetColumns::endInsertRows);
        connect(dataset, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    beginRemoveRows(QModelIndex(), first, last);
                });
        connect(dataset, &QAbstractItemModel::rowsRemoved, this, &DatasetColumns::endRemoveRows);
        // A changed value may change the colours of the whole row.
        connect(dataset, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    // With no columns there is no valid index to name, so nothing is sent.
                    // Otherwise the change is widened to every column of the affected rows, since
                    // colours may depend on any field.
                    if (!m_columns.isEmpty())
                        emit dataChanged(index(topLeft.row(), 0),
                                         index(bottomRight.row(), columnCount() - 1));
                });
        // The empty reset makes views query again, so they do not keep showing rows of a dataset
        // that is gone.
        connect(dataset, &QObject::destroyed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

int DatasetColumns::addColumn(const Column &column)
{
    // The new column's index is the old count: the first column added gets 0.
    const int at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.append(column);
    // An editor of None and an empty icon keep the three lists the same length.
    m_editors.append(Editing());
    m_icons.append(Display());
    endInsertColumns();
    return at;
}

int DatasetColumns::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field) return i;
    return -1;
}

void DatasetColumns::setRowBackgrounds(const QColor &even, const QColor &odd)
{
    m_even = even;
    m_odd = odd;
    // Only the background role is announced, and nothing is sent when there are no rows.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void DatasetColumns::setEditor(int column, Editor editor, std::function<ValueList()> choices)
{
    // Out-of-range columns are ignored without any error.
    if (column < 0 || column >= m_editors.size()) return;
    m_editors[column] = {editor, std::move(choices)};
}

void DatasetColumns::setIcon(int column, Display icon)
{
    if (column < 0 || column >= m_icons.size()) return;
    m_icons[column] = std::move(icon);
}

ValueList DatasetColumns::choices(int column) const
{
    // QList::value gives a default Editing for an out-of-range column, so the result is an empty
    // list.
    const Editing e = m_editors.value(column);
    // The function is called every time, so the list reflects the source at the moment the editor
    // opens.
    return e.choices ? e.choices() : ValueList();
}

DatasetColumns::Display DatasetColumns::valueList(const ValueList &list)
{
    // The list is captured by value, so the caller's list need not outlive the column.
    return [list](const QVariant &v) { return QVariant(list.text(v)); };
}

DatasetColumns::Display DatasetColumns::dateText(const QString &format)
{
    return [format](const QVariant &v) {
        // A null value gives no display value at all instead of formatting an invalid date.
        return v.isNull() ? QVariant() : QVariant(v.toDate().toString(format));
    };
}

DatasetColumns::Display DatasetColumns::timeText(const QString &format)
{
    return [format](const QVariant &v) {
        return v.isNull() ? QVariant() : QVariant(v.toTime().toString(format));
    };
}

DatasetColumns::Display DatasetColumns::lookup(Dataset *table, const QString &keyField,
                                               const QString &resultField)
{
    // Held through a QPointer, so a destroyed table makes every lookup empty instead of reaching
    // freed memory.
    QPointer<Dataset> t(table);
    return [t, keyField, resultField](const QVariant &v) -> QVariant {
        if (!t || v.isNull()) return QVariant();
        const QString key = v.toString();
        // A linear scan on every call, so its cost grows with the size of the looked-up table for
        // each cell painted.
        for (int row = 0; row < t->count(); ++row) {
            const QVariant k = t->value(row, keyField);
            // Both sides are compared as text, so an integer 5 matches a string "5"; rows whose
            // key is null never match.
            if (!k.isNull() && k.toString() == key) return t->value(row, resultField);
        }
        return QVariant();
    };
}

int DatasetColumns::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->rowCount();
}

int DatasetColumns::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetColumns::data(const QModelIndex &index, int role) const
{
    // Guards against views asking for rows the dataset no longer has.
    if (!index.isValid() || !m_dataset || index.row() >= m_dataset->rowCount()) return QVariant();
    const Column &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        // Check columns show only the box, never the stored number.
        if (editor(index.column()) == Editor::Check) return QVariant();
        const QVariant v = m_dataset->value(index.row(), c.field);
        return c.display ? c.display(v) : v;
    }
    case Qt::CheckStateRole:
        if (editor(index.column()) != Editor::Check) return QVariant();
        return m_dataset->value(index.row(), c.field).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
        return m_dataset->value(index.row(), c.field);
    case Qt::DecorationRole:
        // m_icons has one entry per column, so at() is in range for any valid index.
        if (const Display &icon = m_icons.at(index.column()))
            return icon(m_dataset->value(index.row(), c.field));
        return QVariant();
    case Qt::ForegroundRole:
        // The colour function receives the row, not the value, so it can colour a cell by any
        // field of that row.
        return c.textColour ? c.textColour(index.row()) : QVariant();
    case Qt::BackgroundRole:
        // An invalid even colour means no alternation has been set; once it is set, both colours
        // apply.
        if (!m_even.isValid()) return QVariant();
        return index.row() % 2 == 0 ? m_even : m_odd;
    case Qt::TextAlignmentRole:
        // Vertical centring is added to any set alignment: AlignRight becomes AlignRight |
        // AlignVCenter. No alignment leaves the view's default.
        return c.alignment ? QVariant(int(c.alignment | Qt::AlignVCenter)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant DatasetColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetColumns::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A read-only dataset gives plain flags, so no cell can be edited or toggled.
    if (!index.isValid() || !m_dataset || m_dataset->isReadOnly()) return f;
    switch (editor(index.column())) {
    case Editor::None:
        return f;
    case Editor::Check:
        return f | Qt::ItemIsUserCheckable;
    default:
        return f | Qt::ItemIsEditable;
    }
}

bool DatasetColumns::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_dataset || m_dataset->isReadOnly()) return false;
    const Editor e = editor(index.column());
    QVariant v;
    // Only the role that matches the column's kind is accepted: a check column ignores the edit
    // role, and editor columns ignore the check state role.
    if (e == Editor::Check && role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? 1 : 0;
    else if (e != Editor::None && e != Editor::Check && role == Qt::EditRole)
        v = value;
    else
        return false;
    try {
        // The row is made current first so that set and post apply to the edited row.
        m_dataset->setCurrentRow(index.row());
        m_dataset->setValue(m_columns.at(index.column()).field, v);
        m_dataset->post();
    } catch (const SqlError &error) {
        if (onError) onError(error);
        // Returning false tells the view the value was not stored.
        return false;
    }
    return true;
}
