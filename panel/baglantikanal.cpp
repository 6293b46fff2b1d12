#include "baglantikanal.h"

#include "clock.h"
#include "datalar.h"
#include "logging.h"
#include "panellink.h"
#include "serialline.h"
#include "tczkem.h"

#include <QDeadlineTimer>
#include <QSemaphore>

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
    m_cihazlariKapat = m_panel->cihazlariKapat();
    setObjectName(QStringLiteral("Kanal") + QString::number(m_cihazno));
    m_reader = m_panel->createReader(m_cihazno);
    bindCardEvent();
    start();
}

TBaglantiKanal::~TBaglantiKanal()
{
    if (m_kartBaglantisi) QObject::disconnect(m_kartBaglantisi);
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
    PanelLink *panel = m_panel;
    const int tag = m_reader->tag();
    if (wantText)
        m_kartBaglantisi =
            connect(m_reader.get(), &TCZKEM::OnAttTransactionEx, panel,
                    [panel, tag](const QString &enroll) { panel->AttTransactionEx(tag, enroll); });
    else
        m_kartBaglantisi = connect(m_reader.get(), &TCZKEM::OnAttTransaction, panel,
                                   [panel, tag](int enroll) { panel->AttTransaction(tag, enroll); });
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
            panel->UpdateState(cihazno, connected);
            done->release();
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
