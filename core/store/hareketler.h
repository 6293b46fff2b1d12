#pragma once

#include <QSqlDatabase>
#include <QString>

// The SQL of the movement list `hareketler` (the live list of passes both programs show).
namespace store::hareketler
{

// The list in the order passes were made: date, time, then the order they were written in
// (passes of the same minute share date and time).
QString selectText();
// The same list holding only the `newest` rows last written.
QString selectText(int newest);
// The statement that records a pass: kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj, ogun_id.
inline constexpr const char *insertText =
    "insert into hareketler (kartno, isim, tarih, saat, cihaz, gecisdurum, durummesaj, "
    "ogun_id) values (?, ?, ?, ?, ?, ?, ?, ?)";
// Deletes the `count` oldest rows.
void budat(const QSqlDatabase &db, int count);
// Empties the list (its numbering starts again).
void temizle(const QSqlDatabase &db);

} // namespace store::hareketler
