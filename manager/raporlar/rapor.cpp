/*
 * Builds the built-in reports and layout reports into a compact RaporSonucu, then shows its cells
 * to the grid and the writers. RaporMotoru::hazirla comes first for both kinds: it stamps the
 * prices when both dates are valid, sets up the fifteen columns and loads the code-to-name tables.
 * calistir then fills the rows from the persons and passes queries, while calistirDuzen fills them
 * from any query by field name, and toplamlar sums them. Each stage calls adim, which reports
 * progress and throws RaporDurduruldu when a stop has been asked for. RaporSonucu turns codes into
 * names only when a cell is read, and RaporKaynagi streams the visible cells plus a footer row to
 * a RowSource writer.
 */
#include "rapor.h"

#include "sql.h"
#include "store/raporlar.h"

#include <QLocale>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <tuple>

namespace
{

using S = RaporSutunu;

// Tarih, Saat, Cihaz, Öğün, Miktar shown by each built-in report.
constexpr bool gecisSutunlari[6][5] = {
    {false, false, false, false, true}, {true, false, false, false, true},
    {true, false, false, true, true},   {false, false, false, true, true},
    {true, true, true, true, false},    {false, false, false, false, false},
};

// A fixed US English locale keeps the separators the same on every machine: 1234.5 becomes
// "1,234.50".
QString fiyatMetni(double v)
{
    static const QLocale yerel(QLocale::English, QLocale::UnitedStates);
    return yerel.toString(v, 'f', 2);
}

// A report's list of rows as a source for the writers.
class RaporKaynagi : public RowSource
{
public:
    // Keeps a reference to the report, so the report must outlive this source. The visible columns
    // are fixed once, here.
    RaporKaynagi(const RaporSonucu &r, bool altToplamlarla)
        : m_r(r), m_sutunlar(r.gorunenSutunlar()), m_altToplam(altToplamlarla)
    {
    }
    QList<ExportColumn> columns() const override
    {
        QList<ExportColumn> c;
        for (int s : m_sutunlar)
            c << ExportColumn{m_r.sutunlar()[s].baslik, m_r.sutunlar()[s].tur};
        return c;
    }
    // m_satir runs through the data rows and then one more step for the footer. With 3 rows, calls
    // 1 to 3 give rows, call 4 gives the footer and sets m_satir to 4, and call 5 fails the check
    // below.
    bool next(QVariantList &row) override
    {
        row.clear();
        if (m_satir < m_r.satirSayisi()) {
            for (int s : m_sutunlar)
                row << m_r.deger(m_satir, s);
            ++m_satir;
            return true;
        }
        if (!m_altToplam || m_satir > m_r.satirSayisi()) return false;
        ++m_satir;
        // The footer: "Toplam:" left of the quantity, the number under it.
        bool var = false;
        for (int s : m_sutunlar) {
            if (s == int(S::Miktar)) {
                // The quantity goes out as a typed number, not as the grid's "N Adet" text. The
                // other cells take altToplam's text, so "Toplam:" lands left of it.
                row << m_r.miktarToplami();
                var = true;
            } else {
                const QString t = m_r.altToplam(s);
                row << (t.isEmpty() ? QVariant() : QVariant(t));
            }
        }
        // The footer exists only when the quantity column is visible. Otherwise false ends the
        // source and the filled row is discarded.
        return var;
    }

private:
    const RaporSonucu &m_r;
    QList<int> m_sutunlar;
    bool m_altToplam;
    int m_satir = 0;
};

} // namespace

// The index is the report number minus 1. Callers use value(), so a number outside 1 to 6 gives an
// empty name.
const QStringList &RaporSonucu::adlar()
{
    static const QStringList a{
        QStringLiteral("Alınan Toplam Yemek Raporu"),       QStringLiteral("Tarihe Göre Sıralı Rapor"),
        QStringLiteral("Öğün ve Tarihe Göre Sıralı Rapor"), QStringLiteral("Alınan Toplam Öğünler"),
        QStringLiteral("Ayrıntılı Giriş Raporu"),           QStringLiteral("Personel Listesi")};
    return a;
}

