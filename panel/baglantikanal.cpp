#include "baglantikanal.h"

#include "clock.h"
#include "datalar.h"
#include "logging.h"
#include "panellink.h"
#include "serialline.h"
#include "tczkem.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <chrono>
#include <deque>

struct TBaglantiKanal::KartDamgalari {
    QMutex mutex;
    std::deque<qint64> gelis;

    static qint64 simdi()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void damgala()
    {
        QMutexLocker lock(&mutex);
        gelis.push_back(simdi());
    }
    // How long the oldest card event still queued has waited; it is taken off the queue.
    qint64 bekleme()
    {
        QMutexLocker lock(&mutex);
        if (gelis.empty()) return 0;
        const qint64 t = gelis.front();
        gelis.pop_front();
        return std::max<qint64>(simdi() - t, 0);
    }
    void bosalt()
    {
        QMutexLocker lock(&mutex);
        gelis.clear();
    }
};

TBaglantiKanal::TBaglantiKanal(PanelLink *panel, int cihazno, bool aktif, const QString &adres, int ipport,
                               int listePozisyonu)
    : m_panel(panel), m_cihazno(cihazno), m_listPozisyonu(listePozisyonu), m_adres(adres.left(20)),
      m_ipport(ipport), m_makineno(1), m_baglantiTipi(0), m_aktif(aktif)
{
    init();
}

TBaglantiKanal::TBaglantiKanal(PanelLink *panel, int cihazno, bool aktif, int makineno, int portno,
                               int baudrateKodu, int listePozisyonu)
    : m_panel(panel), m_cihazno(cihazno), m_listPozisyonu(listePozisyonu), m_portno(portno & 0xFF),
      m_baudrate(baudRateOfCode(baudrateKodu)), m_makineno(makineno), m_baglantiTipi(1), m_aktif(aktif)
{
    init();
}

void TBaglantiKanal::init()
{
    // Read once here: after terminateChannel() the thread no longer asks the window for anything.
    m_clock = m_panel->datalar()->clock();
    m_damgalar = std::make_shared<KartDamgalari>();
    m_cihazlariKapat = m_panel->cihazlariKapat();
    setObjectName(QStringLiteral("Kanal") + QString::number(m_cihazno));
    m_reader = m_panel->createReader(m_cihazno);
    bindCardEvent();
    start();
}

TBaglantiKanal::~TBaglantiKanal()
{
    if (m_kartBaglantisi) QObject::disconnect(m_kartBaglantisi);
    if (m_damgaBaglantisi) QObject::disconnect(m_damgaBaglantisi);
}

QString TBaglantiKanal::description() const
{
    const QString where = m_baglantiTipi == 0
                              ? m_adres + u':' + QString::number(m_ipport)
                              : QStringLiteral("COM%1, makine %2").arg(m_portno).arg(m_makineno);
    return QStringLiteral("Cihaz%1 (%2)").arg(m_cihazno).arg(where);
}

QString TBaglantiKanal::sdkVersionText() const
{
    QMutexLocker lock(&m_surumMutex);
    return m_sdkSurum;
}

void TBaglantiKanal::bindCardEvent()
{
    QString text;
    if (!m_reader->sdkVersion(&text)) return;
    const qint64 number = TCZKEM::versionNumber(text);
    {
        QMutexLocker lock(&m_surumMutex);
        m_sdkSurum = text;
    }
    m_sdkSurumNo.store(number);
    const bool wantText = number >= TCZKEM::TextCardVersion;
    if (m_olayBagli && wantText == m_metinOlayi.load()) return;
    // Exactly one of the two card events is bound. The reader tells its version only when the
    // link comes up, so the binding made at construction is checked again after every connect;
    // no card can arrive before that.
    if (m_kartBaglantisi) QObject::disconnect(m_kartBaglantisi);
    if (m_damgaBaglantisi) QObject::disconnect(m_damgaBaglantisi);
    m_damgalar->bosalt();
    PanelLink *panel = m_panel;
    const int tag = m_reader->tag();
    // Each card event is stamped on the reader's own thread as it comes in, before the window's
    // queued call is posted (connected first, run directly), so the window takes the stamps in
    // the order of its calls and knows how long each card has waited.
    const std::shared_ptr<KartDamgalari> d = m_damgalar;
    TCZKEM *reader = m_reader.get();
    if (wantText) {
        m_damgaBaglantisi = connect(
            reader, &TCZKEM::OnAttTransactionEx, reader, [d] { d->damgala(); }, Qt::DirectConnection);
        m_kartBaglantisi =
            connect(reader, &TCZKEM::OnAttTransactionEx, panel, [panel, tag, d](const QString &enroll) {
                panel->AttTransactionEx(tag, enroll, d->bekleme());
            });
    } else {
        m_damgaBaglantisi = connect(
            reader, &TCZKEM::OnAttTransaction, reader, [d] { d->damgala(); }, Qt::DirectConnection);
        m_kartBaglantisi = connect(reader, &TCZKEM::OnAttTransaction, panel, [panel, tag, d](int enroll) {
            panel->AttTransaction(tag, enroll, d->bekleme());
        });
    }
    m_metinOlayi.store(wantText);
    m_olayBagli = true;
}

