/*
 * One detached thread watches the deadlines of the armed calls and cuts those that run past them.
 * A StallWatch arms an entry on construction and finished() takes it back; the entry is shared, so
 * it lives as long as either side holds it. An atomic exchange on its state decides between the
 * two sides: whichever first replaces Running wins. The watchdog's m_mutex guards the map of armed
 * entries, while an entry's own mutex serves only the wait for its cut to end.
 */
#include "Watchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace fb {

namespace {

std::atomic<int> stallTimeoutMs{30000};

enum State { Running, Returned, Cutting, Cut };

} // namespace

int stallTimeout()
{
    return stallTimeoutMs.load();
}

void setStallTimeoutMs(int milliseconds)
{
    stallTimeoutMs.store(milliseconds);
}

struct StallWatch::Entry {
    std::function<void()> cut;
    std::chrono::steady_clock::time_point deadline;
    // Running becomes Returned (the call's side) or Cutting then Cut (the watchdog's), never both.
    std::atomic<int> state{Running};
    std::mutex mutex;
    std::condition_variable over;
};

namespace {

class Watchdog {
public:
    static Watchdog& instance()
    {
        static Watchdog* w = new Watchdog; // never destroyed: its thread may outlive main()
        return *w;
    }
    unsigned long long arm(std::shared_ptr<StallWatch::Entry> e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread starts with the first call armed, under the lock, so there is only one.
        if (!m_started) {
            std::thread([this] { loop(); }).detach();
            m_started = true;
        }
        const unsigned long long id = ++m_next;
        m_armed.emplace(id, std::move(e));
        m_wake.notify_one();
        return id;
    }
    void disarm(unsigned long long id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Does nothing if the loop has already moved the entry to its due list.
        m_armed.erase(id);
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_armed.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto first = m_armed.begin();
            for (auto it = m_armed.begin(); it != m_armed.end(); ++it)
                if (it->second->deadline < first->second->deadline) first = it;
            // Waking early may mean a new entry with an earlier deadline, so the earliest is
            // looked for again.
            if (m_wake.wait_until(lock, first->second->deadline) == std::cv_status::no_timeout) continue;
            const auto now = std::chrono::steady_clock::now();
            std::vector<std::shared_ptr<StallWatch::Entry>> due;
            for (auto it = m_armed.begin(); it != m_armed.end();) {
                if (it->second->deadline > now) {
                    ++it;
                    continue;
                }
                due.push_back(std::move(it->second));
                it = m_armed.erase(it);
            }
            lock.unlock(); // a cut may take its time: new calls are armed meanwhile
            for (const auto& e : due) {
                int expected = Running;
                if (!e->state.compare_exchange_strong(expected, Cutting)) continue; // it returned first
                // Must not call finished() on its own watch: that would wait for the Cut stored
                // only after this returns.
                e->cut();
                {
                    // Stored under the mutex, so that finished() cannot test the state, miss the
                    // notification and then sleep for good.
                    std::lock_guard<std::mutex> over(e->mutex);
                    e->state.store(Cut);
                }
                e->over.notify_all();
            }
            lock.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<unsigned long long, std::shared_ptr<StallWatch::Entry>> m_armed;
    unsigned long long m_next = 0;
    bool m_started = false;
};

} // namespace

StallWatch::StallWatch(std::function<void()> cut, int afterMs) : m(std::make_shared<Entry>())
{
    m->cut = std::move(cut);
    m->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
    m_id = Watchdog::instance().arm(m);
}

StallWatch::~StallWatch()
{
    // Waits for a cut under way, so what it captured can outlive it.
    finished();
}

bool StallWatch::finished()
{
    // -1 is not yet answered, 0 ended in time, 1 was cut.
    if (m_answer >= 0) return m_answer == 1;
    int expected = Running;
    if (m->state.compare_exchange_strong(expected, Returned)) {
        Watchdog::instance().disarm(m_id);
        m_answer = 0;
        return false;
    }
    std::unique_lock<std::mutex> lock(m->mutex);
    m->over.wait(lock, [&] { return m->state.load() == Cut; });
    m_answer = 1;
    return true;
}

} // namespace fb
