#pragma once

#include <QDialog>

class PdksBaglantisi;
class QComboBox;
class QLineEdit;
class QPushButton;
class Thesapform;

// "PDKS Bağlantı Ayarları": the attendance database's connection, its test ("Bağlan") and the
// column that becomes the card number. Made once at start-up and shown modally on each use; what
// it does is PdksBaglantisi's, this only lays it out and binds it.
class Tpdksayarform : public QDialog
{
    Q_OBJECT
public:
    Tpdksayarform(PdksBaglantisi &pdks, QWidget *parent = nullptr);

    QLineEdit *sunucuedit = nullptr;
    QLineEdit *kullaniciedit = nullptr;
    QLineEdit *parolaedit = nullptr;
    QLineEdit *veritabaniedit = nullptr;
    QPushButton *BitBtn1 = nullptr; // "Bağlan"
    QComboBox *kartno_combo = nullptr;
    QPushButton *BitBtn2 = nullptr; // "Ayarları Kaydet"
    QPushButton *BitBtn3 = nullptr; // "Kapat"

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void alanlariGoster();
    void secimiGoster();

    PdksBaglantisi &m_pdks;
};

// Shows the synchronisation's progress in the progress window.
void pdksIlerlemesiniBagla(PdksBaglantisi &pdks, Thesapform *hesapform);
