#include "rapor.h"

#include "sql.h"
#include "store/raporlar.h"

#include <QLocale>
#include <QSqlRecord>

namespace
{

using S = RaporSutunu;

// Tarih, Saat, Cihaz, Öğün, Miktar shown by each built-in report.
constexpr bool gecisSutunlari[6][5] = {
    {false, false, false, false, true}, {true, false, false, false, true},
    {true, false, false, true, true},   {false, false, false, true, true},
    {true, true, true, true, false},    {false, false, false, false, false},
};

QString fiyatMetni(double v)
{
    static const QLocale yerel(QLocale::English, QLocale::UnitedStates);
    return yerel.toString(v, 'f', 2);
}

// A report's list of rows as a source for the writers.
class RaporKaynagi : public RowSource
{
public:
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
                row << m_r.miktarToplami();
                var = true;
            } else {
                const QString t = m_r.altToplam(s);
                row << (t.isEmpty() ? QVariant() : QVariant(t));
            }
        }
        return var;
    }

private:
    const RaporSonucu &m_r;
    QList<int> m_sutunlar;
    bool m_altToplam;
    int m_satir = 0;
};

} // namespace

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

QVariant RaporSonucu::deger(int satir, int sutun) const
{
    const Satir &r = m_satirlar[satir];
    const Kisi &k = m_kisiler[r.kisi];
    auto ad = [](const QHash<int, QString> &h, int kod) {
        return kod < 0 ? QVariant() : QVariant(h.value(kod));
    };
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
        return r.tarih ? QVariant(QDate::fromJulianDay(r.tarih)) : QVariant();
    case S::Saat:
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
    return {};
}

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
        return v.toTime().toString(QStringLiteral("HH:mm"));
    default:
        return v.toString();
    }
}

QString RaporSonucu::altToplam(int sutun) const
{
    if (!m_sutunlar[int(S::Miktar)].gorunur) return {};
    if (sutun == int(S::Miktar))
        return (m_miktarToplami == 0 ? QString() : QString::number(m_miktarToplami)) +
               QStringLiteral(" Adet");
    int solda = -1;
    for (int i = int(S::Miktar) - 1; i >= 0 && solda < 0; --i)
        if (m_sutunlar[i].gorunur) solda = i;
    return sutun == solda ? QStringLiteral("Toplam:") : QString();
}

std::unique_ptr<RowSource> RaporSonucu::kaynak(bool altToplamlarla) const
{
    return std::make_unique<RaporKaynagi>(*this, altToplamlarla);
}

QString RaporMotoru::gunAdi(const QDate &tarih)
{
    static const char *const adlar[] = {"Pazartesi", "Salı",      "Çarşamba", "Perşembe",
                                        "Cuma",      "Cumartesi", "Pazar"};
    return tarih.isValid() ? QString::fromUtf8(adlar[tarih.dayOfWeek() - 1]) : QString();
}

QString RaporMotoru::baslik(int rapor, const QDate &tarihinden, const QDate &tarihine)
{
    const QString ad = RaporSonucu::adlar().value(rapor - 1);
    return rapor == 6 ? ad : baslik(ad, tarihinden, tarihine);
}

QString RaporMotoru::baslik(const QString &ad, const QDate &tarihinden, const QDate &tarihine)
{
    auto gun = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + gunAdi(d); };
    return gun(tarihinden) + QStringLiteral(" ile ") + gun(tarihine) +
           QStringLiteral(" tarihleri arasındaki ") + ad;
}

RaporSonucu RaporMotoru::calistir(const RaporIstegi &istek) const
{
    RaporSonucu r = hazirla(istek, RaporSonucu::adlar().value(istek.rapor - 1), istek.rapor == 6);
    const QString sql = store::raporlar::sorgu(istek.rapor, istek.kisiler, istek.ogunler);
    QVariantList degerler;
    if (istek.rapor != 6)
        degerler = {istek.tarihinden.toString(Qt::ISODate), istek.tarihine.toString(Qt::ISODate)};
    QSqlQuery q = execSql(m_db, sql, degerler);
    oku(q, r, false);
    return r;
}

RaporSonucu RaporMotoru::calistirDuzen(const RaporIstegi &istek, const QString &ad, const QString &sql,
                                       const QVariantList &degerler, const QStringList &gorunur) const
{
    RaporSonucu r = hazirla(istek, ad, false);
    for (RaporSonucu::Sutun &s : r.m_sutunlar)
        s.gorunur = gorunur.contains(s.ad);
    QSqlQuery q = ac(m_db, sql, degerler);
    oku(q, r, true);
    return r;
}

QSqlQuery RaporMotoru::ac(const QSqlDatabase &db, const QString &sql, const QVariantList &degerler)
{
    // The client library refuses an empty query without a message of its own: the server's is given.
    if (sql.trimmed().isEmpty()) throw SqlError(QStringLiteral("Query was empty"), sql, 1065);
    return execSql(db, sql, degerler);
}