QList<int> RaporSonucu::gorunenSutunlar() const
{
    QList<int> g;
    for (int i = 0; i < m_sutunlar.size(); ++i)
        if (m_sutunlar[i].gorunur) g << i;
    return g;
}

// `satir` must be within 0 to satirSayisi()-1, because it is not checked. Codes of -1 give null,
// and a code missing from its table gives an empty name.
QVariant RaporSonucu::deger(int satir, int sutun) const
{
    const Satir &r = m_satirlar[satir];
    const Kisi &k = m_kisiler[r.kisi];
    auto ad = [](const QHash<int, QString> &h, int kod) {
        return kod < 0 ? QVariant() : QVariant(h.value(kod));
    };
    // Only a null text becomes a null cell. An empty but non-null text stays a text cell.
    auto metinVeyaBos = [](const QString &t) { return t.isNull() ? QVariant() : QVariant(t); };
    switch (S(sutun)) {
    case S::Id:
        return k.id;
    case S::Kartno:
        return k.kartno;
    case S::Adi:
        return metinVeyaBos(k.adi);
    case S::Soyadi:
        return metinVeyaBos(k.soyadi);
    case S::Sirket:
        return ad(m_sirketler, k.sirket);
    case S::Departman:
        return ad(m_departmanlar, k.departman);
    case S::Bolum:
        return ad(m_bolumler, k.bolum);
    case S::Unvan:
        return metinVeyaBos(k.unvani);
    case S::Ucret:
        return r.ucretVar ? QVariant(r.ucret) : QVariant();
    case S::Tarih:
        // Julian day 0 marks an empty date.
        return r.tarih ? QVariant(QDate::fromJulianDay(r.tarih)) : QVariant();
    case S::Saat:
        // Seconds are stored, so they are scaled to milliseconds: 45000 becomes 12:30:00.
        return r.saat < 0 ? QVariant() : QVariant(QTime::fromMSecsSinceStartOfDay(r.saat * 1000));
    case S::Cihaz:
        return ad(m_cihazlar, r.cihaz);
    case S::Ogun:
        return ad(m_ogunler, r.ogun);
    case S::Miktar:
        return r.miktar < 0 ? QVariant() : QVariant(r.miktar);
    case S::ToplamUcret:
        return r.toplamVar ? QVariant(r.toplam) : QVariant();
    }
    // A column number outside the enum gives a null cell.
    return {};
}

// Works from deger, so an empty cell is always an empty string whatever the column's type.
QString RaporSonucu::metin(int satir, int sutun) const
{
    const QVariant v = deger(satir, sutun);
    if (v.isNull()) return {};
    switch (S(sutun)) {
    case S::Ucret:
    case S::ToplamUcret:
        return fiyatMetni(v.toDouble());
    case S::Tarih:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case S::Saat:
        // Seconds are dropped: 45030 seconds shows as 12:30.
        return v.toTime().toString(QStringLiteral("HH:mm"));
    default:
        return v.toString();
    }
}

QString RaporSonucu::altToplam(int sutun) const
{
    // When "Miktar" is hidden, the whole footer is empty.
    if (!m_sutunlar[int(S::Miktar)].gorunur) return {};
    // A zero total gives no number, only " Adet".
    if (sutun == int(S::Miktar))
        return (m_miktarToplami == 0 ? QString() : QString::number(m_miktarToplami)) +
               QStringLiteral(" Adet");
    // Searches leftward from the column just before "Miktar" for the first visible one. With only
    // Tarih and Öğün visible, Öğün gets "Toplam:". When none is visible, no column gets it.
    int solda = -1;
    for (int i = int(S::Miktar) - 1; i >= 0 && solda < 0; --i)
        if (m_sutunlar[i].gorunur) solda = i;
    return sutun == solda ? QStringLiteral("Toplam:") : QString();
}

