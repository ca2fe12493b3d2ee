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

// Opens a file with the desktop's program for it; false when none opened it.
bool openFile(const QString& path);
using FileHook = std::function<bool(const QString&)>;
void setFileHook(FileHook hook); // empty function: the desktop again

} // namespace desktop
