/*
 * Probes a TCP port with a non-blocking connect, so that the wait is bounded by poll() and not by
 * the system's own connect time-out.
 */
#include "ServerProbe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fb {

bool tcpListens(std::uint32_t address, int port, int timeoutMs)
{
    // Checked before the cast to 16 bits, where 65616 would wrap to port 80.
    if (port <= 0 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<unsigned short>(port));
    addr.sin_addr.s_addr = htonl(address);
    bool open = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (!open && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            // The socket turns writable on a failed connection too; only a zero SO_ERROR means it
            // was accepted.
            open = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return open;
}

bool loopbackListens(int port, int timeoutMs)
{
    return tcpListens(INADDR_LOOPBACK, port, timeoutMs);
}

} // namespace fb
