#include "veriaktarimi.h"

#include "ayarlar.h"
#include "clock.h"
#include "fonksiyonlar.h"
#include "inifile.h"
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
#include <QMutex>
#include <QSet>
#include <QSqlRecord>
#include <QWaitCondition>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace
{

using store::hareket_tampon::Satir;

const QString zeroDate = QStringLiteral("0000-00-00");

// A log line split at "," and blanks, as the load reads it: device, user, state, date, time.
struct LogSatiri {
    QStringView item[5];

    explicit LogSatiri(QStringView line)
    {
        int n = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size() && n < 5; ++i)
            if (i == line.size() || line[i] == u',' || line[i] == u' ') {
                item[n++] = line.mid(start, i - start);
                start = i + 1;
            }
    }

    // The date's year, month and day (split at "/" or ".") and the time's hour, minute and
    // second (split at ":"); false when an item is missing or not a number.
    static bool sayilar(QStringView text, int *out, int count, int required)
    {
        int n = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size() && n < count; ++i)
            if (i == text.size() || text[i] == u'/' || text[i] == u'.' || text[i] == u':') {
                bool ok = false;
                out[n++] = text.mid(start, i - start).toInt(&ok);
                if (!ok) return false;
                start = i + 1;
            }
        for (int k = n; k < count; ++k)
            out[k] = 0;
        return n >= required;
    }
    QDate tarih() const
    {
        int d[3];
        return sayilar(item[3], d, 3, 3) ? QDate(d[0], d[1], d[2]) : QDate();
    }
    // Seconds count only where asked.
    QTime saat() const
    {
        int t[3];
        return sayilar(item[4], t, 3, 2) ? QTime(t[0], t[1], t[2]) : QTime();
    }
    // The moment as one number that orders like it, 0 when the line holds no valid date and time.
    // Read from the items, so that a state of more than one digit does not shift them.
    qint64 zaman() const
    {
        const QDate d = tarih();
        const QTime t = saat();
        if (!d.isValid() || !t.isValid()) return 0;
        return qint64(d.year()) * 100000000 + d.month() * 1000000 + d.day() * 10000 + t.hour() * 100 +
               t.minute();
    }
};

// What makes two log lines the same record: device, user and moment (the state does not count).
struct LogAnahtari {
    int cihaz = 0;
    qint64 kullanici = 0;
    qint64 zaman = 0;
    bool operator==(const LogAnahtari &o) const
    {
        return cihaz == o.cihaz && kullanici == o.kullanici && zaman == o.zaman;
    }
};

size_t qHash(const LogAnahtari &a, size_t seed = 0)
{
    return qHashMulti(seed, a.cihaz, a.kullanici, a.zaman);
}

// A line of the log with what the merge compares.
struct EskiSatir {
    QString metin;
    qint64 zaman = 0;
    std::optional<LogAnahtari> anahtar;

    explicit EskiSatir(QString line) : metin(std::move(line))
    {
        const LogSatiri s(metin);
        zaman = s.zaman();
        if (zaman) anahtar = LogAnahtari{s.item[0].toInt(), s.item[1].toLongLong(), zaman};
    }
};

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
    if (baglantitipi == 1) return QStringLiteral("IP Adres: %1   Port: %2").arg(ipadres).arg(ipport);
    return QStringLiteral("Mak.No: %1   /Port: COM%2  /B.rate: %3")
        .arg(makineno)
        .arg(portno)
        .arg(baudMetni(baudrate));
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

QString VeriAktarimi::mesgulMesaji()
{
    return QStringLiteral(
        "Başka bir programda cihazdan veri transferi sürüyor. Lütfen daha sonra tekrar deneyin.");
}

