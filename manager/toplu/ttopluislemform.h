#pragma once

#include "topluislem.h"

#include <QDialog>

class DateEdit;
class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class Tdatalar;

// "Toplu işlemler": meal rights and credits of many persons at once. Made for each use and shown
// modally; what it does is TopluIslem's, this only lays it out and binds it. While a run goes on
// the progress bar shows under the buttons and the window cannot be closed.
class Ttopluislemform : public QDialog
{
    Q_OBJECT
public:
    Ttopluislemform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    TopluIslem *islem() const { return m_islem; }

    QPushButton *secimbuton = nullptr;
    QCheckBox *tumpersonel = nullptr;
    QLabel *secimlabel = nullptr;
    QTabWidget *sayfalar = nullptr;
    DateEdit *tarihindendate = nullptr, *tarihinedate = nullptr;
    QComboBox *ogunsec = nullptr;
    QLineEdit *miktaredit = nullptr;
    DateEdit *tarihedit = nullptr;
    QLineEdit *kontoredit = nullptr;
    DateEdit *SilTarihinden = nullptr, *SilTarihine = nullptr;
    QComboBox *SilOgun = nullptr;
    DateEdit *KontorSilTarihEdit = nullptr;
    QLineEdit *KontorSilMiktarEdit = nullptr;
    QPushButton *islembuton = nullptr;
    QPushButton *iptalbuton = nullptr;
    QProgressBar *ilerleme = nullptr;

public slots:
    void done(int result) override;

private:
    void girdileriAl();
    void girdileriGoster();
    void secimiGoster();
    void islembutonClick();
    void basladi(int toplam);
    void bitti();

    Tdatalar &m_datalar;
    Dialogs &m_dialogs;
    TopluIslem *m_islem;
};