// The returned source refers to this result, so the result must outlive it.
std::unique_ptr<RowSource> RaporSonucu::kaynak(bool altToplamlarla) const
{
    return std::make_unique<RaporKaynagi>(*this, altToplamlarla);
}

QString RaporMotoru::gunAdi(const QDate &tarih)
{
    static const char *const adlar[] = {"Pazartesi", "Salı",      "Çarşamba", "Perşembe",
                                        "Cuma",      "Cumartesi", "Pazar"};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the -1. An invalid date gives an
    // empty name.
    return tarih.isValid() ? QString::fromUtf8(adlar[tarih.dayOfWeek() - 1]) : QString();
}

QString RaporMotoru::baslik(int rapor, const QDate &tarihinden, const QDate &tarihine)
{
    const QString ad = RaporSonucu::adlar().value(rapor - 1);
    // Report 6 ("Personel Listesi") takes no range in its caption.
    return rapor == 6 ? ad : baslik(ad, tarihinden, tarihine);
}

QString RaporMotoru::baslik(const QString &ad, const QDate &tarihinden, const QDate &tarihine)
{
    auto gun = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + gunAdi(d); };
    return gun(tarihinden) + QStringLiteral(" ile ") + gun(tarihine) +
           QStringLiteral(" tarihleri arasındaki ") + ad;
}

void RaporMotoru::adim(int yuzde) const
{
    // The stop request is checked before progress is reported. A stop is heard only at these
    // calls, including the ones made during price stamping.
    if (m_izleyici.dur && m_izleyici.dur->load()) throw RaporDurduruldu();
    if (m_izleyici.ilerleme) m_izleyici.ilerleme(yuzde);
}

// With `tarihsiz` the caption is the name alone. The columns' order here must match RaporSutunu,
// because deger and altToplam index m_sutunlar by that enum.
RaporSonucu RaporMotoru::hazirla(const RaporIstegi &istek, const QString &ad, bool tarihsiz) const
{
    RaporSonucu r;
    r.m_rapor = istek.rapor;
    r.m_ad = ad;
    r.m_baslik = tarihsiz ? ad : baslik(ad, istek.tarihinden, istek.tarihine);
    // Stamping reports into the 10 to 40 range: 3 of 6 done gives 10+30*3/6 = 25. When there is
    // nothing to do it jumps to 40.
    adim(0);

    // The prices are stamped before every report, also before "Personel Listesi" (when it has dates).
    if (istek.tarihinden.isValid() && istek.tarihine.isValid())
        store::raporlar::ucretleriGuncelle(
            m_db, istek.ogunler, istek.tarihinden, istek.tarihine,
            [this](int bitti, int hepsi) { adim(hepsi ? 10 + 30 * bitti / hepsi : 40); });
    adim(40);

    const Ayarlar &a = m_ayarlar;
    // Report numbers outside 1 to 6 are clamped to the nearest row of gecisSutunlari: 0 uses
    // report 1's row, 9 uses report 6's.
    const bool *g = gecisSutunlari[qBound(1, istek.rapor, 6) - 1];
    // The id column has no caption and is never shown. The settings columns are shown only when
    // their flag equals 1.
    r.m_sutunlar = {
        {QStringLiteral("v_id"), QString(), ColumnType::Integer, false},
        {QStringLiteral("v_kartno"), QStringLiteral("Kart No"), ColumnType::Text, true},
        {QStringLiteral("v_adi"), QStringLiteral("Adı"), ColumnType::Text, true},
        {QStringLiteral("v_soyadi"), QStringLiteral("Soyadı"), ColumnType::Text, true},
        {QStringLiteral("v_sirket"), a.sirket, ColumnType::Text, a.sirketgoster == 1},
        {QStringLiteral("v_departman"), a.departman, ColumnType::Text, a.departmangoster == 1},
        {QStringLiteral("v_bolum"), a.bolum, ColumnType::Text, a.bolumgoster == 1},
        {QStringLiteral("v_unvan"), a.unvan, ColumnType::Text, a.unvangoster == 1},
        {QStringLiteral("v_ucret"), a.ucret, ColumnType::Number, a.ucretgoster == 1},
        {QStringLiteral("v_tarih"), QStringLiteral("Tarih"), ColumnType::Date, g[0]},
        {QStringLiteral("v_saat"), QStringLiteral("Saat"), ColumnType::Time, g[1]},
        {QStringLiteral("v_cihaz"), QStringLiteral("Cihaz"), ColumnType::Text, g[2]},
        {QStringLiteral("v_ogun"), QStringLiteral("Öğün"), ColumnType::Text, g[3]},
        {QStringLiteral("v_miktar"), QStringLiteral("Miktar"), ColumnType::Integer, g[4]},
        {QStringLiteral("v_toplamucret"), a.toplamucret, ColumnType::Number, a.toplamucretgoster == 1},
    };

    using store::raporlar::Adlar;
    // The name tables are read after the stamping and kept in the result, so cells show the names
    // as they were at this moment.
    r.m_sirketler = store::raporlar::adlar(m_db, Adlar::Sirket);
    r.m_departmanlar = store::raporlar::adlar(m_db, Adlar::Departman);
    r.m_bolumler = store::raporlar::adlar(m_db, Adlar::Bolum);
    r.m_cihazlar = store::raporlar::adlar(m_db, Adlar::Cihaz);
    r.m_ogunler = store::raporlar::adlar(m_db, Adlar::Ogun);
    return r;
}

