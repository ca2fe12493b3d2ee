#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class AppContext;
class QWidget;
namespace fb {
class Database;
}
namespace schemacheck {
struct Metadata;
}

// Backups and restores of the year's database with Firebird's gbak, behind the wait window. A
// backup is written under a temporary name and renamed only when gbak succeeded, so a failed one
// never destroys an earlier good one; a restore is built beside the live database and swapped in
// only once it opens cleanly, so a failed one leaves the live database as it was.
namespace backups {

// "Roulix" + the database file's name from its sixth character (at most 14 characters) + ".Fbk":
// Roulix2024.FDB.Fbk for BASE_2024.FDB.
QString menuBackupName(const QString& dbPath);
// "Roulix_2024_5.3.2025.Fbk" for the 2024 database on 5 March 2025.
QString automaticBackupName(const QString& year, const QDate& day);

struct Result {
    bool ok = false;
    QString message; // French; what happened, and why when it failed
};

// "Roulix_2024_2025-03-05_13h00.Fbk": the daily backup made at that time; two of one day never
// overwrite each other.
QString scheduledBackupName(const QString& year, const QDateTime& when);

// The folder of the automatic backups: the settings' folder, else "Save/" in the program folder.
QString automaticFolder(const AppContext& ctx);

// The automatic backups of `folder` (at quit and daily, by their names) dated more than `days`
// days before `today` removed; the names removed.
QStringList removeExpired(const QString& folder, int days, const QDate& today);

// The daily backup of a Local workstation, driven by the main window's clock. When the set time
// has come and no daily backup of today is in the folder, the backup is made, copied into the
// second folder, and the automatic backups past the days kept are removed from both. A failure
// (a missing, read-only or full folder) is told once, in French, until a backup succeeds again;
// the next try comes an hour later. It never stops the counter's work: the main window runs it
// only while no other window is open.
class Schedule {
public:
    // Whether a try is due at `now`.
    bool due(const AppContext& ctx, const QDateTime& now) const;
    // Makes the try when it is due; true when a backup was made.
    bool tick(AppContext& ctx, const QString& gbakPath, const QDateTime& now, QWidget* parent);

private:
    QDateTime m_lastFailure;
    QString m_said; // the failure last told
};

// The gbak program of this installation; when there is none, says `missingText` and gives "".
QString gbakOrSay(const AppContext& ctx, QWidget* parent, const QString& missingText);

// The year's database backed up into `target`.
Result backup(AppContext& ctx, const QString& gbakPath, const QString& target, QWidget* parent);
// Outils > Données > Sauvegarder: a folder chosen, the backup made there, the outcome told.
void menuBackup(AppContext& ctx, QWidget* parent);
// The backup made when a Local workstation quits; whether the program may end.
bool automaticBackup(AppContext& ctx, QWidget* parent);

// The year's database replaced by the content of `backupFile` (Local workstation only, no other
// connection): the previous file is kept beside it under a dated name. `Data` is attached again
// and brought up to date afterwards.
Result restore(AppContext& ctx, const QString& gbakPath, const QString& backupFile, QWidget* parent);

// Why a restored database is not one of the program's (empty when it is): a table of ours
// missing, anything in its metadata the program does not make (`ours`: see ourMetadata), not
// exactly one company profile, no active MANAGER. Read it attached with its database triggers off.
QString foreignReason(fb::Database& db, const schemacheck::Metadata& ours);
// The metadata of a database as the program makes it (made once a run on a scratch file).
// Throws fb::FbError.
const schemacheck::Metadata& ourMetadata(const AppContext& ctx);
// Makes the program's own triggers found in a restored file again from the program's text.
void remakeOwnTriggers(fb::Database& db);
// The financial year a backup holds: the one it stores, else the year in its file name.
QString backupYear(const QString& backupFile, const QString& storedYear);

// Why a Distant workstation does not restore: through the server the restore would drop the
// database before reading the backup.
QString restoreOnLocalOnly();

// How many connections other than ours are attached to the year's database.
int otherConnections(AppContext& ctx);

// The database of `year` made at `target` from a consistent copy of the current one: contracts and
// expenses left behind with their numbering restarted, bookings still running after the current
// year kept (their numbering going on after them), the schema brought up to date; the file
// takes its final name only when every step succeeded. The current year stays connected.
Result prepareYear(AppContext& ctx, const QString& gbakPath, const QString& target, QWidget* parent);

} // namespace backups
