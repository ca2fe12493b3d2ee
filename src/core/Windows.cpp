/*
 * Keeps one table, shared by the whole program, from window names to the functions that open them,
 * so that a caller needs only a name.
 */
#include "Windows.h"

#include <QHash>

namespace windows {

namespace {
// Built on first use, so a registration made during static initialisation already finds it.
QHash<QString, Opener>& openers()
{
    static QHash<QString, Opener> map;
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
    // An empty function counts as not registered, since calling it would throw.
    if (it == openers().constEnd() || !*it) return false;
    const Opener opener = *it; // the opener may register others while it runs
    opener(ctx, parent);
    return true;
}

} // namespace windows
