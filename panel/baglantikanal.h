#pragma once

#include <QDateTime>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class Clock;
class PanelLink;
class TCZKEM;

// The connection thread of one device: connects its reader, checks the link about every ten
// seconds, reconnects when it is lost, reports every change of the connection state to the window
// (UpdateState, run on the window thread while this thread waits) and closes the link in order
// when asked to stop. It never touches the database itself.
//
// Two ways to end it: requestStop() (the orderly end of the program: the link is closed, then the
// window hears that this device is finished) and terminateChannel() (the device list is read
// anew: the thread ends after the reader call it is in, without closing or reporting anything;
// the window closes the link when the thread has ended). After terminateChannel() the thread no
// longer touches the window's objects. A thread is never killed, and its object is deleted only
// once the thread has ended (PanelLink sees to both).
//
// The pause between checks is measured on the data module's clock, so a test can move a fixed
// clock on and wake the thread (wake()) instead of waiting ten real seconds.
class TBaglantiKanal : public QThread
{
    Q_OBJECT
public:
    // Both constructors run on the window thread and start the thread.
    // Network link (machine number 1).
    TBaglantiKanal(PanelLink *panel, int cihazno, bool aktif, const QString &adres, int ipport,
                   int listePozisyonu);
    // Serial link; the baud-rate code is turned into a speed (unknown codes give 0).
    TBaglantiKanal(PanelLink *panel, int cihazno, bool aktif, int makineno, int portno, int baudrateKodu,
                   int listePozisyonu);
    ~TBaglantiKanal() override;
    // "Cihaz3 (192.168.1.20:4370)" or "Cihaz3 (COM2, makine 5)": how the log names this reader.
    QString description() const;

    std::shared_ptr<TCZKEM> reader() const { return m_reader; }
    int cihazno() const { return m_cihazno; }
    int listPosition() const { return m_listPozisyonu; }
    bool isSerial() const { return m_baglantiTipi == 1; }
    int machineNumber() const { return m_makineno; }
    int baudRate() const { return m_baudrate; }
    bool isActive() const { return m_aktif; }
    bool isConnected() const { return m_bagli.load(); }

    // The pause between two cycles is 2N - 1 times 500 ms on the clock.
    void setPauseCount(int n) { m_duraklamaSayisi.store(n); }
    int pauseCount() const { return m_duraklamaSayisi.load(); }

    void requestStop();
    bool stopRequested() const { return m_durdur.load(); }
    void terminateChannel();
    // Cuts a pause short to look at the clock again (a test moved it on).
    void wake();

    // The SDK version as last read, its number, and whether the text card event is the one bound.
    QString sdkVersionText() const;
    qint64 sdkVersionNumber() const { return m_sdkSurumNo.load(); }
    bool textEventBound() const { return m_metinOlayi.load(); }
    // Cycles run so far; the count moves just before the pause after a cycle.
    int cycleCount() const { return m_dongu.load(); }

protected:
    void run() override;

private:
    void init();
    // Reads the SDK version and binds the one card event it selects (again when it changed).
    void bindCardEvent();
    bool connectReader();
    // Runs UpdateState on the window thread and waits for it; false when terminated meanwhile.
    bool reportState(bool connected);
    // Waits until the clock has moved `ms` past `start`, or a stop or terminate request comes.
    void pause(QDateTime start, qint64 ms);
    bool ending() const { return m_durdur.load() || isInterruptionRequested(); }
    // Logs the outcome of a connect when it differs from the last one logged (or the link was
    // lost meanwhile): connected, connected again, or not reachable.
    void logLink(bool bagli, bool koptu);

    PanelLink *m_panel;
    Clock *m_clock;
    bool m_cihazlariKapat;
    std::shared_ptr<TCZKEM> m_reader;
    int m_cihazno;
    std::atomic<int> m_duraklamaSayisi{10};
    int m_listPozisyonu;
    std::atomic<bool> m_durdur{false};
    QString m_adres;
    int m_ipport = 0;
    int m_portno = 0;
    int m_baudrate = 0;
    int m_makineno = 1;
    int m_baglantiTipi = 0; // 0 network, 1 serial
    bool m_aktif;
    std::atomic<bool> m_bagli{false};
    mutable QMutex m_surumMutex;
    QString m_sdkSurum;
    std::atomic<qint64> m_sdkSurumNo{0};
    std::atomic<bool> m_metinOlayi{false};
    bool m_olayBagli = false;
    QMetaObject::Connection m_kartBaglantisi;
    std::atomic<int> m_dongu{0};
    int m_loglanan = 0;        // link state last logged: 0 none, 1 connected, 2 not reachable
    bool m_baglandiMi = false; // connected at least once
    QMutex m_beklemeMutex;
    QWaitCondition m_bekleme;
};
