#pragma once

#include "dataset.h"
#include "valuelist.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>

// A grid's read-only view of a dataset: chosen fields in a chosen order under captions, each shown
// as it stands, through a value list or through a function; optional text colours per cell and
// alternating row backgrounds. Follows every change of the dataset.
class DatasetColumns : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Display = std::function<QVariant(const QVariant &value)>;
    using RowColour = std::function<QVariant(int row)>;

    struct Column {
        QString caption;
        QString field;
        Display display;      // empty: the value as it stands
        RowColour textColour; // empty or an invalid result: the grid's own colour
        Qt::Alignment alignment = {};
    };

    explicit DatasetColumns(QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }
    int addColumn(const Column &column);
    const Column &column(int i) const { return m_columns.at(i); }
    // The column showing `field`, -1 when none.
    int columnOf(const QString &field) const;
    void setRowBackgrounds(const QColor &even, const QColor &odd);
    // Cells may be edited (unless the dataset is read-only); a value set is stored in the dataset
    // at once, and a failure leaves its message in the dataset's lastError.
    void setEditable(bool editable) { m_editable = editable; }

    // Displays.
    static Display valueList(const ValueList &list);
    static Display dateText(const QString &format);
    static Display timeText(const QString &format);
    // The `resultField` of the first row of `table` whose `keyField` equals the value.
    static Display lookup(Dataset *table, const QString &keyField, const QString &resultField);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    QColor m_even, m_odd;
    bool m_editable = false;
};