RaporSonucu RaporMotoru::calistir(const RaporIstegi &istek) const
{
    // Only report 6 is built without dates in its caption.
    RaporSonucu r = hazirla(istek, RaporSonucu::adlar().value(istek.rapor - 1), istek.rapor == 6);
    const QHash<int, int> fiyatSutunu = store::raporlar::fiyatSutunlari(m_db);

    // The persons in card-number order: a row's person is its place in this list.
    QHash<qint64, qint32> kisiNo;
    // The person's five price fields (8 to 12), kept at the same index as the person in m_kisiler.
    QVector<std::array<QVariant, 5>> fiyatlar;
    {
        QSqlQuery q = store::raporlar::kisiler(m_db, istek.kisiler);
        auto kod = [&q](int i) { return q.isNull(i) ? -1 : q.value(i).toInt(); };
        while (q.next()) {
            RaporSonucu::Kisi k;
            k.id = q.value(0).toLongLong();
            k.kartno = q.value(1).toString();
            k.adi = q.value(2).toString();
            k.soyadi = q.value(3).toString();
            k.unvani = q.value(7).toString();
            k.sirket = kod(4);
            k.departman = kod(5);
            k.bolum = kod(6);
            // A person's number is their position in the query's order. The passes query is
            // matched to it by personnel id.
            kisiNo.insert(k.id, qint32(r.m_kisiler.size()));
            r.m_kisiler << k;
            fiyatlar.append({q.value(8), q.value(9), q.value(10), q.value(11), q.value(12)});
        }
    }
    // The person's price for a meal period: the column the period names, the first for a period
    // that does not exist or none.
    auto fiyatKoy = [&](RaporSonucu::Satir &s, std::optional<int> ogun) {
        // fiyatSutunu gives a 1-based price column for each meal period id. If period 3 maps to 2,
        // the price is fiyatlar[kisi][1].
        const int sutun = ogun ? fiyatSutunu.value(*ogun, 1) : 1;
        const QVariant &v = fiyatlar[s.kisi][sutun - 1];
        s.ucretVar = !v.isNull();
        s.ucret = v.toDouble();
    };
    adim(50);

    // Reports 1 and 6 start with one row per person, in person order. Report 1 sets the quantity
    // to 0, so persons without passes show 0, and they are priced from the first column.
    if (istek.rapor == 6 || istek.rapor == 1) {
        // One row for every person, also those without a pass.
        r.m_satirlar.resize(r.m_kisiler.size());
        for (qint32 i = 0; i < r.m_kisiler.size(); ++i) {
            r.m_satirlar[i].kisi = i;
            if (istek.rapor == 1) {
                r.m_satirlar[i].miktar = 0;
                fiyatKoy(r.m_satirlar[i], std::nullopt);
            }
        }
    }
    if (istek.rapor != 6) {
        QSqlQuery q = store::raporlar::gecisler(m_db, istek.rapor, istek.kisiler, istek.ogunler,
                                                istek.tarihinden, istek.tarihine);
        adim(60);
        // QSqlQuery::size() can be -1 or 0, so the divisor is at least 1. The progress step runs
        // every 16384 rows over the 60 to 95 range.
        const int toplam = std::max(q.size(), 1);
        if (istek.rapor != 1 && q.size() > 0) r.m_satirlar.reserve(q.size());
        for (int okunan = 1; q.next(); ++okunan) {
            if (okunan % 16384 == 0) adim(60 + 35 * okunan / toplam);
            const auto kisi = kisiNo.constFind(q.value(0).toLongLong());
            // Passes of persons outside the person list are skipped.
            if (kisi == kisiNo.cend()) continue;
            RaporSonucu::Satir yeni;
            // Report 1 writes into the person's existing row, so a later row for the same person
            // overwrites the earlier values. The other reports build a new row and append it.
            RaporSonucu::Satir &s = istek.rapor == 1 ? r.m_satirlar[*kisi] : yeni;
            s.kisi = *kisi;
            // A zero date or a time outside the day stays empty, as the grid shows it.
            if (const QDate d = q.value(1).toDate(); d.isValid()) s.tarih = d.toJulianDay();
            if (const QTime t = q.value(2).toTime(); t.isValid()) s.saat = t.msecsSinceStartOfDay() / 1000;
            if (!q.isNull(3)) s.ogun = q.value(3).toInt();
            if (!q.isNull(4)) s.cihaz = q.value(4).toInt();
            // Report 5 has one row per pass. Its price comes from the pass's meal period and its
            // total equals that price. The other reports read quantity and total from the query,
            // and reports 1 and 2 take the period for the price from field 7 through
            // ilkGecisOgunu.
            if (istek.rapor == 5) {
                fiyatKoy(s, q.isNull(3) ? std::nullopt : std::optional<int>(s.ogun));
                s.toplamVar = s.ucretVar;
                s.toplam = s.ucret;
            } else {
                s.miktar = q.value(5).toLongLong();
                s.toplamVar = !q.isNull(6);
                s.toplam = q.value(6).toDouble();
                fiyatKoy(s, istek.rapor <= 2 ? store::raporlar::ilkGecisOgunu(q.value(7))
                                             : (q.isNull(3) ? std::nullopt : std::optional<int>(s.ogun)));
            }
            if (istek.rapor != 1) r.m_satirlar << s;
        }
        // In card-number order, then by day, time and meal period, an empty value first.
        if (istek.rapor != 1)
            std::stable_sort(r.m_satirlar.begin(), r.m_satirlar.end(),
                             [](const RaporSonucu::Satir &x, const RaporSonucu::Satir &y) {
                                 return std::tie(x.kisi, x.tarih, x.saat, x.ogun) <
                                        std::tie(y.kisi, y.tarih, y.saat, y.ogun);
                             });
    }
    toplamlar(r);
    adim(100);
    return r;
}

