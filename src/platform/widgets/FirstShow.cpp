/*
 * Watches a window through an event filter, passes the callback to a zero timer at its first Show
 * event, then removes and deletes the filter.
 */
#include "FirstShow.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
class FirstShow : public QObject {
public:
    FirstShow(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            // With the window as its context, the timer drops the call if the window is destroyed
            // first.
            QTimer::singleShot(0, static_cast<QWidget*>(parent()), std::move(m_then));
            parent()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};
} // namespace

void afterFirstShow(QWidget* window, std::function<void()> then)
{
    window->installEventFilter(new FirstShow(window, std::move(then)));
}
