/*
 * Runs the device-to-database transfer on behalf of the "Cihazdan Veri Transferi" window. FormShow
 * opens the buffer list and fills the device list. Button1Click copies the settings, the device
 * list and the connection settings into a lambda that runs on a new QThread with a connection of
 * its own. bitti gathers the result back on the window thread. Progress crosses threads as
 * AktarimAkisi signals, queued to lambdas that update m_cihazlar and the status bar. Sonuc is
 * shared between the thread and this object and holds the stop flag, the summary and any SqlError.
 */
#include "bilgilerial.h"

#include "clock.h"
#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "store/cihazlar.h"
#include "store/hareket_tampon.h"

#include <QThread>
#include <optional>

// Held by shared_ptr so the thread's copy keeps it alive after birak or bitti drop this object's
// share; `dur` is atomic because the window thread sets it while the transfer reads it through
// `iz.dur`.
struct Bilgilerial::Sonuc {
    std::atomic<bool> dur{false};
    AktarimOzeti ozet;
    std::optional<SqlError> hata;
};

Bilgilerial::Bilgilerial(Tdatalar &datalar, Dialogs &dialogs, const Clock &clock, QObject *parent)
    : QObject(parent), m_datalar(datalar), m_dialogs(dialogs), m_clock(clock)
{
    m_tampon.setParent(this);
    m_tampon.setSql(store::hareket_tampon::selectText());
}

Bilgilerial::~Bilgilerial()
{
    birak();
}

void Bilgilerial::birak()
{
    // Closing the buffer list and dropping its database handle lets the data module's connection
    // go even when no transfer runs.
    m_tampon.close();
    m_tampon.setDatabase(QSqlDatabase());
    if (!m_thread) return;
    // Stops at the next record; every wait inside is bounded by the reader's and the server's
    // time-outs. The transfer has a connection of its own and needs nothing of this object.
    m_sonuc->dur = true;
    // Disconnecting before the wait keeps bitti and the progress lambdas from running on this
    // object after it has already cleaned up.
    disconnect(m_thread, nullptr, this, nullptr);
    disconnect(m_akis, nullptr, this, nullptr);
    if (m_thread->wait(60000)) {
        delete m_thread;
        delete m_akis;
    } else {
        // Past the 60-second wait the thread and its signal carrier delete themselves once the
        // thread finishes, so nothing is freed while still in use.
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        connect(m_thread, &QThread::finished, m_akis, &QObject::deleteLater);
    }
    m_thread = nullptr;
    m_akis = nullptr;
    m_sonuc.reset();
    emit calismaDegisti(false);
}

// Codes come from AktarimAkisi::cihazDurumu; 0, the initial value of each row, and any other code
// give an empty text.
QString Bilgilerial::durumMetni(int durum)
{
    switch (durum) {
    case 1:
        return QStringLiteral("Bağlantı Kuruldu");
    case 2:
        return QStringLiteral("Bağlantı Kurulamadı");
    default:
        return QString();
    }
}

void Bilgilerial::setDurumbar(int deger, int ust)
{
    m_durumbarDeger = deger;
    m_durumbarUst = ust;
    emit durumbarDegisti(deger, ust);
}

void Bilgilerial::setAktif(int satir, bool aktif)
{
    // The running transfer works on a copy of the list taken at its start and reports rows by
    // position, so ticks are refused while it runs.
    if (satir < 0 || satir >= m_cihazlar.size() || calisiyor()) return;
    m_cihazlar[satir].cihaz.aktif = aktif;
    emit cihazSatiriDegisti(satir);
}

void Bilgilerial::FormShow()
{
    // Set again on every showing, because birak clears the handle.
    m_tampon.setDatabase(m_datalar.baglanti);
    if (m_tampon.isOpen())
        m_tampon.refresh();
    else
        m_tampon.open();
    // Opened again while a transfer runs: its progress and the list it reports on stay.
    if (calisiyor()) return;
    // Only the value is reset; the upper bound from the last evaluation stays.
    setDurumbar(0, m_durumbarUst);
    m_cihazlar.clear();
    Dataset &t = m_datalar.islemtable;
    t.close();
    t.setSql(store::cihazlar::selectText());
    t.open();
    for (int i = 0; i < t.count(); ++i)
        m_cihazlar.append(CihazSatiri{AktarimCihazi::fromRecord(t.record(i)), 0, 0});
    t.close();
    emit cihazlarYenilendi();
}

