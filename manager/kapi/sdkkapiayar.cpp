#include "sdkkapiayar.h"

#include "datalar.h"
#include "dialogs.h"
#include "inifile.h"
#include "kartkontrol.h"
#include "readerworker.h"
#include "sdkyanit.h"
#include "serialline.h"
#include "store/cihazlar.h"
#include "store/kapiyetkileri.h"
#include "store/personel_giriscikis.h"
#include "store/personel_kartlari.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace
{

const QString bilesenOnEki = QStringLiteral("zkem");

QString bilesenAdi(int cihazno)
{
    return bilesenOnEki + QString::number(cihazno);
}

// Events of every kind the reader reports: cards and the door sensor.
constexpr int TumOlaylar = 65535;

} // namespace

SdkKapiAyar::SdkKapiAyar(Tdatalar &datalar, Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_datalar(&datalar), m_dialogs(dialogs)
{
    // The SDK version, once, from a component that is let go at once.
    {
        TCZKEM gecici;
        gecici.setObjectName(QStringLiteral("GeciciCihaz"));
        QString surum;
        if (gecici.sdkVersion(&surum)) m_sdkSurumNo = TCZKEM::versionNumber(surum);
    }
    if (const IniFile *ini = datalar.settings()) {
        const QString liste =
            ini->readString(QStringLiteral("ayarlar"), QStringLiteral("KapiCihazlari"), QString());
        const QStringList sayilar =
            liste.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
        m_hepsiSurulur = sayilar.isEmpty();
        for (const QString &s : sayilar) {
            int n = 0;
            if (parseIniInteger(s, &n)) m_surulenler.insert(n);
        }
    }
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &SdkKapiAyar::Timer1Timer);
    // The program's decided passes are answered here.
    datalar.setReaderLink(this);

    // A change of "Aktif" (any saved change of a row) is seen by the next check.
    datalar.cihaztable.listen(&Dataset::afterPost, this, [this](Dataset &) {
        if (m_datalar && m_datalar->cihazkontrol.isOpen()) m_datalar->cihazkontrol.refresh();
    });
    // A refresh held back while the user edited a row is made once the row is saved or cancelled.
    connect(&datalar.cihaztable, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state == Dataset::State::Browse && m_tazeleBekliyor) cihaztableTazele();
    });
    // Without the data module nothing is decided or stored any more: no reader reports or hands
    // back anything from now on. The workers are waited for when this object goes, while the
    // program still runs.
    connect(&datalar, &QObject::destroyed, this, [this] {
        m_timer1.stop();
        for (auto &[n, o] : m_okuyucular)
            susturVeDurdur(o);
    });
}

SdkKapiAyar::~SdkKapiAyar()
{
    m_timer1.stop();
    if (m_datalar && m_datalar->readerLink() == this) m_datalar->setReaderLink(nullptr);
    // Every worker is told first, so that their waits overlap.
    for (auto &[n, o] : m_okuyucular)
        o.isci->stop();
    m_okuyucular.clear();
}

bool SdkKapiAyar::surulur(int cihazno) const
{
    return m_hepsiSurulur || m_surulenler.contains(cihazno);
}

int SdkKapiAyar::bosCihazNo(const QList<int> &kullanilan)
{
    int n = 1;
    for (int k : kullanilan)
        if (k == n) ++n;
    return n;
}

bool SdkKapiAyar::kontrolZamani(int sayac, int beklemesuresi)
{
    // 0 (or less) switches the checks off. 1 checks every second from the third on: the rule
    // below would never check with it, which no site means by "1 second".
    if (beklemesuresi <= 0) return false;
    if (beklemesuresi == 1) return sayac >= 3;
    return sayac % beklemesuresi == 1 && sayac > beklemesuresi + 2;
}

