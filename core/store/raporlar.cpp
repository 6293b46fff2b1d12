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

void ucretleriGuncelle(const QSqlDatabase &db, const QList<qint64> &ogunler, const QDate &tarihinden,
                       const QDate &tarihine)
{
    // One statement for every period at once; rows whose price is already right are not written.
    // A pass of a period that no longer exists keeps its price, as the passes of each period are
    // the ones priced.
    const QString sql =
        QStringLiteral("update personel_giriscikis as g join personel_kartlari as p on g.personel_id=p.id "
                       "join yemek_ogun as y on y.id=g.ogun_id set g.ucret=%1 "
                       "where (g.tarih between ? and ?)%2 and not (g.ucret <=> %1)")
            .arg(QLatin1String(fiyat),
                 ogunler.isEmpty() ? QString() : QStringLiteral(" and y.id in %1").arg(liste(ogunler)));
    // A month at a time: each statement stays short, well inside the connection's read timeout,
    // however long the range and however many prices change.
    for (QDate ilk = tarihinden; ilk.isValid() && ilk <= tarihine; ilk = ilk.addDays(31)) {
        const QDate son = std::min(ilk.addDays(30), tarihine);
        execSql(db, sql, {ilk.toString(Qt::ISODate), son.toString(Qt::ISODate)});
    }
}

QString sorgu(int rapor, const QList<qint64> &kisiler, const QList<qint64> &ogunler)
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
