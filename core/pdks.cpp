/*
 * Reads and writes the attendance database settings and turns them into connection settings. It
 * also reads and stores which attendance column serves as the card number, and copies new
 * attendance cards into `personel_kartlari`. The copy reads every attendance card first. For each
 * one it then takes the chosen source value and either skips it as empty, counts it as already
 * present, or inserts it as a new local card, updating counters and the progress callbacks as it
 * goes. An SqlError ends the run, and is kept in the result rather than thrown; pdksOzeti turns
 * that result into JSON.
 */
#include "pdks.h"

#include "inifile.h"
#include "store/pdks.h"
#include "store/personel_kartlari.h"

namespace
{

const QString bolum = QStringLiteral("personelesitle");

} // namespace

// Each key falls back to the member's default when it is absent from the file.
PdksAyarlari PdksAyarlari::oku(const IniFile &ini)
{
    PdksAyarlari a;
    a.server = ini.readString(bolum, QStringLiteral("server"), a.server);
    a.user = ini.readString(bolum, QStringLiteral("user"), a.user);
    a.password = ini.readString(bolum, QStringLiteral("password"), a.password);
    a.database = ini.readString(bolum, QStringLiteral("database"), a.database);
    a.port = ini.readInteger(bolum, QStringLiteral("port"), a.port);
    a.socket = ini.readString(bolum, QStringLiteral("socket"), a.socket);
    return a;
}

// `port` and `socket` are not written, so values edited by hand in the file stay as they are.
void PdksAyarlari::yaz(IniFile &ini) const
{
    ini.writeString(bolum, QStringLiteral("server"), server);
    ini.writeString(bolum, QStringLiteral("user"), user);
    ini.writeString(bolum, QStringLiteral("password"), password);
    ini.writeString(bolum, QStringLiteral("database"), database);
}

ConnectionSettings PdksAyarlari::baglanti() const
{
    ConnectionSettings s;
    s.host = server;
    s.user = user;
    s.password = password;
    s.database = database;
    s.port = port;
    s.socket = socket;
    return s;
}

// A missing key reads as "299", which parses to 299, lies outside -1..2, and so gives nullopt. A
// stored "abc" gives -1, and a stored "1" gives 1.
std::optional<int> pdksKaynakAyari(const IniFile &ini)
{
    const QString metin = ini.readString(bolum, QStringLiteral("kartno"), QStringLiteral("299"));
    int n = 0;
    if (!parseIniInteger(metin, &n)) return pdksKaynakYok;
    if (n >= pdksKaynakYok && n <= 2) return n;
    return std::nullopt;
}

void pdksKaynakYaz(IniFile &ini, int kaynak)
{
    ini.writeInteger(bolum, QStringLiteral("kartno"), kaynak);
}

PdksSonucu pdksEsitle(const QSqlDatabase &yerel, const QSqlDatabase &pdks, int kaynak, const QDate &bugun,
                      const PdksIzleyici &iz)
{
    PdksSonucu s;
    try {
        // All cards are held in memory before any insert, so the total is known for `basladi`.
        const QVector<store::pdks::Kart> kartlar = store::pdks::kartlar(pdks);
        s.okunan = int(kartlar.size());
        if (iz.basladi) iz.basladi(s.okunan);
        // Compared exactly, as the text stands; a card number that differs from a local one only
        // in letter case is refused by the server's unique key and stops the run.
        QSet<QString> yereller = store::personel_kartlari::kartnolar(yerel);
        const qint64 resimSiniri = store::personel_kartlari::resimSiniri(yerel);
        for (const store::pdks::Kart &k : kartlar) {
            // The flag is checked before each row. Cards inserted so far stay, and `islenen` then
            // stays below `okunan`.
            if (iz.dur && iz.dur->load()) break;
            const QString kartno = k.kaynak(kaynak);
            // A value made only of blanks is skipped. A non-empty value is stored and compared
            // untrimmed.
            if (kartno.trimmed().isEmpty()) {
                ++s.bosAtlanan;
            } else if (yereller.contains(kartno)) {
                ++s.varolan;
            } else {
                store::personel_kartlari::YeniKart y;
                y.kartno = kartno;
                y.adi = k.adi;
                y.soyadi = k.soyadi;
                y.sirketKod = k.sirketKod;
                y.bolumKod = k.bolumKod;
                y.departmanKod = k.departmanKod;
                y.giristarihi = k.giristarihi;
                if (!y.giristarihi.isValid()) {
                    y.giristarihi = bugun;
                    ++s.girisBugun;
                }
                y.cikistarihi = k.cikistarihi;
                // The server would cut a larger picture into a broken one.
                if (k.personelresmi.size() <= resimSiniri)
                    y.personelresmi = k.personelresmi;
                else
                    ++s.resimsiz;
                store::personel_kartlari::ekle(yerel, y);
                yereller.insert(kartno);
                ++s.eklenen;
            }
            ++s.islenen;
            if (iz.ilerleme) iz.ilerleme(s.islenen);
        }
    } catch (const SqlError &e) {
        s.hata = e;
    }
    return s;
}

QJsonObject pdksOzeti(const PdksSonucu &r)
{
    QJsonObject o{{QStringLiteral("read"), r.okunan},
                  {QStringLiteral("added"), r.eklenen},
                  {QStringLiteral("present"), r.varolan},
                  {QStringLiteral("empty_skipped"), r.bosAtlanan},
                  {QStringLiteral("entry_date_today"), r.girisBugun},
                  {QStringLiteral("picture_too_large"), r.resimsiz}};
    if (r.hata) o.insert(QStringLiteral("error"), QString::fromUtf8(r.hata->what()));
    return o;
}