void RaporMotoru::toplamlar(RaporSonucu &r)
{
    for (const RaporSonucu::Satir &s : std::as_const(r.m_satirlar)) {
        // Null (-1) and zero quantities add nothing. The sums add onto the result's fields, so
        // this is called once per result.
        if (s.miktar > 0) r.m_miktarToplami += s.miktar;
        if (s.toplamVar) r.m_ucretToplami += s.toplam;
    }
}

RaporSonucu RaporMotoru::calistirDuzen(const RaporIstegi &istek, const QString &ad, const QString &sql,
                                       const QVariantList &degerler, const QStringList &gorunur) const
{
    // A layout report's caption always shows the range.
    RaporSonucu r = hazirla(istek, ad, false);
    for (RaporSonucu::Sutun &s : r.m_sutunlar)
        s.gorunur = gorunur.contains(s.ad);
    QSqlQuery q = execSql(m_db, sql, degerler);
    adim(60);
    const QSqlRecord alanlar = q.record();
    // A field the query lacks gives -1, which bos treats as empty in every row.
    auto alan = [&](const char *ad) { return alanlar.indexOf(QLatin1String(ad)); };
    const int iId = alan("personel_id"), iKart = alan("kartno"), iAdi = alan("adi"), iSoyadi = alan("soyadi"),
              iSirket = alan("sirket_kod"), iDep = alan("departman_kod"), iBolum = alan("bolum_kod"),
              iUnvan = alan("unvani"), iUcret = alan("ucret1"), iTarih = alan("tarih"),
              iSaat = alan("giris_saat"), iOgun = alan("ogun_id"), iCihaz = alan("cihaz"),
              iMiktar = alan("miktar"), iToplam = alan("toplamucret");
    auto bos = [&](int i) { return i < 0 || q.isNull(i); };
    auto kod = [&](int i) { return bos(i) ? -1 : q.value(i).toInt(); };
    auto metin = [&](int i) { return i < 0 ? QString() : q.value(i).toString(); };
    // Rows share a person's texts only when they are the same in every field of the person.
    QHash<QString, qint32> kisiNo;
    for (int okunan = 1; q.next(); ++okunan) {
        // As in calistir, the divisor is at least 1 when size() is -1 or 0.
        if (okunan % 16384 == 0) adim(60 + 35 * okunan / std::max(q.size(), 1));
        RaporSonucu::Kisi k;
        // A row without a personnel id gets id 0.
        k.id = bos(iId) ? 0 : q.value(iId).toLongLong();
        k.kartno = metin(iKart);
        k.adi = metin(iAdi);
        k.soyadi = metin(iSoyadi);
        k.unvani = metin(iUnvan);
        k.sirket = kod(iSirket);
        k.departman = kod(iDep);
        k.bolum = kod(iBolum);
        // The NUL separator keeps fields from running together: "ab"+"c" and "a"+"bc" give
        // different keys.
        const QString anahtar = QStringList{QString::number(k.id),
                                            k.kartno,
                                            k.adi,
                                            k.soyadi,
                                            k.unvani,
                                            QString::number(k.sirket),
                                            QString::number(k.departman),
                                            QString::number(k.bolum)}
                                    .join(QChar(0));
        auto no = kisiNo.constFind(anahtar);
        if (no == kisiNo.cend()) {
            no = kisiNo.insert(anahtar, qint32(r.m_kisiler.size()));
            r.m_kisiler << k;
        }
        RaporSonucu::Satir s;
        s.kisi = *no;
        s.ucretVar = !bos(iUcret);
        // The price is taken from the "ucret1" field as the query gives it, not from the
        // per-period price columns used by calistir.
        s.ucret = s.ucretVar ? q.value(iUcret).toDouble() : 0;
        if (const QDate d = bos(iTarih) ? QDate() : q.value(iTarih).toDate(); d.isValid())
            s.tarih = d.toJulianDay();
        if (const QTime t = bos(iSaat) ? QTime() : q.value(iSaat).toTime(); t.isValid())
            s.saat = t.msecsSinceStartOfDay() / 1000;
        s.ogun = kod(iOgun);
        s.cihaz = kod(iCihaz);
        if (!bos(iMiktar)) s.miktar = q.value(iMiktar).toLongLong();
        s.toplamVar = !bos(iToplam);
        s.toplam = s.toplamVar ? q.value(iToplam).toDouble() : 0;
        r.m_satirlar << s;
    }
    toplamlar(r);
    adim(100);
    return r;
}
