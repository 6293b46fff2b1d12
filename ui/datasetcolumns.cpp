#include "datasetcolumns.h"

#include "dataset.h"

#include <QDate>
#include <QTime>

DatasetColumns::DatasetColumns(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetColumns::setDataset(Dataset *dataset)
{
    beginResetModel();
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
                    if (!m_columns.isEmpty())
                        emit dataChanged(index(topLeft.row(), 0),
                                         index(bottomRight.row(), columnCount() - 1));
                });
        connect(dataset, &QObject::destroyed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

int DatasetColumns::addColumn(const Column &column)
{
    const int at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.append(column);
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
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

DatasetColumns::Display DatasetColumns::valueList(const ValueList &list)
{
    return [list](const QVariant &v) { return QVariant(list.text(v)); };
}

DatasetColumns::Display DatasetColumns::dateText(const QString &format)
{
    return [format](const QVariant &v) {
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
    QPointer<Dataset> t(table);
    return [t, keyField, resultField](const QVariant &v) -> QVariant {
        if (!t || v.isNull()) return QVariant();
        const QString key = v.toString();
        for (int row = 0; row < t->count(); ++row) {
            const QVariant k = t->value(row, keyField);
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
    if (!index.isValid() || !m_dataset || index.row() >= m_dataset->rowCount()) return QVariant();
    const Column &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = m_dataset->value(index.row(), c.field);
        return c.display ? c.display(v) : v;
    }
    case Qt::EditRole:
        return m_dataset->value(index.row(), c.field);
    case Qt::ForegroundRole:
        return c.textColour ? c.textColour(index.row()) : QVariant();
    case Qt::BackgroundRole:
        if (!m_even.isValid()) return QVariant();
        return index.row() % 2 == 0 ? m_even : m_odd;
    case Qt::TextAlignmentRole:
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
    if (m_editable && index.isValid() && m_dataset && !m_dataset->isReadOnly()) f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetColumns::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    const int field = m_dataset->fieldIndex(m_columns.at(index.column()).field);
    if (field < 0) return false;
    return m_dataset->setData(m_dataset->index(index.row(), field), value, role);
}
