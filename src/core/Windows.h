#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class AppContext;
class QObject;
class QWidget;

// Windows and actions opened from the main window. A subsystem registers, under the window's
// name ("FrmClient", "FrmVehicule", ...), a function that creates a fresh instance, shows it
// modally and destroys it; the main window knows only the names. A name without an opener does
// nothing yet.
namespace windows {

using Opener = std::function<void(AppContext&, QWidget* parent)>;

void registerOpener(const QString& name, Opener opener);
// Runs the opener of `name`; false when none is registered.
bool open(const QString& name, AppContext& ctx, QWidget* parent);
bool has(const QString& name);
// Every name registered, in alphabetical order.
QStringList names();

// A list opened from elsewhere (the dashboard) on what was clicked: one vehicle's or one
// customer's rows (-1: all), over a period (invalid dates: the list's own); or one record's
// history of changes (its key column and key: a list's right-click).
struct Scope {
    qint64 vehicle = -1;
    qint64 customer = -1;
    QDate from, to;
    QString keyField, key;
    QString title; // what the record is called, for the window's title
};
using ScopedOpener = std::function<void(AppContext&, QWidget* parent, const Scope&)>;
void registerScopedOpener(const QString& name, ScopedOpener opener);
bool hasScoped(const QString& name);
// Runs it; false when none is registered under that name.
bool openScoped(const QString& name, AppContext& ctx, QWidget* parent, const Scope& scope);

// Work a subsystem keeps running behind the windows while a user is logged in (the outbox's
// sending): made at each login, destroyed at the change of user and at the end.
using Background = std::function<std::unique_ptr<QObject>(AppContext&)>;
void registerBackground(Background start);
std::vector<std::unique_ptr<QObject>> startBackground(AppContext& ctx);

} // namespace windows