bool Bilgilerial::Button1Click()
{
    if (m_thread) return false;
    setDurumbar(0, m_durumbarUst);

    // `KayitYeri` is read anew for every transfer; `FileName` and the rights check hold from the
    // start of the program.
    const QString klasor = programFolder();
    const IniFile ini(m_datalar.settings() ? m_datalar.settings()->path() : settingsFilePath());
    VeriAktarimi::Ayarlar ayar = VeriAktarimi::ayarlariOku(ini, klasor);
    // These two come from the data module as read at program start rather than from the file just
    // read.
    ayar.FileName = m_datalar.ayarlar.FileName;
    ayar.Offline_HakKontrol = m_datalar.ayarlar.Offline_HakKontrol;
    QVector<AktarimCihazi> cihazlar;
    // The thread gets its own copy; the `sira` it reports is an index into this copy and so into
    // m_cihazlar, which cannot change while the transfer runs.
    for (const CihazSatiri &s : std::as_const(m_cihazlar))
        cihazlar << s.cihaz;

    auto sonuc = std::make_shared<Sonuc>();
    auto *akis = new AktarimAkisi;
    // akis lives on the window thread and is emitted from the transfer's thread, so these lambdas
    // run queued on the window thread.
    connect(akis, &AktarimAkisi::cihazDurumu, this, [this](int sira, int durum) {
        m_cihazlar[sira].durum = durum;
        emit cihazSatiriDegisti(sira);
    });
    connect(akis, &AktarimAkisi::cihazIlerleme, this, [this](int sira, int yuzde) {
        m_cihazlar[sira].transferdurumu = yuzde;
        emit cihazSatiriDegisti(sira);
    });
    connect(akis, &AktarimAkisi::degerlendirmeBasladi, this, [this](int toplam) { setDurumbar(0, toplam); });
    connect(akis, &AktarimAkisi::degerlendirmeIlerleme, this,
            [this](int islenen) { setDurumbar(islenen, m_durumbarUst); });
    connect(akis, &AktarimAkisi::uyari, this, [this](const QString &metin) {
        m_dialogs.message(m_pencere, QStringLiteral("UYARI"), metin, Dialogs::Icon::Warning);
    });

    // Everything the thread needs is captured by value, so it touches nothing of this object.
    const ConnectionSettings baglanti = m_datalar.connection;
    // The transfer's day is the day it was started.
    const QDateTime simdi = m_clock.now();
    m_thread = QThread::create([akis, sonuc, baglanti, ayar, cihazlar, simdi] {
        const auto hata = withOwnConnection(
            baglanti, QStringLiteral("aktarim-%1").arg(quintptr(akis)), [&](QSqlDatabase &db) {
                VeriAktarimi::Izleyici iz;
                iz.cihazDurumu = [akis](int sira, int durum) { emit akis->cihazDurumu(sira, durum); };
                iz.cihazIlerleme = [akis](int sira, int yuzde) { emit akis->cihazIlerleme(sira, yuzde); };
                iz.degerlendirmeBasladi = [akis](int toplam) { emit akis->degerlendirmeBasladi(toplam); };
                iz.degerlendirmeIlerleme = [akis](int islenen) { emit akis->degerlendirmeIlerleme(islenen); };
                iz.uyari = [akis](const QString &metin) { emit akis->uyari(metin); };
                // Points into Sonuc, which the captured shared_ptr keeps alive for the whole run.
                iz.dur = &sonuc->dur;
                const FixedClock saat(simdi);
                VeriAktarimi aktarim(db, ayar, saat, iz);
                try {
                    sonuc->ozet = aktarim.aktar(cihazlar);
                } catch (const SqlError &e) {
                    sonuc->hata = e;
                    sonuc->ozet = aktarim.ozet();
                }
            });
        if (hata) sonuc->hata = *hata; // the connection was refused
    });
    m_thread->setObjectName(QStringLiteral("veri-aktarimi"));
    m_akis = akis;
    m_sonuc = sonuc;
    // Queued: everything the transfer reported has arrived before this.
    connect(m_thread, &QThread::finished, this, &Bilgilerial::bitti);
    m_thread->start();
    emit calismaDegisti(true);
    return true;
}

void Bilgilerial::bitti()
{
    // `finished` is emitted before the thread has fully ended, so the wait makes the delete safe.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    delete m_akis;
    m_akis = nullptr;
    // Moving out leaves m_sonuc empty, so durdur becomes a no-op from here on.
    const std::shared_ptr<Sonuc> sonuc = std::move(m_sonuc);
    m_ozet = sonuc->ozet;
    emit calismaDegisti(false);
    try {
        m_tampon.refresh();
        // The new passes of the current card holder appear in the personnel window's list.
        if (m_datalar.GirisCikisTable.isOpen()) m_datalar.GirisCikisTable.refresh();
    } catch (const SqlError &e) {
        // A refresh error is shown only if the transfer itself reported none, so at most one
        // dialog appears.
        if (!sonuc->hata) sonuc->hata = e;
    }
    if (sonuc->hata) m_dialogs.sqlError(m_pencere, *sonuc->hata);
    emit aktarimBitti();
}

void Bilgilerial::durdur()
{
    // Does nothing when no transfer runs.
    if (m_sonuc) m_sonuc->dur = true;
}

void Bilgilerial::cxButton1Click()
{
    // The evaluation of a running transfer is still writing the buffer.
    if (calisiyor()) return;
    if (!m_dialogs.question(m_pencere, QStringLiteral("Hatalı Kayıtları Sil"),
                            QStringLiteral("Hatalı kayıtları silmek istediğinizden emin misiniz? "),
                            Dialogs::Icon::Warning))
        return;
    try {
        // The deletion runs on the data module's connection; the refresh then shows the result in
        // the buffer grid.
        store::hareket_tampon::hepsiniSil(m_datalar.baglanti);
        m_tampon.refresh();
    } catch (const SqlError &e) {
        m_dialogs.sqlError(m_pencere, e);
    }
}
