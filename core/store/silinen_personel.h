#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The SQL of the archive of deleted card holders: `silinen_personel_kartlari` and its four twins
// (`silinen_personel_giriscikis`, `silinen_kapiyetkileri`, `silinen_yemek_haklari`,
// `silinen_yemek_kontur`), which hold whole rows of the live tables with their own ids.
//
// The tables are MyISAM, so a holder's rows cannot move in one transaction. Both operations are
// ordered so that a failure at any statement leaves every row of the holder in the live tables,
// in the archive, or in both, never in neither, and running the operation again finishes it:
// - restore copies the card, checks that the live card with that id is this card, copies the
//   rows that are not live yet, checks that every archived row is live, and only then deletes the
//   archived rows, the card last (so that the holder stays listed in the archive until then);
// - purge deletes the archived rows and the card last, and refuses while the card is also live
//   (a restore or an archiving that stopped half-way: its rows may exist only in the archive).
namespace store::silinen_personel
{

// The statements of a restore run in this order; `adim` (when set) is called with each step's
// number before its statement runs, and may throw to stop there.
enum Adim {
    KartKopyala = 1,
    KartDogrula,
    GiriscikisKopyala,
    KapiyetkileriKopyala,
    YemekHaklariKopyala,
    YemekKonturKopyala,
    SatirlarDogrula,
    GiriscikisSil,
    KapiyetkileriSil,
    YemekHaklariSil,
    YemekKonturSil,
    KartSil,
    AdimSayisi = KartSil
};
using AdimKancasi = std::function<void(int adim)>;

// Moves the archived holder `id` back into the live tables with every row and the same ids.
// Throws SqlError: the server's error of a statement (for example a card number that another
// live card has meanwhile), or the check's when the live card with that id is another card or an
// archived row did not arrive. Nothing is deleted from the archive before everything is live.
void geriAl(const QSqlDatabase &db, qint64 id, const AdimKancasi &adim = {});

// Deletes the archived rows of holder `id` (the passes, permissions, rights and credits), not
// the card: the archive dataset deletes that last. Throws SqlError, without deleting anything,
// while a live card has this id.
void satirlariSil(const QSqlDatabase &db, qint64 id, const AdimKancasi &adim = {});

// True while the live card table has a card with this id.
bool canliKartVar(const QSqlDatabase &db, qint64 id);

} // namespace store::silinen_personel
