#include "Events.h"

#include "DatabaseImpl.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>

using namespace Firebird;

namespace fb {

namespace {

// Event parameter block: version 1, then each name (length byte, bytes) with its count (4 bytes,
// low byte first).
std::vector<unsigned char> eventBlock(const QList<QByteArray>& names, const std::vector<quint32>& counts)
{
    std::vector<unsigned char> block{1};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& name = names[i];
        block.push_back(static_cast<unsigned char>(std::min<qsizetype>(name.size(), 255)));
        block.insert(block.end(), name.begin(), name.begin() + std::min<qsizetype>(name.size(), 255));
        const quint32 count = size_t(i) < counts.size() ? counts[size_t(i)] : 0;
        for (int b = 0; b < 4; ++b)
            block.push_back(static_cast<unsigned char>((count >> (8 * b)) & 0xFF));
    }
    return block;
}

std::vector<quint32> blockCounts(const unsigned char* block, unsigned length)
{
    std::vector<quint32> counts;
    unsigned p = 1;
    while (block && p < length) {
        const unsigned nameLength = block[p++];
        p += nameLength;
        if (p + 4 > length) break;
        counts.push_back(quint32(block[p]) | quint32(block[p + 1]) << 8 | quint32(block[p + 2]) << 16 |
                         quint32(block[p + 3]) << 24);
        p += 4;
    }
    return counts;
}

class EventCallback : public IEventCallbackImpl<EventCallback, ThrowStatusWrapper> {
public:
    explicit EventCallback(std::function<void(std::vector<quint32>)> told) : m_told(std::move(told)) {}
    void addRef() override { ++m_refs; }
    int release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned length, const unsigned char* events) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cancelled || length == 0 || !events) return;
        m_told(blockCounts(events, length));
    }
    void cancel()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }

private:
    std::atomic<int> m_refs{1};
    std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void(std::vector<quint32>)> m_told;
};

class FbEventWait : public Database::EventWait {
public:
    FbEventWait(EventCallback* callback, IEvents* events) : m_callback(callback), m_events(events) {}
    ~FbEventWait() override
    {
        cancel();
        m_callback->release();
    }
    void cancel() override
    {
        m_callback->cancel();
        if (!m_events) return;
        try {
            Status st;
            m_events->cancel(&st); // with this interface's version, cancelling does not release
        } catch (const FbException&) {
            // already told, or its connection gone
        }
        m_events->release();
        m_events = nullptr;
    }

private:
    EventCallback* m_callback;
    IEvents* m_events;
};

} // namespace

std::unique_ptr<Database::EventWait> Database::waitForEvents(const QList<QByteArray>& names,
                                                             const std::vector<quint32>& counts,
                                                             std::function<void(std::vector<quint32>)> told)
{
    d->requireConnection();
    const std::vector<unsigned char> block = eventBlock(names, counts);
    auto* callback = new EventCallback(std::move(told));
    try {
        IEvents* events = d->watched([&] {
            Status st;
            return d->att->queEvents(&st, callback, unsigned(block.size()), block.data());
        });
        return std::make_unique<FbEventWait>(callback, events);
    } catch (...) {
        callback->cancel();
        callback->release();
        throw;
    }
}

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
    // The counts start again with each connection: listening again (a connection made again)
    // cannot tell what was posted while it was away, so its first news is told as a change of
    // every name, for what follows to read itself again.
    m_catchUp = m_listened;
    m_listened = true;
    m_counted = false;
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
    // The first news after listening comes at once with every name in it (the connection's counts
    // start at one): it is where changes are counted from, not a change, unless this is a
    // connection made again.
    const bool first = !m_counted && !m_catchUp;
    m_counted = true;
    QStringList changed;
    for (size_t i = 0; i < counts.size() && i < m_counts.size(); ++i)
        if (counts[i] != m_counts[i]) changed << m_names[qsizetype(i)];
    m_counts = counts;
    m_counts.resize(size_t(m_names.size()), 0);
    arm(); // for the next ones: one wait is told once
    if (!first && !changed.isEmpty()) emit posted(changed);
}

} // namespace fb
