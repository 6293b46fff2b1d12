#pragma once

#include "cihazkolonlari.h"

#include <QTableView>

class Dataset;

// The editable grid of the device windows over `cihaztable`: one row selected at a time, the
// columns of CihazKolonlari in their order. Typing in a cell holds the row in edit state, as the
// data module expects of a grid: a reader's state update then does not reload the grid under the
// open editor, and the navigator's cancel reverts the row. Committing the cell stores it (edit,
// set, post).
class CihazGrid : public QTableView
{
    Q_OBJECT
public:
    CihazGrid(Dataset &dataset, CihazKolonlari::Pencere pencere, QWidget *parent = nullptr);

    CihazKolonlari *kolonlar() const { return m_kolonlar; }

private:
    void arrangeColumns();

    Dataset &m_dataset;
    CihazKolonlari *m_kolonlar;
};
