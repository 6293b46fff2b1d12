#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The SQL of the six built-in reports over the passes `personel_giriscikis` and the price stamping
// that runs before every report. Person and meal-period ids are integers of the program and are
// written into the text; dates are bound.
namespace store::raporlar
{

// Stamps every allowed or refused pass of the range with its person's current price for its
// meal period: the price column the period's `ucret` names (2 to 5), `ucret1` for any other value
// or none. Only the meal periods `ogunler` (all when empty); passes of every person. Runs a month of
// the range per statement. Throws SqlError.
void ucretleriGuncelle(const QSqlDatabase &db, const QList<qint64> &ogunler, const QDate &tarihinden,
                       const QDate &tarihine);

// The query of report `rapor` (1 to 6) for these persons and meal periods (all when empty). The
// dates are its bound values (:tarihinden, :tarihine); report 6 has none.
QString sorgu(int rapor, const QList<qint64> &kisiler, const QList<qint64> &ogunler);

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
