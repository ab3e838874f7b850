// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehiclepictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace VehiclePictures {

// Paints the pictures with QPainter onto transparent pixmaps, later shapes covering earlier ones.
// The taxi is laid out on a 120 by 60 drawing area and scaled to the size asked for, while the
// tiles have a fixed size. Neither function keeps state, but a QPixmap needs a running
// QGuiApplication.
QPixmap taxi(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in 120 by 60 units. A size of 240 by 120 doubles both; 120 by
    // 120 doubles only the height, so the proportions are the caller's concern.
    p.scale(size.width() / 120.0, size.height() / 60.0);
    // Body and cabin.
    QPainterPath body;
    // The outline starts at the lower left and runs over the roof to the lower right; closing it
    // draws the straight bottom edge at y = 42.
    body.moveTo(6, 42);
    body.lineTo(8, 30);
    body.quadTo(10, 26, 20, 25);
    body.lineTo(34, 14);
    body.quadTo(38, 11, 48, 11);
    body.lineTo(76, 11);
    body.quadTo(84, 11, 90, 17);
    body.lineTo(98, 25);
    body.quadTo(112, 27, 114, 33);
    body.lineTo(114, 42);
    body.closeSubpath();
    QLinearGradient paint(0, 10, 0, 44);
    paint.setColorAt(0, QColor(255, 214, 64));
    paint.setColorAt(1, QColor(230, 160, 20));
    p.setPen(QPen(QColor(120, 80, 10), 1.2));
    p.setBrush(paint);
    p.drawPath(body);
    // Windows.
    p.setBrush(QColor(170, 210, 240));
    p.drawPolygon(QPolygonF({QPointF(36, 24), QPointF(44, 16), QPointF(60, 16), QPointF(60, 24)}));
    p.drawPolygon(QPolygonF({QPointF(64, 24), QPointF(64, 16), QPointF(78, 16), QPointF(87, 24)}));
    // Roof sign and chequered band.
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(50, 4, 22, 7), 2, 2);
    p.setBrush(Qt::black);
    // Twelve boxes, 7 apart, with the odd ones 3 lower, make the chequers: i = 0 lies at (20, 31),
    // i = 1 at (27, 34), and the last starts at x = 97.
    for (int i = 0; i < 12; ++i)
        p.fillRect(QRectF(20 + i * 7, 31 + (i % 2) * 3, 3.5, 3), Qt::black);
    // Wheels.
    p.setBrush(QColor(40, 40, 40));
    // The wheels reach from y = 34 to 52 across the body's bottom edge, so they must be painted
    // after it.
    p.drawEllipse(QPointF(30, 43), 9, 9);
    p.drawEllipse(QPointF(92, 43), 9, 9);
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(QPointF(30, 43), 4, 4);
    p.drawEllipse(QPointF(92, 43), 4, 4);
    return pixmap;
}

QPixmap captioned(const QString& sign, const QString& caption, const QColor& colour)
{
    const QSize size(84, 64);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(fill);
    // Inset by one pixel on each side, so that the border is not cut off at the pixmap's edge.
    p.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 8, 8);
    QFont big(QStringLiteral("宋体"));
    // Sizes in pixels, not points, keep the text within its band at any screen resolution: the
    // sign has rows 4 to 35, the caption 38 to 59.
    big.setPixelSize(26);
    big.setBold(true);
    p.setFont(big);
    // Text is drawn with the pen, which still holds the dark border colour.
    p.setPen(Qt::white);
    p.drawText(QRect(0, 4, size.width(), 32), Qt::AlignCenter, sign);
    QFont small(QStringLiteral("宋体"));
    small.setPixelSize(13);
    small.setBold(true);
    p.setFont(small);
    p.drawText(QRect(0, 38, size.width(), 22), Qt::AlignCenter, caption);
    return pixmap;
}

} // namespace VehiclePictures