SdkKapiAyar::Hedef SdkKapiAyar::hedef(const std::function<QVariant(const QString &)> &alan)
{
    Hedef h;
    h.seri = alan(QStringLiteral("baglantitipi")).toInt() != 1;
    h.adres = alan(QStringLiteral("ipadres")).toString();
    h.ipport = alan(QStringLiteral("ipport")).toInt();
    h.portno = alan(QStringLiteral("portno")).toInt();
    h.makineno = alan(QStringLiteral("makineno")).toInt();
    h.baud = baudRateOfCode(alan(QStringLiteral("baudrate")).toInt());
    return h;
}

std::shared_ptr<TCZKEM> SdkKapiAyar::bilesen(int cihazno) const
{
    const auto it = m_okuyucular.find(cihazno);
    return it == m_okuyucular.end() ? nullptr : it->second.isci->readerPtr();
}

QStringList SdkKapiAyar::bilesenAdlari() const
{
    QStringList l;
    for (const auto &[n, o] : m_okuyucular)
        l << o.sensor.bilesenAdi;
    return l;
}

QList<SdkKapiAyar::SensorGirdisi> SdkKapiAyar::sensorListesi() const
{
    QList<SensorGirdisi> l;
    for (const auto &[n, o] : m_okuyucular)
        l << o.sensor;
    return l;
}

int SdkKapiAyar::bekleyenIsler() const
{
    int n = 0;
    for (const auto &[cihazno, o] : m_okuyucular)
        n += o.isci->pending();
    return n;
}

SdkKapiAyar::Okuyucu &SdkKapiAyar::bilesenYap(int cihazno)
{
    auto it = m_okuyucular.find(cihazno);
    if (it != m_okuyucular.end()) return it->second;
    auto z = std::make_shared<TCZKEM>();
    z->setObjectName(bilesenAdi(cihazno));
    z->setTag(cihazno);
    z->setTimeouts(m_timeouts);
    Okuyucu &o = m_okuyucular[cihazno];
    o.isci = std::make_unique<ReaderWorker>(z);
    o.sensor = SensorGirdisi{cihazno, z->objectName().left(10), QDateTime(), 1};
    // Every reader reports its door sensor.
    const int tag = cihazno;
    o.baglantilar << connect(z.get(), &TCZKEM::OnDoor, this,
                             [this, tag](int EventType) { KapiSensorKontrol(tag, EventType); });
    QString surum;
    z->sdkVersion(&surum); // the component's own until a reader has told its version
    kartOlayiniBagla(o, surum);
    return o;
}

void SdkKapiAyar::kartOlayiniBagla(Okuyucu &o, const QString &surum)
{
    // The component raises both card events for every card; one is bound, the one the reader's
    // version selects, or each card would be decided twice.
    const bool metin = TCZKEM::versionNumber(surum) >= TCZKEM::TextCardVersion;
    if (o.kartBagli && o.metinOlayi == metin) return;
    if (o.kartBagli) disconnect(o.kartBaglantisi);
    TCZKEM *z = o.isci->readerPtr().get();
    const QString ad = z->objectName();
    if (metin)
        o.kartBaglantisi = connect(z, &TCZKEM::OnAttTransactionEx, this,
                                   [this, ad](const QString &enroll) { AttTransactionEx(ad, enroll); });
    else
        o.kartBaglantisi = connect(z, &TCZKEM::OnAttTransaction, this,
                                   [this, ad](int enroll) { AttTransaction(ad, enroll); });
    o.metinOlayi = metin;
    o.kartBagli = true;
}

void SdkKapiAyar::bilesenBirak(int cihazno)
{
    auto it = m_okuyucular.find(cihazno);
    if (it == m_okuyucular.end()) return;
    susturVeDurdur(it->second);
    // A call under way (a connect to a reader that does not answer) ends on the worker's thread.
    ReaderWorker::release(std::move(it->second.isci));
    m_okuyucular.erase(it);
}

void SdkKapiAyar::susturVeDurdur(Okuyucu &o)
{
    for (const QMetaObject::Connection &c : std::as_const(o.baglantilar))
        disconnect(c);
    disconnect(o.kartBaglantisi);
    o.isci->stop();
}

