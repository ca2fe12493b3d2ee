#pragma once

#include "Database.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace fb {

// Listens on a connection for Firebird events (posted by triggers, sent on commit) and says which
// were posted, on the thread that made it: several commits close together may come as one.
// Nothing is read from the database for it: the server sends the events itself.
class EventWatch : public QObject {
    Q_OBJECT
public:
    explicit EventWatch(const QStringList& names, QObject* parent = nullptr);
    ~EventWatch() override;

    // Listens on `db`'s present connection (call again after a reconnection: every name is then
    // told once, since what was posted while it was away cannot be known). False when the
    // connection or the server would not; the reason is then in lastError().
    bool listen(Database& db);
    void stop();
    bool listening() const { return m_wait != nullptr; }
    const QString& lastError() const { return m_lastError; }
    const QStringList& names() const { return m_names; }

signals:
    void posted(const QStringList& names);

private:
    bool arm();
    void told(quint64 generation, const std::vector<quint32>& counts);

    QStringList m_names;
    Database* m_db = nullptr;
    std::unique_ptr<Database::EventWait> m_wait;
    std::vector<quint32> m_counts;
    quint64 m_generation = 0;
    bool m_counted = false;  // the first news on this connection came
    bool m_listened = false; // listened before, on an earlier connection
    bool m_catchUp = false;  // this connection's first news is told as a change of every name
    QString m_lastError;
};

} // namespace fb
