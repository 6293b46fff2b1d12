/*
 * Reads and changes the offline transfer buffer `hareket_tampon`. hepsi and sonrakiler read rows
 * through oku with the columns of sutunlar, ekle adds them in multi-row statements, and hataYaz
 * and sil act on id lists in slices. kilitle and kilidiBirak bracket a transfer with a server lock
 * tied to the connection, so the same connection must release it.
 */
#include "hareket_tampon.h"

#include "sql.h"
#include "toplu.h"

namespace store::hareket_tampon
{
namespace
{

// Dates and times are read as the server writes them, so that a zero date stays a zero date.
const QString sutunlar =
    QStringLiteral("id, kartno, date_format(tarih, '%Y-%m-%d'), time_format(saat, '%H:%i:%s'), cihaz, hata");

// The query is taken by value and read forward; each row fills Satir in the column order of
// sutunlar.
QVector<Satir> oku(QSqlQuery q)
{
    QVector<Satir> rows;
    while (q.next())
        rows.append(Satir{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toInt(), q.value(5).toInt()});
    return rows;
}

} // namespace

QString selectText()
{
    return QStringLiteral("select * from hareket_tampon order by tarih, saat, id");
}

QVector<Satir> hepsi(const QSqlDatabase &db)
{
    return oku(
        execSql(db, QStringLiteral("select %1 from hareket_tampon order by tarih, saat, id").arg(sutunlar)));
}

QVector<Satir> sonrakiler(const QSqlDatabase &db, qint64 id)
{
    // Only rows added after `id` are returned, ordered by id, so a caller can pass the last id it
    // saw.
    return oku(execSql(
        db, QStringLiteral("select %1 from hareket_tampon where id > ? order by id").arg(sutunlar), {id}));
}

void ekle(const QSqlDatabase &db, const QVector<Satir> &satirlar)
{
    topluEkle(db, QStringLiteral("insert into hareket_tampon (kartno, tarih, saat, cihaz) values "),
              QStringLiteral("(?,?,?,?)"), satirlar.size(), 500, [&](QSqlQuery &q, qsizetype i) {
                  const Satir &s = satirlar[i];
                  q.addBindValue(s.kartno);
                  q.addBindValue(s.tarih);
                  q.addBindValue(s.saat);
                  q.addBindValue(s.cihaz);
              });
}

void hataYaz(const QSqlDatabase &db, int hata, const QList<qint64> &ids)
{
    // Slices of at most 1000 ids keep each "in" list bounded; an empty list runs no statement.
    dilimle(ids, 1000, [&](const QList<qint64> &dilim) {
        execSql(db, QStringLiteral("update hareket_tampon set hata = ? where id in ") + idListesi(dilim),
                {hata});
    });
}

void sil(const QSqlDatabase &db, const QList<qint64> &ids)
{
    dilimle(ids, 1000, [&](const QList<qint64> &dilim) {
        execSql(db, QStringLiteral("delete from hareket_tampon where id in ") + idListesi(dilim));
    });
}

void hepsiniSil(const QSqlDatabase &db)
{
    execSql(db, QStringLiteral("delete from hareket_tampon"));
}

int sayi(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("select count(*) from hareket_tampon")).toInt();
}

namespace
{
// Lock names are at most 64 characters.
const QString kilitAdi = QStringLiteral("concat('hareket_tampon.', left(database(), 48))");
} // namespace

bool kilitle(const QSqlDatabase &db)
{
    // With a timeout of 0 get_lock answers at once: 1 when this connection got the lock, else 0 or
    // null, both read as false. The name is 15 characters of prefix and at most 48 of database
    // name, 63 in all.
    return scalar(db, QStringLiteral("select get_lock(%1, 0)").arg(kilitAdi)).toInt() == 1;
}

void kilidiBirak(const QSqlDatabase &db)
{
    execSql(db, QStringLiteral("do release_lock(%1)").arg(kilitAdi));
}

} // namespace store::hareket_tampon
