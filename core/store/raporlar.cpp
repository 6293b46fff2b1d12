#include "raporlar.h"

#include "sql.h"

#include <QStringList>
#include <algorithm>

namespace store::raporlar
{

namespace
{

QString liste(const QList<qint64> &ids)
{
    // No id matches null: an empty selection gives no rows.
    if (ids.isEmpty()) return QStringLiteral("(null)");
    QStringList parcalar;
    parcalar.reserve(ids.size());
    for (qint64 id : ids)
        parcalar << QString::number(id);
    return u'(' + parcalar.join(u',') + u')';
}

QString ogunKosulu(const QList<qint64> &ogunler)
{
    return ogunler.isEmpty() ? QString() : QStringLiteral(" and (g.ogun_id in %1)").arg(liste(ogunler));
}

// The person's price for the pass's meal period.
const char *const fiyat = "(CASE y.ucret WHEN 2 THEN p.ucret2 WHEN 3 THEN p.ucret3 WHEN 4 THEN p.ucret4 "
                          "WHEN 5 THEN p.ucret5 ELSE p.ucret1 END)";

} // namespace

qint64 ucretleriGuncelle(const QSqlDatabase &db, const QList<qint64> &ogunler, const QDate &tarihinden,
                         const QDate &tarihine, const std::function<void(int, int)> &ilerleme)
{
    const QString ogunSecimi =
        ogunler.isEmpty() ? QString() : QStringLiteral(" and g.ogun_id in %1").arg(liste(ogunler));
    const QVariantList aralik{tarihinden.toString(Qt::ISODate), tarihine.toString(Qt::ISODate)};

    // The passes of a person, period and stored price all need the same rewrite or none, so
    // the check compares one row per such group with the price the rewrite would write: a
    // single pass over the range, without joining every pass to its person.
    QSqlQuery yanlis = execSql(
        db,
        QStringLiteral("select t.personel_id, min(t.ilk), max(t.son) from (select g.personel_id, g.ogun_id, "
                       "g.ucret, min(g.tarih) as ilk, max(g.tarih) as son from personel_giriscikis as g "
                       "where (g.tarih between ? and ?)%2 group by g.personel_id, g.ogun_id, g.ucret) as t "
                       "join personel_kartlari as p on p.id=t.personel_id join yemek_ogun as y on y.id=t.ogun_id "
                       "where not (t.ucret <=> %1) group by t.personel_id")
            .arg(QLatin1String(fiyat), ogunSecimi),
        aralik);
    QList<qint64> kisiler;
    QDate ilk, son;
    while (yanlis.next()) {
        kisiler << yanlis.value(0).toLongLong();
        const QDate a = yanlis.value(1).toDate(), b = yanlis.value(2).toDate();
        if (!ilk.isValid() || a < ilk) ilk = a;
        if (!son.isValid() || b > son) son = b;
    }
    const int aylar = kisiler.isEmpty() ? 0 : int((ilk.daysTo(son) + 31) / 31);
    if (ilerleme) ilerleme(0, aylar);
    if (kisiler.isEmpty()) return 0;

    // Rows whose price is already right are not written. A pass of a period that no longer
    // exists keeps its price, as the passes of each period are the ones priced.
    const QString kisiSecimi =
        kisiler.size() <= 2000 ? QStringLiteral(" and g.personel_id in %1").arg(liste(kisiler)) : QString();
    const QString sql =
        QStringLiteral("update personel_giriscikis as g join personel_kartlari as p on g.personel_id=p.id "
                       "join yemek_ogun as y on y.id=g.ogun_id set g.ucret=%1 "
                       "where (g.tarih between ? and ?)%2%3 and not (g.ucret <=> %1)")
            .arg(QLatin1String(fiyat), ogunSecimi, kisiSecimi);
    // A month at a time: each statement stays short, well inside the connection's read timeout,
    // however long the range and however many prices change.
    qint64 yazilan = 0;
    int ay = 0;
    for (QDate a = ilk; a.isValid() && a <= son; a = a.addDays(31)) {
        const QDate b = std::min(a.addDays(30), son);
        yazilan += execSql(db, sql, {a.toString(Qt::ISODate), b.toString(Qt::ISODate)}).numRowsAffected();
        if (ilerleme) ilerleme(++ay, aylar);
    }
    return yazilan;
}

QSqlQuery kisiler(const QSqlDatabase &db, const QList<qint64> &kisiler)
{
    return execSql(db, QStringLiteral("select id, kartno, adi, soyadi, sirket_kod, departman_kod, bolum_kod, "
                                      "unvani, ucret1, ucret2, ucret3, ucret4, ucret5 from personel_kartlari "
                                      "where id in %1 order by kartno")
                           .arg(liste(kisiler)));
}

QHash<int, int> fiyatSutunlari(const QSqlDatabase &db)
{
    QHash<int, int> h;
    QSqlQuery q = execSql(db, QStringLiteral("select id, ucret from yemek_ogun"));
    while (q.next()) {
        // As the price expression reads it: 2 to 5 name their column, anything else the first.
        const int u = q.isNull(1) ? 1 : q.value(1).toInt();
        h.insert(q.value(0).toInt(), u >= 2 && u <= 5 ? u : 1);
    }
    return h;
}

QSqlQuery gecisler(const QSqlDatabase &db, int rapor, const QList<qint64> &kisiler, const QList<qint64> &ogunler,
                   const QDate &tarihinden, const QDate &tarihine)
{
    // The first pass of a group by day, then record, with its meal period in the low bits:
    // 9 bits for the period (0 for none, else the id + 129), 32 for the record, the day above.
    const char *const periyot = "coalesce(g.ogun_id + 129, 0)";
    const QString ilkGun = QStringLiteral("min((to_days(g.tarih) << 41) | (g.id << 9) | %1)").arg(periyot);
    const QString ilkKayit = QStringLiteral("min((g.id << 9) | %1)").arg(periyot);
    QString alanlar, grup;
    switch (rapor) {
    case 1:
        alanlar = QStringLiteral("null, null, null, null, count(*), sum(g.ucret), ") + ilkGun;
        grup = QStringLiteral(" group by g.personel_id");
        break;
    case 2:
        alanlar = QStringLiteral("g.tarih, null, null, null, count(*), sum(g.ucret), ") + ilkKayit;
        grup = QStringLiteral(" group by g.personel_id, g.tarih");
        break;
    case 3:
        alanlar = QStringLiteral("g.tarih, null, g.ogun_id, null, count(*), sum(g.ucret), null");
        grup = QStringLiteral(" group by g.personel_id, g.tarih, g.ogun_id");
        break;
    case 4:
        alanlar = QStringLiteral("null, null, g.ogun_id, null, count(*), sum(g.ucret), null");
        grup = QStringLiteral(" group by g.personel_id, g.ogun_id");
        break;
    default:
        alanlar = QStringLiteral("g.tarih, g.giris_saat, g.ogun_id, g.cihaz, null, null, null");
        break;
    }
    // A few persons are read through their own passes; for many, reading the whole range is
    // faster than looking every pass up in the list, and the caller keeps only the listed ones.
    const QString kisiKosulu =
        kisiler.size() <= 500 ? QStringLiteral(" and g.personel_id in %1").arg(liste(kisiler)) : QString();
    return execSql(db,
                   QStringLiteral("select g.personel_id, %1 from personel_giriscikis as g where g.giris_izin=1"
                                  "%2 and (g.tarih between ? and ?)%3%4")
                       .arg(alanlar, kisiKosulu, ogunKosulu(ogunler), grup),
                   {tarihinden.toString(Qt::ISODate), tarihine.toString(Qt::ISODate)});
}

std::optional<int> ilkGecisOgunu(const QVariant &anahtar)
{
    const int bitler = int(anahtar.toULongLong() & 511);
    if (anahtar.isNull() || bitler == 0) return std::nullopt;
    return bitler - 129;
}

QString tekSorgu(int rapor, const QList<qint64> &kisiler, const QList<qint64> &ogunler)
{
    const QString L = liste(kisiler);
    const QString M = ogunKosulu(ogunler);
    const QString kisi = QStringLiteral("p.id, p.kartno, p.adi, p.soyadi, p.sirket_kod, p.departman_kod, "
                                        "p.bolum_kod, p.unvani, %1 as ucret1")
                             .arg(QLatin1String(fiyat));
    // The passes of the range joined to their persons and meal periods (the meal period joined
    // to the pass it belongs to).
    const QString gecisler =
        QStringLiteral(
            "from personel_giriscikis as g join personel_kartlari as p on p.id=g.personel_id "
            "left join yemek_ogun as y on (y.id=g.ogun_id) "
            "where g.giris_izin=1 and p.id in %1 and (g.tarih between :tarihinden and :tarihine)%2")
            .arg(L, M);
    switch (rapor) {
    case 1:
        // Every selected person, also those without a pass: the meal condition stands in the join.
        return QStringLiteral(
                   "select %1, count(g.giris_izin) as miktar, sum(g.ucret) as toplamucret "
                   "from personel_kartlari as p left join personel_giriscikis as g on p.id=g.personel_id "
                   "and g.giris_izin=1 and (g.tarih between :tarihinden and :tarihine)%2 "
                   "left join yemek_ogun as y on (y.id=g.ogun_id) where p.id in %3 group by p.id "
                   "order by kartno")
            .arg(kisi, M, L);
    case 2:
        return QStringLiteral("select %1, g.tarih, count(p.id) as miktar, sum(g.ucret) as toplamucret %2 "
                              "group by g.tarih, p.id order by kartno, tarih")
            .arg(kisi, gecisler);
    case 3:
        return QStringLiteral(
                   "select %1, g.tarih, g.ogun_id, count(p.id) as miktar, sum(g.ucret) as toplamucret "
                   "%2 group by g.tarih, g.ogun_id, p.id order by kartno, tarih, ogun_id")
            .arg(kisi, gecisler);
    case 4:
        return QStringLiteral("select %1, g.ogun_id, count(p.id) as miktar, sum(g.ucret) as toplamucret %2 "
                              "group by g.ogun_id, p.id order by kartno, ogun_id")
            .arg(kisi, gecisler);
    case 5:
        return QStringLiteral("select %1, g.tarih, g.giris_saat, g.ogun_id, g.cihaz, %3 as toplamucret %2 "
                              "order by kartno, tarih, giris_saat, ogun_id")
            .arg(kisi, gecisler, QLatin1String(fiyat));
    case 6:
        return QStringLiteral("select id, kartno, adi, soyadi, sirket_kod, departman_kod, bolum_kod, unvani "
                              "from personel_kartlari where id in %1 order by kartno")
            .arg(L);
    }
    return {};
}

QList<GunlukSayi> gunlukSayilar(const QSqlDatabase &db, const QList<qint64> &kisiler,
                                const QList<qint64> &ogunler, const QDate &tarihinden, const QDate &tarihine)
{
    QSqlQuery q = execSql(
        db,
        QStringLiteral("select g.tarih, g.ogun_id, count(*) from personel_giriscikis as g "
                       "where g.giris_izin=1 and g.personel_id in %1 and (g.tarih between ? and ?)%2 "
                       "and g.ogun_id is not null group by g.tarih, g.ogun_id order by g.tarih, g.ogun_id")
            .arg(liste(kisiler), ogunKosulu(ogunler)),
        {tarihinden.toString(Qt::ISODate), tarihine.toString(Qt::ISODate)});
    QList<GunlukSayi> sayilar;
    while (q.next())
        sayilar << GunlukSayi{q.value(0).toDate(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    return sayilar;
}

QHash<int, QString> adlar(const QSqlDatabase &db, Adlar hangi)
{
    static const char *const sorgular[] = {
        "select id, aciklama from kodlar_sirket", "select id, aciklama from kodlar_departman",
        "select id, aciklama from kodlar_bolum", "select cihazno, cihazadi from cihazlar",
        "select id, ogun_adi from yemek_ogun"};
    QHash<int, QString> h;
    QSqlQuery q = execSql(db, QLatin1String(sorgular[int(hangi)]));
    // The first row of a code wins, as a lookup finds it.
    while (q.next())
        if (!q.value(0).isNull() && !h.contains(q.value(0).toInt()))
            h.insert(q.value(0).toInt(), q.value(1).toString());
    return h;
}

QList<qint64> tumKisiler(const QSqlDatabase &db)
{
    QSqlQuery q = execSql(db, QStringLiteral("select id from personel_kartlari"));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

} // namespace store::raporlar
