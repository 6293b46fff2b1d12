#include "panellink.h"

#include "baglantikanal.h"
#include "datalar.h"
#include "fonksiyonlar.h"
#include "logging.h"
#include "store/cihazlar.h"

#include <QThread>
#include <algorithm>

PanelLink::PanelLink(Tdatalar *datalar, QObject *parent) : QObject(parent), m_datalar(datalar)
{
    // Read once, before any thread starts; the threads only read these copies.
    const Ayarlar &a = datalar->ayarlar;
    m_yanit.tetiksuresi = a.tetiksuresi;
    m_yanit.izinlisesi = a.izinlisesi & 0xFF;
    m_yanit.izinsizsesi = a.izinsizsesi & 0xFF;
    m_yanit.kontoryaz = a.kontoryaz;
    m_cihazlariKapat = a.CihazlariKapat;
    // At most four writes of reader states a second, whatever the number of readers.
    m_durumZamanlayici.setSingleShot(true);
    m_durumZamanlayici.setInterval(250);
    connect(&m_durumZamanlayici, &QTimer::timeout, this, &PanelLink::durumlariYaz);
}

PanelLink::~PanelLink()
{
    m_durumZamanlayici.stop();
    // End every thread first (no thread is killed; each sees the request within one wait or call),
    // then release what they used. All of them end side by side, so one limit covers them all.
    QList<TBaglantiKanal *> kanallar(m_retiring.begin(), m_retiring.end());
    for (const Entry &e : std::as_const(m_entries))
        kanallar.append(e.kanal);
    for (TBaglantiKanal *k : std::as_const(kanallar))
        k->terminateChannel();
    const QDeadlineTimer deadline(stopLimitMs());
    for (TBaglantiKanal *k : std::as_const(kanallar))
        if (waitForThread(k, k->description(), "bağlantı", deadline)) delete k;
    for (TLogReader *r : std::as_const(m_replies))
        if (waitForThread(r, QStringLiteral("Cihaz%1").arg(r->cihazno()), "yanıt", deadline)) delete r;
    m_replies.clear();
    m_entries.clear();
    m_retiring.clear();
    m_readers.clear();
}

int PanelLink::stopLimitMs() const
{
    if (m_stopLimitMs >= 0) return m_stopLimitMs;
    // The component's own margin over a call's time-out is one second.
    const int lockWait = m_timeouts.connectMs + 4 * m_timeouts.callMs;
    return lockWait + m_timeouts.connectMs + m_timeouts.callMs + 2000;
}

void PanelLink::wakeChannels()
{
    for (const Entry &e : std::as_const(m_entries))
        e.kanal->wake();
}

bool PanelLink::waitForThread(QThread *thread, const QString &reader, const char *kind,
                              QDeadlineTimer deadline)
{
    if (thread->wait(deadline)) return true;
    qCWarning(lcPanel).noquote() << QStringLiteral(
                                        "%1: %2 iş parçacığı %3 ms içinde durmadı; bitince kendisi silinecek")
                                        .arg(reader, QString::fromUtf8(kind))
                                        .arg(stopLimitMs());
    // Nothing here waits for it any more; it goes when it has ended.
    thread->disconnect(this);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished()) thread->deleteLater();
    return false;
}

std::shared_ptr<TCZKEM> PanelLink::createReader(int cihazno)
{
    // Released on the window thread, whichever thread lets go of it last.
    std::shared_ptr<TCZKEM> reader(new TCZKEM, [](TCZKEM *z) {
        if (z->thread() == QThread::currentThread())
            delete z;
        else
            z->deleteLater();
    });
    const QString name = QStringLiteral("Cihaz") + QString::number(cihazno);
    reader->setObjectName(name);
    reader->setTag(cihazno);
    reader->setTimeouts(m_timeouts);
    m_readers.insert(name, reader);
    return reader;
}

void PanelLink::appendEntry(TBaglantiKanal *kanal, const Entry &fields)
{
    Entry e = fields;
    e.bilesenAdi = QStringLiteral("Cihaz") + QString::number(e.cihazno);
    e.baslangictaBagli = kanal->isConnected();
    e.kanal = kanal;
    e.bitti = true;
    // An ended thread is released by whoever holds it then: the list, or the retiring set.
    connect(kanal, &QThread::finished, this, [this, kanal] { channelEnded(kanal); });
    m_entries.append(e);
}

void PanelLink::CihazlaraBaglan()
{
    Dataset &t = m_datalar->cihaztable;
    for (int row = 0; row < t.count(); ++row) {
        Entry e;
        e.cihazno = t.value(row, QStringLiteral("cihazno")).toInt();
        e.baglantitipi = t.value(row, QStringLiteral("baglantitipi")).toInt();
        e.adres = t.value(row, QStringLiteral("ipadres")).toString().left(20);
        e.ipport = t.value(row, QStringLiteral("ipport")).toInt();
        e.makineno = t.value(row, QStringLiteral("makineno")).toInt();
        e.baudrate = t.value(row, QStringLiteral("baudrate")).toInt();
        e.portno = t.value(row, QStringLiteral("portno")).toInt() & 0xFF;
        const bool aktif = t.value(row, QStringLiteral("aktif")).toInt() == 1;
        if (e.cihazno < enKucukCihazno || e.cihazno > enBuyukCihazno) {
            // Its passes would be stored as another reader's: the reader is not served at all.
            const QString mesaj = QStringLiteral("Cihaz %1 kullanılamaz: cihaz numarası %2 ile %3 arasında "
                                                 "olmalıdır. Bu okuyucu bağlanmadı.")
                                      .arg(e.cihazno)
                                      .arg(enKucukCihazno)
                                      .arg(enBuyukCihazno);
            qCWarning(lcPanel).noquote() << mesaj;
            emit cihazReddedildi(e.cihazno, mesaj);
            continue;
        }
        const int position = int(m_entries.size());
        TBaglantiKanal *kanal =
            e.baglantitipi == 1
                ? new TBaglantiKanal(this, e.cihazno, aktif, e.adres, e.ipport, position)
                : new TBaglantiKanal(this, e.cihazno, aktif, e.makineno, e.portno, e.baudrate, position);
        kanal->setPauseCount(m_pauseCount);
        appendEntry(kanal, e);
    }
}