VeriAktarimi::Ayarlar VeriAktarimi::ayarlariOku(const IniFile &ini, const QString &programKlasoru)
{
    Ayarlar a;
    a.programKlasoru = programKlasoru;
    a.FileName = ini.readString(QStringLiteral("ayarlar"), QStringLiteral("FileName"),
                                varsayilanKayitDosyasi(programKlasoru));
    a.KayitYeri = ini.readString(QStringLiteral("Ayarlar"), QStringLiteral("KayitYeri"),
                                 varsayilanKayitDosyasi(programKlasoru));
    a.Offline_HakKontrol =
        ini.readBool(QStringLiteral("ayarlar"), QStringLiteral("Offline_HakKontrol"), false);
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
    {
        QMutexLocker lock(&m_mutex);
        m_ozet.uyarilar << metin;
    }
    if (m_izleyici.uyari) m_izleyici.uyari(metin);
}

// Merges of several readers, one at a time and in list order, while their fetches run at once.
struct VeriAktarimi::Sira {
    QMutex mutex;
    QWaitCondition degisti;
    QVector<bool> bitti; // per row: nothing more of it goes to the log file
    QElapsedTimer saat;
    qint64 sonFetch = 0; // when the last fetch ended

    // Waits until every row before `sira` is done.
    void bekle(int sira)
    {
        QMutexLocker lock(&mutex);
        while (std::find(bitti.cbegin(), bitti.cbegin() + sira, false) != bitti.cbegin() + sira)
            degisti.wait(&mutex);
    }
    void bit(int sira)
    {
        QMutexLocker lock(&mutex);
        bitti[sira] = true;
        degisti.wakeAll();
    }
};

