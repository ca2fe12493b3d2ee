#pragma once

#include <QString>

// The program's log: every qInfo/qWarning/qCritical line goes to a file in the user's state
// folder, with its date and time, besides the error output. A few files of bounded size are
// kept in turn (roulix.log, roulix.log.1, ...). Passwords and password hashes are blotted out
// of every line before it is written.
namespace applog {

// $XDG_STATE_HOME/roulix, or ~/.local/state/roulix.
QString defaultFolder();

// Starts writing into `folder`/roulix.log (the folder made if need be, for its owner only); a
// file past `maxBytes` is moved aside, and the oldest of `files` is dropped. False, and nothing
// written, when the folder cannot be made.
bool start(const QString& folder = defaultFolder(), qint64 maxBytes = 1 << 20, int files = 4);
// Stops writing (the error output alone again).
void stop();

// The file written to; empty when the log is not started.
QString path();

// The line as it is written: passwords and hashes blotted out.
QString scrubbed(const QString& line);

} // namespace applog
