#pragma once

#include "rapor.h"
#include "store/raporlar.h"

#include <QSize>

class QChart;

// The meals of a report's range per day, stacked by meal period.
namespace raporgrafik
{

// A new chart of these counts over the days of the report's range, the meal periods named by
// `adlar`; the caller owns it.
QChart *olustur(const RaporIstegi &istek, const QList<store::raporlar::GunlukSayi> &sayilar,
                const QHash<int, QString> &adlar);
// The chart drawn as a picture of that size. False when it cannot be written.
bool kaydet(QChart *grafik, const QString &yol, const QSize &boyut = QSize(1000, 500));

} // namespace raporgrafik
