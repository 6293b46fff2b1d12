#pragma once

#include "logreader.h"
#include "tczkem.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <memory>

class Tdatalar;
class TBaglantiKanal;

// The reader side of the panel window: its connection list, the reader components ("Cihaz" + device
// number), the connection and reply threads, and the window routines those threads and the pass
// records call (UpdateState, Cihazagonder, the card events). Lives on the window thread; the
// window owns it.
//
// Lifetimes: a thread object is deleted only after its thread has ended, and a component only
// after no thread uses it any more (components are shared by their connection thread and the
// reply threads of their device).
//
// Every wait for a thread is bounded by stopLimitMs(). A thread still running then is named on
// the log (category yemekhane.panel) and left to end on its own: it no longer touches this
// object, and its thread object deletes itself once it has ended.
class PanelLink : public QObject
{
    Q_OBJECT
public:
    // One entry of the connection list, in the order of the device rows.
    struct Entry {
        int cihazno = 0;
        QString bilesenAdi;
        bool baslangictaBagli = false;
        int baglantitipi = 0;
        QString adres;
        int ipport = 0;
        int makineno = 0;
        int baudrate = 0;
        int portno = 0;
        TBaglantiKanal *kanal = nullptr;
        bool bitti = true; // finished mark
    };

    // Takes the reply settings and `CihazlariKapat` from the data module's settings, once.
    explicit PanelLink(Tdatalar *datalar, QObject *parent = nullptr);
    ~PanelLink() override;

    Tdatalar *datalar() const { return m_datalar; }
    const YanitAyarlari &yanitAyarlari() const { return m_yanit; }
    bool cihazlariKapat() const { return m_cihazlariKapat; }

    // Pause count of the threads started from now on (10: about ten seconds between checks).
    void setPauseCount(int n) { m_pauseCount = n; }
    // Time-outs of the components made from now on.
    void setReaderTimeouts(const TCZKEM::Timeouts &t) { m_timeouts = t; }
    // How long a thread that was told to end may take: by default the longest one step of it can
    // last with the current time-outs (waiting for another caller of the component, then its own
    // connect and call).
    int stopLimitMs() const;
    void setStopLimit(int ms) { m_stopLimitMs = ms; }
    // Every connection thread looks at the clock again at once (a test moved a fixed clock on).
    void wakeChannels();

    // Starts one connection thread per row of `cihaztable`, active or not, in row order.
    void CihazlaraBaglan();
    // Clears every finished mark and asks every connection thread to stop in order.
    void CihazlariKapa();
    // True when every entry carries its finished mark.
    bool allFinished() const;
    // Empties the connection list. Threads that have ended are released at once; the others are
    // told to end without closing anything, and their links are closed and their components
    // released when they have ended. The window never waits for a reader here.
    void releaseLinks();

    const QList<Entry> &entries() const { return m_entries; }
    // The component of that name ("Cihaz" + device number), null when there is none.
    std::shared_ptr<TCZKEM> reader(const QString &name) const { return m_readers.value(name); }

public slots:
    // Hands a decided pass to a reply thread and returns at once.
    void Cihazagonder(int cihazno, int gecisdurum, int kalan, const QString &kartno, const QString &isim);
    // Window thread: stores the connection state of the device (1 connected, 2 not).
    void UpdateState(int cihazno, bool connected);
    // Card events of the readers, on the window thread.
    void AttTransaction(int cihazno, int EnrollNumber);
    void AttTransactionEx(int cihazno, const QString &EnrollNumber);

signals:
    // A card was presented at a reader: the window decides it (kartkontrol).
    void kartOkundu(int cihazno, const QString &kartno);
    // UpdateState stored a new state.
    void durumDegisti(int cihazno, int durum);
    // A connection thread has closed its link in order (one step of the closing progress).
    void cihazKapandi(int cihazno);
    // A reply thread has ended.
    void yanitGonderildi(int cihazno);
    // A database error of UpdateState.
    void veritabaniHatasi(const QString &mesaj);

private:
    friend class TBaglantiKanal;
    std::shared_ptr<TCZKEM> createReader(int cihazno);
    void appendEntry(TBaglantiKanal *kanal, const Entry &fields);
    // Queued from a connection thread at its orderly end.
    void channelFinished(TBaglantiKanal *kanal);
    void channelEnded(TBaglantiKanal *kanal);
    // Waits for an ended or ending thread until `deadline`; true when it has ended. Otherwise the
    // thread is named on the log and deletes itself when it ends.
    bool waitForThread(QThread *thread, const QString &reader, const char *kind, QDeadlineTimer deadline);

    Tdatalar *m_datalar;
    YanitAyarlari m_yanit;
    bool m_cihazlariKapat = false;
    int m_pauseCount = 10;
    TCZKEM::Timeouts m_timeouts;
    int m_stopLimitMs = -1; // -1: from the time-outs
    QList<Entry> m_entries;
    QHash<QString, std::shared_ptr<TCZKEM>> m_readers;
    QSet<TBaglantiKanal *> m_retiring;
    QSet<TLogReader *> m_replies;
};
