#pragma once

#include "datasetcolumns.h"

#include <QDialog>

class Dataset;
class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class KapiAyar;
class QPlainTextEdit;
class QPushButton;

// What the serial reader windows share on the screen: the device grid on `cihaztable` (its cells
// stored at once, no deleting from the grid itself), the navigator, the window's action button,
// "Kapat" and the message area. The action button and the navigator are enabled for a user with
// program rights when the window is shown.
class CihazPenceresi : public QDialog
{
    Q_OBJECT
public:
    struct Sutun {
        QString field;
        QString caption;
        DatasetColumns::Editor editor;
    };

    CihazPenceresi(KapiAyar &mantik, Dataset &cihaztable, Dialogs &dialogs, const QList<Sutun> &sutunlar,
                   const QList<int> &genislikler, const QString &dugmeAdi, const QString &dugmeBasligi,
                   QWidget *parent = nullptr);

    DatasetGrid *gridcihaz = nullptr;
    DatasetNavigator *kapinav = nullptr;
    QPushButton *eylemDugmesi = nullptr; // "Otomatik Adresle" or "Güncelle"
    QPushButton *BitBtn1 = nullptr;      // "Kapat"
    QPlainTextEdit *mesajalani = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    KapiAyar &m_mantik;
};
