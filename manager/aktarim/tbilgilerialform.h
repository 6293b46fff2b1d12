#pragma once

#include <QDialog>

class Bilgilerial;
class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// "Cihazdan Veri Transferi": lays out the device list, the buffer list and their controls over
// the logic of Bilgilerial and forwards the user's actions to it.
class Tbilgilerialform : public QDialog
{
    Q_OBJECT
public:
    Tbilgilerialform(Bilgilerial &bilgilerial, Dialogs &dialogs, QWidget *parent = nullptr);

    QTableView *grid1 = nullptr;
    QPushButton *Button1 = nullptr;
    QProgressBar *durumbar = nullptr;
    DatasetGrid *cxGrid1 = nullptr;
    DatasetNavigator *kapinav = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *cxButton1 = nullptr;
    QPushButton *cxButton2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sayilariGoster();

    Bilgilerial &m_bilgilerial;
    Dialogs &m_dialogs;
};
