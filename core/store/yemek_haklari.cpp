#include "yemek_haklari.h"

#include "sql.h"

namespace store::yemek_haklari
{

int ogunKullanan(const QSqlDatabase &db, const QVariant &ogunId)
{
    return scalar(db, QStringLiteral("select count(*) from yemek_haklari where ogun_adi = ?"), {ogunId})
        .toInt();
}

} // namespace store::yemek_haklari
