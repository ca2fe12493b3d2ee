#pragma once

#include <QUrl>
#include <functional>

// Sounds and the desktop's "open" action, behind one seam for tests.
namespace desktop {

// A tone of `hz` for `ms`; the system beep where no sound device is reachable.
void tone(int hz, int ms);
void beep();
// Opens an address in the default browser.
void openUrl(const QUrl& url);

using UrlHook = std::function<void(const QUrl&)>;
void setUrlHook(UrlHook hook); // empty function: the real browser again

} // namespace desktop
