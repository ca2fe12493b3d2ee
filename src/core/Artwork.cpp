#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

QPixmap carPicture(int width)
{
    const int height = width * 45 / 100;
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width / 200.0, height / 90.0);

    QPainterPath body;
    body.moveTo(8, 62);
    body.lineTo(10, 46);
    body.quadTo(14, 40, 30, 38);
    body.lineTo(55, 36);
    body.quadTo(75, 14, 100, 12);
    body.lineTo(130, 12);
    body.quadTo(150, 14, 165, 34);
    body.quadTo(188, 38, 192, 48);
    body.lineTo(192, 62);
    body.closeSubpath();
    QLinearGradient g(0, 10, 0, 65);
    g.setColorAt(0, QColor(220, 40, 40));
    g.setColorAt(1, QColor(140, 10, 10));
    p.setPen(QPen(QColor(90, 0, 0), 1.5));
    p.setBrush(g);
    p.drawPath(body);

    QPainterPath glass;
    glass.moveTo(66, 36);
    glass.quadTo(82, 19, 102, 18);
    glass.lineTo(128, 18);
    glass.quadTo(142, 20, 154, 36);
    glass.closeSubpath();
    p.setBrush(QColor(190, 220, 240));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawPath(glass);
    p.drawLine(QPointF(110, 18), QPointF(110, 36));

    for (int x : {50, 150}) {
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QPointF(x, 64), 15, 15);
        p.setBrush(QColor(180, 180, 180));
        p.drawEllipse(QPointF(x, 64), 7, 7);
    }
    p.setBrush(QColor(255, 230, 120));
    p.drawRect(QRectF(184, 44, 7, 5));
    return pm;
}

QPixmap databasePicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    QLinearGradient g(6, 0, 42, 0);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(0.5, QColor(110, 160, 220));
    g.setColorAt(1, QColor(40, 90, 160));
    p.setPen(QPen(QColor(20, 50, 100), 1.2));
    p.setBrush(g);
    p.drawRect(QRectF(6, 10, 36, 28));
    for (double y : {38.0, 28.0, 19.0}) p.drawEllipse(QRectF(6, y - 5, 36, 10));
    p.setBrush(QColor(150, 190, 235));
    p.drawEllipse(QRectF(6, 5, 36, 10));
    return pm;
}

} // namespace artwork
