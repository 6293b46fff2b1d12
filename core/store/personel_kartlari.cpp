#include "personel_kartlari.h"

#include "statement.h"

namespace store::personel_kartlari
{

KartBulucu::KartBulucu(const QSqlDatabase &db)
    : m_st(std::make_unique<Statement>(
          db, QStringLiteral("select id, date_format(giristarihi, '%Y-%m-%d'), date_format(cikistarihi, "
                             "'%Y-%m-%d'), ucret1, ucret2, ucret3, ucret4, ucret5 from personel_kartlari "
                             "where kartno = ? limit 1")))
{
}

KartBulucu::~KartBulucu() = default;

std::optional<AktarimKarti> KartBulucu::bul(const QString &kartno)
{
    m_st->exec({kartno});
    if (!m_st->next()) return std::nullopt;
    AktarimKarti k;
    k.id = m_st->integer(0);
    k.giristarihi = m_st->text(1);
    k.cikistarihi = m_st->text(2);
    for (int i = 0; i < 5; ++i)
        k.ucret[std::size_t(i)] = m_st->isNull(3 + i) ? 0.0 : m_st->text(3 + i).toDouble();
    return k;
}

} // namespace store::personel_kartlari
