#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a log-out, a service manager, Ctrl+C) into a Qt signal
// delivered on the user-interface thread, so the program can end its work cleanly instead of
// being cut off. The database client library installs handlers of its own for some of these
// when it first connects: call install() again after connecting, so this one is in force.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    void install();

signals:
    void stopRequested(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};
