/*
 * Reads and writes the card table `personel_kartlari`. selectText gives the list without
 * photographs, and ara and topluKisiler find holders. resim, resimSiniri and resimYaz handle the
 * photograph, with resimYaz checking the size against resimSiniri before writing. kodKullanan
 * counts the cards that use a code, and KartBulucu prepares one select by card number in its
 * constructor and reuses it in bul.
 */
#include "personel_kartlari.h"

#include "sql.h"
#include "statement.h"

#include <QSqlQuery>

namespace store::personel_kartlari
{

QString selectText()
{
    return QStringLiteral(
        "select id, kartno, adi, soyadi, sirket_kod, departman_kod, bolum_kod, unvani, ucret1, ucret2, "
        "ucret3, ucret4, ucret5, durumkodu, giristarihi, cikistarihi, kalankontor, toplamkontor, yemek_tip, "
        "kapiyetki, AzamiHak from personel_kartlari order by kartno");
}

QSet<qulonglong> ara(const QSqlDatabase &db, const QString &text)
{
    // Matches are prefix matches: the text is followed by '%' and the same pattern is tried on
    // card number, first name and surname.
    const QString pattern = text + u'%';
    QSqlQuery q = execSql(db,
                          QStringLiteral("select id from personel_kartlari "
                                         "where kartno like ? or adi like ? or soyadi like ?"),
                          {pattern, pattern, pattern});
    QSet<qulonglong> ids;
    while (q.next())
        ids.insert(q.value(0).toULongLong());
    return ids;
}

QVector<TopluKisi> topluKisiler(const QSqlDatabase &db, int yemekTip, const std::optional<QList<qint64>> &ids)
{
    // An empty list returns nothing without a query, as "in ()" is no valid SQL; no list at all
    // means every person of the meal type.
    if (ids && ids->isEmpty()) return {};
    // The ids are integers, so they may stand in the text.
    QStringList list;
    if (ids)
        for (qint64 id : *ids)
            list << QString::number(id);
    // yemekTip is the only bound value in both forms.
    const QString where = ids ? QStringLiteral("(id in (%1)) and (yemek_tip=?)").arg(list.join(u','))
                              : QStringLiteral("yemek_tip=?");
    // Dates come back as "yyyy-mm-dd" text; a zero date or a null fails to parse and gives an
    // invalid QDate.
    QSqlQuery q = execSql(db,
                          QStringLiteral("select id, kartno, date_format(giristarihi, '%Y-%m-%d'), "
                                         "date_format(cikistarihi, '%Y-%m-%d') from personel_kartlari where ") +
                              where + QStringLiteral(" order by kartno"),
                          {yemekTip});
    QVector<TopluKisi> persons;
    while (q.next())
        persons.append(TopluKisi{q.value(0).toLongLong(), q.value(1).toString(),
                                 QDate::fromString(q.value(2).toString(), Qt::ISODate),
                                 QDate::fromString(q.value(3).toString(), Qt::ISODate)});
    return persons;
}

QByteArray resim(const QSqlDatabase &db, const QVariant &id)
{
    return scalar(db, QStringLiteral("select personelresmi from personel_kartlari where id = ?"), {id})
        .toByteArray();
}

qint64 resimSiniri(const QSqlDatabase &db)
{
    const QVariant n =
        scalar(db, QStringLiteral("select character_octet_length from information_schema.columns "
                                  "where table_schema = database() and "
                                  "table_name = 'personel_kartlari' and column_name = 'personelresmi'"));
    // When the schema query yields no valid value, 65,535 is taken as the limit.
    return n.isValid() ? n.toLongLong() : 65535;
}

void resimYaz(const QSqlDatabase &db, const QVariant &id, const QByteArray &resim)
{
    const QString sql = QStringLiteral("update personel_kartlari set personelresmi = ? where id = ?");
    const qint64 sinir = resimSiniri(db);
    // For example, a 70,000-byte picture against a 65,535-byte column throws here, before any
    // write.
    if (resim.size() > sinir)
        throw SqlError(QStringLiteral("Resim %1 bayt; veritabanındaki resim alanı en çok %2 bayt alır. "
                                      "Resim kaydedilmedi.")
                           .arg(resim.size())
                           .arg(sinir),
                       sql);
    // An empty picture is bound as a null of byte-array type, so the column becomes NULL.
    execSql(db, sql, {resim.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(resim), id});
}

int kodKullanan(const QSqlDatabase &db, Kod kod, const QVariant &id)
{
    // The column names are the program's own.
    const char *column = kod == Kod::Sirket      ? "sirket_kod"
                         : kod == Kod::Departman ? "departman_kod"
                                                 : "bolum_kod";
    // With any kod other than Sirket or Departman, the count is over `bolum_kod`.
    return scalar(db,
                  QStringLiteral("select count(*) from personel_kartlari where %1 = ?")
                      .arg(QLatin1String(column)),
                  {id})
        .toInt();
}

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
    // ucret1 to ucret5 are columns 3 to 7, read as text and converted; a null stays 0.
    for (int i = 0; i < 5; ++i)
        k.ucret[std::size_t(i)] = m_st->isNull(3 + i) ? 0.0 : m_st->text(3 + i).toDouble();
    return k;
}

} // namespace store::personel_kartlari
