#pragma once

#include <QDialog>
#include <functional>

class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class SdkKapiAyar;
class QPushButton;
class Tdatalar;

// "Kapı / Cihaz Ayarları": the device list with its readers' states, "Bağlan" and "Kapat". Made at
// program start and kept; closing it only hides it. What the window does lives in SdkKapiAyar.
class TKapiAyarForm : public QDialog
{
    Q_OBJECT
public:
    TKapiAyarForm(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TKapiAyarForm() override;

    SdkKapiAyar &kapi() { return *m_kapi; }
    // The logged-in user's `programyetkisi`: "Bağlan" is enabled, when the window is shown, only
    // for a user whose copy drives the readers (1).
    void setProgramYetkisi(std::function<int()> yetki) { m_yetki = std::move(yetki); }

    DatasetGrid *gridcihaz = nullptr;
    DatasetNavigator *kapinav = nullptr;
    QPushButton *baglanbuton = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    SdkKapiAyar *m_kapi;
    std::function<int()> m_yetki;
};
