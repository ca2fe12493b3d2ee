#pragma once

#include <QStringList>
#include <functional>

class AppContext;
class QWidget;

// Keeps a window up to date with the changes committed on any workstation to the given tables
// (among toldTables(): "CLIENT", "VEHICULE", "LOCATION"...), told by the database's events:
// `refresh` runs at most once a second, and only while the window is the one in front (no other
// dialog over it); a change seen meanwhile refreshes it when it comes back to the front. Gives
// false when the events cannot be received (the caller then keeps to its own re-reading).
bool followChanges(QWidget* window, AppContext& ctx, const QStringList& tables, std::function<void()> refresh);

// The tables among those told of that `sql` reads (named as whole words).
QStringList tablesRead(const QString& sql);
