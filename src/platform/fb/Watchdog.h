#pragma once

// Calls through a server that stopped answering (its process stopped, its host stalled) would wait
// without limit. A StallWatch covers one call: past the time-out, the watchdog's thread cuts that
// call's connection on the client's side, so the call fails instead of hanging. The call and the
// watchdog agree on which came first: once the call has said it returned, nothing cuts it; once
// the cut has begun, the call's end waits for the cut to be over (its connection stays alive
// until then) and is told it was cut.

#include <functional>
#include <memory>

namespace fb {

// Milliseconds a call through a server may go without an answer (30 s unless set; 0: no limit).
int stallTimeout();
void setStallTimeoutMs(int milliseconds);

class StallWatch {
public:
    // `cut` runs on the watchdog's thread, at most once, if the call has not returned in time.
    StallWatch(std::function<void()> cut, int afterMs);
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;
    // The call has returned: false when it ended in time; true when its connection was cut (the
    // cut had begun before; this waits until it is over). The same answer when asked again.
    bool finished();

    struct Entry;

private:
    std::shared_ptr<Entry> m;
    unsigned long long m_id = 0;
    int m_answer = -1;
};

} // namespace fb
