#pragma once

#include "rapor.h"

#include <QSize>
#include <QSqlDatabase>

class QChart;

// The meals of a report's range per day, stacked by meal period.
namespace raporgrafik
{

// A new chart for these persons, periods (all when empty) and days; the caller owns it. Throws
// SqlError.
QChart *olustur(const QSqlDatabase &db, const RaporIstegi &istek);
// The chart drawn as a picture of that size. False when it cannot be written.
bool kaydet(QChart *grafik, const QString &yol, const QSize &boyut = QSize(1000, 500));

} // namespace raporgrafik
