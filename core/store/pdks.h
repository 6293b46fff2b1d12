#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The SQL of the attendance (PDKS) database's card table `personel_kartlari`, read over the
// link's own connection. The link only reads it; columns it lacks read as empty.
namespace store::pdks
{

// One card of the attendance database, as the link uses it.
struct Kart {
    // The card-number sources: 0 `kartno`, 1 `sicilno`, 2 `unvani`.
    QString kartno, sicilno, unvani;
    QString adi, soyadi;
    // Codes as whole numbers; an empty code, or one that is no whole number, is 0.
    int sirketKod = 0, bolumKod = 0, departmanKod = 0;
    // Invalid when empty (or the zero date).
    QDate giristarihi, cikistarihi;
    QByteArray personelresmi;

    // The value of a source column as text; empty for any other index.
    QString kaynak(int sutun) const;
};

// Every card, read whole ("select * from personel_kartlari"). Throws SqlError.
QVector<Kart> kartlar(const QSqlDatabase &db);

} // namespace store::pdks
