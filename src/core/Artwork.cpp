/*
 * Draws the program's pictures with QPainter instead of loading image files. Each drawing starts
 * from a transparent pixmap and scales the painter from a fixed grid to the size asked for, so the
 * coordinates are in grid units: 200 by 90 for the car, 48 by 48 for the database, 40 by 40 for
 * the tools. Shapes are painted back to front, so the order of the calls decides what covers what.
 * QPixmap needs the GUI application to exist before any of these functions is called.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

QPixmap carPicture(int width)
{
    // Integer arithmetic keeping the grid's 200 to 90 ratio: a width of 152 gives 6840 / 100 = 68.
    // A width under 3 gives height 0, hence a null pixmap.
    const int height = width * 45 / 100;
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The two axes are scaled apart, so the drawing fills the pixmap even when the height was
    // rounded down.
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
    // Closes the outline with the straight underside, from (192, 62) back to (8, 62).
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

    // Drawn after the body so that the wheels, centred just under its lower edge at 62, cover that
    // edge. They reach down to 79, inside the grid's 90.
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
    // Runs from left to right only, dark at both edges and light in the middle, which makes the
    // flat rectangle look round.
    QLinearGradient g(6, 0, 42, 0);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(0.5, QColor(110, 160, 220));
    g.setColorAt(1, QColor(40, 90, 160));
    p.setPen(QPen(QColor(20, 50, 100), 1.2));
    p.setBrush(g);
    // The side of the cylinder. Its straight bottom and top edges are hidden by the ellipses
    // centred on them, at y 38 in the loop and y 10 for the lid, so both must be drawn afterwards.
    p.drawRect(QRectF(6, 10, 36, 28));
    for (double y : {38.0, 28.0, 19.0})
        p.drawEllipse(QRectF(6, y - 5, 36, 10));
    p.setBrush(QColor(150, 190, 235));
    p.drawEllipse(QRectF(6, 5, 36, 10));
    return pm;
}

QPixmap toolPicture(Tool tool, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 40.0, size / 40.0);
    const QPen outline(QColor(50, 50, 60), 1.2);
    p.setPen(outline);
    // Draws a sheet with five ruled lines, at y 11 to 27. It puts the outline pen back but leaves
    // the brush on the sheet's fill, so a caller that needs another pen or brush sets it after the
    // call.
    auto page = [&](QColor fill) {
        p.setBrush(fill);
        p.drawRect(QRectF(9, 4, 22, 31));
        p.setPen(QPen(QColor(120, 120, 130), 1));
        for (int y = 11; y <= 27; y += 4)
            p.drawLine(QPointF(13, y), QPointF(27, y));
        p.setPen(outline);
    };
    switch (tool) {
    case Tool::Vehicles:
        // The source rectangle must match the size carPicture(152) returns, 152 by 68. The car is
        // drawn larger than needed and then reduced: at size 64 the 38 units cover about 61
        // pixels.
        p.drawPixmap(QRectF(1, 10, 38, 18), carPicture(152), QRectF(0, 0, 152, 68));
        break;
    case Tool::Customers:
        p.setBrush(QColor(60, 120, 200));
        p.drawEllipse(QRectF(13, 4, 14, 14));
        p.drawRoundedRect(QRectF(7, 20, 26, 16), 8, 8);
        break;
    case Tool::Proformas:
        page(QColor(255, 250, 225));
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawText(QRectF(9, 20, 22, 14), Qt::AlignCenter, QStringLiteral("PF"));
        break;
    case Tool::Reservations:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 8, 30, 27));
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(5, 8, 30, 7));
        p.setBrush(QColor(60, 120, 200));
        // Three rows of four days: the last cell ends at x 33 and y 32.5, inside the sheet's edges
        // at 35.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(8 + c * 7, 18 + r * 5.5, 4, 3.5));
        break;
    case Tool::Contracts:
        page(Qt::white);
        p.setPen(QPen(QColor(20, 60, 160), 1.6));
        p.drawLine(QPointF(15, 31), QPointF(20, 28));
        p.drawLine(QPointF(20, 28), QPointF(26, 31));
        break;
    case Tool::Expenses:
        p.setBrush(QColor(90, 160, 90));
        p.drawRoundedRect(QRectF(3, 11, 34, 18), 3, 3);
        p.setBrush(QColor(200, 235, 200));
        p.drawEllipse(QRectF(14, 14, 12, 12));
        p.setBrush(QColor(230, 190, 40));
        p.drawEllipse(QRectF(24, 23, 13, 13));
        break;
    case Tool::Balance:
        p.setBrush(QColor(60, 120, 200));
        p.drawRect(QRectF(6, 22, 7, 13));
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(16, 12, 7, 23));
        p.setBrush(QColor(90, 160, 90));
        p.drawRect(QRectF(26, 5, 7, 30));
        p.drawLine(QPointF(3, 35.5), QPointF(37, 35.5));
        break;
    case Tool::Dashboard:
        // A dial: the part of the fleet out on rent.
        p.setBrush(QColor(60, 120, 200));
        // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock. Both
        // slices start at the top, 250 degrees one way and 110 the other, making a full turn; the
        // second is shifted 3 units right and up to stand apart. The proportions are fixed, not
        // read from data.
        p.drawPie(QRectF(4, 6, 30, 30), 90 * 16, 250 * 16);
        p.setBrush(QColor(240, 170, 40));
        p.drawPie(QRectF(7, 3, 30, 30), 90 * 16, -110 * 16);
        break;
    case Tool::Add:
        // Without a pen the two white bars merge into one cross, with no outline where they
        // overlap.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 60));
        p.drawEllipse(QRectF(4, 4, 32, 32));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(17, 10, 6, 20));
        p.drawRect(QRectF(10, 17, 20, 6));
        break;
    case Tool::Modify:
        // The pencil is drawn upright around the origin, then turned 45 degrees clockwise about
        // the icon's centre; its tip at (0, 17) lands near (8, 32). The transform is not undone,
        // so anything drawn later in this case would be turned too.
        p.translate(20, 20);
        p.rotate(45);
        p.setBrush(QColor(240, 190, 40));
        p.drawRect(QRectF(-4, -17, 8, 26));
        p.setBrush(QColor(230, 120, 120));
        p.drawRect(QRectF(-4, -20, 8, 4));
        p.setBrush(QColor(60, 60, 60));
        p.drawPolygon(QPolygonF({QPointF(-4, 9), QPointF(4, 9), QPointF(0, 17)}));
        break;
    case Tool::Delete:
        p.setPen(QPen(QColor(200, 30, 30), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 9), QPointF(31, 31));
        p.drawLine(QPointF(31, 9), QPointF(9, 31));
        break;
    case Tool::Close:
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(9, 4, 20, 32));
        p.setBrush(QColor(230, 200, 80));
        p.drawEllipse(QRectF(23, 19, 3, 3));
        p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(30, 20), QPointF(38, 20));
        p.drawLine(QPointF(34, 16), QPointF(38, 20));
        p.drawLine(QPointF(34, 24), QPointF(38, 20));
        break;
    case Tool::Search:
        p.setPen(QPen(QColor(60, 60, 70), 3.5));
        p.setBrush(QColor(200, 225, 245));
        p.drawEllipse(QRectF(6, 6, 20, 20));
        p.setPen(QPen(QColor(60, 60, 70), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(34, 34));
        break;
    case Tool::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 4, 18, 12));
        p.setBrush(QColor(120, 120, 130));
        // Painted over the foot of the sheet going in, while the printed sheet comes afterwards
        // and lies over the machine.
        p.drawRoundedRect(QRectF(4, 15, 32, 14), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 24, 18, 12));
        break;
    case Tool::Quit:
        p.setPen(QPen(QColor(190, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Starts at 120 degrees and sweeps 300 anticlockwise, ending at 60: the gap of 60 degrees
        // is centred on the top, where the upright bar passes.
        p.drawArc(QRectF(7, 8, 26, 26), 120 * 16, 300 * 16);
        p.drawLine(QPointF(20, 4), QPointF(20, 19));
        break;
    }
    return pm;
}

QIcon toolIcon(Tool tool)
{
    // QIcon reduces a pixmap to the size asked for but does not enlarge it, so 64 pixels is the
    // largest these icons appear.
    return QIcon(toolPicture(tool, 64));
}

} // namespace artwork
