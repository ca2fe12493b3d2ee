#pragma once

#include "platform/widgets/BusyCursor.h"

#include <QString>

class AppContext;
class QWidget;

// Creates the year's database file at `path`, behind the wait window: base schema, first rows
// and upgrade, all made under a temporary name (`path` + ".creation") that becomes `path` only
// once complete, so an interrupted creation leaves no year file. `ctx.Data` is left detached.
// On failure the error is shown and no file is left. Either way the program must end
// afterwards: the user starts it again on the new file.
bool CreateDatabase(AppContext& ctx, const QString& path, QWidget* parent = nullptr);

// The program's schema and first rows on a new file at `path`, made through the embedded engine;
// `ctx.Data` is left attached to it. Throws fb::FbError; a refused first row is shown and gives
// false.
bool MakeSchema(AppContext& ctx, const QString& path, QWidget* parent = nullptr);

// First rows of a new database: the MANAGER account (no password) and the company profile.
// A failure is shown and returns false.
bool WriteInitialData(AppContext& ctx, QWidget* parent = nullptr);

// Brings the database of `ctx.Data` to the current schema. Each group's first refused
// statement ends that group silently; running it on a current database changes nothing.
void UpgradeSchema(AppContext& ctx, QWidget* parent = nullptr);
