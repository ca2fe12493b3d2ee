#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class QWidget;

// The program folder AppDir (with a trailing "/"): "--home DIR" on the command line, else the
// environment variable ROULIX_HOME, else the user's data folder (~/.local/share/roulix/) for an
// installed program (executable under /usr), else the executable's folder when it is writable,
// else the user's data folder. `exeDir`: the executable's folder (null: this program's).
QString resolveAppDir(const QStringList& arguments, const QString& exeDir = QString());

// What "roulix --help" prints (French).
QString commandLineHelp();

// The financial year of a database: the four characters after the first "_" of its file name.
QString yearOfDbPath(const QString& dbPath);

// `path` itself when it exists; else a file of the same folder whose name differs only in case;
// else `path` unchanged. Year files are written "Base_2026.FDB" or "BASE_2026.FDB".
QString findFileIgnoringCase(const QString& path);

// `path` as it is when absolute; else relative to the program folder `appDir`.
QString inAppDir(const QString& appDir, const QString& path);

struct StartupResult {
    bool stop = false;            // a folder could not be made, or the creation failed: end now
    bool databaseCreated = false; // a new database was made: end once the main window is up
    bool connected = false;
};

// What the main window does when it is created: folders, settings, installation settings,
// database creation on a Local workstation, connection, first rows, upgrade, CurrentYear.
StartupResult StartUp(AppContext& ctx, QWidget* parent = nullptr);