void TBaglantiKanal::requestStop()
{
    m_durdur.store(true);
    wake();
}

void TBaglantiKanal::terminateChannel()
{
    requestInterruption();
    wake();
}

void TBaglantiKanal::wake()
{
    QMutexLocker lock(&m_beklemeMutex);
    m_bekleme.wakeAll();
}

void TBaglantiKanal::pause(QDateTime start, qint64 ms)
{
    QMutexLocker lock(&m_beklemeMutex);
    while (!ending()) {
        const QDateTime now = m_clock->now();
        // A clock set back starts the pause again rather than stretching it by the difference.
        if (now < start) start = now;
        const qint64 left = ms - start.msecsTo(now);
        if (left <= 0) return;
        // Looks at the clock at least every half second, as the ten-second pause always has.
        m_bekleme.wait(&m_beklemeMutex, QDeadlineTimer(qMin<qint64>(left, 500)));
    }
}

void TBaglantiKanal::logLink(bool bagli, bool koptu)
{
    if (bagli && (koptu || m_loglanan != 1)) {
        qCInfo(lcPanel).noquote() << description() << (m_baglandiMi ? "yeniden bağlandı" : "bağlandı");
        m_baglandiMi = true;
        m_loglanan = 1;
    } else if (!bagli && m_loglanan != 2) {
        // Logged once; the attempts every check after it are not.
        qCInfo(lcPanel).noquote() << description() << "bağlanamadı";
        m_loglanan = 2;
    }
}

bool TBaglantiKanal::connectReader()
{
    const bool ok = m_baglantiTipi == 0 ? m_reader->connectNet(m_adres, m_ipport)
                                        : m_reader->connectSerial(m_portno, m_makineno, m_baudrate);
    // The card event is bound to the window's objects, which may be going away.
    if (ok && !isInterruptionRequested()) {
        bindCardEvent();
        m_reader->registerEvents(m_makineno, 1);
    }
    return ok;
}

bool TBaglantiKanal::reportState(bool connected)
{
    auto done = std::make_shared<QSemaphore>();
    PanelLink *panel = m_panel;
    const int cihazno = m_cihazno;
    QMetaObject::invokeMethod(
        panel,
        [panel, cihazno, connected, done] {
            // The thread goes on once the state is stored, as it always has.
            panel->UpdateState(cihazno, connected, [done] { done->release(); });
        },
        Qt::QueuedConnection);
    // The window runs it soon; waiting in slices lets a window that is releasing this thread end it.
    while (!done->tryAcquire(1, 50))
        if (isInterruptionRequested()) return false;
    return true;
}

void TBaglantiKanal::run()
{
    int bildirilen = 0; // last reported state: 0 nothing yet, 1 connected, 2 not connected
    // Every reader call may take up to its time-out: a terminate request is looked at after each.
    while (!m_durdur.load()) {
        if (isInterruptionRequested()) return;
        bool bagli = m_bagli.load();
        if (m_aktif) {
            bool koptu = false;
            if (bagli) {
                int value = 0;
                m_reader->deviceInfo(m_makineno, m_baglantiTipi == 1 ? 14 : 13, &value);
                if (isInterruptionRequested()) return;
                koptu = value == 0;
                if (koptu) {
                    bagli = false;
                    qCInfo(lcPanel).noquote() << description() << "bağlantısı koptu";
                }
            }
            if (!bagli && !m_durdur.load()) {
                bagli = connectReader();
                if (isInterruptionRequested()) return;
                logLink(bagli, koptu);
            }
        } else {
            if (bagli) {
                m_reader->disconnectReader();
                qCInfo(lcPanel).noquote() << description() << "pasif: bağlantısı kapatıldı";
                if (isInterruptionRequested()) return;
            }
            bagli = false;
        }
        m_bagli.store(bagli);
        if ((bildirilen == 0 || (bildirilen == 2 && bagli) || (bildirilen == 1 && !bagli)) &&
            !m_durdur.load()) {
            if (!reportState(bagli)) return;
        }
        bildirilen = bagli ? 1 : 2;
        // The pause is counted from before the cycle count moves, so that whoever sees the count
        // move and then moves the clock on ends this pause.
        const QDateTime pauseStart = m_clock->now();
        m_dongu.fetch_add(1);
        pause(pauseStart, qint64(2 * m_duraklamaSayisi.load() - 1) * 500);
    }
    if (isInterruptionRequested()) return;
    if (m_bagli.load()) {
        if (m_cihazlariKapat)
            m_reader->shutDown(m_makineno);
        else
            m_reader->disconnectReader();
        qCInfo(lcPanel).noquote() << description()
                                  << (m_cihazlariKapat ? "kapatıldı (okuyucu kapandı)" : "kapatıldı");
    }
    if (isInterruptionRequested()) return;
    PanelLink *panel = m_panel;
    QMetaObject::invokeMethod(
        panel, [panel, self = this] { panel->channelFinished(self); }, Qt::QueuedConnection);
}
