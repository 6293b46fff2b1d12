#pragma once

#include <QDialog>

class CihazGrid;
class DatasetNavigator;
class Dialogs;
class KapiAyar;
class QPushButton;
class Tdatalar;

// "Kapı / Cihaz Ayarları": the device list with its readers' states, "Bağlan" and "Kapat". Made at
// program start and kept; closing it only hides it. What the window does lives in KapiAyar.
class TKapiAyarForm : public QDialog
{
    Q_OBJECT
public:
    TKapiAyarForm(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TKapiAyarForm() override;

    KapiAyar &kapi() { return *m_kapi; }
    // "Bağlan" only for a user whose copy drives the readers.
    void setBaglanabilir(bool baglanabilir);

    CihazGrid *gridcihaz = nullptr;
    DatasetNavigator *kapinav = nullptr;
    QPushButton *baglanbuton = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void done(int result) override;

private:
    KapiAyar *m_kapi;
};
