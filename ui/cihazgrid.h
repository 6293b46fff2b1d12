#pragma once

#include "cihazkolonlari.h"

#include <QTableView>

class Dataset;

// The editable grid of the SDK device windows over `cihaztable`: one row selected at a time, the
// columns of CihazKolonlari in their order, cells edited through DatasetCellEditor.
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
