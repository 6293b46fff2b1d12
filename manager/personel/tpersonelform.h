/*
 * Declares the personnel dialog. Its widgets are public members that stay null until the
 * constructor's private page builders set them. PersonelKartlari, reached through personel(),
 * holds the behaviour and reports back through signals that the dialog turns into visible changes.
 * done and showEvent hook closing and showing into it.
 */
#pragma once

#include "kodtablolari.h"

#include <QDialog>
#include <functional>

class Dataset;
class DateEdit;
class DatasetColumns;
class DatasetGrid;
class DatasetNavigator;
class Dialogs;
class FieldBinder;
class PersonelKartlari;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class Tdatalar;

// "Personel İşlemleri": the personnel cards with each person's meal rights, credits, door
// permissions and passes, over the data module's datasets. Made once at start-up and shown
// modally on each use; what it does is PersonelKartlari's, this only lays it out and binds it.
class Tpersonelform : public QDialog
{
    Q_OBJECT
public:
    Tpersonelform(Tdatalar &datalar, Dialogs &dialogs, QWidget *parent = nullptr);

    // Set by the constructor before any page is built.
    PersonelKartlari *personel() const { return m_personel; }

    // Left side.
    QLineEdit *aratext = nullptr;
    DatasetGrid *personelgrid = nullptr;
    DatasetNavigator *navigator = nullptr;
    QTabWidget *sayfalar = nullptr;
    // "Personel Bilgileri".
    QLineEdit *kartnoedit = nullptr;
    QLineEdit *adiedit = nullptr;
    QLineEdit *soyadiedit = nullptr;
    QComboBox *sirketcombo = nullptr;
    QComboBox *departmancombo = nullptr;
    QComboBox *bolumcombo = nullptr;
    QToolButton *sirketekle = nullptr;
    QToolButton *departmanekle = nullptr;
    QToolButton *bolumekle = nullptr;
    QLineEdit *unvanedit = nullptr;
    // Five entries, bound to ucret1 to ucret5 in that order.
    QList<QDoubleSpinBox *> ucretedit;
    DateEdit *giristarihiedit = nullptr;
    DateEdit *cikistarihiedit = nullptr;
    QLabel *sirketlabel = nullptr, *departmanlabel = nullptr, *bolumlabel = nullptr, *unvanlabel = nullptr,
           *ucretlabel = nullptr;
    QLabel *resimkutusu = nullptr;
    QPushButton *resimsec = nullptr;
    // Both start disabled and have no click handler.
    QPushButton *SilinenButon = nullptr;
    QPushButton *esitlebuton = nullptr;
    // "Geçiş Saatleri".
    DatasetGrid *girisgrid = nullptr;
    DatasetNavigator *giris_nav = nullptr;
    // "Yemek Hakedişleri".
    QSpinBox *azamihakedit = nullptr;
    QCheckBox *kontor_box = nullptr;
    QLabel *yemeklabel = nullptr;
    DatasetGrid *yemekgrid = nullptr;
    DatasetNavigator *yemeknav = nullptr;
    DatasetGrid *kontorgrid = nullptr;
    DatasetNavigator *kontornav = nullptr;
    QLabel *kalanlabel = nullptr;
    QLineEdit *kalankontoredit = nullptr;
    // "Kapı Yetkileri".
    QCheckBox *tumyetkibox = nullptr;
    DatasetGrid *kapiyetkigrid = nullptr;

public slots:
    // Returns without closing while PersonelKartlari::kapanabilir is false.
    void done(int result) override;

protected:
    // Runs the form's opening work only for shows the program starts.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *bilgiSayfasi(Tdatalar &datalar);
    QWidget *gecisSayfasi(Tdatalar &datalar, Dialogs &dialogs);
    QWidget *yemekSayfasi(Tdatalar &datalar, Dialogs &dialogs);
    QWidget *kapiSayfasi(Tdatalar &datalar);
    // Builds a navigator with the detail buttons, wired to PersonelKartlari::detayDugmesi and its
    // error handler.
    DatasetNavigator *detayNavigatoru(Dialogs &dialogs, Dataset &veri);
    void uygula();
    void resmiGoster();

    PersonelKartlari *m_personel = nullptr;
    FieldBinder *m_binder = nullptr;
    // After uygula, exactly one of these two panels is visible.
    QWidget *m_yemekpanel = nullptr;
    QWidget *m_kontorpanel = nullptr;
    // -1 until gecisSayfasi adds the sensor column.
    int m_sensorSutunu = -1;
};
