#pragma once

#include "pdks.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <memory>

class Dialogs;
class IniFile;
class QThread;
class QWidget;
class Tdatalar;

// The PDKS link without its windows: the settings window's fields, connection test and saving
// rules ("PDKS Bağlantı Ayarları"), the source-column choice it holds, and the synchronisation
// `personelesitle` that copies new cards from the attendance database.
//
// Decided here:
// - the choice starts as the stored `kartno` when that is -1, 0, 1 or 2 (as each showing of the
//   settings window applies it), else as the window is designed, "Sicil No"; so the main window's
//   "Personelleri Eşitle" works after a restart without opening the settings;
// - a stored `kartno` that is no whole number counts as none chosen: the synchronisation stops
//   with its message until a column is chosen and saved;
// - a card without an entry date gets the day of the synchronisation; rows whose chosen source
//   value is empty are skipped; both are counted and told in a message at the end;
// - the copy runs on a thread of its own with connections of its own, reporting its progress
//   here; the personnel list is read again once at the end, in its own order.
class PdksBaglantisi : public QObject
{
    Q_OBJECT
public:
    // The four fields of the settings window.
    struct Alanlar {
        QString sunucu, kullanici, parola, veritabani;
    };

    PdksBaglantisi(Tdatalar &datalar, IniFile &ayarlar, Dialogs &dialogs, QObject *parent = nullptr);
    ~PdksBaglantisi() override;

    // The window the messages belong to.
    void setPencere(QWidget *pencere);

    // The source column: 0 "Kart No", 1 "Sicil No", 2 "Ünvanı", -1 none.
    int kaynak() const { return m_kaynak; }
    void setKaynak(int kaynak) { m_kaynak = kaynak; }
    // The list may be changed only after a successful connection test of this showing.
    bool listeEtkin() const { return m_listeEtkin; }

    // Settings window: each showing loads the fields from the file and applies the stored choice.
    Alanlar FormShow();
    // "Bağlan": tests a connection with the fields; silent when it fails.
    bool BitBtn1Click(const Alanlar &alanlar);
    // "Ayarları Kaydet": the four fields always, the choice only while connected.
    void BitBtn2Click(const Alanlar &alanlar);
    // The window closes: saves as "Ayarları Kaydet" when a test succeeded during this showing;
    // the test connection is closed in every case.
    void FormClose(const Alanlar &alanlar);
    bool bagli() const;

    // `personelesitle`: asks, connects with the settings of the file and starts the copy; returns
    // at once. False when it did not start (No, no connection, no column chosen, one running).
    bool personelesitle();
    bool calisiyor() const { return m_thread != nullptr; }
    const PdksSonucu &sonSonuc() const { return m_sonuc; }
    // Before the data module goes: stops a running copy and waits for it.
    void birak();

    static QString ilerlemeBasligi() { return QStringLiteral("Personeller PDKS ile eşitleniyor..."); }

signals:
    void esitlemeBasladi(int toplam);
    void esitlemeIlerledi(int islenen);
    // The copy ended; the personnel list is up to date and every message has been shown.
    void esitlemeBitti();

private:
    struct Calisma;
    void baglantiyiKapat();
    void bitti();

    Tdatalar &m_datalar;
    IniFile &m_ayarlar;
    Dialogs &m_dialogs;
    QPointer<QWidget> m_pencere;
    QString m_baglantiAdi;
    int m_kaynak = 1;
    bool m_listeEtkin = false;
    PdksSonucu m_sonuc;
    QDate m_gun; // of the running copy
    QThread *m_thread = nullptr;
    std::shared_ptr<Calisma> m_calisma;
};
