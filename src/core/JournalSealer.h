#pragma once

// The journal's rows sealed behind the windows while a user is logged in: a thread with an
// attachment of its own for each round (nothing of it holds the database between rounds), a
// round soon after a change is told by the database's events, and every few minutes for the
// tables whose changes are not told. An idle workstation makes no round trip in between; a
// clerk's save never waits for a seal.

#include <QObject>
#include <QThread>
#include <atomic>

class AppContext;
class QTimer;

namespace journal {

class Sealer : public QObject {
    Q_OBJECT
public:
    explicit Sealer(AppContext& ctx, int seconds = 300, QObject* parent = nullptr);
    ~Sealer() override;
    void sealSoon();

signals:
    void sealed(int rows);

private:
    AppContext& m_ctx;
    QThread m_thread;
    QObject* m_worker;
    QTimer* m_timer;
    std::atomic<bool> m_busy{false};
};

} // namespace journal
