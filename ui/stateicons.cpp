/*
 * Draws the programs' icons in code with QPainter on transparent pixmaps: a shaded circle coloured
 * by a device's connection state, and a plate with fork and knife for the application. Every shape
 * is given as a fraction of the size, so one drawing serves each pixmap size collected into a
 * QIcon.
 */
#include "stateicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

QPixmap circle(const QColor &fill, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits up and left, lighter there, so the circle looks lit from the top
    // left.
    QRadialGradient g(size * 0.35, size * 0.35, size * 0.7);
    g.setColorAt(0, fill.lighter(160));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(fill.darker(150), 1));
    // Inset by 1.5 pixels so the 1-pixel outline is not clipped at the pixmap's edge.
    p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pm;
}

QPixmap plate(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(20, 60, 120), s / 16));
    p.setBrush(QColor(240, 246, 252));
    // The plate's rim; the smaller ellipse below is its inner well.
    p.drawEllipse(QRectF(s * 0.22, s * 0.18, s * 0.56, s * 0.64));
    p.setBrush(QColor(210, 228, 246));
    p.drawEllipse(QRectF(s * 0.34, s * 0.32, s * 0.32, s * 0.36));
    // Fork on the left, knife on the right.
    p.setPen(QPen(QColor(90, 90, 100), s / 14, Qt::SolidLine, Qt::RoundCap));
    // The fork: a handle, two tines and a bar joining them.
    p.drawLine(QPointF(s * 0.1, s * 0.15), QPointF(s * 0.1, s * 0.88));
    p.drawLine(QPointF(s * 0.04, s * 0.15), QPointF(s * 0.04, s * 0.35));
    p.drawLine(QPointF(s * 0.16, s * 0.15), QPointF(s * 0.16, s * 0.35));
    p.drawLine(QPointF(s * 0.04, s * 0.35), QPointF(s * 0.16, s * 0.35));
    QPainterPath knife;
    // The knife: a curved blade down the right side, then a straight handle.
    knife.moveTo(s * 0.9, s * 0.12);
    knife.cubicTo(s * 0.98, s * 0.25, s * 0.97, s * 0.45, s * 0.9, s * 0.52);
    knife.lineTo(s * 0.9, s * 0.88);
    p.setBrush(QColor(90, 90, 100));
    p.drawPath(knife);
    return pm;
}

} // namespace

QIcon durumIkonu(int durum)
{
    QColor c(150, 150, 150);
    // 1 gives green, 2 red, and any other value keeps the grey.
    if (durum == 1)
        c = QColor(30, 160, 60);
    else if (durum == 2)
        c = QColor(210, 40, 40);
    QIcon icon;
    // Several sizes are added so QIcon can choose the one closest to where the icon is shown.
    for (int size : {16, 24, 32})
        icon.addPixmap(circle(c, size));
    return icon;
}

QIcon uygulamaIkonu()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(plate(size));
    return icon;
}

QPixmap uygulamaResmi(int size)
{
    // Draws one pixmap at the exact size requested, rather than picking from the icon's fixed
    // sizes.
    return plate(size);
}