AktarimOzeti VeriAktarimi::aktar(const QVector<AktarimCihazi> &cihazlar)
{
    m_ozet = AktarimOzeti();
    // Two transfers at once (the window and a scheduled command line) would replace each
    // other's log file and evaluate the same buffer rows twice.
    if (!store::hareket_tampon::kilitle(m_db)) {
        m_ozet.mesgul = true;
        uyar(mesgulMesaji());
        return m_ozet;
    }
    struct Kilit {
        QSqlDatabase db;
        ~Kilit()
        {
            try {
                store::hareket_tampon::kilidiBirak(db);
            } catch (const SqlError &) {
                // A lost connection has let go of it already.
            }
        }
    } kilit{m_db};
    // Each reader has a component and a thread of its own, so that the readers are fetched at
    // once; readers sharing a line take turns on one. Their records reach the log file in
    // list order whatever order the fetches end in.
    QMap<QString, QVector<int>> hatlar;
    QStringList hatSirasi;
    Sira sira;
    sira.bitti.fill(true, cihazlar.size());
    for (int i = 0; i < cihazlar.size(); ++i) {
        const AktarimCihazi &c = cihazlar[i];
        if (!c.aktif) continue;
        sira.bitti[i] = false;
        // Two rows for one network reader would take its one link from each other: they take
        // turns too.
        const QString hat = c.baglantitipi == 1
                                ? QStringLiteral("ip %1:%2").arg(c.ipadres).arg(c.ipport)
                                : QStringLiteral("com ") + comPortPath(QString::number(c.portno));
        if (!hatlar.contains(hat)) hatSirasi << hat;
        hatlar[hat] << i;
    }
    QVector<CihazSonucu> sonuclar(cihazlar.size());
    m_sira = &sira;
    sira.saat.start();
    std::vector<std::thread> isler;
    for (const QString &hat : std::as_const(hatSirasi))
        isler.emplace_back([this, &cihazlar, &sonuclar, &sira, satirlar = hatlar.value(hat)] {
            TCZKEM zkem;
            for (int i : satirlar) {
                const AktarimCihazi &c = cihazlar[i];
                CihazSonucu &s = sonuclar[i];
                s.cihazno = c.cihazno;
                const bool bagli =
                    !durduruldu() && (c.baglantitipi == 1 ? zkem.connectNet(c.ipadres, c.ipport)
                                                          : zkem.connectSerial(c.portno, c.makineno,
                                                                               baudRateOfCode(c.baudrate)));
                if (!durduruldu() && m_izleyici.cihazDurumu) m_izleyici.cihazDurumu(i, bagli ? 1 : 2);
                if (bagli)
                    s = bilgilerial(zkem, c, i);
                else
                    s.hata = QStringLiteral("Bağlantı Kurulamadı");
                sira.bit(i);
            }
            zkem.disconnectReader();
        });
    for (std::thread &t : isler)
        t.join();
    m_sira = nullptr;
    m_ozet.fetchMs = sira.sonFetch;
    for (int i = 0; i < cihazlar.size(); ++i)
        if (cihazlar[i].aktif) m_ozet.cihazlar << sonuclar[i];
    if (durduruldu()) {
        // The log file keeps what was fetched completely; the next transfer loads it.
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
    QVector<Kayit> kayitlar;
    int yuzde = -1;
    if (zkem.readLog(m) && zkem.logCount(m, 6, &toplam)) {
        s.toplam = toplam;
        kayitlar.reserve(std::max(toplam, 0));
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
        // The end of the log is a "no" on a link that stays up, after as many records as the
        // reader counted. Anything else (a dropped link, a stop) leaves every record on the reader.
        if (durduruldu() || !zkem.isConnected() || s.okunan < toplam)
            s.hata = QStringLiteral("Kayıtların okunması yarıda kaldı; kayıtlar cihazda duruyor");
    } else {
        s.hata = QStringLiteral("Cihazın kayıtları okunamadı");
    }
    if (m_sira) {
        QMutexLocker lock(&m_sira->mutex);
        m_sira->sonFetch = std::max(m_sira->sonFetch, m_sira->saat.elapsed());
    } else {
        m_ozet.fetchMs += timer.elapsed();
    }
    if (!s.hata.isEmpty()) return s;
    // Records of no user are fetched but not counted: the whole log is 100 all the same.
    if (yuzde != 100 && m_izleyici.cihazIlerleme) m_izleyici.cihazIlerleme(sira, 100);

    // The readers before this one are in the log file first.
    if (m_sira) m_sira->bekle(sira);
    timer.restart();
    const bool yazildi = kayitlariYaz(cihaz, kayitlar, s);
    {
        QMutexLocker lock(&m_mutex);
        m_ozet.mergeMs += timer.elapsed();
    }
    if (!yazildi) return s;
    s.tamam = true;
    // Only now that they are safe in the log file may the reader forget them.
    s.temizlendi = zkem.closeLog(m);
    return s;
}

// Runs for one reader at a time (merges take turns).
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
    QVector<EskiSatir> eski;
    {
        const QStringList lines = satirlariOku(log, &ok);
        eski.reserve(lines.size());
        for (const QString &l : lines)
            eski.append(EskiSatir(l));
    }
    if (!ok) {
        s.hata = QStringLiteral("Kayıt dosyası okunamadı: ") + log;
        uyar(s.hata);
        return false;
    }
    QSet<LogAnahtari> mevcut;
    mevcut.reserve(eski.size() + yeni.size());
    for (const EskiSatir &l : std::as_const(eski))
        if (l.anahtar) mevcut.insert(*l.anahtar);

    // Old lines and new records merged in time order; a new record goes before old lines of the
    // same minute. The new records keep the reader's order among themselves.
    QStringList cikti;
    cikti.reserve(eski.size() + yeni.size());
    auto yaz = [&cikti](const EskiSatir &l) {
        if (!l.metin.isEmpty()) cikti << l.metin;
    };
    qsizetype pos = 0;
    bool eskiBitti = eski.isEmpty();
    qint64 tEski = eskiBitti ? 0 : eski[0].zaman;
    int atlanan = 0;
    for (const QString &r : std::as_const(yeni)) {
        const EskiSatir satir(r);
        if (satir.anahtar && mevcut.contains(*satir.anahtar)) {
            ++atlanan;
            continue;
        }
        if (satir.anahtar) mevcut.insert(*satir.anahtar);
        if (!eskiBitti) {
            while (pos + 1 < eski.size() && tEski < satir.zaman) {
                yaz(eski[pos]);
                tEski = eski[++pos].zaman;
            }
            if (tEski < satir.zaman) {
                yaz(eski[pos]);
                eskiBitti = true;
            }
        }
        cikti << r;
        ++s.yazilan;
    }
    if (!eskiBitti)
        for (qsizetype i = pos; i < eski.size(); ++i)
            yaz(eski[i]);

    // The backup of the day gets every fetched line, then the merged log replaces the old one in
    // one step: a failure leaves the old log as it was and the records on the reader.
    const QString yedek =
        QDir(m_ayarlar.programKlasoru)
            .filePath(QStringLiteral("yedekler/") +
                      m_clock.now().date().toString(QStringLiteral("yyyyMMdd")) + u'.' + cihazMetni);
    QFile yf(yedek);
    QFile gecici(log + QStringLiteral(".gcc"));
    const QByteArray yedekMetni = satirMetni(yeni);
    const QByteArray logMetni = satirMetni(cikti);
    if (!yf.open(QIODevice::WriteOnly | QIODevice::Append) || yf.write(yedekMetni) != yedekMetni.size() ||
        !dosyaSenkron(yf)) {
        s.hata = QStringLiteral("Yedek dosyası yazılamadı: ") + yedek;
        s.yazilan = 0;
        uyar(s.hata);
        return false;
    }
    yf.close();
    if (!gecici.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        gecici.write(logMetni) != logMetni.size() || !dosyaSenkron(gecici) ||
        std::rename(QFile::encodeName(gecici.fileName()).constData(), QFile::encodeName(log).constData()) !=
            0) {
        gecici.remove();
        s.hata = QStringLiteral("Kayıt dosyası yazılamadı: ") + log;
        s.yazilan = 0;
        uyar(s.hata);
        return false;
    }
    klasorSenkron(log);
    QMutexLocker lock(&m_mutex);
    m_ozet.okunan += s.yazilan;
    m_ozet.atlananLog += atlanan;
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
        while (!f.atEnd()) {
            QString line = QString::fromLatin1(f.readLine());
            while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                line.chop(1);
            if (line.size() <= 10) continue;
            ++m_ozet.yuklenen;
            const LogSatiri l(line);
            Satir s;
            s.cihaz = tinyint(l.item[0].toInt());
            // As the column keeps it: 16 characters, no trailing blanks.
            s.kartno = l.item[1].left(16).toString();
            while (s.kartno.endsWith(u' '))
                s.kartno.chop(1);
            const QDate tarih = l.tarih();
            s.tarih = tarih.isValid() ? tarih.toString(QStringLiteral("yyyy-MM-dd")) : zeroDate;
            const QTime saat = l.saat();
            s.saat = saat.isValid() ? saat.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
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
    struct Ogun {
        store::yemek_ogun::Ogun ogun;
        std::optional<qint64> basla, bitis; // seconds
    };
    QVector<Ogun> ogunler; // by id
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
            // A record of no date is refused whatever the passes are: it widens no range.
            if (!*it || s.tarih == zeroDate) continue;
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
            if (it->ilkTarih.isEmpty()) continue;
            for (const pg::Gecis &g : gecisBul.kisinin(it.key(), it->ilkTarih, it->sonTarih))
                it->gecisler[g.tarih].append(g);
        }
    }
    for (const store::yemek_ogun::Ogun &o : store::yemek_ogun::hepsi(m_db))
        d.ogunler.append(Degerlendirme::Ogun{o, saniye(o.basla), saniye(o.bitis)});
    std::sort(
        d.ogunler.begin(), d.ogunler.end(),
        [](const Degerlendirme::Ogun &a, const Degerlendirme::Ogun &b) { return a.ogun.id < b.ogun.id; });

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
            for (const Degerlendirme::Ogun &p : std::as_const(d.ogunler)) {
                if (!t || !p.basla || !p.bitis || *p.basla > *t || *p.bitis < *t) continue;
                const store::yemek_ogun::Ogun &o = p.ogun;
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
                return std::count_if(gunun.cbegin(), gunun.cend(), [&](const pg::Gecis &g) {
                    return g.ogunVar && g.ogun == ogun && g.izin == 1;
                });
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
