/*
 * Builds the statements for a table named at run time, quoting each name as a backtick identifier
 * through ad.
 */
#include "tablo.h"

namespace store::tablo
{

QString ad(const QString &table)
{
    QString a = table;
    // A name a`b becomes `a``b`: each backtick is doubled before the outer pair is added.
    a.replace(u'`', QLatin1String("``"));
    return u'`' + a + u'`';
}

QString alanlar(const QString &table)
{
    return QStringLiteral("show fields from ") + ad(table);
}

QString ilkSatirlar(const QString &table, int limit)
{
    return QStringLiteral("select * from %1 limit %2").arg(ad(table)).arg(limit);
}

QString tumSatirlar(const QString &database, const QString &table)
{
    return QStringLiteral("select * from %1.%2").arg(ad(database), ad(table));
}

} // namespace store::tablo