RaporSonucu RaporMotoru::hazirla(const RaporIstegi &istek, const QString &ad, bool tarihsiz) const
{
    RaporSonucu r;
    r.m_rapor = istek.rapor;
    r.m_ad = ad;
    r.m_baslik = tarihsiz ? ad : baslik(ad, istek.tarihinden, istek.tarihine);

    // The prices are stamped before every report, also before "Personel Listesi" (when it has dates).
    if (istek.tarihinden.isValid() && istek.tarihine.isValid())
        store::raporlar::ucretleriGuncelle(m_db, istek.ogunler, istek.tarihinden, istek.tarihine);

    const Ayarlar &a = m_ayarlar;
    const bool *g = gecisSutunlari[qBound(1, istek.rapor, 6) - 1];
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
    r.m_sirketler = store::raporlar::adlar(m_db, Adlar::Sirket);
    r.m_departmanlar = store::raporlar::adlar(m_db, Adlar::Departman);
    r.m_bolumler = store::raporlar::adlar(m_db, Adlar::Bolum);
    r.m_cihazlar = store::raporlar::adlar(m_db, Adlar::Cihaz);
    r.m_ogunler = store::raporlar::adlar(m_db, Adlar::Ogun);

    return r;
}

void RaporMotoru::oku(QSqlQuery &q, RaporSonucu &r, bool alanAdlariyla) const
{
    const QSqlRecord alanlar = q.record();
    auto alan = [&](const char *ad) { return alanlar.indexOf(QLatin1String(ad)); };
    // The built-in queries give the person's id first; a layout's query names its fields.
    const int iId = alanAdlariyla ? alan("personel_id") : 0, iKart = alan("kartno"), iAdi = alan("adi"),
              iSoyadi = alan("soyadi"), iSirket = alan("sirket_kod"), iDep = alan("departman_kod"),
              iBolum = alan("bolum_kod"), iUnvan = alan("unvani"), iUcret = alan("ucret1"),
              iTarih = alan("tarih"), iSaat = alan("giris_saat"), iOgun = alan("ogun_id"),
              iCihaz = alan("cihaz"), iMiktar = alan("miktar"), iToplam = alan("toplamucret");
    auto kod = [&](int i) { return i < 0 || q.isNull(i) ? -1 : q.value(i).toInt(); };
    auto metin = [&](int i) { return i < 0 ? QString() : q.value(i).toString(); };
    QHash<qint64, qint32> kisiNo;
    // A layout's rows share a person's texts only when they are the same in every field.
    QHash<QString, qint32> kisiMetni;
    if (q.size() > 0) r.m_satirlar.reserve(q.size());
    while (q.next()) {
        const qint64 id = iId < 0 ? 0 : q.value(iId).toLongLong();
        qint32 no = -1;
        QString anahtar;
        if (alanAdlariyla) {
            anahtar = QStringList{QString::number(id),
                                  metin(iKart),
                                  metin(iAdi),
                                  metin(iSoyadi),
                                  metin(iUnvan),
                                  QString::number(kod(iSirket)),
                                  QString::number(kod(iDep)),
                                  QString::number(kod(iBolum))}
                          .join(QChar(0));
            no = kisiMetni.value(anahtar, -1);
        } else {
            no = kisiNo.value(id, -1);
        }
        if (no < 0) {
            RaporSonucu::Kisi k;
            k.id = id;
            k.kartno = metin(iKart);
            k.adi = metin(iAdi);
            k.soyadi = metin(iSoyadi);
            k.unvani = metin(iUnvan);
            k.sirket = kod(iSirket);
            k.departman = kod(iDep);
            k.bolum = kod(iBolum);
            no = qint32(r.m_kisiler.size());
            if (alanAdlariyla)
                kisiMetni.insert(anahtar, no);
            else
                kisiNo.insert(id, no);
            r.m_kisiler << k;
        }
        RaporSonucu::Satir s;
        s.kisi = no;
        if (iUcret >= 0 && !q.isNull(iUcret)) {
            s.ucretVar = true;
            s.ucret = q.value(iUcret).toDouble();
        }
        if (iTarih >= 0 && !q.isNull(iTarih)) {
            const QDate d = q.value(iTarih).toDate();
            s.tarih = d.isValid() ? d.toJulianDay() : 0;
        }
        if (iSaat >= 0 && !q.isNull(iSaat)) {
            const QTime t = q.value(iSaat).toTime();
            if (t.isValid()) s.saat = t.msecsSinceStartOfDay() / 1000;
        }
        s.cihaz = kod(iCihaz);
        s.ogun = kod(iOgun);
        if (iMiktar >= 0 && !(alanAdlariyla && q.isNull(iMiktar))) {
            s.miktar = q.value(iMiktar).toLongLong();
            r.m_miktarToplami += s.miktar;
        }
        if (iToplam >= 0 && !q.isNull(iToplam)) {
            s.toplamVar = true;
            s.toplam = q.value(iToplam).toDouble();
            r.m_ucretToplami += s.toplam;
        }
        r.m_satirlar << s;
    }
}
