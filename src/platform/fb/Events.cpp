#include "Events.h"

#include <QMetaObject>

namespace fb {

EventWatch::EventWatch(const QStringList& names, QObject* parent) : QObject(parent), m_names(names) {}

EventWatch::~EventWatch()
{
    stop();
}

bool EventWatch::listen(Database& db)
{
    stop();
    m_db = &db;
    m_counts.assign(size_t(m_names.size()), 0);
    return arm();
}

void EventWatch::stop()
{
    ++m_generation; // what was already on its way is dropped
    m_wait.reset();  // no call comes once this has returned
}

bool EventWatch::arm()
{
    m_wait.reset();
    if (!m_db || !m_db->isConnected()) {
        m_lastError = Database::notConnectedText();
        return false;
    }
    QList<QByteArray> names;
    for (const QString& n : m_names)
        names << n.toLatin1();
    const quint64 generation = ++m_generation;
    try {
        m_wait = m_db->waitForEvents(names, m_counts, [this, generation](std::vector<quint32> counts) {
            // On the client library's thread: the rest is done on ours.
            QMetaObject::invokeMethod(
                this, [this, generation, counts] { told(generation, counts); }, Qt::QueuedConnection);
        });
    } catch (const FbError& e) {
        m_lastError = e.text();
        qWarning("Les événements de la base de données ne sont pas reçus : %s", qUtf8Printable(e.text()));
        return false;
    }
    m_lastError.clear();
    return true;
}

void EventWatch::told(quint64 generation, const std::vector<quint32>& counts)
{
    if (generation != m_generation) return;
    QStringList changed;
    for (size_t i = 0; i < counts.size() && i < m_counts.size(); ++i)
        if (counts[i] != m_counts[i]) changed << m_names[qsizetype(i)];
    m_counts = counts;
    m_counts.resize(size_t(m_names.size()), 0);
    arm(); // for the next ones: one wait is told once
    if (!changed.isEmpty()) emit posted(changed);
}

} // namespace fb
