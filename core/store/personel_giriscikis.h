#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <memory>

class Statement;

// The SQL of the passes `personel_giriscikis`.
namespace store::personel_giriscikis
{

// A stored pass as the offline transfer compares and counts it.
struct Gecis {
    QString tarih; // "yyyy-mm-dd"
    QString saat;  // "hh:mm:ss"; empty for null
    int cihaz = 0;
    bool cihazVar = false;
    qint64 ogun = 0;
    bool ogunVar = false;
    int izin = 0; // `giris_izin`
};

// A consumption row written by the offline transfer.
struct YeniGecis {
    qint64 personelId = 0;
    QString tarih;
    QString saat;
    int cihaz = 0;
    qint64 ogun = 0;
    double ucret = 0;
};

// A holder's passes of a date range, with one statement prepared once.
class GecisBulucu
{
public:
    explicit GecisBulucu(const QSqlDatabase &db);
    ~GecisBulucu();
    QVector<Gecis> kisinin(qint64 personelId, const QString &tarihten, const QString &tarihe);

private:
    std::unique_ptr<Statement> m_st;
};

// Writes allowed passes (`giris_izin` 1, `mesaj` 1, `ellegiris` 0), many in one statement.
void ekle(const QSqlDatabase &db, const QVector<YeniGecis> &gecisler);

// The newest allowed pass at a device, as the door sensor confirms it.
struct SensorGecisi {
    qint64 id = -1; // -1: no such pass
    qint64 personelId = 0;
    int sensorDurum = 1;
};
SensorGecisi sonIzinliGecis(const QSqlDatabase &db, int cihaz);
// Whether the door was passed (1) or is still waited for (0).
void sensorDurumYaz(const QSqlDatabase &db, qint64 id, int sensorDurum);

} // namespace store::personel_giriscikis
