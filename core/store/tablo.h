#pragma once

#include <QString>

// The SQL of a table named at run time (the SQL console's table panel): the name is quoted as an
// identifier, never pasted in as text.
namespace store::tablo
{

QString ad(const QString &table);
QString alanlar(const QString &table);
// The first `limit` rows of the table.
QString ilkSatirlar(const QString &table, int limit);
// Every row of the table of that database.
QString tumSatirlar(const QString &database, const QString &table);

} // namespace store::tablo
