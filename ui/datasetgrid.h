#pragma once

#include "datasetcolumns.h"

#include <QDate>
#include <QTableView>
#include <functional>

class QSortFilterProxyModel;
class SqlError;

// A grid over DatasetColumns whose selected row is the dataset's current row, both ways.
// Read-only unless made editable, when the columns that have an editor can be edited (each cell
// stored at once). Optionally shows only the rows a filter lets through, and optionally follows
// the newest row: whenever the data changes, the last row becomes current and is scrolled into
// view.
class DatasetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DatasetGrid(QWidget *parent = nullptr);

    void setColumns(DatasetColumns *columns);
    DatasetColumns *columns() const { return m_columns; }
    void setFollowNewest(bool follow) { m_followNewest = follow; }
    // Sizes the shown columns to fill the grid's width, in proportion to these weights (call
    // fitColumns after hiding or showing one).
    void setColumnWeights(const QList<int> &weights);
    void fitColumns();
    bool followsNewest() const { return m_followNewest; }
    // Lets the user edit the columns that have an editor (check columns included).
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Shows only the dataset rows `accept` lets through (all of them when empty); refilter()
    // applies a changed condition.
    void setRowFilter(std::function<bool(int row)> accept);
    void refilter();
    // The view's row of a dataset row, -1 when it is filtered out.
    int viewRow(int datasetRow) const;
    // Called when moving the current row fails (a pending edit could not be posted).
    std::function<void(const SqlError &)> onError;
    // The date a date editor opens on for an empty cell.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void datasetRowChanged(int row);
    void viewRowChanged(const QModelIndex &current);
    void goToNewest();

    DatasetColumns *m_columns = nullptr;
    QSortFilterProxyModel *m_view = nullptr;
    bool m_followNewest = false;
    bool m_syncing = false;
    bool m_editable = false;
    QList<int> m_weights;
};
