/*
 * Reads and writes the passes `personel_giriscikis`. GecisBulucu prepares one select in its
 * constructor and reruns it for each person and date range. ekle writes many allowed passes in
 * multi-row statements. sonIzinliGecis reads the newest allowed pass at a device, and
 * sensorDurumYaz sets the sensor state of a pass by the id it returned.
 */
#include "personel_giriscikis.h"

#include "sql.h"
#include "statement.h"
#include "toplu.h"

namespace store::personel_giriscikis
{

// The server formats date and time into text, so they come back as "yyyy-mm-dd" and "hh:mm:ss".
GecisBulucu::GecisBulucu(const QSqlDatabase &db)
    : m_st(std::make_unique<Statement>(
          db, QStringLiteral("select date_format(tarih, '%Y-%m-%d'), time_format(giris_saat, '%H:%i:%s'), "
                             "cihaz, ogun_id, giris_izin from personel_giriscikis where (personel_id = ?) "
                             "and (tarih >= ?) and (tarih <= ?)")))
{
}

GecisBulucu::~GecisBulucu() = default;

QVector<Gecis> GecisBulucu::kisinin(qint64 personelId, const QString &tarihten, const QString &tarihe)
{
    // Both date bounds are inclusive; the values bind in the order of the three placeholders.
    m_st->exec({personelId, tarihten, tarihe});
    QVector<Gecis> passes;
    // cihazVar and ogunVar record whether the column was null, which a plain 0 could not tell
    // apart.
    while (m_st->next())
        passes.append(Gecis{m_st->text(0), m_st->text(1), int(m_st->integer(2)), !m_st->isNull(2),
                            m_st->integer(3), !m_st->isNull(3), int(m_st->integer(4))});
    return passes;
}

void ekle(const QSqlDatabase &db, const QVector<YeniGecis> &gecisler)
{
    topluEkle(db,
              QStringLiteral(
                  "insert into personel_giriscikis (personel_id, tarih, giris_saat, ellegiris, giris_izin, "
                  "ogun_id, cihaz, mesaj, ucret) values "),
              QStringLiteral("(?,?,?,0,1,?,?,1,?)"), gecisler.size(), 500, [&](QSqlQuery &q, qsizetype i) {
                  const YeniGecis &g = gecisler[i];
                  q.addBindValue(g.personelId);
                  q.addBindValue(g.tarih);
                  q.addBindValue(g.saat);
                  q.addBindValue(g.ogun);
                  q.addBindValue(g.cihaz);
                  q.addBindValue(g.ucret);
              });
}

SensorGecisi sonIzinliGecis(const QSqlDatabase &db, int cihaz)
{
    QSqlQuery q = execSql(db,
                          QStringLiteral("select id, personel_id, SensorDurum from personel_giriscikis "
                                         "where cihaz = ? and giris_izin = 1 "
                                         "order by tarih desc, giris_saat desc, id desc limit 1"),
                          {cihaz});
    SensorGecisi g;
    // No row leaves id -1 and sensorDurum 1.
    if (!q.next()) return g;
    g.id = q.value(0).toLongLong();
    g.personelId = q.value(1).toLongLong();
    g.sensorDurum = q.value(2).toInt();
    return g;
}

void sensorDurumYaz(const QSqlDatabase &db, qint64 id, int sensorDurum)
{
    execSql(db, QStringLiteral("update personel_giriscikis set SensorDurum = ? where id = ?"),
            {sensorDurum, id});
}

} // namespace store::personel_giriscikis