void SdkKapiAyar::okuyuculariBirak()
{
    while (!m_okuyucular.empty())
        bilesenBirak(m_okuyucular.begin()->first);
}

void SdkKapiAyar::baglan(int cihazno, const Hedef &h, Kaynak kaynak, bool sonDurumBagli)
{
    Okuyucu &o = bilesenYap(cihazno);
    // Events are registered after every link the window makes: a reader forgets them with its
    // link, and one that came back without them would never report a card again.
    const bool kaydol = kaynak == Kaynak::Kontrol || m_sdkSurumNo >= TCZKEM::TextCardVersion;
    ReaderWorker *isci = o.isci.get();
    isci->post(
        [h, kaynak, sonDurumBagli, kaydol](TCZKEM &z) {
            Sonuc s;
            // A check asks a reader believed connected first; a yes ends the work on its link.
            if (kaynak == Kaynak::Kontrol && sonDurumBagli && z.checkAlive(1)) {
                s.canli = true;
                return s;
            }
            s.bagli =
                h.seri ? z.connectSerial(h.portno, h.makineno, h.baud) : z.connectNet(h.adres, h.ipport);
            if (s.bagli && kaydol) z.registerEvents(h.makineno, TumOlaylar);
            z.sdkVersion(&s.surum);
            return s;
        },
        [this, cihazno, isci, kaynak](const Sonuc &s) { sonucIsle(cihazno, isci, kaynak, s); });
}

void SdkKapiAyar::sonucIsle(int cihazno, ReaderWorker *isci, Kaynak kaynak, const Sonuc &s)
{
    const auto it = m_okuyucular.find(cihazno);
    if (!m_datalar || it == m_okuyucular.end() || it->second.isci.get() != isci) return; // let go meanwhile
    if (s.canli) return;
    if (s.bagli) kartOlayiniBagla(it->second, s.surum);
    Tdatalar &d = *m_datalar;
    const int durum = s.bagli ? 1 : 2;
    try {
        if (kaynak != Kaynak::Kontrol) {
            store::cihazlar::durumYaz(d.baglanti, cihazno, durum);
        } else if (s.bagli) {
            store::cihazlar::baglandi(d.baglanti, cihazno);
        } else if (store::cihazlar::baglanamadi(d.baglanti, cihazno) > d.ayarlar.denemesayisi) {
            m_sorular << cihazno;
        }
        cihaztableTazele();
    } catch (const SqlError &e) {
        hata(e);
        return;
    }
    emit baglantiSonucu(cihazno, durum);
    sorulariSor();
}

void SdkKapiAyar::sorulariSor()
{
    // One question at a time: results that come in while it is open wait behind it.
    if (m_soruAcik) return;
    const bool calisiyordu = m_timer1.isActive();
    while (!m_sorular.isEmpty() && m_datalar) {
        const int cihazno = m_sorular.takeFirst();
        m_soruAcik = true;
        m_timer1.stop();
        const bool devam = m_dialogs.question(
            m_pencere, QStringLiteral("Bağlantı Problemi"),
            QString::number(cihazno) + QStringLiteral(" nolu cihaza ") +
                QString::number(m_datalar ? m_datalar->ayarlar.denemesayisi : 0) +
                QStringLiteral(
                    " defadır bağlantı kurulamıyor. Bağlantı kurulması için denemeye devam edilsin mi?"),
            Dialogs::Icon::Warning);
        m_soruAcik = false;
        if (!m_datalar) return;
        try {
            if (devam)
                store::cihazlar::denemesayisiYaz(m_datalar->baglanti, cihazno, 0);
            else
                store::cihazlar::aktifYaz(m_datalar->baglanti, cihazno, 0); // no longer retried
            cihaztableTazele();
        } catch (const SqlError &e) {
            hata(e);
        }
    }
    if (calisiyordu && !m_timer1.isActive()) timerBaslat();
}

