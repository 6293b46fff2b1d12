#pragma once

#include "kodtablolari.h"

#include <QDialog>
#include <QMap>

class DatasetColumns;
class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class Tdatalar;

// The code-table window, one for the three code tables: made once at start-up and bound by each
// opener to the table it shows (see kodTablosunuAc). It keeps the binding of its last use.
class Tbolumform : public QDialog
{
    Q_OBJECT
public:
    Tbolumform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    // Binds the grid and the navigator to the table's dataset.
    void bagla(KodTablosu tablo);
    Tdatalar &datalar() const { return m_datalar; }

    DatasetGrid *kodlarview = nullptr;
    DatasetNavigator *navigator = nullptr;

private:
    Tdatalar &m_datalar;
    QMap<KodTablosu, DatasetColumns *> m_sutunlar;
};

// Opens the code-table window for a table, as every opener must: the caption, the binding, then
// the modal showing.
void kodTablosunuAc(Tbolumform &form, Dialogs &dialogs, KodTablosu tablo);
