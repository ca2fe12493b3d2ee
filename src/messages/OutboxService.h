#pragma once

// The outbox's sending, behind the windows while a user is logged in: a thread of its own with
// two attachments of its own (the lock's and the work's), a round every minute and soon after a
// message is written, and the morning's reminders written once a day. A workstation without
// e-mail settings sends nothing (another one, set, will). Quitting gives up the send under way.

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

class AppContext;
class QTimer;

namespace outbox {

class Service : public QObject {
    Q_OBJECT
public:
    explicit Service(AppContext& ctx, QObject* parent = nullptr);
    ~Service() override;

    // A round as soon as the thread is free (a message was just written).
    void kick();
    // The running service, if any (one per program).
    static Service* running();
    int rounds() const { return m_rounds; }

signals:
    // A round ended: what it sent and what failed (the Messages window reads again).
    void roundDone(int sent, int failed);

private:
    void startRound();

    AppContext& m_ctx;
    QThread m_thread;
    class Worker;
    Worker* m_worker = nullptr;
    QTimer* m_timer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    int m_rounds = 0;
};

} // namespace outbox
