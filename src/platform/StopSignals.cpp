#include "StopSignals.h"

#include "fb/Database.h"

#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, number);
    return set;
}
} // namespace

void StopSignals::block()
{
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopSignals::unblockInChild()
{
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    block(); // in case it was not done earlier: at least this thread
    const sigset_t set = stopSet();
    m_fd = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_fd < 0 || m_wake < 0) return;
    m_thread = std::thread([this] {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (::poll(fds, 2, -1) >= 0 || errno == EINTR) {
            if (fds[1].revents) return; // this object goes
            if (!(fds[0].revents & POLLIN)) continue;
            signalfd_siginfo info{};
            if (::read(m_fd, &info, sizeof info) != ssize_t(sizeof info)) continue;
            emit stopRequested(int(info.ssi_signo));
            // The user-interface thread ends the program cleanly; if it cannot (stuck on a
            // server that does not answer), the program ends anyway. Another signal (the
            // database client's own) must not cut the wait short.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) std::_Exit(0);
                pollfd wake{m_wake, POLLIN, 0};
                const int r = ::poll(&wake, 1, int(left.count()));
                if (r > 0) return; // this object goes: the program is ending by itself
                if (r < 0 && errno != EINTR) std::_Exit(0);
            }
        }
    });
}

StopSignals::~StopSignals()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_fd >= 0) ::close(m_fd);
    if (m_wake >= 0) ::close(m_wake);
}

void StopSignals::endNow(fb::Database* data)
{
    qInfo("Arrêt immédiat de ROULIX (ce qui n'était pas enregistré est annulé)");
    if (data) data->detach();
    fb::Database::shutdownClient();
    std::fflush(nullptr);
    std::_Exit(0);
}
