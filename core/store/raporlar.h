#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The SQL of the six built-in reports over the passes `personel_giriscikis` and the price stamping
// that runs before every report. Person and meal-period ids are integers of the program and are
// written into the text; dates are bound.
namespace store::raporlar
{

// Stamps every allowed or refused pass of the range with its person's current price for its
// meal period: the price column the period's `ucret` names (2 to 5), `ucret1` for any other value
// or none. Only the meal periods `ogunler` (all when empty); passes of every person. A first
// statement finds the persons and days whose stored prices are not right; only those are
// rewritten, a month of the range per statement. `ilerleme` hears (done, all) steps. Returns the
// number of passes rewritten. Throws SqlError.
qint64 ucretleriGuncelle(const QSqlDatabase &db, const QList<qint64> &ogunler, const QDate &tarihinden,
                         const QDate &tarihine, const std::function<void(int, int)> &ilerleme = {});

// The persons of a report, ordered by card number: id, kartno, adi, soyadi, sirket_kod,
// departman_kod, bolum_kod, unvani, ucret1 ... ucret5.
QSqlQuery kisiler(const QSqlDatabase &db, const QList<qint64> &kisiler);

// The price column (1 to 5) each meal period names, by period id.
QHash<int, int> fiyatSutunlari(const QSqlDatabase &db);

// The allowed passes of report `rapor` (1 to 5) for these persons and meal periods (all when
// empty), read without the persons, grouped as the report groups them; the caller joins persons
// and prices, and drops the rows of persons it did not ask for (a long list is not sent).
// Columns: personel_id, tarih, giris_saat, ogun_id, cihaz (each null where the report does not
// show it), the number of passes and the sum of their stored prices (null for report 5), and for
// reports 1 and 2 the first pass of the group (by day, then record) as `ilkGecisOgunu` decodes it.
QSqlQuery gecisler(const QSqlDatabase &db, int rapor, const QList<qint64> &kisiler,
                   const QList<qint64> &ogunler, const QDate &tarihinden, const QDate &tarihine);
// The meal period of a group's first pass from the last column of `gecisler`; nullopt for none.
std::optional<int> ilkGecisOgunu(const QVariant &anahtar);

// Report `rapor` (1 to 6) as one statement joining passes, persons and meal periods, with the
// dates as its bound values (:tarihinden, :tarihine; report 6 has none). The program reads the
// reports through `gecisler`, which is far faster on large sites; this form is the reference the
// tests and the benchmark hold it against.
QString tekSorgu(int rapor, const QList<qint64> &kisiler, const QList<qint64> &ogunler);

// Allowed passes per day and meal period of these persons and periods (all periods when empty),
// by day and period id.
struct GunlukSayi {
    QDate tarih;
    qint64 ogun = 0;
    qint64 adet = 0;
};
QList<GunlukSayi> gunlukSayilar(const QSqlDatabase &db, const QList<qint64> &kisiler,
                                const QList<qint64> &ogunler, const QDate &tarihinden, const QDate &tarihine);

// The names the report columns show for codes: companies, departments and sections by `id`,
// readers by `cihazno`, meal periods by `id`.
enum class Adlar { Sirket, Departman, Bolum, Cihaz, Ogun };
QHash<int, QString> adlar(const QSqlDatabase &db, Adlar hangi);

// The ids of every card, in the server's order ("Tüm Personel").
QList<qint64> tumKisiler(const QSqlDatabase &db);

} // namespace store::raporlar
