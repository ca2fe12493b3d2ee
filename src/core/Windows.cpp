/*
 * Keeps three registries: openers by name, scoped openers by name, and an ordered list of
 * background starters. Registration has to come before the lookup that needs it. The two name maps
 * are separate, so has() says nothing about hasScoped(). Nothing here locks, so the calls belong
 * on one thread.
 */
#include "Windows.h"

#include <QObject>

#include <QHash>

namespace windows {

namespace {
// Built on the first call, so registering from another file's static initialiser works whatever
// the initialisation order.
QHash<QString, Opener>& openers()
{
    static QHash<QString, Opener> map;
    return map;
}
QHash<QString, ScopedOpener>& scopedOpeners()
{
    static QHash<QString, ScopedOpener> map;
    return map;
}
} // namespace

void registerOpener(const QString& name, Opener opener)
{
    openers().insert(name, std::move(opener));
}

bool has(const QString& name)
{
    return openers().contains(name);
}

QStringList names()
{
    QStringList all = openers().keys();
    all.sort();
    return all;
}

bool open(const QString& name, AppContext& ctx, QWidget* parent)
{
    auto it = openers().constFind(name);
    // An empty function is refused here like a missing one, though has() still reports its name.
    if (it == openers().constEnd() || !*it) return false;
    const Opener opener = *it; // the opener may register others while it runs
    opener(ctx, parent);
    return true;
}

void registerScopedOpener(const QString& name, ScopedOpener opener)
{
    scopedOpeners().insert(name, std::move(opener));
}

bool hasScoped(const QString& name)
{
    return scopedOpeners().contains(name);
}

bool openScoped(const QString& name, AppContext& ctx, QWidget* parent, const Scope& scope)
{
    auto it = scopedOpeners().constFind(name);
    if (it == scopedOpeners().constEnd() || !*it) return false;
    const ScopedOpener opener = *it;
    opener(ctx, parent, scope);
    return true;
}

namespace {
std::vector<Background>& backgrounds()
{
    static std::vector<Background> b;
    return b;
}
} // namespace

void registerBackground(Background start)
{
    backgrounds().push_back(std::move(start));
}

std::vector<std::unique_ptr<QObject>> startBackground(AppContext& ctx)
{
    std::vector<std::unique_ptr<QObject>> running;
    // A starter must not call registerBackground(): growing the vector would invalidate this loop.
    for (const Background& b : backgrounds())
        running.push_back(b(ctx));
    return running;
}

} // namespace windows