void SdkKapiAyar::timerBaslat()
{
    // The count goes on from where it stood: the time the timer was off is not counted.
    m_sayacBasi = m_datalar->clock()->now().addMSecs(-qint64(m_sayac) * 1000);
    m_timer1.start();
}

void SdkKapiAyar::cihazlarabaglan()
{
    if (!m_datalar) return;
    Tdatalar &d = *m_datalar;
    if (d.baglanti.isOpen()) {
        okuyuculariBirak();
        try {
            Dataset &t = d.islemtable;
            t.setSql(store::cihazlar::selectText());
            t.open();
            // Every row, active or not; the timer retries only the active ones.
            for (int row = 0; row < t.count(); ++row) {
                const int cihazno = t.value(row, QStringLiteral("cihazno")).toInt();
                if (!surulur(cihazno)) continue;
                baglan(cihazno, hedef([&](const QString &f) { return t.value(row, f); }), Kaynak::Baslangic);
            }
        } catch (const SqlError &e) {
            hata(e);
        }
    }
    if (!m_timer1.isActive()) timerBaslat();
}

void SdkKapiAyar::Timer1Timer()
{
    if (!m_datalar || m_soruAcik) return;
    const int b = m_datalar->ayarlar.beklemesuresi;
    const QDateTime simdi = m_datalar->clock()->now();
    const qint64 gecen = m_sayacBasi.msecsTo(simdi) / 1000;
    if (gecen < m_sayac) {
        // The clock was set back: the count goes on from here.
        m_sayacBasi = simdi.addMSecs(-qint64(m_sayac) * 1000);
        return;
    }
    // Seconds that went by without a tick (a busy moment) are counted; at most one check runs.
    bool kontrol = false;
    bool ilk = false;
    while (m_sayac < gecen) {
        ++m_sayac;
        if (!kontrolZamani(m_sayac, b)) continue;
        kontrol = true;
        ilk = ilk || m_sayac == 2 * b + 1;
        if (m_sayac > 10000) {
            m_sayac = 2 * b + 2;
            m_sayacBasi = simdi.addMSecs(-qint64(m_sayac) * 1000);
            break;
        }
    }
    if (kontrol) kontrolEt(ilk);
}

void SdkKapiAyar::kontrolEt(bool ilk)
{
    Tdatalar &d = *m_datalar;
    try {
        Dataset &k = d.cihazkontrol;
        if (!k.isOpen()) k.open();
        k.refresh();
        for (int row = 0; row < k.count(); ++row) {
            if (k.value(row, QStringLiteral("aktif")).toInt() != 1) continue;
            const int cihazno = k.value(row, QStringLiteral("cihazno")).toInt();
            if (!surulur(cihazno)) continue;
            // Failed attempts count from the first check after the start.
            if (ilk) store::cihazlar::denemesayisiYaz(d.baglanti, cihazno, 0);
            // An active row without a component gets one, as the navigator's insert makes it.
            Okuyucu &o = bilesenYap(cihazno);
            // A reader still busy with the last check (a connect running into its time-out) is
            // asked again at the next one.
            if (o.isci->pending() > 0) continue;
            const bool bagli = k.value(row, QStringLiteral("durum")).toInt() == 1;
            baglan(cihazno, hedef([&](const QString &f) { return k.value(row, f); }), Kaynak::Kontrol, bagli);
        }
        cihaztableTazele();
    } catch (const SqlError &e) {
        hata(e);
    }
    emit kontrolBasladi(ilk);
}

void SdkKapiAyar::baglanbutonClick()
{
    if (!m_datalar) return;
    Dataset &t = m_datalar->cihaztable;
    if (!t.isOpen() || t.currentRow() < 0) return;
    // The row as it stands on the screen, typed values included.
    const int cihazno = t.value(QStringLiteral("cihazno")).toInt();
    baglan(cihazno, hedef([&](const QString &f) { return t.value(f); }), Kaynak::Bagla);
}

