/*
 * Collects strokes from mouse, pen and finger, and paints them on the pad or into an image. Each
 * input handler turns its events into begin, extend and end, which store points as fractions of
 * the pad's size in m_strokes. The same draw() serves the screen and the pictures, so both show
 * the same lines. changed() is emitted when a stroke ends or the pad is cleared, not while a line
 * is being drawn.
 */
#include "SignaturePad.h"

#include "platform/Formats.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent)
{
    // Without this Qt turns touches into mouse events, and the touch cases in event() would not be
    // reached.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_StaticContents);
    setMinimumSize(300, 120);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Zone de signature"));
}

bool SignaturePad::isEmpty() const
{
    for (const Stroke& s : m_strokes)
        if (s.size() >= 2) return false;
    return true;
}

// Ends a stroke in progress too: later moves add nothing until the next press.
void SignaturePad::clear()
{
    m_strokes.clear();
    m_drawing = false;
    update();
    emit changed();
}

// The numbers take a point as decimal separator whatever the locale, so the commas only part the
// fields: "0.2500,0.5000,0.500".
QByteArray SignaturePad::strokesText() const
{
    QByteArray out;
    for (const Stroke& s : m_strokes) {
        QStringList points;
        for (const Point& p : s)
            points << QStringLiteral("%1,%2,%3")
                          .arg(p.at.x(), 0, 'f', 4)
                          .arg(p.at.y(), 0, 'f', 4)
                          .arg(p.pressure, 0, 'f', 3);
        out += points.join(QLatin1Char(' ')).toLatin1() + '\n';
    }
    return out;
}

// Each segment has its own pen, as wide as the mean pressure of its two ends asks. At 600 wide,
// pressure 0.5 gives 1 + 4 × 0.5 = 3; at 300 wide, 1.5. Round caps cover the joints between
// widths.
void SignaturePad::draw(QPainter& p, QSizeF size) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size.width() / 600.0; // the line's width follows the picture's
    for (const Stroke& s : m_strokes) {
        for (int i = 1; i < s.size(); ++i) {
            const qreal pressure = (s[i - 1].pressure + s[i].pressure) / 2;
            p.setPen(
                QPen(QColor(0, 0, 110), unit * (1.0 + 4.0 * pressure), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(s[i - 1].at.x() * size.width(), s[i - 1].at.y() * size.height()),
                       QPointF(s[i].at.x() * size.width(), s[i].at.y() * size.height()));
        }
    }
}

QImage SignaturePad::picture(QSize size) const
{
    QImage img(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels.
    img.fill(Qt::white);
    QPainter p(&img);
    draw(p, size);
    return img;
}

QByteArray SignaturePad::picturePng(QSize size) const
{
    return formats::imageBytes(picture(size));
}

void SignaturePad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The line to sign on.
    p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DashLine));
    p.drawLine(QPointF(width() * 0.05, height() * 0.8), QPointF(width() * 0.95, height() * 0.8));
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    // An outline one pixel wide falls just outside its rectangle at the right and bottom, hence
    // the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    draw(p, size());
}

// A drag past the edge is held at the edge: on a pad 600 wide, x = 150 gives 0.25 and x = -20
// gives 0. qMax keeps a pad of no size from dividing by zero.
QPointF SignaturePad::measure(const QPointF& at) const
{
    return {qBound(0.0, at.x() / qMax(1, width()), 1.0), qBound(0.0, at.y() / qMax(1, height()), 1.0)};
}

void SignaturePad::begin(const QPointF& at, qreal pressure)
{
    m_drawing = true;
    m_strokes.append(Stroke{{measure(at), pressure}});
    update();
}

void SignaturePad::extend(const QPointF& at, qreal pressure)
{
    // Moves count only between begin() and end().
    if (!m_drawing || m_strokes.isEmpty()) return;
    m_strokes.last().append({measure(at), pressure});
    update();
}

void SignaturePad::end()
{
    if (!m_drawing) return;
    m_drawing = false;
    emit changed();
}

void SignaturePad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) begin(event->position(), 0.5);
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no button() of its own; the ones held are in buttons().
    if (event->buttons() & Qt::LeftButton) extend(event->position(), 0.5);
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    extend(event->position(), 0.5);
    end();
}

void SignaturePad::tabletEvent(QTabletEvent* event)
{
    // Taken here, the pen makes no mouse events of its own as well.
    event->accept();
    const qreal pressure = qBound(0.0, event->pressure(), 1.0);
    switch (event->type()) {
    case QEvent::TabletPress:
        begin(event->position(), pressure);
        break;
    case QEvent::TabletMove:
        // A pen hovering over the tablet sends moves as well.
        if (event->buttons() != Qt::NoButton || pressure > 0) extend(event->position(), pressure);
        break;
    case QEvent::TabletRelease:
        extend(event->position(), pressure);
        end();
        break;
    default:
        break;
    }
}

bool SignaturePad::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().isEmpty()) return true;
        // One finger signs; a second one is ignored.
        const QEventPoint& p = touch->points().first();
        // A reading of exactly 0 or 1 is not taken as a measured pressure; the middle value stands
        // in for it.
        const qreal pressure = p.pressure() > 0 && p.pressure() < 1 ? p.pressure() : 0.5;
        if (event->type() == QEvent::TouchBegin)
            begin(p.position(), pressure);
        else
            extend(p.position(), pressure);
        if (event->type() == QEvent::TouchEnd) end();
        event->accept();
        // Qt sends the updates and the end of a touch only to a widget that accepted its
        // beginning.
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
