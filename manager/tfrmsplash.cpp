/*
 * Shows the picture-based splash and about window, made to look shaped. On showing, the screen
 * area under the window is grabbed and blended with the picture through a mask. This makes the
 * window seem to have the mask's outline while it stays rectangular. If no snapshot of the right
 * size is available, or once the window loses activation, the blend is dropped. A real window mask
 * cut from the same mask image is then used instead. The constructor lays a version label, a rule
 * and contact lines over the picture and centres the window on the primary screen.
 */
#include "tfrmsplash.h"

#include "fonksiyonlar.h"
#include "resimler.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

// Blends each channel using the mask's blue value k: k 255 shows the screen and k 0 shows the
// picture. For k 128, screen 200 and picture 100, the result is 200*128/255 + 100*127/255 = 100 +
// 49 = 149. Sizes that differ give a null image.
QImage splashBirlestir(const QImage &ekran, const QImage &resim, const QImage &maske)
{
    if (ekran.size() != resim.size() || maske.size() != resim.size()) return QImage();
    // Converting all three images to RGB32 lets their scan lines be read as QRgb arrays.
    const QImage e = ekran.convertToFormat(QImage::Format_RGB32);
    const QImage r = resim.convertToFormat(QImage::Format_RGB32);
    const QImage m = maske.convertToFormat(QImage::Format_RGB32);
    QImage sonuc(r.size(), QImage::Format_RGB32);
    auto karistir = [](int ekranDegeri, int resimDegeri, int maskeDegeri) {
        return ekranDegeri * maskeDegeri / 255 + resimDegeri * (255 - maskeDegeri) / 255;
    };
    for (int y = 0; y < r.height(); ++y) {
        const QRgb *er = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        const QRgb *rr = reinterpret_cast<const QRgb *>(r.constScanLine(y));
        const QRgb *mr = reinterpret_cast<const QRgb *>(m.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(sonuc.scanLine(y));
        for (int x = 0; x < r.width(); ++x) {
            // The mask is read through its blue channel alone.
            const int k = qBlue(mr[x]);
            out[x] = qRgb(karistir(qRed(er[x]), qRed(rr[x]), k), karistir(qGreen(er[x]), qGreen(rr[x]), k),
                          karistir(qBlue(er[x]), qBlue(rr[x]), k));
        }
    }
    return sonuc;
}

namespace
{

// The window outline where no snapshot can be composed: the pixels the mask marks mostly black.
QBitmap maskeSekli(const QImage &maske)
{
    QImage siyahBeyaz = maske.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < siyahBeyaz.height(); ++y) {
        QRgb *satir = reinterpret_cast<QRgb *>(siyahBeyaz.scanLine(y));
        for (int x = 0; x < siyahBeyaz.width(); ++x)
            satir[x] = qBlue(satir[x]) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    // With MonoOnly and ThresholdDither, the black-and-white image converts pixel for pixel, and
    // setMask keeps the black pixels visible.
    return QBitmap::fromImage(siyahBeyaz, Qt::MonoOnly | Qt::ThresholdDither);
}

} // namespace

TfrmSplash::TfrmSplash(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    const QString program = QCoreApplication::applicationFilePath();
    // Both values come from the running executable's version data; the label shows the
    // description, then the version.
    m_surum = versiyonbilgisi(program, QStringLiteral("FileVersion"));
    m_aciklama = versiyonbilgisi(program, QStringLiteral("FileDescription"));

    lblVersion = new QLabel(QStringLiteral("%1 %2").arg(m_aciklama, m_surum), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont kalin = lblVersion->font();
    kalin.setBold(true);
    kalin.setPointSize(11);
    lblVersion->setFont(kalin);
    lblVersion->setAlignment(Qt::AlignCenter);
    // Fixed positions laid over the picture; the picture sets the window size further down.
    lblVersion->setGeometry(24, 191, 529, 24);
    lblVersion->setStyleSheet(QStringLiteral("background: transparent; color: rgb(14, 44, 98);"));

    auto *cizgi = new QFrame(this);
    cizgi->setGeometry(24, 223, 529, 1);
    cizgi->setStyleSheet(QStringLiteral("background: black;"));

    // Contact lines, in two columns under the line.
    const char *const satirlar[] = {
        "Örnek Mah. Yemekhane Sok. No: 1", "06000 Çankaya / Ankara",  "Telefon: +90 312 000 00 00",
        "Faks: +90 312 000 00 01",         "Web: www.example.com.tr", "E-posta: destek@example.com.tr",
        "Destek: hafta içi 08:30 - 17:30",
    };
    QFont kucuk = font();
    kucuk.setPointSizeF(7.5);
    // Seven lines: indices 0 to 3 go in the left column and 4 to 6 in the right. For example, i 5
    // lands at x 40+270 = 310 and y 227+12 = 239.
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QString::fromUtf8(satirlar[i]), this);
        l->setFont(kucuk);
        l->setStyleSheet(QStringLiteral("background: transparent; color: rgb(40, 40, 48);"));
        const int sutun = i < 4 ? 0 : 1;
        const int satir = i < 4 ? i : i - 4;
        l->setGeometry(40 + sutun * 270, 227 + satir * 12, 260, 12);
    }

    m_resim = aboutResmi();
    resize(m_resim.size());
    // The picture fixes the size, so the window cannot be resized.
    setFixedSize(m_resim.size());
    if (QScreen *ekran = QGuiApplication::primaryScreen()) {
        const QRect g = ekran->geometry();
        // Centred on the primary screen. With no primary screen, the position is left unchanged.
        move(g.left() + g.width() / 2 - width() / 2, g.top() + g.height() / 2 - height() / 2);
    }
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    // The picture is reloaded and the size fixed again on every showing, before the screen is
    // grabbed at the window's rectangle.
    m_resim = aboutResmi();
    setFixedSize(m_resim.size());
    m_maske = aboutMaskesi();
    QImage ekranGoruntusu;
    if (QScreen *ekran = QGuiApplication::primaryScreen())
        ekranGoruntusu = ekran->grabWindow(0, x(), y(), width(), height()).toImage();
    // A null grab, or one whose size differs from the picture, falls to the mask branch.
    if (!ekranGoruntusu.isNull() && ekranGoruntusu.size() == m_resim.size()) {
        // Clears any window mask left from an earlier showing or deactivation, so the whole
        // blended rectangle shows.
        clearMask();
        m_birlesik = splashBirlestir(ekranGoruntusu, m_resim, m_maske);
    } else {
        // No snapshot of the screen here: the window takes the mask's outline instead.
        m_birlesik = QImage();
        setMask(maskeSekli(m_maske));
    }
    QDialog::showEvent(event);
}

void TfrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The composed picture is released when the window loses activation; the plain picture
    // stands in for it then.
    p.drawImage(0, 0, m_birlesik.isNull() ? m_resim : m_birlesik);
}

void TfrmSplash::mousePressEvent(QMouseEvent *)
{
    // Only the about box closes on a click; the start-up splash is not modal and stays.
    if (isModal()) reject();
}

void TfrmSplash::changeEvent(QEvent *event)
{
    // Acts only while a blended picture exists. It drops the blend, cuts the window to the mask
    // outline and repaints once. Later activation changes find m_birlesik null and pass straight
    // through.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_birlesik.isNull()) {
        m_birlesik = QImage();
        setMask(maskeSekli(m_maske));
        update();
    }
    QDialog::changeEvent(event);
}
