/*
 * Plays the system beep and hands addresses and files to QDesktopServices, unless a hook is set:
 * openUrl() and openFile() each check their own, so replacing one leaves the other as it was.
 */
#include "Desktop.h"

#include <QApplication>
#include <QDesktopServices>

namespace desktop {

namespace {
UrlHook& urlHook()
{
    static UrlHook h;
    return h;
}
} // namespace

void tone(int, int)
{
    // Qt has no tone generator; the beep stands for it.
    QApplication::beep();
}

void beep()
{
    QApplication::beep();
}

void openUrl(const QUrl& url)
{
    if (urlHook()) {
        urlHook()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

namespace {
FileHook& fileHook()
{
    static FileHook h;
    return h;
}
} // namespace

bool openFile(const QString& path)
{
    if (fileHook()) return fileHook()(path);
    // fromLocalFile() keeps characters such as "#" part of the path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setFileHook(FileHook hook)
{
    fileHook() = std::move(hook);
}

void setUrlHook(UrlHook hook)
{
    urlHook() = std::move(hook);
}

} // namespace desktop
