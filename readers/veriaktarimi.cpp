#include "veriaktarimi.h"

#include "ayarlar.h"
#include "clock.h"
#include "inifile.h"
#include "fonksiyonlar.h"
#include "serialline.h"
#include "sql.h"
#include "store/hareket_tampon.h"
#include "store/personel_giriscikis.h"
#include "store/personel_kartlari.h"
#include "store/yemek_haklari.h"
#include "store/yemek_ogun.h"
#include "tczkem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace
{

using store::hareket_tampon::Satir;

const QString zeroDate = QStringLiteral("0000-00-00");

// A log line's date and time as one number that orders like the moment, 0 when the line holds no
// valid date and time. Read from the items (device, user, state, date, time), so that a state
// number of more than one digit does not shift them.
qint64 zaman(const QString &line)
{
    if (line.isEmpty()) return 0;
    const QString tarih = parcaal2(line, QStringLiteral(","), QStringLiteral(" "), 3);
    const QString saat = parcaal2(line, QStringLiteral(","), QStringLiteral(" "), 4);
    const QStringList d = QString(tarih).replace(u'.', u'/').split(u'/');
    const QStringList t = saat.split(u':');
    if (d.size() != 3 || t.size() < 2) return 0;
    bool ok[5];
    const int y = d[0].toInt(&ok[0]), mo = d[1].toInt(&ok[1]), day = d[2].toInt(&ok[2]);
    const int h = t[0].toInt(&ok[3]), mi = t[1].toInt(&ok[4]);
    if (!std::all_of(ok, ok + 5, [](bool b) { return b; })) return 0;
    if (!QDate(y, mo, day).isValid() || !QTime::isValid(h, mi, 0)) return 0;
    return qint64(y) * 100000000 + mo * 1000000 + day * 10000 + h * 100 + mi;
}

// What makes two log lines the same record: device, user and moment (the state does not count).
QString logAnahtari(const QString &line)
{
    const qint64 z = zaman(line);
    if (z == 0) return QString();
    const QString sep = QStringLiteral(",");
    const QString blank = QStringLiteral(" ");
    return QStringLiteral("%1|%2|%3")
        .arg(parcaal2(line, sep, blank, 0).toInt())
        .arg(parcaal2(line, sep, blank, 1).toLongLong())
        .arg(z);
}

QString tamponAnahtari(const Satir &s)
{
    return s.kartno + u'|' + s.tarih + u'|' + s.saat + u'|' + QString::number(s.cihaz);
}

// A value as a signed one-byte column keeps it.
int tinyint(qint64 v)
{
    return int(std::clamp<qint64>(v, -128, 127));
}

// A time text "hh:mm:ss" (hours may exceed 24, a sign may lead) as seconds; nullopt for none.
std::optional<qint64> saniye(const QString &text)
{
    if (text.isEmpty()) return std::nullopt;
    const bool negative = text.startsWith(u'-');
    const QStringList p = (negative ? text.mid(1) : text).split(u':');
    if (p.size() != 3) return std::nullopt;
    const qint64 s = p[0].toLongLong() * 3600 + p[1].toLongLong() * 60 + p[2].toLongLong();
    return negative ? -s : s;
}

// A stored date that refuses nothing: null and the zero date.
bool tarihVar(const QString &tarih)
{
    return !tarih.isEmpty() && tarih != zeroDate;
}

bool dosyaSenkron(QFile &f)
{
    return f.flush() && ::fsync(f.handle()) == 0;
}

void klasorSenkron(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The lines of a text file without their ends; a missing file reads as none.
QStringList satirlariOku(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = true;
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    QStringList lines = QString::fromLatin1(f.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
    return lines;
}

QByteArray satirMetni(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += l.toLatin1();
        out += "\r\n";
    }
    return out;
}

} // namespace

struct VeriAktarimi::Kayit {
    qint64 kullanici = 0;
    int durum = 0;
    int yil = 0, ay = 0, gun = 0, saat = 0, dakika = 0;
};

AktarimCihazi AktarimCihazi::fromRecord(const QSqlRecord &r)
{
    AktarimCihazi c;
    c.id = r.value(QStringLiteral("id")).toLongLong();
    // A row from before the upgrade has no `aktif`: every reader counts as active.
    const QVariant aktif = r.value(QStringLiteral("aktif"));
    c.aktif = aktif.isNull() || aktif.toInt() == 1;
    c.cihazadi = r.value(QStringLiteral("cihazadi")).toString();
    c.cihazno = r.value(QStringLiteral("cihazno")).toInt();
    c.makineno = r.value(QStringLiteral("makineno")).toInt();
    c.baglantitipi = r.value(QStringLiteral("baglantitipi")).toInt();
    c.portno = r.value(QStringLiteral("portno")).toInt();
    c.baudrate = r.value(QStringLiteral("baudrate")).toInt();
    c.ipadres = r.value(QStringLiteral("ipadres")).toString();
    c.ipport = r.value(QStringLiteral("ipport")).toInt();
    return c;
}

QString AktarimCihazi::baglantisekli() const
{
    if (baglantitipi == 1)
        return QStringLiteral("IP Adres: %1   Port: %2").arg(ipadres).arg(ipport);
    return QStringLiteral("Mak.No: %1   /Port: COM%2  /B.rate: %3").arg(makineno).arg(portno).arg(baudMetni(baudrate));
}

QString baudMetni(int kod)
{
    const int hiz = baudRateOfCode(kod);
    return hiz ? QString::number(hiz) : QString();
}

int AktarimOzeti::reddedilenToplam() const
{
    int n = 0;
    for (int c : reddedilen)
        n += c;
    return n;
}

QString VeriAktarimi::hataMetni(int hata)
{
    switch (hata) {
    case TanimsizKart:
        return QStringLiteral("Tanımsız Kart");
    case IseBaslamadanOnce:
        return QStringLiteral("Personelin işe başlangıç tarihinden önce kart basılmış");
    case AyrildiktanSonra:
        return QStringLiteral("Personelin işten ayrılış tarihinden sonra kart basılmış");
    case OgunYok:
        return QStringLiteral("Giriş saati herhangi bir öğüne denk gelmiyor");
    case HakYok:
        return QStringLiteral("Yeterli Giriş Hakkı Yok");
    case IleriTarih:
        return QStringLiteral("Kayıt tarihi bugünün tarihinden sonra");
    default:
        return QString();
    }
}

QString VeriAktarimi::yedekKlasoruMesaji()
{
    return QStringLiteral("Yedekler klasörü oluşturulamıyor. Lütfen Dodorodir klasörü içinde yedekler adında "
                          "bir klasör oluşturun.");
}

VeriAktarimi::Ayarlar VeriAktarimi::ayarlariOku(const IniFile &ini, const QString &programKlasoru)
{
    Ayarlar a;
    a.programKlasoru = programKlasoru;
    a.FileName = ini.readString(QStringLiteral("ayarlar"), QStringLiteral("FileName"),
                                varsayilanKayitDosyasi(programKlasoru));
    a.KayitYeri = ini.readString(QStringLiteral("Ayarlar"), QStringLiteral("KayitYeri"),
                                 varsayilanKayitDosyasi(programKlasoru));
    a.Offline_HakKontrol = ini.readBool(QStringLiteral("ayarlar"), QStringLiteral("Offline_HakKontrol"), false);
    return a;
}

QString VeriAktarimi::kayitDosyasi(const QString &fileName, const QString &programKlasoru)
{
    return parcasay(fileName, QStringLiteral("/")) < 2 ? varsayilanKayitDosyasi(programKlasoru) : fileName;
}

VeriAktarimi::VeriAktarimi(const QSqlDatabase &db, Ayarlar ayarlar, const Clock &clock, Izleyici izleyici)
    : m_db(db), m_ayarlar(std::move(ayarlar)), m_clock(clock), m_izleyici(std::move(izleyici))
{
}

VeriAktarimi::VeriAktarimi(const QSqlDatabase &db, Ayarlar ayarlar, const Clock &clock)
    : VeriAktarimi(db, std::move(ayarlar), clock, Izleyici())
{
}

void VeriAktarimi::uyar(const QString &metin)
{
    m_ozet.uyarilar << metin;
    if (m_izleyici.uyari) m_izleyici.uyari(metin);
}

AktarimOzeti VeriAktarimi::aktar(TCZKEM &zkem, const QVector<AktarimCihazi> &cihazlar)
{
    m_ozet = AktarimOzeti();
    for (int sira = 0; sira < cihazlar.size() && !durduruldu(); ++sira) {
        const AktarimCihazi &c = cihazlar[sira];
        if (!c.aktif) continue;
        const bool bagli = c.baglantitipi == 1
                               ? zkem.connectNet(c.ipadres, c.ipport)
                               : zkem.connectSerial(c.portno, c.makineno, baudRateOfCode(c.baudrate));
        if (m_izleyici.cihazDurumu) m_izleyici.cihazDurumu(sira, bagli ? 1 : 2);
        if (!bagli) {
            CihazSonucu s;
            s.cihazno = c.cihazno;
            s.hata = QStringLiteral("Bağlantı Kurulamadı");
            m_ozet.cihazlar << s;
            continue;
        }
        m_ozet.cihazlar << bilgilerial(zkem, c, sira);
    }
    zkem.disconnectReader();
    if (durduruldu()) {
        // The log file keeps what was fetched; the next transfer loads it.
        m_ozet.durduruldu = true;
        return m_ozet;
    }
    veritabaninaisle();
    const QString log = kayitDosyasi(m_ayarlar.FileName, m_ayarlar.programKlasoru);
    if (!QFile::exists(log)) {
        QFile f(log);
        f.open(QIODevice::WriteOnly);
    }
    m_ozet.durduruldu = durduruldu();
    return m_ozet;
}

CihazSonucu VeriAktarimi::bilgilerial(TCZKEM &zkem, const AktarimCihazi &cihaz, int sira)
{
    CihazSonucu s;
    s.cihazno = cihaz.cihazno;
    s.bagli = true;
    QDir klasor(m_ayarlar.programKlasoru);
    if (!klasor.mkpath(QStringLiteral("yedekler"))) {
        s.hata = yedekKlasoruMesaji();
        uyar(s.hata);
        return s;
    }

    QElapsedTimer timer;
    timer.start();
    const int m = cihaz.makineno;
    const bool metin = zkem.displayKind(1);
    int toplam = 0;
    if (!zkem.readLog(m) || !zkem.logCount(m, 6, &toplam)) {
        s.hata = QStringLiteral("Cihazın kayıtları okunamadı");
        m_ozet.fetchMs += timer.elapsed();
        return s;
    }
    s.toplam = toplam;
    QVector<Kayit> kayitlar;
    kayitlar.reserve(std::max(toplam, 0));
    int yuzde = -1;
    for (;;) {
        if (durduruldu()) break;
        if (metin) {
            QString kullanici;
            std::array<int, 9> v{};
            if (!zkem.fetchRecordText(m, &kullanici, &v)) break;
            ++s.okunan;
            bool ok = false;
            const qint64 n = kullanici.trimmed().toLongLong(&ok);
            // Records of no user ("0", or not a number) are not written.
            if (ok && n > 0) kayitlar.append(Kayit{n, v[1], v[2], v[3], v[4], v[5], v[6]});
        } else {
            std::array<int, 10> v{};
            if (!zkem.fetchRecord(m, &v)) break;
            ++s.okunan;
            kayitlar.append(Kayit{v[1], v[4], v[5], v[6], v[7], v[8], v[9]});
        }
        const int y = toplam > 0 ? int(std::lround(double(kayitlar.size()) / toplam * 100.0)) : 100;
        if (y != yuzde && m_izleyici.cihazIlerleme) m_izleyici.cihazIlerleme(sira, y);
        yuzde = y;
    }
    m_ozet.fetchMs += timer.elapsed();
    // The end of the log is a "no" on a link that stays up, after as many records as the reader
    // counted. Anything else (a dropped link, a stop) leaves every record on the reader.
    if (durduruldu() || !zkem.isConnected() || s.okunan < toplam) {
        s.hata = QStringLiteral("Kayıtların okunması yarıda kaldı; kayıtlar cihazda duruyor");
        return s;
    }
    if (yuzde < 0 && m_izleyici.cihazIlerleme) m_izleyici.cihazIlerleme(sira, 100);

    timer.restart();
    const bool yazildi = kayitlariYaz(cihaz, kayitlar, s);
    m_ozet.mergeMs += timer.elapsed();
    if (!yazildi) return s;
    s.tamam = true;
    // Only now that they are safe in the log file may the reader forget them.
    s.temizlendi = zkem.closeLog(m);
    return s;
}

bool VeriAktarimi::kayitlariYaz(const AktarimCihazi &cihaz, const QVector<Kayit> &kayitlar, CihazSonucu &s)
{
    const QString log = kayitDosyasi(m_ayarlar.FileName, m_ayarlar.programKlasoru);
    const QString cihazMetni = sayibicimle(3, 0, 1, true, cihaz.cihazno);
    QStringList yeni;
    yeni.reserve(kayitlar.size());
    for (const Kayit &k : kayitlar)
        yeni << cihazMetni + u',' + sayibicimle(5, 0, 1, true, double(k.kullanici)) + u',' +
                    QString::number(k.durum) + u' ' +
                    QString::asprintf("%04d/%02d/%02d %02d:%02d:00", k.yil, k.ay, k.gun, k.saat, k.dakika);

    bool ok = false;
    const QStringList eski = satirlariOku(log, &ok);
    if (!ok) {
        s.hata = QStringLiteral("Kayıt dosyası okunamadı: ") + log;
        uyar(s.hata);
        return false;
    }
    QSet<QString> mevcut;
    for (const QString &l : eski) {
        const QString a = logAnahtari(l);
        if (!a.isEmpty()) mevcut.insert(a);
    }

    // Old lines and new records merged in time order; a new record goes before old lines of the
    // same minute. The new records keep the reader's order among themselves.
    QStringList cikti;
    cikti.reserve(eski.size() + yeni.size());
    auto yaz = [&cikti](const QString &l) {
        if (!l.isEmpty()) cikti << l;
    };
    qsizetype pos = 0;
    QString eskiSatir = eski.value(0);
    qint64 tEski = zaman(eskiSatir);
    bool eskiBitti = eski.isEmpty();
    for (const QString &r : yeni) {
        const QString a = logAnahtari(r);
        if (!a.isEmpty() && mevcut.contains(a)) {
            ++m_ozet.atlananLog;
            continue;
        }
        if (!a.isEmpty()) mevcut.insert(a);
        const qint64 tYeni = zaman(r);
        if (!eskiBitti) {
            while (pos + 1 < eski.size() && tEski < tYeni) {
                yaz(eskiSatir);
                eskiSatir = eski[++pos];
                tEski = zaman(eskiSatir);
            }
            if (tEski < tYeni) {
                yaz(eskiSatir);
                eskiBitti = true;
            }
        }
        cikti << r;
        ++s.yazilan;
    }
    if (!eskiBitti) {
        yaz(eskiSatir);
        for (qsizetype i = pos + 1; i < eski.size(); ++i)
            yaz(eski[i]);
    }

    // The backup of the day gets every fetched line, then the merged log replaces the old one in
    // one step: a failure leaves the old log as it was and the records on the reader.
    const QString yedek = QDir(m_ayarlar.programKlasoru)
                              .filePath(QStringLiteral("yedekler/") +
                                        m_clock.now().date().toString(QStringLiteral("yyyyMMdd")) + u'.' +
                                        cihazMetni);
    QFile yf(yedek);
    QFile gecici(log + QStringLiteral(".gcc"));
    const QByteArray yedekMetni = satirMetni(yeni);
    const QByteArray logMetni = satirMetni(cikti);
    if (!yf.open(QIODevice::WriteOnly | QIODevice::Append) || yf.write(yedekMetni) != yedekMetni.size() ||
        !dosyaSenkron(yf)) {
        s.hata = QStringLiteral("Yedek dosyası yazılamadı: ") + yedek;
        uyar(s.hata);
        return false;
    }
    yf.close();
    if (!gecici.open(QIODevice::WriteOnly | QIODevice::Truncate) || gecici.write(logMetni) != logMetni.size() ||
        !dosyaSenkron(gecici)) {
        gecici.remove();
        s.hata = QStringLiteral("Kayıt dosyası yazılamadı: ") + log;
        uyar(s.hata);
        return false;
    }
    gecici.close();
    if (std::rename(QFile::encodeName(gecici.fileName()).constData(), QFile::encodeName(log).constData()) != 0) {
        gecici.remove();
        s.hata = QStringLiteral("Kayıt dosyası yazılamadı: ") + log;
        uyar(s.hata);
        return false;
    }
    klasorSenkron(log);
    m_ozet.okunan += s.yazilan;
    return true;
}

void VeriAktarimi::veritabaninaisle()
{
    QElapsedTimer timer;
    timer.start();
    const QVector<Satir> eskiler = store::hareket_tampon::hepsi(m_db);
    qint64 sonId = 0;
    QSet<QString> mevcut;
    for (const Satir &s : eskiler) {
        sonId = std::max(sonId, s.id);
        mevcut.insert(tamponAnahtari(s));
    }

    QFile f(m_ayarlar.KayitYeri);
    if (f.open(QIODevice::ReadOnly)) {
        QVector<Satir> yeni;
        const QString sep = QStringLiteral(",");
        const QString blank = QStringLiteral(" ");
        while (!f.atEnd()) {
            QString line = QString::fromLatin1(f.readLine());
            while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                line.chop(1);
            if (line.size() <= 10) continue;
            ++m_ozet.yuklenen;
            Satir s;
            s.cihaz = tinyint(parcaal2(line, sep, blank, 0).toInt());
            // As the column keeps it: 16 characters, no trailing blanks.
            s.kartno = parcaal2(line, sep, blank, 1).left(16);
            while (s.kartno.endsWith(u' '))
                s.kartno.chop(1);
            const QStringList d = parcaal2(line, sep, blank, 3).replace(u'.', u'/').split(u'/');
            const QDate tarih = d.size() == 3 ? QDate(d[0].toInt(), d[1].toInt(), d[2].toInt()) : QDate();
            s.tarih = tarih.isValid() ? tarih.toString(QStringLiteral("yyyy-MM-dd")) : zeroDate;
            const QStringList t = parcaal2(line, sep, blank, 4).split(u':');
            const QTime saat(t.value(0).toInt(), t.value(1).toInt(), t.value(2).toInt());
            s.saat = t.size() >= 2 && saat.isValid() ? saat.toString(QStringLiteral("HH:mm:ss"))
                                                     : QStringLiteral("00:00:00");
            const QString a = tamponAnahtari(s);
            if (mevcut.contains(a)) {
                ++m_ozet.atlananTampon;
                continue;
            }
            mevcut.insert(a);
            yeni.append(s);
        }
        f.close();
        store::hareket_tampon::ekle(m_db, yeni);
        // Deleted only once its lines are in the buffer.
        f.remove();
    }
    QVector<Satir> satirlar = eskiler;
    satirlar += store::hareket_tampon::sonrakiler(m_db, sonId);
    m_ozet.loadMs += timer.elapsed();

    timer.restart();
    degerlendir(satirlar);
    m_ozet.kalan = store::hareket_tampon::sayi(m_db);
    m_ozet.evalMs += timer.elapsed();
}

// A holder with what the evaluation needs of him, read once per transfer.
struct VeriAktarimi::Degerlendirme {
    struct Kisi {
        store::personel_kartlari::AktarimKarti kart;
        QVector<store::yemek_haklari::Hak> haklar;
        QHash<QString, QVector<store::personel_giriscikis::Gecis>> gecisler; // by date
        QString ilkTarih, sonTarih;
    };
    QHash<QString, std::optional<qint64>> kartlar; // card text -> holder id
    QHash<qint64, Kisi> kisiler;
    QVector<store::yemek_ogun::Ogun> ogunler;
};

void VeriAktarimi::degerlendir(const QVector<Satir> &satirlar)
{
    namespace pg = store::personel_giriscikis;
    if (m_izleyici.degerlendirmeBasladi) m_izleyici.degerlendirmeBasladi(int(satirlar.size()));
    if (satirlar.isEmpty()) return;

    // Everything the rules read, once: holders by card, their rights and their passes over the
    // dates of their records, and the periods.
    Degerlendirme d;
    {
        store::personel_kartlari::KartBulucu kartBul(m_db);
        for (const Satir &s : satirlar) {
            auto it = d.kartlar.find(s.kartno);
            if (it == d.kartlar.end()) {
                const auto kart = kartBul.bul(s.kartno);
                it = d.kartlar.insert(s.kartno, kart ? std::optional<qint64>(kart->id) : std::nullopt);
                if (kart && !d.kisiler.contains(kart->id)) d.kisiler[kart->id].kart = *kart;
            }
            if (!*it) continue;
            Degerlendirme::Kisi &k = d.kisiler[**it];
            if (k.ilkTarih.isEmpty() || s.tarih < k.ilkTarih) k.ilkTarih = s.tarih;
            if (k.sonTarih.isEmpty() || s.tarih > k.sonTarih) k.sonTarih = s.tarih;
        }
    }
    {
        store::yemek_haklari::HakBulucu hakBul(m_db);
        pg::GecisBulucu gecisBul(m_db);
        for (auto it = d.kisiler.begin(); it != d.kisiler.end(); ++it) {
            it->haklar = hakBul.kisinin(it.key());
            for (const pg::Gecis &g : gecisBul.kisinin(it.key(), it->ilkTarih, it->sonTarih))
                it->gecisler[g.tarih].append(g);
        }
    }
    d.ogunler = store::yemek_ogun::hepsi(m_db);
    std::sort(d.ogunler.begin(), d.ogunler.end(), [](const auto &a, const auto &b) { return a.id < b.id; });

    const QString bugun = m_clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
    QVector<pg::YeniGecis> yeniGecisler;
    QList<qint64> silinecek;
    QMap<int, QList<qint64>> hatalar;
    // Passes first, then the buffer rows they came from: a stop in between leaves rows that the
    // next transfer finds already present.
    auto yaz = [&] {
        pg::ekle(m_db, yeniGecisler);
        store::hareket_tampon::sil(m_db, silinecek);
        for (auto it = hatalar.cbegin(); it != hatalar.cend(); ++it)
            store::hareket_tampon::hataYaz(m_db, it.key(), it.value());
        yeniGecisler.clear();
        silinecek.clear();
        hatalar.clear();
    };

    int islenen = 0;
    for (const Satir &s : satirlar) {
        if (durduruldu()) break;
        const int hata = [&]() -> int {
            const std::optional<qint64> id = d.kartlar.value(s.kartno);
            if (!id) return TanimsizKart;
            Degerlendirme::Kisi &k = d.kisiler[*id];
            QVector<pg::Gecis> &gunun = k.gecisler[s.tarih];
            // Fetched twice (a transfer run again, a reader that kept its records, a pass the
            // other program decided): already there.
            for (const pg::Gecis &g : gunun)
                if (g.saat == s.saat && g.cihazVar && g.cihaz == s.cihaz) return -1;
            if (s.tarih > bugun) return IleriTarih;
            if (s.tarih == zeroDate || (tarihVar(k.kart.giristarihi) && s.tarih < k.kart.giristarihi))
                return IseBaslamadanOnce;
            if (tarihVar(k.kart.cikistarihi) && s.tarih > k.kart.cikistarihi) return AyrildiktanSonra;

            // The periods that cover the time, both ends included and seconds cut, as the live
            // decision has them; each with the day's rights of the holder, added up.
            std::optional<qint64> t = saniye(s.saat);
            if (t) *t -= *t % 60;
            struct Aday {
                const store::yemek_ogun::Ogun *ogun;
                qint64 hak;
            };
            QVector<Aday> adaylar;
            for (const auto &o : std::as_const(d.ogunler)) {
                const auto basla = saniye(o.basla), bitis = saniye(o.bitis);
                if (!t || !basla || !bitis || *basla > *t || *bitis < *t) continue;
                bool var = false;
                qint64 hak = 0;
                for (const auto &h : std::as_const(k.haklar))
                    if (h.ogun == o.id && h.tarihinden <= s.tarih && h.tarihine >= s.tarih) {
                        var = true;
                        hak += h.miktar;
                    }
                if (var) adaylar.append(Aday{&o, hak});
            }
            if (adaylar.isEmpty()) return OgunYok;
            auto kullanilan = [&](qint64 ogun) {
                return std::count_if(gunun.cbegin(), gunun.cend(),
                                     [&](const pg::Gecis &g) { return g.ogunVar && g.ogun == ogun && g.izin == 1; });
            };
            // The first period in id order; with the rights checked, the first whose rights of the
            // day are not used up.
            const Aday *secilen = &adaylar.first();
            if (m_ayarlar.Offline_HakKontrol) {
                secilen = nullptr;
                for (const Aday &a : std::as_const(adaylar))
                    if (kullanilan(a.ogun->id) < a.hak) {
                        secilen = &a;
                        break;
                    }
                if (!secilen) return HakYok;
            }
            const store::yemek_ogun::Ogun &o = *secilen->ogun;
            double ucret = 0;
            if (o.ucretVar) ucret = k.kart.ucret[std::size_t(o.ucret >= 1 && o.ucret <= 5 ? o.ucret - 1 : 0)];
            yeniGecisler.append(pg::YeniGecis{*id, s.tarih, s.saat, s.cihaz, o.id, ucret});
            gunun.append(pg::Gecis{s.tarih, s.saat, s.cihaz, true, o.id, true, 1});
            return 0;
        }();
        if (hata == 0) {
            ++m_ozet.yazilan;
            silinecek << s.id;
        } else if (hata < 0) {
            ++m_ozet.atlananGecis;
            silinecek << s.id;
        } else {
            ++m_ozet.reddedilen[hata];
            if (hata != s.hata) hatalar[hata] << s.id;
        }
        ++islenen;
        if (islenen % 1000 == 0) yaz();
        if ((islenen % 100 == 0 || islenen == satirlar.size()) && m_izleyici.degerlendirmeIlerleme)
            m_izleyici.degerlendirmeIlerleme(islenen);
    }
    yaz();
}