void SdkKapiAyar::kapinavInsert()
{
    if (!m_datalar) return;
    Tdatalar &d = *m_datalar;
    try {
        d.cihaztable.append();
        const int cihazno = bosCihazNo(store::cihazlar::numaralar(d.baglanti));
        d.cihaztable.setValue(QStringLiteral("cihazno"), cihazno);
        d.cihaztable.setValue(QStringLiteral("cihazadi"), QStringLiteral("Cihaz") + QString::number(cihazno));
        // Connected by "Bağlan" or by the timer once the row is saved.
        bilesenYap(cihazno);
    } catch (const SqlError &e) {
        hata(e);
    }
}

void SdkKapiAyar::kapinavDelete()
{
    if (!m_datalar) return;
    Tdatalar &d = *m_datalar;
    Dataset &t = d.cihaztable;
    if (!t.isOpen() || t.currentRow() < 0) return;
    if (!m_dialogs.question(m_pencere, QString(),
                            QStringLiteral("Bu cihazı silmek istediğinizden emin misiniz? "),
                            Dialogs::Icon::Warning))
        return;
    const int cihazno = t.value(QStringLiteral("cihazno")).toInt();
    try {
        store::kapiyetkileri::cihazinYetkileriniSil(d.baglanti, cihazno);
        if (d.kapiyetkitable.isOpen()) d.kapiyetkitable.refresh();
        bilesenBirak(cihazno);
        t.deleteCurrent();
    } catch (const SqlError &e) {
        hata(e);
    }
}

void SdkKapiAyar::pencereKapandi()
{
    if (!m_datalar) return;
    Dataset &t = m_datalar->cihaztable;
    if (t.state() == Dataset::State::Edit || t.state() == Dataset::State::Insert) t.cancel();
}

void SdkKapiAyar::cihaztableTazele()
{
    // Results of several readers that come in together are shown with one read of the list.
    m_tazeleBekliyor = true;
    if (m_tazelemeSirada) return;
    m_tazelemeSirada = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_tazelemeSirada = false;
            if (!m_datalar || !m_tazeleBekliyor) return;
            Dataset &t = m_datalar->cihaztable;
            if (!t.isOpen()) return;
            // A row being typed in is not reloaded under the user's hands; the refresh follows
            // its save or cancel.
            if (t.state() != Dataset::State::Browse) return;
            m_tazeleBekliyor = false;
            try {
                t.refresh();
            } catch (const SqlError &e) {
                hata(e);
            }
        },
        Qt::QueuedConnection);
}

void SdkKapiAyar::hata(const SqlError &e)
{
    // One box at a time: a box keeps its own event loop running, and a server that is gone
    // would otherwise stack one box per card and per reader.
    if (m_hataAcik) return;
    m_hataAcik = true;
    m_dialogs.sqlError(m_pencere, e);
    m_hataAcik = false;
}

void SdkKapiAyar::AttTransaction(const QString &bilesenAdi, int EnrollNumber)
{
    kartIsle(bilesenAdi, sdkKartMetni(EnrollNumber));
}

void SdkKapiAyar::AttTransactionEx(const QString &bilesenAdi, const QString &EnrollNumber)
{
    kartIsle(bilesenAdi, sdkKartMetni(EnrollNumber));
}

void SdkKapiAyar::kartIsle(const QString &bilesenAdi, const QString &kart)
{
    if (!m_datalar) return;
    // The device number: the digits after "zkem", at most four.
    const int cihazno = bilesenAdi.mid(bilesenOnEki.size(), 4).toInt();
    if (!m_datalar->ayarlar.offline) {
        try {
            kartkontrol(*m_datalar, kart, cihazno);
        } catch (const SqlError &e) {
            hata(e);
        }
    }
    emit kartIslendi(cihazno, kart);
}

