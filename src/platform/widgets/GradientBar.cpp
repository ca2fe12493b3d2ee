/*
 * Fills the widget with a horizontal gradient computed at each repaint, so it follows the current
 * width and window colour.
 */
#include "GradientBar.h"

#include <QLinearGradient>
#include <QPainter>

GradientBar::GradientBar(QColor from, QWidget* parent) : QWidget(parent), m_from(from)
{
    setFixedHeight(4);
}

void GradientBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, m_from);
    g.setColorAt(1, palette().color(QPalette::Window));
    p.fillRect(rect(), g);
}