void PanelLink::CihazlariKapa()
{
    for (Entry &e : m_entries)
        e.bitti = false;
    for (const Entry &e : std::as_const(m_entries))
        e.kanal->requestStop();
}

bool PanelLink::allFinished() const
{
    for (const Entry &e : m_entries)
        if (!e.bitti) return false;
    return true;
}

void PanelLink::releaseLinks()
{
    const QList<Entry> entries = std::exchange(m_entries, {});
    for (const Entry &e : entries) {
        m_readers.remove(e.bilesenAdi);
        if (e.kanal->isFinished()) {
            // Ended in order (or terminated before): nothing uses its link any more.
            e.kanal->reader()->disconnectReader();
            delete e.kanal;
        } else {
            e.kanal->terminateChannel();
            m_retiring.insert(e.kanal);
        }
    }
}

void PanelLink::channelEnded(TBaglantiKanal *kanal)
{
    if (!m_retiring.remove(kanal)) return; // still in the list: released with it
    // It has said it is finished; the wait covers only the last steps of its ending.
    const std::shared_ptr<TCZKEM> reader = kanal->reader();
    if (waitForThread(kanal, kanal->description(), "bağlantı", QDeadlineTimer(stopLimitMs()))) delete kanal;
    // The thread was terminated without closing its link: the window closes it.
    reader->disconnectReader();
}

void PanelLink::channelFinished(TBaglantiKanal *kanal)
{
    for (Entry &e : m_entries)
        if (e.kanal == kanal) {
            e.bitti = true;
            emit cihazKapandi(e.cihazno);
            return;
        }
}

void PanelLink::Cihazagonder(int cihazno, int gecisdurum, int kalan, const QString &kartno,
                             const QString &isim)
{
    auto *r = new TLogReader(reader(QStringLiteral("Cihaz") + QString::number(cihazno)), kartno, isim,
                             gecisdurum, cihazno, kalan, m_yanit);
    m_replies.insert(r);
    connect(r, &QThread::finished, this, [this, r] {
        if (!m_replies.remove(r)) return;
        const int n = r->cihazno();
        if (waitForThread(r, QStringLiteral("Cihaz%1").arg(n), "yanıt", QDeadlineTimer(stopLimitMs())))
            delete r;
        emit yanitGonderildi(n);
    });
    r->start();
}

void PanelLink::UpdateState(int cihazno, bool connected, std::function<void()> yazildi)
{
    BekleyenDurum &b = m_bekleyenDurum[cihazno];
    b.durum = connected ? 1 : 2;
    if (yazildi) b.yazildi.append(std::move(yazildi));
    if (!m_durumZamanlayici.isActive()) m_durumZamanlayici.start();
}

void PanelLink::durumlariYaz()
{
    const QMap<int, BekleyenDurum> bekleyen = std::exchange(m_bekleyenDurum, {});
    QList<QPair<int, int>> yazilan;
    for (auto it = bekleyen.cbegin(); it != bekleyen.cend(); ++it) {
        try {
            store::cihazlar::durumYaz(m_datalar->baglanti, it.key(), it->durum);
            yazilan.append({it.key(), it->durum});
        } catch (const SqlError &e) {
            qCWarning(lcPanel).noquote() << QStringLiteral("Cihaz%1 durumu (%2) veritabanına yazılamadı: %3")
                                                .arg(it.key())
                                                .arg(it->durum)
                                                .arg(e.message());
            emit veritabaniHatasi(e.message());
        }
    }
    try {
        Dataset &t = m_datalar->cihaztable;
        if (!yazilan.isEmpty() && t.state() == Dataset::State::Browse) t.refresh();
    } catch (const SqlError &e) {
        qCWarning(lcPanel).noquote() << "cihaz listesi okunamadı:" << e.message();
        emit veritabaniHatasi(e.message());
    }
    for (const auto &[cihazno, durum] : std::as_const(yazilan))
        emit durumDegisti(cihazno, durum);
    for (const BekleyenDurum &b : bekleyen)
        for (const std::function<void()> &f : b.yazildi)
            f();
}

void PanelLink::AttTransaction(int cihazno, int EnrollNumber, qint64 beklemeMs)
{
    emit kartOkundu(cihazno, sdkKartMetni(EnrollNumber), beklemeMs);
}

void PanelLink::AttTransactionEx(int cihazno, const QString &EnrollNumber, qint64 beklemeMs)
{
    emit kartOkundu(cihazno, sdkKartMetni(EnrollNumber), beklemeMs);
}
