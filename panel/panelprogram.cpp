/*
 * Drives the panel program behind its window: tryConnect opens the database, resets the served
 * devices' states and opens their list, and retries on a timer after a failure. ilkGosterim and
 * GuncelButonClick start connection threads through PanelLink, whose card reports go to
 * kartkontrol. Closing asks every thread to stop, then a 500 ms timer polls until all have ended
 * in order and emits bitti. The flags m_connected, m_shown, m_readersStarted and m_closing decide
 * which of these steps may run.
 */
#include "panelprogram.h"

#include "datalar.h"
#include "kartkontrol.h"
#include "logging.h"
#include "panellink.h"
#include "store/cihazlar.h"

PanelProgram::PanelProgram(const PanelArgs &args, const QString &iniPath, Clock *clock, QObject *parent)
    : QObject(parent), m_args(args),
      m_ini(iniPath.isEmpty() ? settingsFilePath(QStringLiteral("Dodorodir.ini")) : iniPath)
{
    m_datalar = std::make_unique<Tdatalar>(Program::Panel, &m_ini, clock);
    // Registers this object with the data module as its ReaderLink; cihazagonder below forwards
    // each pass to PanelLink.
    m_datalar->setReaderLink(this);
    m_link = std::make_unique<PanelLink>(m_datalar.get());
    connect(m_link.get(), &PanelLink::kartOkundu, this, &PanelProgram::kartOkundu);
    // The progress is recounted from the finished marks on every orderly close, not incremented.
    connect(m_link.get(), &PanelLink::cihazKapandi, this, [this] { emit kapanisIlerledi(closedCount()); });
    m_timer1.setInterval(500);
    connect(&m_timer1, &QTimer::timeout, this, &PanelProgram::Timer1Timer);
    // Each tick rereads the ini file and retries; on success the timer stops, and if the window
    // was shown while disconnected the readers start now.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // An administrator may mend the connection settings meanwhile.
        m_ini.reload();
        QString error;
        if (!tryConnect(&error)) {
            qCDebug(lcPanel).noquote() << "veritabanına yine bağlanılamadı:" << error;
            return;
        }
        m_retry.stop();
        if (m_shown)
            ilkGosterim();
    });
}

PanelProgram::~PanelProgram()
{
    // The threads end before the data module they report to.
    m_link.reset();
    m_datalar->setReaderLink(nullptr);
}

QString PanelProgram::caption()
{
    return QStringLiteral("Dodorodir Takip Panel ") + versiyonbilgisi(QString(), QStringLiteral("FileVersion"));
}

bool PanelProgram::tryConnect(QString *error)
{
    try {
        // Any failing step returns false and leaves m_connected unset, so the retry timer keeps
        // running.
        if (!m_datalar->baglantikur(error))
            return false;
        store::cihazlar::durumSifirla(m_datalar->baglanti, m_args.devices);
        m_datalar->cihaztable.setSql(store::cihazlar::selectText(m_args.devices));
        m_datalar->cihaztable.open();
    } catch (const SqlError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    m_connected = true;
    const ConnectionSettings &c = m_datalar->connection;
    qCInfo(lcPanel).noquote() << QStringLiteral("veritabanına %1bağlanıldı (%2:%3, %4)")
                                     .arg(m_retry.isActive() ? QStringLiteral("yeniden ") : QString(), c.host)
                                     .arg(c.port)
                                     .arg(c.database);
    emit baglantiDurumu(true, QString());
    return true;
}

void PanelProgram::olustur(int retryMs)
{
    QString error;
    if (tryConnect(&error))
        return;
    const QString message = QStringLiteral("Veritabanına bağlanılamadı: %1").arg(error);
    qCWarning(lcPanel).noquote() << message
                                 << QStringLiteral("(%1 ms'de bir yeniden denenecek)").arg(retryMs);
    emit baglantiDurumu(false, message);
    m_retry.start(retryMs);
}

void PanelProgram::ilkGosterim()
{
    m_shown = true;
    // m_shown is set before the guard, so a later successful retry knows to call back here.
    if (!m_connected || m_readersStarted || m_closing)
        return;
    m_readersStarted = true;
    m_link->setPauseCount(10);
    m_link->CihazlaraBaglan();
}

void PanelProgram::GuncelButonClick()
{
    if (!m_connected || m_closing)
        return;
    try {
        // States are reset before the links are released; on a database error the current links
        // stay untouched.
        store::cihazlar::durumSifirla(m_datalar->baglanti, m_args.devices);
        m_datalar->cihaztable.refresh();
    } catch (const SqlError &e) {
        qCWarning(lcPanel).noquote() << "cihaz durumları sıfırlanamadı:" << e.message();
        emit kararHatasi(e.message());
        return;
    }
    qCInfo(lcPanel) << "bağlantılar güncelleniyor";
    // releaseLinks does not wait for running threads, so new channels start while old ones may
    // still be ending.
    m_link->releaseLinks();
    m_link->setPauseCount(10);
    m_link->CihazlaraBaglan();
    m_readersStarted = true;
}

void PanelProgram::kapanisiBaslat()
{
    if (m_closing)
        return;
    m_closing = true;
    m_retry.stop();
    qCInfo(lcPanel).noquote()
        << QStringLiteral("program kapatılıyor (%1 okuyucu)").arg(m_link->entries().size());
    emit kapanisBasladi(int(m_link->entries().size()));
    // Clears the finished marks, so allFinished stays false until each channel ends in order; with
    // no entries the first tick already emits bitti.
    m_link->CihazlariKapa();
    m_timer1.start();
}

int PanelProgram::closedCount() const
{
    int n = 0;
    for (const PanelLink::Entry &e : m_link->entries())
        if (e.bitti)
            ++n;
    return n;
}

void PanelProgram::Timer1Timer()
{
    if (!m_link->allFinished())
        return;
    m_timer1.stop();
    m_link->releaseLinks();
    qCInfo(lcPanel) << "kapandı";
    emit bitti();
}

void PanelProgram::kartOkundu(int cihazno, const QString &kartno)
{
    // Cards that arrive while closing or before a connection are dropped undecided.
    if (m_closing || !m_connected)
        return;
    try {
        kartkontrol(*m_datalar, kartno, cihazno);
        if (m_kararHatasiVar) {
            // The database is back: the error line goes.
            m_kararHatasiVar = false;
            qCInfo(lcPanel) << "veritabanı kartları yine kaydediyor";
            emit baglantiDurumu(true, QString());
        }
    } catch (const SqlError &e) {
        // The card number stays out of the log.
        qCWarning(lcPanel).noquote() << QStringLiteral(
                                            "Cihaz%1: kart karara bağlanamadı, geçiş kaydedilmedi: %2")
                                            .arg(cihazno)
                                            .arg(e.message());
        m_kararHatasiVar = true;
        emit kararHatasi(e.message());
    }
}

void PanelProgram::cihazagonder(const Pass &pass)
{
    m_link->Cihazagonder(pass.cihaz, pass.gecisdurum, pass.kalan, pass.kartno, pass.isim);
}
