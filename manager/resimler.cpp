/*
 * Draws the program's pictures in code with QPainter: the about picture and its mask, the login
 * picture with a transparent key colour, and the banner above the movement list. tabakCiz draws a
 * plate with a fork and a knife in proportion to any rectangle, and both the about picture and the
 * banner use it. aboutResmi and aboutMaskesi share one frame rectangle, so the picture and its
 * mask line up pixel for pixel.
 */
#include "resimler.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{

// A plate seen from above with fork and knife, in the rectangle r.
void tabakCiz(QPainter &p, const QRectF &r, const QColor &kenar)
{
    // Saved and restored so the caller's pen, brush and render hints are left as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = r.width(), h = r.height();
    // Every size is a fraction of r. Example: a 130 × 130 rectangle at (34, 26) gives a plate 78
    // wide and 109.2 tall, with its top left corner at (60, 36.4).
    const QRectF tabak(r.left() + w * 0.2, r.top() + h * 0.08, w * 0.6, h * 0.84);
    QRadialGradient g(tabak.center(), tabak.width() * 0.6);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(214, 228, 244));
    p.setBrush(g);
    p.setPen(QPen(kenar, w * 0.025));
    p.drawEllipse(tabak);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kenar.lighter(140), w * 0.012));
    // An inner rim, inset by 9 % of the width and 10 % of the height.
    p.drawEllipse(tabak.adjusted(w * 0.09, h * 0.1, -w * 0.09, -h * 0.1));
    // Fork.
    p.setPen(QPen(QColor(225, 230, 238), w * 0.03, Qt::SolidLine, Qt::RoundCap));
    // The fork's handle is 8 % in from the left; two tines sit 4 % to each side and are joined by
    // a crossbar at 30 % of the height.
    const qreal fx = r.left() + w * 0.08;
    p.drawLine(QPointF(fx, r.top() + h * 0.1), QPointF(fx, r.top() + h * 0.9));
    for (qreal dx : {-w * 0.04, w * 0.04})
        p.drawLine(QPointF(fx + dx, r.top() + h * 0.1), QPointF(fx + dx, r.top() + h * 0.3));
    p.drawLine(QPointF(fx - w * 0.04, r.top() + h * 0.3), QPointF(fx + w * 0.04, r.top() + h * 0.3));
    // Knife.
    const qreal kx = r.right() - w * 0.08;
    QPainterPath bicak;
    bicak.moveTo(kx, r.top() + h * 0.08);
    // The blade bulges to the right and comes back to the handle line halfway down; the fill brush
    // closes that curve into a solid blade, then the straight handle runs down to 90 %.
    bicak.cubicTo(kx + w * 0.06, r.top() + h * 0.2, kx + w * 0.06, r.top() + h * 0.42, kx, r.top() + h * 0.5);
    bicak.lineTo(kx, r.top() + h * 0.9);
    p.setPen(QPen(QColor(225, 230, 238), w * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(225, 230, 238));
    p.drawPath(bicak);
    p.restore();
}

// Leaves 6 pixels of the 574 × 290 pictures free at the left and top and 12 at the right and
// bottom. That is room for the mask's shadow, which is offset by 4 and 5 pixels and grown by up to
// 6.
const QRect aboutCerceve(6, 6, 556, 272);

} // namespace