void SdkKapiAyar::cihazagonder(const Pass &pass)
{
    if (!m_datalar) return;
    const auto it = m_okuyucular.find(pass.cihaz);
    if (it == m_okuyucular.end()) return; // no component for the device: nothing is sent
    Tdatalar &d = *m_datalar;
    // The card number and the name of the newest movement row (this pass's), in full.
    SdkYanit y{SdkYanit::Bicim::KapiAyar, pass.gecisdurum, pass.kartno, pass.isim, pass.kalan};
    const Dataset &h = d.harekettable;
    for (int row = h.count() - 1; row >= 0; --row) {
        if (h.value(row, QStringLiteral("cihaz")).toInt() != pass.cihaz) continue;
        y.kartno = h.value(row, QStringLiteral("kartno")).toString();
        y.isim = h.value(row, QStringLiteral("isim")).toString();
        break;
    }
    const YanitAyarlari ayarlar{d.ayarlar.tetiksuresi, d.ayarlar.izinlisesi & 0xFF,
                                d.ayarlar.izinsizsesi & 0xFF, d.ayarlar.kontoryaz};
    const int cihazno = pass.cihaz;
    it->second.isci->post([y, ayarlar](TCZKEM &z) { y.gonder(z, ayarlar); },
                          [this, cihazno] { emit yanitGonderildi(cihazno); });
    if (pass.gecisdurum == 1) gecisBekle(cihazno);
}

void SdkKapiAyar::gecisBekle(int cihazno)
{
    Tdatalar &d = *m_datalar;
    if (!d.ayarlar.SensorKontrol || d.ayarlar.offline) return;
    auto it = m_okuyucular.find(cihazno);
    if (it == m_okuyucular.end()) return;
    // The pass waits for the door: it counts once the sensor reports the door open within
    // `SensorSureAsimi` seconds. Until then it uses no credit.
    const auto g = store::personel_giriscikis::sonIzinliGecis(d.baglanti, cihazno);
    if (g.id < 0) return;
    store::personel_giriscikis::sensorDurumYaz(d.baglanti, g.id, 0);
    if (store::personel_kartlari::yemekTip(d.baglanti, g.personelId) == 1)
        store::personel_kartlari::kalankontorEkle(d.baglanti, g.personelId, 1);
    it->second.sensor.zaman = d.clock()->now();
    if (d.GirisCikisTable.isOpen() && d.GirisCikisTable.state() == Dataset::State::Browse)
        d.GirisCikisTable.refresh();
}

void SdkKapiAyar::KapiSensorKontrol(int tag, int EventType)
{
    if (!m_datalar) return;
    // Told whatever happens below, once it has happened.
    const auto bildir = qScopeGuard([this, tag, EventType] { emit kapiOlayi(tag, EventType); });
    Tdatalar &d = *m_datalar;
    if (!d.ayarlar.SensorKontrol || d.ayarlar.offline) return;
    auto it = m_okuyucular.find(tag);
    if (it == m_okuyucular.end()) return;
    SensorGirdisi &s = it->second.sensor;
    if (EventType != d.ayarlar.SensorAcik) {
        s.kapi = 1;
        return;
    }
    s.kapi = 0;
    if (!s.zaman.isValid() || s.zaman.secsTo(d.clock()->now()) > d.ayarlar.SensorSureAsimi) return;
    try {
        const auto g = store::personel_giriscikis::sonIzinliGecis(d.baglanti, s.cihazno);
        if (g.id < 0 || g.sensorDurum != 0) return;
        store::personel_giriscikis::sensorDurumYaz(d.baglanti, g.id, 1);
        if (store::personel_kartlari::yemekTip(d.baglanti, g.personelId) == 1)
            store::personel_kartlari::kalankontorEkle(d.baglanti, g.personelId, -1);
        if (d.GirisCikisTable.isOpen() && d.GirisCikisTable.state() == Dataset::State::Browse)
            d.GirisCikisTable.refresh();
    } catch (const SqlError &e) {
        hata(e);
    }
}
