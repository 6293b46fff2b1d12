/*
 * Turns a picture file into JPEG bytes that fit a byte limit and a pixel limit, and turns stored
 * bytes back into an upright image for display. resimHazirla reads the file through QImageReader
 * with the file's orientation applied. It keeps the original bytes when they are already a small,
 * upright JPEG under the limit. Otherwise it lays the picture on white, shrinks it and encodes it
 * again, lowering quality before size.
 */
#include "resim.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace
{

// Encodes into an in-memory buffer at the given quality on Qt's 0–100 scale and returns whatever
// bytes were written.
QByteArray jpegYaz(const QImage &resim, int kalite)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kalite);
    writer.setOptimizedWrite(true);
    writer.write(resim);
    return bytes;
}

// A transparent picture is laid on white: JPEG has no transparency.
QImage opak(const QImage &resim)
{
    if (!resim.hasAlphaChannel()) return resim;
    QImage beyaz(resim.size(), QImage::Format_RGB32);
    beyaz.fill(Qt::white);
    QPainter p(&beyaz);
    p.drawImage(0, 0, resim);
    return beyaz;
}

QImage kucult(const QImage &resim, int enUzunKenar)
{
    // Never enlarges: with enUzunKenar 480, a 300x200 picture comes back unchanged.
    if (std::max(resim.width(), resim.height()) <= enUzunKenar) return resim;
    // Fits into a square box, so a 4000x3000 image at 480 becomes 480x360.
    return resim.scaled(enUzunKenar, enUzunKenar, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

HazirResim resimHazirla(const QByteArray &dosya, qint64 sinir, int enUzunKenar)
{
    const QString okunamadi =
        QStringLiteral("Seçilen dosya okunabilir bir resim değil. Lütfen bir JPEG resim "
                       "dosyası seçiniz.");
    QBuffer buffer;
    buffer.setData(dosya);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // An empty file and a format no image plugin recognises both end with the same message.
    if (dosya.isEmpty() || !reader.canRead()) return {{}, okunamadi};
    const QSize boyut = reader.size();
    // False when the size is unknown, so such a file is never kept as it is.
    const bool kucuk = boyut.isValid() && std::max(boyut.width(), boyut.height()) <= enUzunKenar;
    // A file that needs rotating or flipping is encoded again, because the keep-as-is path stores
    // the original bytes unchanged.
    const bool dik = reader.transformation() == QImageIOHandler::TransformationNone;
    const bool jpeg = reader.format() == "jpeg";
    if (boyut.isValid() && !kucuk)
        // The decoder reads a large photo at a fraction of its size, which is much quicker.
        reader.setScaledSize(boyut.scaled(enUzunKenar, enUzunKenar, Qt::KeepAspectRatio));
    const QImage okunan = reader.read();
    if (okunan.isNull()) return {{}, okunamadi};
    // The original bytes are kept only when all four hold: JPEG, within the side limit, upright
    // and within sinir.
    if (jpeg && kucuk && dik && dosya.size() <= sinir) return {dosya, {}};

    QImage resim = kucult(opak(okunan), enUzunKenar);
    // Lower quality first, then fewer pixels, until the picture fits the column.
    while (true) {
        // The first quality whose output fits is returned; only when all four fail is the picture
        // made smaller.
        for (int kalite : {85, 75, 60, 45}) {
            QByteArray jpegBytes = jpegYaz(resim, kalite);
            if (jpegBytes.size() <= sinir) return {jpegBytes, {}};
        }
        // Each round cuts the longer side by a quarter: 480, 360, 270, 202 and so on. Once the
        // next side would fall under 16 pixels, the loop gives up with an error.
        const int kenar = std::max(resim.width(), resim.height()) * 3 / 4;
        if (kenar < 16) return {{}, QStringLiteral("Resim veritabanındaki resim alanına sığdırılamadı.")};
        resim = kucult(resim, kenar);
    }
}

QImage resimGorseli(const QByteArray &jpeg)
{
    if (jpeg.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}
