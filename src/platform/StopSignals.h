#pragma once

#include <QObject>

#include <thread>

namespace fb {
class Database;
}

// Turns SIGTERM, SIGINT and SIGHUP (a log-out, a service manager, Ctrl+C) into a Qt signal on
// the user-interface thread, so the program can end its work cleanly instead of being cut off.
//
// block() must run first thing in main(), before any thread exists: the signals are then
// blocked in every thread (the database engine's included, whose waits a handler would
// interrupt) and only read here. Child processes inherit the blocked mask: a child that must
// stop on these signals unblocks them itself (`unblockInChild`).
class StopSignals : public QObject {
    Q_OBJECT
public:
    static void block();
    static void unblockInChild();

    // Ends the program at once and cleanly: what `data` had not committed is rolled back, the
    // database is left closed, nothing else runs (no quit question, no backup).
    [[noreturn]] static void endNow(fb::Database* data);

    // Starts reading the signals on a thread of its own: they are honoured from this moment,
    // whatever the user-interface thread is doing (a modal window, a statement waiting on a
    // server that stopped answering).
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // After a stop signal the program ends by itself this long after, if the user-interface
    // thread has not ended it (the server rolls back what was not committed).
    static constexpr int DeadlineMs = 4000;

signals:
    // Emitted from the reading thread: connect it with a context object of the user-interface
    // thread, so the slot runs there.
    void stopRequested(int signalNumber);

private:
    int m_fd = -1;   // the stop signals
    int m_wake = -1; // written when this object goes, to end the thread
    std::thread m_thread;
};
