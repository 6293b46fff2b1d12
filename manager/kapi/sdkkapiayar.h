#pragma once

#include "readerlink.h"
#include "tczkem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class Dialogs;
class ReaderWorker;
class SqlError;
class Tdatalar;

// The door window's work without the window: the management program driving SDK readers itself.
// One reader component per device ("zkem" + device number), connected after the login, checked
// and reconnected on the window's timer, its card events decided with kartkontrol and answered
// with the door window's reply; the window's own insert and delete of device rows; the door
// sensor's confirmation of passes.
//
// The window thread never waits for a reader: every connect, check and reply runs on a worker
// thread of the reader (ReaderWorker), and its result comes back to the window thread, where
// every decision and every database statement is made.
class SdkKapiAyar : public QObject, public ReaderLink
{
    Q_OBJECT
public:
    // One entry per reader component: which pass the door sensor may confirm.
    struct SensorGirdisi {
        int cihazno = 0;
        QString bilesenAdi;
        // The moment of the last allowed pass answered at the reader; invalid until then.
        QDateTime zaman;
        // 0 after a door-open event, 1 when made and after any other door event.
        quint8 kapi = 1;
    };

    // Becomes the data module's reader link.
    SdkKapiAyar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent = nullptr);
    // Lets go of every reader; waits for calls under way, which the components' time-outs bound.
    ~SdkKapiAyar() override;

    // The window the boxes belong to.
    void setPencere(QWidget *pencere) { m_pencere = pencere; }
    // Time-outs of the components made from now on.
    void setReaderTimeouts(const TCZKEM::Timeouts &t) { m_timeouts = t; }

    // The SDK version number read when the window was made.
    qint64 sdkSurumNo() const { return m_sdkSurumNo; }
    // Whether this copy drives the device: setting `KapiCihazlari` (section `ayarlar`) lists the
    // device numbers it drives; without the key, every device.
    bool surulur(int cihazno) const;

    // Connects every device row's reader and starts the timer (after the login of a user with
    // program rights).
    void cihazlarabaglan();
    // Every second while on: the reconnect checks every `beklemesuresi` seconds.
    void Timer1Timer();
    QTimer &Timer1() { return m_timer1; }
    // Seconds counted since the timer first started (what the check schedule counts).
    int sayac() const { return m_sayac; }

    // "Bağlan": connects the reader of the current row of `cihaztable`.
    void baglanbutonClick();
    // The navigator's insert and delete, done by the window.
    void kapinavInsert();
    void kapinavDelete();
    // The window is closed: an unsaved edit of the device list is cancelled.
    void pencereKapandi();

    // The reply to a decided pass, sent by the reader's worker.
    void cihazagonder(const Pass &pass) override;
    // Card events of the component named `bilesenAdi`.
    void AttTransaction(const QString &bilesenAdi, int EnrollNumber);
    void AttTransactionEx(const QString &bilesenAdi, const QString &EnrollNumber);
    // Door event of the component tagged `tag`.
    void KapiSensorKontrol(int tag, int EventType);

    // The component "zkem" + device number; null when there is none.
    std::shared_ptr<TCZKEM> bilesen(int cihazno) const;
    QStringList bilesenAdlari() const;
    // The sensor entries in device order.
    QList<SensorGirdisi> sensorListesi() const;
    // Calls to readers given out and not yet come back.
    int bekleyenIsler() const;

    // The smallest positive device number not in `kullanilan` (ascending).
    static int bosCihazNo(const QList<int> &kullanilan);
    // Whether the reconnect check runs at this count of seconds.
    static bool kontrolZamani(int sayac, int beklemesuresi);

signals:
    // The result of a connect or check of the reader is stored (1 connected, 2 not).
    void baglantiSonucu(int cihazno, int durum);
    // A reconnect check has given its calls out.
    void kontrolBasladi(bool ilk);
    // A reply has been sent to the reader.
    void yanitGonderildi(int cihazno);
    // A card event was decided, or ignored while `offline` is on.
    void kartIslendi(int cihazno, const QString &kart);
    // A door event of the reader was looked at.
    void kapiOlayi(int cihazno, int EventType);

private:
    // Where a row connects to, read once on the window thread.
    struct Hedef {
        bool seri = false;
        QString adres;
        int ipport = 0;
        int portno = 0;
        int makineno = 1;
        int baud = 0;
    };
    struct Sonuc {
        bool canli = false; // the liveness question said yes
        bool bagli = false; // a connect said yes
        QString surum;      // the SDK version the reader gave
    };
    enum class Kaynak { Baslangic, Bagla, Kontrol };
    struct Okuyucu {
        std::unique_ptr<ReaderWorker> isci;
        QList<QMetaObject::Connection> baglantilar;
        QMetaObject::Connection kartBaglantisi;
        bool metinOlayi = false;
        bool kartBagli = false;
        SensorGirdisi sensor;
    };

    static Hedef hedef(const std::function<QVariant(const QString &)> &alan);
    Okuyucu &bilesenYap(int cihazno);
    void kartOlayiniBagla(Okuyucu &o, const QString &surum);
    void bilesenBirak(int cihazno);
    // No more events or results from the reader; its worker ends after the call under way.
    void susturVeDurdur(Okuyucu &o);
    void okuyuculariBirak();
    void baglan(int cihazno, const Hedef &h, Kaynak kaynak, bool sonDurumBagli = false);
    void sonucIsle(int cihazno, ReaderWorker *isci, Kaynak kaynak, const Sonuc &s);
    void kontrolEt(bool ilk);
    void sorulariSor();
    void timerBaslat();
    void kartIsle(const QString &bilesenAdi, const QString &kart);
    void gecisBekle(int cihazno);
    // Re-reads `cihaztable` soon, once for many requests, and never under a row being edited.
    void cihaztableTazele();
    void hata(const SqlError &e);

    QPointer<Tdatalar> m_datalar;
    Dialogs &m_dialogs;
    QPointer<QWidget> m_pencere;
    TCZKEM::Timeouts m_timeouts;
    qint64 m_sdkSurumNo = 0;
    QSet<int> m_surulenler;
    bool m_hepsiSurulur = true;
    std::map<int, Okuyucu> m_okuyucular; // by device number
    QTimer m_timer1;
    int m_sayac = 0;
    QDateTime m_sayacBasi; // the moment the count of seconds is 0
    QList<int> m_sorular;  // devices whose retry question is due
    bool m_soruAcik = false;
    bool m_hataAcik = false;
    bool m_tazeleBekliyor = false; // a refresh is owed
    bool m_tazelemeSirada = false; // and queued
};
