#pragma once

#include "datasetcolumns.h"

#include <QTableView>
#include <functional>

class SqlError;

// A read-only grid over DatasetColumns whose selected row is the dataset's current row, both
// ways. Optionally follows the newest row: whenever the data changes, the last row becomes
// current and is scrolled into view.
class DatasetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DatasetGrid(QWidget *parent = nullptr);

    void setColumns(DatasetColumns *columns);
    DatasetColumns *columns() const { return m_columns; }
    void setFollowNewest(bool follow) { m_followNewest = follow; }
    // Sizes the columns to fill the grid's width, in proportion to these weights.
    void setColumnWeights(const QList<int> &weights);
    bool followsNewest() const { return m_followNewest; }
    // Called when moving the current row fails (a pending edit could not be posted).
    std::function<void(const SqlError &)> onError;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    void datasetRowChanged(int row);
    void viewRowChanged(const QModelIndex &current);
    void goToNewest();

    DatasetColumns *m_columns = nullptr;
    bool m_followNewest = false;
    bool m_syncing = false;
    QList<int> m_weights;
};
