#include "baglantikanal.h"

#include "panellink.h"
#include "serialline.h"
#include "tczkem.h"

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
    setObjectName(QStringLiteral("Kanal") + QString::number(m_cihazno));
    m_reader = m_panel->createReader(m_cihazno);
    bindCardEvent();
    start();
}

TBaglantiKanal::~TBaglantiKanal()
{
    terminateChannel();
    wait();
    if (m_kartBaglantisi) QObject::disconnect(m_kartBaglantisi);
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

void TBaglantiKanal::pause500()
{
    QMutexLocker lock(&m_beklemeMutex);
    if (m_durdur.load() || isInterruptionRequested()) return;
    m_bekleme.wait(&m_beklemeMutex, 500);
}

bool TBaglantiKanal::connectReader()
{
    const bool ok = m_baglantiTipi == 0 ? m_reader->connectNet(m_adres, m_ipport)
                                        : m_reader->connectSerial(m_portno, m_makineno, m_baudrate);
    if (ok) {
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
    while (!m_durdur.load()) {
        if (isInterruptionRequested()) return;
        bool bagli = m_bagli.load();
        if (m_aktif) {
            if (bagli) {
                int value = 0;
                m_reader->deviceInfo(m_makineno, m_baglantiTipi == 1 ? 14 : 13, &value);
                if (value == 0) bagli = false;
            }
            if (!bagli && !m_durdur.load()) bagli = connectReader();
        } else {
            if (bagli) m_reader->disconnectReader();
            bagli = false;
        }
        m_bagli.store(bagli);
        if ((bildirilen == 0 || (bildirilen == 2 && bagli) || (bildirilen == 1 && !bagli)) &&
            !m_durdur.load()) {
            if (!reportState(bagli)) return;
        }
        bildirilen = bagli ? 1 : 2;
        m_dongu.fetch_add(1);
        const int waits = 2 * m_duraklamaSayisi.load() - 1;
        for (int i = 0; i < waits && !m_durdur.load(); ++i) {
            pause500();
            if (isInterruptionRequested()) return;
        }
    }
    if (m_bagli.load()) {
        if (m_panel->cihazlariKapat())
            m_reader->shutDown(m_makineno);
        else
            m_reader->disconnectReader();
    }
    PanelLink *panel = m_panel;
    QMetaObject::invokeMethod(
        panel, [panel, self = this] { panel->channelFinished(self); }, Qt::QueuedConnection);
}
