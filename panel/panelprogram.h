#pragma once

#include "inifile.h"
#include "panelargs.h"
#include "readerlink.h"

#include <QObject>
#include <QTimer>
#include <memory>

class Clock;
class PanelLink;
class Tdatalar;

// What the panel program does behind its window: opens the settings and the database, selects
// the served devices, starts and stops their connection threads, decides every card they report
// and hands the verdicts to the reply threads. The window (or the headless service) wires its
// controls to these routines.
class PanelProgram : public QObject, public ReaderLink
{
    Q_OBJECT
public:
    // Reads "Dodorodir.ini" of the program folder unless `iniPath` is given.
    explicit PanelProgram(const PanelArgs &args, const QString &iniPath = QString(), Clock *clock = nullptr,
                          QObject *parent = nullptr);
    ~PanelProgram() override;

    const PanelArgs &args() const { return m_args; }
    Tdatalar &datalar() { return *m_datalar; }
    PanelLink &link() { return *m_link; }

    // Window creation: connects the data module, sets every served device to state 0 and opens
    // the device list. When the database cannot be reached it retries every `retryMs` until it can
    // (and then connects the readers if the window was shown meanwhile).
    void olustur(int retryMs = 5000);
    bool isConnected() const { return m_connected; }
    // "Dodorodir Takip Panel " and the program's version.
    static QString caption();
    // Third line of the refusal shown for a card that could not be decided in time.
    static QString tekrarDeneyin() { return QStringLiteral("Tekrar Deneyin"); }

    // First showing of the window: connects the readers, once.
    void ilkGosterim();
    // "Bağlantıları Güncelle": every served device back to state 0, the list and the readers read anew.
    void GuncelButonClick();
    // Closing, after the user confirmed: every thread is asked to close its reader; `bitti` is
    // emitted at the first timer tick at which all have. A second request while closing is ignored.
    void kapanisiBaslat();
    bool isClosing() const { return m_closing; }
    int closedCount() const;

    // Hand-over of a decided pass to its reader's reply thread.
    void cihazagonder(const Pass &pass) override;

signals:
    // The database connection state changed; `message` says what is wrong (empty when connected).
    void baglantiDurumu(bool connected, const QString &message);
    void kapanisBasladi(int toplam);
    void kapanisIlerledi(int kapanan);
    // Every reader is closed: release everything and end the program.
    void bitti();
    // A card could not be decided (database error); the next card tries again.
    void kararHatasi(const QString &message);
    // A device row is not served (see PanelLink::cihazReddedildi).
    void cihazHatasi(const QString &message);

private:
    bool tryConnect(QString *error);
    void kartOkundu(int cihazno, const QString &kartno, qint64 beklemeMs);
    // The refusal that tells the person at the reader to present the card again.
    void tekrarDene(int cihazno, const QString &kartno);
    void Timer1Timer();

    PanelArgs m_args;
    IniFile m_ini;
    std::unique_ptr<Tdatalar> m_datalar;
    std::unique_ptr<PanelLink> m_link;
    QTimer m_timer1;
    QTimer m_retry;
    bool m_connected = false;
    bool m_shown = false;
    bool m_readersStarted = false;
    bool m_closing = false;
    bool m_kararHatasiVar = false;
};
