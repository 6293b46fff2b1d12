#pragma once

#include "readerlink.h"

#include <QDate>
#include <QString>
#include <QTime>

class Tdatalar;

// The movement row of a decided presentation; then the movement list is brought up to date and
// the verdict is handed to the program's reader link (the management program hands over only
// for the reader families 0 to 2). Throws SqlError; nothing is handed over after a failure.
void hareketkaydet(Tdatalar &datalar, int cihaz, const QString &isim, const QString &kartno, int gecisdurum,
                   const QDate &tarih, const QTime &saat, int durummesaj, int ogun_id, int kalan);

// The consumption row of an allowed pass (`izin` 1; any other value writes nothing), with the
// time cut to whole minutes. When the holder is the current card of the personnel dataset, the
// row also appears in its pass list. Throws SqlError.
void giriskaydet(Tdatalar &datalar, qint64 personelId, int cihaz, int mesaj, const QDate &tarih,
                 const QTime &saat, int izin, int ogun_id);

// The same two with the date and time texts already made (tarihyaz, saatyaz of the program), for
// a decision that has made them once.
void hareketkaydet(Tdatalar &datalar, int cihaz, const QString &isim, const QString &kartno, int gecisdurum,
                   const QString &tarih, const QString &saat, int durummesaj, int ogun_id, int kalan);
// This one returns the id of the row written (0 when none).
quint64 giriskaydet(Tdatalar &datalar, qint64 personelId, int cihaz, int mesaj, const QString &tarih,
                    const QString &saat, int izin, int ogun_id);

// hareketkaydet in its two halves, for a caller that hands the verdict over only once its writes
// are committed: the movement row (and the movement list), then the hand-over.
void hareketyaz(Tdatalar &datalar, int cihaz, const QString &isim, const QString &kartno, int gecisdurum,
                const QString &tarih, const QString &saat, int durummesaj, int ogun_id);
void gecisiteslimet(Tdatalar &datalar, const Pass &pass);
