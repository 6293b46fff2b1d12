/*
 * SQL for the device table cihazlar, run through execSql and scalar on the caller's connection.
 * selectText and durumSifirla share filtre, which turns a device list into an in clause. The other
 * functions update one device's state, attempt count or active flag by device number, empty the
 * table, or insert the row of an EGS reader found by addressing.
 */
#include "cihazlar.h"

#include "sql.h"

#include <QStringList>

namespace store::cihazlar
{
namespace
{

// Device numbers are integers: they are written into the text, not bound, so the same text
// serves the dataset's select.
QString filtre(const QList<int> &devices)
{
    // An empty list gives no where clause, so the statement covers every row.
    if (devices.isEmpty())
        return QString();
    QStringList items;
    for (int d : devices)
        items << QString::number(d);
    // {3, 7} gives " where cihazno in (3,7)".
    return QStringLiteral(" where cihazno in (") + items.join(u',') + u')';
}

} // namespace

QString selectText(const QList<int> &devices)
{
    // {3, 7} gives "select * from cihazlar where cihazno in (3,7) order by cihazno".
    return QStringLiteral("select * from cihazlar%1 order by cihazno").arg(filtre(devices));
}

void durumSifirla(const QSqlDatabase &db, const QList<int> &devices)
{
    execSql(db, QStringLiteral("update cihazlar set durum = 0%1").arg(filtre(devices)));
}

void durumYaz(const QSqlDatabase &db, int cihazno, int durum)
{
    execSql(db, QStringLiteral("update cihazlar set durum = ? where cihazno = ?"), {durum, cihazno});
}

QList<int> numaralar(const QSqlDatabase &db)
{
    QSqlQuery q = execSql(db, QStringLiteral("select cihazno from cihazlar order by cihazno"));
    QList<int> l;
    while (q.next())
        l << q.value(0).toInt();
    return l;
}

void baglandi(const QSqlDatabase &db, int cihazno)
{
    execSql(db, QStringLiteral("update cihazlar set durum = 1, denemesayisi = 0 where cihazno = ?"), {cihazno});
}

int baglanamadi(const QSqlDatabase &db, int cihazno)
{
    // The count is raised in the update and read back by a second statement. For a device number
    // with no row, scalar returns an invalid QVariant and the result is 0.
    execSql(db, QStringLiteral("update cihazlar set durum = 2, denemesayisi = denemesayisi + 1 where cihazno = ?"),
            {cihazno});
    return scalar(db, QStringLiteral("select denemesayisi from cihazlar where cihazno = ?"), {cihazno}).toInt();
}

void denemesayisiYaz(const QSqlDatabase &db, int cihazno, int denemesayisi)
{
    execSql(db, QStringLiteral("update cihazlar set denemesayisi = ? where cihazno = ?"), {denemesayisi, cihazno});
}

void aktifYaz(const QSqlDatabase &db, int cihazno, int aktif)
{
    execSql(db, QStringLiteral("update cihazlar set aktif = ? where cihazno = ?"), {aktif, cihazno});
}

void bosalt(const QSqlDatabase &db)
{
    execSql(db, QStringLiteral("truncate cihazlar"));
}

void egsCihaziEkle(const QSqlDatabase &db, int n, int cihazadres)
{
    // Only the name, the number and the bus address are bound. The other columns take fixed
    // values: an empty id, fixed connection, machine, port and baud fields, a fixed network
    // address and port, state 0, active 1 and no attempts.
    execSql(db,
            QStringLiteral(
                "insert into cihazlar (id, cihazadi, baglantitipi, cihazno, makineno, portno, baudrate, "
                "ipadres, ipport, durum, cihazadres, aktif, denemesayisi) values(\"\", ?, \"1\", ?, "
                "\"1\", \"1\", \"5\", \"192.168.1.201\", \"4370\", \"0\", ?, \"1\", \"0\")"),
            {QStringLiteral("Cihaz%1").arg(n), n, cihazadres});
}

} // namespace store::cihazlar
