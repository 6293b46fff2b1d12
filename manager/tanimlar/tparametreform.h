#pragma once

#include <QDialog>

class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class Parametreler;
class QCheckBox;
class Tdatalar;

// "Hesaplama Parametreleri": the meal periods, bound to the data module's `oguntable`. Made for
// one showing and destroyed after it.
class Tparametreform : public QDialog
{
    Q_OBJECT
public:
    Tparametreform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    Parametreler *parametreler() const { return m_parametreler; }

    DatasetGrid *grid = nullptr;
    DatasetNavigator *navigator = nullptr;
    // Not shown; kept for sites whose settings name it.
    QCheckBox *herzamangecbox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Parametreler *m_parametreler = nullptr;
};
