/*
 * Re-reads a window when the tables it shows change in the database. followChanges turns the table
 * names into event names and ties a ChangeFollower to the window; a matching event marks it stale,
 * and a single-shot timer then calls the refresh if the window is in front. A stale window that is
 * not in front waits for its next activation or show event.
 */
#include "Changes.h"

#include "AppContext.h"
#include "Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace {

class ChangeFollower : public QObject {
public:
    ChangeFollower(QWidget* window, QStringList events, std::function<void()> refresh)
        : QObject(window), m_window(window), m_events(std::move(events)), m_refresh(std::move(refresh))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ChangeFollower::tryNow);
        m_window->window()->installEventFilter(this);
    }

    void posted(const QStringList& names)
    {
        for (const QString& n : names)
            if (m_events.contains(n)) {
                m_stale = true;
                soon();
                return;
            }
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Back in front (a dialog over it closed): what changed meanwhile is read now.
        if (m_stale && (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)) soon();
        return false;
    }

private:
    bool inFront() const
    {
        const QWidget* top = m_window->window();
        const QWidget* modal = QApplication::activeModalWidget();
        return top->isVisible() && (modal == nullptr || modal == top);
    }
    void soon()
    {
        if (m_timer.isActive()) return;
        // A refresh 300 ms ago gives a wait of 700 ms; before the first refresh, or after a second
        // or more, the wait is 0.
        const qint64 since = m_last.isValid() ? m_last.elapsed() : 1000;
        m_timer.start(int(std::max<qint64>(0, 1000 - since)));
    }
    void tryNow()
    {
        if (!m_stale || !inFront()) return; // left for its return to the front
        // Cleared before the refresh, so a change arriving during it marks the window stale again.
        m_stale = false;
        m_last.start();
        m_refresh();
    }

    QWidget* m_window;
    QStringList m_events;
    std::function<void()> m_refresh;
    QTimer m_timer;
    QElapsedTimer m_last;
    bool m_stale = false;
};

} // namespace

bool followChanges(QWidget* window, AppContext& ctx, const QStringList& tables, std::function<void()> refresh)
{
    fb::EventWatch& watch = ctx.changes();
    QStringList events;
    for (const QString& t : tables)
        events << changeEvent(t);
    // Owned by the window: it is destroyed with it, and Qt then drops the connection to the watch.
    auto* follower = new ChangeFollower(window, events, std::move(refresh));
    QObject::connect(&watch, &fb::EventWatch::posted, follower, &ChangeFollower::posted);
    return watch.listening();
}

QStringList tablesRead(const QString& sql)
{
    // An underscore counts as part of a word, so ID_CLIENT alone does not name CLIENT.
    QStringList read;
    for (const QString& table : toldTables())
        if (sql.contains(
                QRegularExpression(QStringLiteral("\\b%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption)))
            read << table;
    return read;
}