QImage aboutResmi()
{
    QImage img(574, 290, QImage::Format_RGB32);
    img.fill(Qt::black); // the shadow: blended with the screen by the mask
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath cerceve;
    cerceve.addRoundedRect(aboutCerceve, 26, 26);
    // Clipping to the rounded frame gives the header band and the orange stripe rounded top
    // corners without drawing them as paths.
    p.setClipPath(cerceve);
    p.fillRect(aboutCerceve, QColor(246, 249, 253));
    QLinearGradient ust(0, 0, 0, 170);
    ust.setColorAt(0, QColor(14, 44, 98));
    ust.setColorAt(1, QColor(40, 100, 170));
    p.fillRect(QRect(0, 0, 574, 172), ust);
    p.fillRect(QRect(0, 172, 574, 4), QColor(240, 150, 30));
    tabakCiz(p, QRectF(34, 26, 130, 130), QColor(20, 60, 120));
    QFont baslik(QStringLiteral("DejaVu Sans"), 24, QFont::Bold);
    p.setFont(baslik);
    p.setPen(Qt::white);
    p.drawText(QRect(190, 40, 370, 56), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Zanolira Dodorodir"));
    QFont alt(QStringLiteral("DejaVu Sans"), 13);
    p.setFont(alt);
    p.setPen(QColor(196, 220, 246));
    p.drawText(QRect(192, 98, 370, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Yemekhane Geçiş Kontrol Sistemi"));
    p.setPen(QColor(150, 190, 235));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    p.drawText(QRect(192, 128, 370, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kart okuyucular · Öğün planları · Kontör · Raporlar"));
    // Clipping is switched off first, or the half of the outline's pen width that falls outside
    // the frame would be cut away.
    p.setClipping(false);
    p.setPen(QPen(QColor(14, 44, 98), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cerceve);
    return img;
}

QImage aboutMaskesi()
{
    QImage img(574, 290, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft shadow below and right of the frame, then the frame itself fully opaque.
    for (int i = 6; i >= 1; --i) {
        const int grey = 255 - (7 - i) * 14;
        p.setBrush(QColor(grey, grey, grey));
        p.drawRoundedRect(QRectF(aboutCerceve).translated(4, 5).adjusted(-i, -i, i, i), 26 + i, 26 + i);
    }
    p.setBrush(Qt::black);
    // The black frame is drawn last, over the shadow.
    p.drawRoundedRect(aboutCerceve, 26, 26);
    return img;
}

QRgb girisSaydamRengi()
{
    // girisResmi fills its background with this value, so every pixel outside its rounded shape
    // keeps exactly this colour.
    return qRgb(128, 0, 0);
}

QImage girisResmi()
{
    QImage img(352, 141, QImage::Format_RGB32);
    img.fill(girisSaydamRengi());
    QPainter p(&img);
    // The outline is drawn without smoothing so that no pixel is a blend with the transparent colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath sekil;
    sekil.addRoundedRect(QRectF(0, 0, 352, 141), 18, 18);
    QLinearGradient zemin(0, 0, 0, 141);
    zemin.setColorAt(0, QColor(240, 246, 252));
    zemin.setColorAt(1, QColor(204, 222, 242));
    p.fillPath(sekil, zemin);
    QPainterPath serit;
    serit.addRoundedRect(QRectF(0, 0, 96, 141), 18, 18);
    // The added rectangle squares off the strip's right side between x 60 and 96, where it meets
    // the light panel; simplified merges the two shapes into one outline.
    serit.addRect(QRectF(60, 0, 36, 141));
    QLinearGradient mavi(0, 0, 96, 141);
    mavi.setColorAt(0, QColor(14, 44, 98));
    mavi.setColorAt(1, QColor(40, 100, 170));
    p.fillPath(serit.simplified(), mavi);
    // Smoothing comes back on for the padlock, which lies wholly inside the shape.
    p.setRenderHint(QPainter::Antialiasing, true);
    // A padlock.
    p.setPen(QPen(QColor(235, 240, 248), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half of the ellipse:
    // the shackle.
    p.drawArc(QRectF(30, 30, 36, 40), 0, 180 * 16);
    p.drawLine(QPointF(30, 50), QPointF(30, 58));
    p.drawLine(QPointF(66, 50), QPointF(66, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 170, 40));
    p.drawRoundedRect(QRectF(22, 56, 52, 42), 6, 6);
    p.setBrush(QColor(14, 44, 98));
    p.drawEllipse(QRectF(43, 68, 10, 10));
    p.drawRect(QRectF(46, 76, 4, 12));
    return img;
}

QPixmap anaformResmi(const QSize &size)
{
    // The pixmap starts uninitialised; the gradient below covers all of it.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(14, 44, 98));
    g.setColorAt(1, QColor(52, 118, 190));
    p.fillRect(pm.rect(), g);
    p.fillRect(QRect(0, size.height() - 3, size.width(), 3), QColor(240, 150, 30));
    const int h = size.height();
    // The plate sits in a square of side height - 26 at the right. Example: at height 100 the
    // square is 74 wide, starts at width - 110 and 10 pixels from the top, and the title's box
    // ends at width - 110, where the square begins.
    tabakCiz(p, QRectF(size.width() - h - 10, 10, h - 26, h - 26), QColor(20, 60, 120));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold));
    p.drawText(QRect(20, 16, size.width() - h - 30, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Zanolira Dodorodir"));
    p.setPen(QColor(196, 220, 246));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    p.drawText(QRect(22, 56, size.width() - h - 30, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Yemekhane Geçiş Kontrol Sistemi — anlık geçiş listesi"));
    return pm;
}
