#pragma once

#include <QColor>

class DatasetColumns;
class QObject;
class Tdatalar;

// The live movement list: the columns of its grid and the trimming of `hareketler`.

// Text colour of the verdict and reason cells by the row's `gecisdurum`.
inline const QColor izinRengi(0, 0, 170);
inline const QColor redRengi(255, 0, 0);
// Row backgrounds, alternating.
inline const QColor satirRengi1(234, 243, 251);
inline const QColor satirRengi2(217, 234, 247);

// The grid's columns over `harekettable`, the device name looked up in `cihaztable`.
DatasetColumns *hareketSutunlari(Tdatalar &datalar, QObject *parent);

// Re-reads the movement list; when it holds more rows than `HareketSilLimit`, deletes the
// `HareketSilSayi` oldest rows by id and reads it again. Returns whether rows were deleted.
// Database errors are thrown as SqlError.
bool hareketleriBudat(Tdatalar &datalar);

// Empties the movement list ("Tabloyu Temizle").
void hareketleriTemizle(Tdatalar &datalar);
