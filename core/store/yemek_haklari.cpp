/*
 * Reads and rewrites the meal rights of yemek_haklari through statements prepared once per object.
 * HakBulucu lists one holder's rights, and HakYazici adds a right or clears one period over a date
 * range. To clear a range, geriAl deletes the rights inside it, trims the rights crossing either
 * edge, and splits the rights enclosing it. Dates go to the server as text made by tarihyaz.
 */
#include "yemek_haklari.h"

#include "fonksiyonlar.h"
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

struct HakYazici::Komutlar {
    explicit Komutlar(const QSqlDatabase &db)
        : ekle(db, QStringLiteral("insert into yemek_haklari (personel_id, tarihinden, tarihine, ogun_adi, miktar) "
                                  "values (?, ?, ?, ?, ?)")),
          icindekiler(db, QStringLiteral("delete from yemek_haklari where (personel_id=?) and (tarihinden>=?) "
                                         "and (tarihine<=?) and (ogun_adi=?)")),
          sonaTasan(db, QStringLiteral("update yemek_haklari set tarihinden=? where (personel_id=?) and "
                                       "(tarihinden>=?) and (tarihine>?) and (tarihinden<=?) and (ogun_adi=?)")),
          bastanTasan(db, QStringLiteral("update yemek_haklari set tarihine=? where (personel_id=?) and "
                                         "(tarihinden<?) and (tarihine<=?) and (tarihine>=?) and (ogun_adi=?)")),
          kapsayanlar(db, QStringLiteral("select id, date_format(tarihine, '%Y-%m-%d'), ogun_adi, miktar from "
                                         "yemek_haklari where (personel_id=?) and (tarihinden<?) and "
                                         "(tarihine>?) and (ogun_adi=?)")),
          kisalt(db, QStringLiteral("update yemek_haklari set tarihine=? where (id=?)"))
    {
    }
    Statement ekle, icindekiler, sonaTasan, bastanTasan, kapsayanlar, kisalt;
};

HakYazici::HakYazici(const QSqlDatabase &db) : m(std::make_unique<Komutlar>(db)) {}

HakYazici::~HakYazici() = default;

void HakYazici::ekle(qint64 personelId, const QDate &tarihinden, const QDate &tarihine, qint64 ogun, qint64 miktar)
{
    m->ekle.exec({personelId, tarihyaz(tarihinden), tarihyaz(tarihine), ogun, miktar});
}

HakYazici::Degisiklik HakYazici::geriAl(qint64 personelId, const QDate &tarihinden, const QDate &tarihine,
                                        qint64 ogun)
{
    const QString f = tarihyaz(tarihinden), t = tarihyaz(tarihine);
    // These are the days just outside the range, used as the new edges of the trimmed rights.
    const QString onceki = tarihyaz(tarihinden.addDays(-1)), sonraki = tarihyaz(tarihine.addDays(1));
    Degisiklik d;
    // Deletes the rights lying wholly within the range, from f to t inclusive.
    m->icindekiler.exec({personelId, f, t, ogun});
    d.silinen += m->icindekiler.affectedRows();
    // Range 10th to 20th: a right from the 15th to the 25th now starts on the 21st. Rights
    // starting before f are not touched here.
    m->sonaTasan.exec({sonraki, personelId, f, t, t, ogun});
    d.degisen += m->sonaTasan.affectedRows();
    // Range 10th to 20th: a right from the 5th to the 15th now ends on the 9th. This needs
    // tarihine to be at most t, so rights that enclose the range are left alone.
    m->bastanTasan.exec({onceki, personelId, f, t, f, ogun});
    d.degisen += m->bastanTasan.affectedRows();
    // Rights enclosing the range: each keeps the days before it and a new row takes the days after.
    struct Kapsayan {
        qint64 id, ogun, miktar;
        QString tarihine;
    };
    QVector<Kapsayan> kapsayanlar;
    // Only rights starting before f and ending after t match, so no right trimmed above is read
    // again.
    m->kapsayanlar.exec({personelId, f, t, ogun});
    while (m->kapsayanlar.next())
        kapsayanlar.append({m->kapsayanlar.integer(0), m->kapsayanlar.integer(2), m->kapsayanlar.integer(3),
                            m->kapsayanlar.text(1)});
    for (const Kapsayan &k : kapsayanlar) {
        // Range 10th to 20th: a right from the 5th to the 25th ends on the 9th, and a new row with
        // the same period and amount runs from the 21st to the 25th.
        m->kisalt.exec({onceki, k.id});
        d.degisen += m->kisalt.affectedRows();
        m->ekle.exec({personelId, sonraki, k.tarihine, k.ogun, k.miktar});
        // Each insert counts as one row, without asking the server.
        ++d.eklenen;
    }
    return d;
}

} // namespace store::yemek_haklari
