#pragma once

#include <QSqlDatabase>

// The SQL of the pass records `personel_giriscikis` that the door sensor confirms.
namespace store::giriscikis
{

struct Gecis {
    qint64 id = -1; // -1: no such pass
    qint64 personelId = 0;
    int sensorDurum = 1;
};

// The newest allowed pass at the device.
Gecis sonIzinliGecis(const QSqlDatabase &db, int cihaz);
// Whether the door was passed (1) or is still waited for (0).
void sensorDurumYaz(const QSqlDatabase &db, qint64 id, int sensorDurum);

} // namespace store::giriscikis
