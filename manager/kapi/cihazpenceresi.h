#pragma once

#include "cihazizgarasi.h"

#include <QDialog>

class Dataset;
class DatasetNavigator;
class Dialogs;
class KapiAyar;
class QPlainTextEdit;
class QPushButton;

// What the serial reader windows share on the screen: the device grid on `cihaztable` (no
// deleting from the grid itself), the navigator, the window's action button, "Kapat" and the
// message area. The action button and the navigator are enabled for a user with program rights
// when the window is shown.
class CihazPenceresi : public QDialog
{
    Q_OBJECT
public:
    CihazPenceresi(KapiAyar &mantik, Dataset &cihaztable, Dialogs &dialogs,
                   const QList<CihazIzgarasi::Sutun> &sutunlar, const QString &dugmeAdi,
                   const QString &dugmeBasligi, QWidget *parent = nullptr);

    CihazIzgarasi *gridcihaz = nullptr;
    DatasetNavigator *kapinav = nullptr;
    QPushButton *eylemDugmesi = nullptr; // "Otomatik Adresle" or "Güncelle"
    QPushButton *BitBtn1 = nullptr;      // "Kapat"
    QPlainTextEdit *mesajalani = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    KapiAyar &m_mantik;
};
