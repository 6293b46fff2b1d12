/*
 * Reads one holder's credit grants for a date through a statement prepared once, and deletes every
 * zero-amount grant in a single statement.
 */
#include "yemek_kontur.h"

#include "fonksiyonlar.h"
#include "sql.h"
#include "statement.h"

#include <algorithm>

namespace store::yemek_kontur
{

GunBulucu::GunBulucu(const QSqlDatabase &db)
    : m_st(std::make_unique<Statement>(
          db, QStringLiteral("select id, miktar from yemek_kontur where (personel_id=?) and (tarih=?)")))
{
}

GunBulucu::~GunBulucu() = default;

QVector<Yukleme> GunBulucu::bul(qint64 personelId, const QDate &tarih)
{
    m_st->exec({personelId, tarihyaz(tarih)});
    QVector<Yukleme> rows;
    while (m_st->next())
        rows.append(Yukleme{m_st->integer(0), m_st->integer(1)});
    return rows;
}

quint64 sifirlariSil(const QSqlDatabase &db)
{
    // numRowsAffected gives -1 when the count is unknown, and max turns that into 0 before the
    // unsigned cast.
    return quint64(std::max(execSql(db, QStringLiteral("delete from yemek_kontur where miktar = 0")).numRowsAffected(), 0));
}

} // namespace store::yemek_kontur
