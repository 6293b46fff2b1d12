#include "silinen_personel.h"

#include "sql.h"

namespace store::silinen_personel
{

namespace
{

// The detail tables of a holder, in the order the rows are restored and deleted. Names as the
// tables are created: servers on Linux compare table names with letter case.
const char *const detaylar[] = {"personel_giriscikis", "kapiyetkileri", "yemek_haklari", "yemek_kontur"};

void adimla(const AdimKancasi &adim, int n)
{
    if (adim) adim(n);
}

QString ad(const char *tablo)
{
    return QString::fromLatin1(tablo);
}

} // namespace

bool canliKartVar(const QSqlDatabase &db, qint64 id)
{
    return scalar(db, QStringLiteral("select count(*) from personel_kartlari where id = ?"), {id}).toInt() >
           0;
}

void geriAl(const QSqlDatabase &db, qint64 id, const AdimKancasi &adim)
{
    // Rows already live (a restore that stopped half-way) are not copied twice; a card number
    // that another live card has stops the first statement with the server's duplicate-key error.
    adimla(adim, KartKopyala);
    execSql(
        db,
        QStringLiteral("insert into personel_kartlari select s.* from silinen_personel_kartlari s "
                       "where s.id = ? and not exists (select 1 from personel_kartlari l where l.id = s.id)"),
        {id});
    adimla(adim, KartDogrula);
    // The live card with this id must be the archived one, or the rows would join another holder.
    const QString kartKontrol = QStringLiteral(
        "select count(*) from silinen_personel_kartlari s where s.id = ? and not exists "
        "(select 1 from personel_kartlari l where l.id = s.id and binary l.kartno = binary s.kartno)");
    if (scalar(db, kartKontrol, {id}).toInt() != 0)
        throw SqlError(
            QStringLiteral("Bu personelin numarası (%1) başka bir kartta kullanılıyor; personel geri "
                           "alınamadı.")
                .arg(id),
            kartKontrol);

    int n = GiriscikisKopyala;
    for (const char *tablo : detaylar) {
        adimla(adim, n++);
        execSql(db,
                QStringLiteral("insert into %1 select s.* from silinen_%1 s where s.personel_id = ? and not "
                               "exists (select 1 from %1 l where l.id = s.id)")
                    .arg(ad(tablo)),
                {id});
    }

    adimla(adim, SatirlarDogrula);
    for (const char *tablo : detaylar) {
        // An archived row whose id a live row of another holder has is not live: nothing is deleted.
        const QString kontrol =
            QStringLiteral("select count(*) from silinen_%1 s where s.personel_id = ? and "
                           "not exists (select 1 from %1 l where l.id = s.id and "
                           "l.personel_id = s.personel_id)")
                .arg(ad(tablo));
        const int eksik = scalar(db, kontrol, {id}).toInt();
        if (eksik != 0)
            throw SqlError(
                QStringLiteral("%1 tablosundaki %2 satır geri alınamadı; personel arşivde bırakıldı.")
                    .arg(ad(tablo))
                    .arg(eksik),
                kontrol);
    }

    n = GiriscikisSil;
    for (const char *tablo : detaylar) {
        adimla(adim, n++);
        execSql(db, QStringLiteral("delete from silinen_%1 where personel_id = ?").arg(ad(tablo)), {id});
    }
    adimla(adim, KartSil);
    execSql(db, QStringLiteral("delete from silinen_personel_kartlari where id = ?"), {id});
}

void satirlariSil(const QSqlDatabase &db, qint64 id, const AdimKancasi &adim)
{
    if (canliKartVar(db, id))
        throw SqlError(QStringLiteral("Bu personelin kaydı yarım kalmış bir işlem nedeniyle hem listede hem "
                                      "arşivde duruyor. Önce \"Personeli Geri Al\" ile işlemi tamamlayınız."),
                       QString());
    int n = 1;
    for (const char *tablo : detaylar) {
        adimla(adim, n++);
        execSql(db, QStringLiteral("delete from silinen_%1 where personel_id = ?").arg(ad(tablo)), {id});
    }
}

} // namespace store::silinen_personel
