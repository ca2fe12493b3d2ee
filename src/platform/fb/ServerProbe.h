#pragma once

#include <cstdint>

namespace fb {

// Whether something accepts TCP connections at the IPv4 address `address` (host byte order) and
// `port` within `timeoutMs` (a refused connection answers at once). Nothing is sent.
bool tcpListens(std::uint32_t address, int port, int timeoutMs = 1000);
// The same on the loopback address.
bool loopbackListens(int port, int timeoutMs = 1000);

} // namespace fb
