#include "yemek_haklari.h"

#include "sql.h"
#include "statement.h"

namespace store::yemek_haklari
{

int ogunKullanan(const QSqlDatabase &db, const QVariant &ogunId)
{
    return scalar(db, QStringLiteral("select count(*) from yemek_haklari where ogun_adi = ?"), {ogunId})
        .toInt();
}

HakBulucu::HakBulucu(const QSqlDatabase &db)
    : m_st(std::make_unique<Statement>(
          db, QStringLiteral("select ogun_adi, miktar, date_format(tarihinden, '%Y-%m-%d'), "
                             "date_format(tarihine, '%Y-%m-%d') from yemek_haklari where personel_id = ?")))
{
}

HakBulucu::~HakBulucu() = default;

QVector<Hak> HakBulucu::kisinin(qint64 personelId)
{
    m_st->exec({personelId});
    QVector<Hak> rights;
    while (m_st->next())
        if (!m_st->isNull(0))
            rights.append(Hak{m_st->integer(0), m_st->integer(1), m_st->text(2), m_st->text(3)});
    return rights;
}

} // namespace store::yemek_haklari
