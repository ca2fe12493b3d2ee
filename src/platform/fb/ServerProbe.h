#pragma once

namespace fb {

// Whether something accepts TCP connections on the loopback address at `port` within
// `timeoutMs` (a refused connection answers at once). Nothing is sent.
bool loopbackListens(int port, int timeoutMs = 1000);

} // namespace fb
