/*
 * Writes and reads the change trail `degisiklikler`. ekle inserts one Kayit. secimMetni and
 * secimDegerleri form a pair: each adds a filter under the same test and in the same order, so the
 * n-th placeholder meets the n-th value. farkli lists the distinct non-null values of a column for
 * the filter lists, and kartnosu reads a card number from `personel_kartlari`.
 */
#include "degisiklikler.h"

#include "sql.h"

namespace store::degisiklikler
{

const char *const createText =
    "CREATE TABLE `degisiklikler` (`id` int(11) unsigned NOT NULL auto_increment, `zaman` datetime NOT NULL, "
    "`kullanici` varchar(50) default NULL, `program` varchar(20) default NULL, `tablo` varchar(64) NOT NULL, "
    "`kayit_id` int(11) unsigned default NULL, `kartno` varchar(16) default NULL, `islem` varchar(10) NOT NULL, "
    "`degerler` mediumtext, PRIMARY KEY  (`id`), KEY `zaman` (`zaman`), KEY `kartno` (`kartno`)) "
    "ENGINE=MyISAM";

void ekle(const QSqlDatabase &db, const Kayit &k)
{
    // Empty user and card texts are bound as null, so they are stored as NULL and farkli, which
    // skips nulls, never lists them.
    execSql(db,
            QStringLiteral("insert into degisiklikler (zaman, kullanici, program, tablo, kayit_id, kartno, islem, "
                           "degerler) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {k.zaman, k.kullanici.isEmpty() ? QVariant() : k.kullanici, k.program, k.tablo, k.kayitId, k.kartno.isEmpty() ? QVariant() : k.kartno,
             k.islem, k.degerler});
}

QString secimMetni(const Suzgec &s, Qt::SortOrder order)
{
    // "where 1 = 1" lets every condition below begin with " and", whichever of them are present.
    QString sql = QStringLiteral("select id, zaman, kullanici, program, tablo, kayit_id, kartno, islem, degerler "
                                 "from degisiklikler where 1 = 1");
    if (s.baslangic.isValid()) sql += QStringLiteral(" and zaman >= ?");
    if (s.bitis.isValid()) sql += QStringLiteral(" and zaman < ?");
    if (!s.kullanici.isEmpty()) sql += QStringLiteral(" and kullanici = ?");
    if (!s.tablo.isEmpty()) sql += QStringLiteral(" and tablo = ?");
    if (!s.kartno.isEmpty()) sql += QStringLiteral(" and kartno = ?");
    return sql + (order == Qt::DescendingOrder ? QStringLiteral(" order by zaman desc, id desc")
                                               : QStringLiteral(" order by zaman, id"));
}

QVariantList secimDegerleri(const Suzgec &s)
{
    QVariantList values;
    if (s.baslangic.isValid()) values << s.baslangic.startOfDay();
    // bitis is inclusive: a filter ending on day D binds the start of D+1 against "zaman < ?", so
    // a change late on D is kept and none of D+1 is.
    if (s.bitis.isValid()) values << s.bitis.addDays(1).startOfDay();
    if (!s.kullanici.isEmpty()) values << s.kullanici;
    if (!s.tablo.isEmpty()) values << s.tablo;
    if (!s.kartno.isEmpty()) values << s.kartno;
    return values;
}

namespace
{

QStringList farkli(const QSqlDatabase &db, const QString &column)
{
    QStringList values;
    // A column name cannot be a bound value, so it stands in the text; kullanicilar and tablolar
    // pass fixed names.
    QSqlQuery q = execSql(db, QStringLiteral("select distinct `%1` from degisiklikler where `%1` is not null "
                                             "order by `%1`")
                                  .arg(column));
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

QStringList kullanicilar(const QSqlDatabase &db)
{
    return farkli(db, QStringLiteral("kullanici"));
}

QStringList tablolar(const QSqlDatabase &db)
{
    return farkli(db, QStringLiteral("tablo"));
}

QString kartnosu(const QSqlDatabase &db, const QVariant &personelId)
{
    // A null id gives an empty text without running a query.
    if (personelId.isNull()) return {};
    return scalar(db, QStringLiteral("select kartno from personel_kartlari where id = ?"), {personelId}).toString();
}

} // namespace store::degisiklikler
