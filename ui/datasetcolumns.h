#pragma once

#include "dataset.h"
#include "valuelist.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>

class SqlError;

// A grid's read-only view of a dataset: chosen fields in a chosen order under captions, each shown
// as it stands, through a value list or through a function; optional text colours per cell and
// alternating row backgrounds. Follows every change of the dataset.
//
// A column may be given an editor: a cell edit is then stored at once (edit, set, post), as every
// grid cell bound to the database is. A check column shows a tick for 1 and stores 1 or 0.
class DatasetColumns : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Display = std::function<QVariant(const QVariant &value)>;
    using RowColour = std::function<QVariant(int row)>;
    // Integer: a whole number from 0; Time: hours and minutes; Choice: one of the codes of a list.
    enum class Editor { None, Text, Integer, Date, Time, Choice, Check };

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
    // Makes a column editable; a Choice column offers the codes `choices` gives when its editor
    // opens (a list read from a dataset may have changed meanwhile).
    void setEditor(int column, Editor editor, std::function<ValueList()> choices = {});
    Editor editor(int column) const { return m_editors.value(column).editor; }
    // Shows an icon made of the value beside it (a state column).
    void setIcon(int column, Display icon);
    ValueList choices(int column) const;
    // A cell edit the dataset refused (the row stays in edit).
    std::function<void(const SqlError &)> onError;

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
    struct Editing {
        Editor editor = Editor::None;
        std::function<ValueList()> choices;
    };
    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    QList<Editing> m_editors;
    QList<Display> m_icons;
    QColor m_even, m_odd;
};
