/*
 * Builds the movement list's selects and prunes or empties the table.
 */
#include "hareketler.h"

#include "sql.h"

namespace store::hareketler
{

QString selectText()
{
    return QStringLiteral("select * from hareketler order by tarih, saat, id");
}

QString selectText(int newest)
{
    // The inner select keeps the newest rows by id and the outer one restores pass order; a
    // `newest` below 1 counts as 1.
    return QStringLiteral("select * from (select * from hareketler order by id desc limit %1) as h "
                          "order by tarih, saat, id")
        .arg(std::max(newest, 1));
}

void budat(const QSqlDatabase &db, int count)
{
    execSql(db, QStringLiteral("delete from hareketler order by id limit %1").arg(std::max(count, 0)));
}

void temizle(const QSqlDatabase &db)
{
    execSql(db, QStringLiteral("truncate hareketler"));
}

} // namespace store::hareketler
