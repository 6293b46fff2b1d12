#pragma once

#include <QSqlDatabase>

// The SQL of the card holders `personel_kartlari` used outside the personnel window.
namespace store::personel_kartlari
{

// The holder's meal mode (0 rights, 1 credits); -1 when there is no such holder.
int yemekTip(const QSqlDatabase &db, qint64 id);
// Adds `delta` (negative: takes) to the holder's remaining credits.
void kalankontorEkle(const QSqlDatabase &db, qint64 id, int delta);

} // namespace store::personel_kartlari
