/*
 * Reads every card of `personel_kartlari` with "select *", finding each column by name so that a
 * database lacking one still reads, then turns the codes into numbers and the dates into QDate.
 */
#include "pdks.h"

#include "sql.h"

#include <QSqlRecord>

namespace store::pdks
{

QString Kart::kaynak(int sutun) const
{
    switch (sutun) {
    case 0:
        return kartno;
    case 1:
        return sicilno;
    case 2:
        return unvani;
    default:
        return QString();
    }
}

namespace
{

// The text is trimmed first: " 12 " gives 12, while an empty or non-numeric code gives 0.
int kod(const QVariant &v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

QDate tarih(const QVariant &v)
{
    if (v.isNull()) return QDate();
    // Native date values are converted directly; text is read from its first 10 characters as an
    // ISO date, so a zero date or bad text gives an invalid QDate.
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

QVector<Kart> kartlar(const QSqlDatabase &db)
{
    QSqlQuery q = execSql(db, QStringLiteral("select * from personel_kartlari"));
    const QSqlRecord r = q.record();
    const auto sutun = [&r](const char *ad) { return r.indexOf(QLatin1String(ad)); };
    const int kartno = sutun("kartno"), sicilno = sutun("sicilno"), unvani = sutun("unvani"),
              adi = sutun("adi"), soyadi = sutun("soyadi"), sirket = sutun("sirket_kod"),
              bolum = sutun("bolum_kod"), departman = sutun("departman_kod"), giris = sutun("giristarihi"),
              cikis = sutun("cikistarihi"), resim = sutun("personelresmi");
    // indexOf gave -1 for a missing column; such a column reads as null, so its text is empty, its
    // code 0 and its date invalid.
    const auto deger = [&q](int i) { return i < 0 ? QVariant() : q.value(i); };
    QVector<Kart> sonuc;
    while (q.next()) {
        Kart k;
        k.kartno = deger(kartno).toString();
        k.sicilno = deger(sicilno).toString();
        k.unvani = deger(unvani).toString();
        k.adi = deger(adi).toString();
        k.soyadi = deger(soyadi).toString();
        k.sirketKod = kod(deger(sirket));
        k.bolumKod = kod(deger(bolum));
        k.departmanKod = kod(deger(departman));
        k.giristarihi = tarih(deger(giris));
        k.cikistarihi = tarih(deger(cikis));
        k.personelresmi = deger(resim).toByteArray();
        sonuc.append(k);
    }
    return sonuc;
}

} // namespace store::pdks
