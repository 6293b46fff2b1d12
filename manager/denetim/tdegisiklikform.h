/*
 * Declares the change-trail dialog. Its widgets are public, null until the constructor creates
 * them, and it works only through a DegisiklikKayitlari held by reference.
 */
#pragma once

#include <QDialog>

class DatasetGrid;
class DegisiklikKayitlari;
class Dialogs;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The window of the change trail: the filter row, the list and the export.
class TDegisiklikform : public QDialog
{
    Q_OBJECT
public:
    TDegisiklikform(DegisiklikKayitlari &kayitlar, Dialogs &dialogs, QWidget *parent = nullptr);

    QDateEdit *baslangicEdit = nullptr;
    QDateEdit *bitisEdit = nullptr;
    QComboBox *kullaniciBox = nullptr;
    QComboBox *tabloBox = nullptr;
    QLineEdit *kartnoEdit = nullptr;
    QPushButton *listeleButton = nullptr;
    QPushButton *aktarButton = nullptr;
    QPushButton *kapatButton = nullptr;
    DatasetGrid *grid = nullptr;
    QLabel *sayiLabel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void listeleriDoldur();
    void suzgeciAl();
    void suzgeciGoster();

    // Not owned; it must outlive this dialog.
    DegisiklikKayitlari &m_kayitlar;
};
