#pragma once

#include <QObject>

class QSocketNotifier;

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

    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(int signalNumber);

private:
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
