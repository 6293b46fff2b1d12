#include "personel_kartlari.h"

#include "sql.h"

namespace store::personel_kartlari
{

int yemekTip(const QSqlDatabase &db, qint64 id)
{
    const QVariant v = scalar(db, QStringLiteral("select yemek_tip from personel_kartlari where id = ?"), {id});
    return v.isValid() ? v.toInt() : -1;
}

void kalankontorEkle(const QSqlDatabase &db, qint64 id, int delta)
{
    execSql(db, QStringLiteral("update personel_kartlari set kalankontor = kalankontor + ? where id = ?"),
            {delta, id});
}

} // namespace store::personel_kartlari
