#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Photographs of card holders as `personelresmi` keeps them: JPEG pictures small enough for the
// column (a phone photo of several megabytes would be cut by the server into a broken picture).
struct HazirResim {
    QByteArray jpeg;
    // Why the file cannot be stored, in the user's words; empty when it can.
    QString hata;
};

// The bytes of a picture file made ready for storing: a JPEG at most `enUzunKenar` pixels on its
// longer side and at most `sinir` bytes. A JPEG already within both, and upright, is kept as it
// is; anything else readable is scaled down, turned upright and encoded again.
HazirResim resimHazirla(const QByteArray &dosya, qint64 sinir, int enUzunKenar = 480);

// A stored picture, upright; null when there is none or it cannot be read.
QImage resimGorseli(const QByteArray &jpeg);
