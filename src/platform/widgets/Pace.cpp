/*
 * Waits a scaled time while the event loop keeps being served; the scale is read from the
 * environment at first use, and setScale replaces it.
 */
#include "Pace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace pace {

namespace {
double& factor()
{
    static double f = [] {
        bool ok = false;
        double v = qEnvironmentVariable("ROULIX_PACE").toDouble(&ok);
        return ok && v >= 0 ? v : 1.0;
    }();
    return f;
}
} // namespace

double scale()
{
    return factor();
}
void setScale(double f)
{
    factor() = f < 0 ? 0 : f;
}

void wait(int milliseconds)
{
    QCoreApplication::processEvents();
    const auto total = qint64(milliseconds * factor());
    // With a factor of 0.5, 300 ms become 150; with 0, pending events are still handled once.
    if (total <= 0) return;
    QDeadlineTimer deadline(total);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(quint64(qMin<qint64>(10, qMax<qint64>(0, deadline.remainingTime()))));
    }
    QCoreApplication::processEvents();
}

} // namespace pace
