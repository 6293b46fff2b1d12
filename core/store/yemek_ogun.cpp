/*
 * Reads every meal period, with its times formatted as hh:mm:ss text, and tests whether a period
 * id exists.
 */
#include "yemek_ogun.h"

#include "sql.h"

namespace store::yemek_ogun
{

QVector<Ogun> hepsi(const QSqlDatabase &db)
{
    QSqlQuery q = execSql(
        db, QStringLiteral("select id, time_format(basla, '%H:%i:%s'), time_format(bitis, '%H:%i:%s'), ucret "
                           "from yemek_ogun"));
    QVector<Ogun> periods;
    while (q.next()) {
        // Rows with a null id are skipped. A null ucret sets ucretVar to false and ucret to 0.
        if (q.value(0).isNull()) continue;
        periods.append(Ogun{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                            !q.value(3).isNull(), q.value(3).toInt()});
    }
    return periods;
}

bool var(const QSqlDatabase &db, qint64 id)
{
    return scalar(db, QStringLiteral("select count(*) from yemek_ogun where id = ?"), {id}).toInt() > 0;
}

} // namespace store::yemek_ogun
