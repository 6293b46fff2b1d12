/*
 * Reads the newest allowed pass at a device (by date, entry time, then id) and writes the sensor
 * state of a pass by the id that read returned.
 */
#include "giriscikis.h"

#include "sql.h"

namespace store::giriscikis
{

Gecis sonIzinliGecis(const QSqlDatabase &db, int cihaz)
{
    QSqlQuery q = execSql(db,
                          QStringLiteral("select id, personel_id, SensorDurum from personel_giriscikis "
                                         "where cihaz = ? and giris_izin = 1 "
                                         "order by tarih desc, giris_saat desc, id desc limit 1"),
                          {cihaz});
    Gecis g;
    // No row leaves the defaults: id -1 and sensorDurum 1.
    if (!q.next()) return g;
    g.id = q.value(0).toLongLong();
    g.personelId = q.value(1).toLongLong();
    g.sensorDurum = q.value(2).toInt();
    return g;
}

void sensorDurumYaz(const QSqlDatabase &db, qint64 id, int sensorDurum)
{
    execSql(db, QStringLiteral("update personel_giriscikis set SensorDurum = ? where id = ?"), {sensorDurum, id});
}

} // namespace store::giriscikis
