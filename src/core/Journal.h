#pragma once

// The journal of changes (JOURNAL): every insert, change and deletion of the agency's records is
// written there by triggers of the program's own — the table, the key, each column's old and new
// value, the program's user and workstation (told to the session by tellUser), the database
// account, the time. It only grows: its guard refuses every deletion and every change but its
// seal, and the workstations' role may only read it, add to it and seal it. Sealing gives each
// row its rank and a SHA-256 chained to the previous row's, so that a row removed or altered
// outside the program breaks the chain where it was. A save's rows first wait in JOURNAL_ATTENTE
// (no key, no index: a save pays for one data page), and the sealer moves them into the journal.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {
class Database;
}

namespace journal {

struct Table {
    const char* name;
    const char* key; // "" for the one-row company profile
};
// The tables whose changes are kept.
const std::vector<Table>& tables();
// The journaled tables whose rows are keyed by `keyField` (a record's history: a pro-forma's
// lines go with it); empty when none is.
QStringList tablesKeyedBy(const QString& keyField);
// What the user reads for a table ("Contrats") and for an action ("Modification").
QString tableTitle(const QString& table);
QString actionTitle(const QString& action);

// Makes (or remakes, after a column was added) each table's journal trigger from the columns the
// table has. Binary columns are noted "(modifié)" without their bytes; so are passwords.
void makeTriggers(fb::Database& db);

// Makes (or remakes) the journal's guard: no row deleted, no row changed but by its seal; no
// waiting row changed.
void makeGuard(fb::Database& db);

// Makes (or remakes) the procedure that moves the waiting rows into the journal, oldest first,
// with the rights it alone has (the role may only add waiting rows and run it).
void makeMover(fb::Database& db);

// The program's user and workstation, for the journal rows this attachment writes.
void tellUser(fb::Database& db, const QString& user, const QString& workstation);
// The same told by a statement that reads the account anyway (no round trip of its own): items
// of its select list naming the user of the row's IDENTIFIANT column and the workstation given as
// the parameter :ROULIX_POSTE.
QString tellUserColumns();

// Moves the waiting rows into the journal and seals the rows not sealed yet, oldest first, in a transaction of db's own
// (committed); gives how many. Two sealers at once: the second waits for the first, then finds nothing to seal.
int seal(fb::Database& db);

// In a new year's file made from a copy of the year before (attached as the owner): the copy's
// journal rows removed, and a first row written and sealed that carries where that year's chain
// ended when the copy was made (its year, its last sealed rank and hash; the year before is sealed
// just before its copy), so that the new year's chain goes on from it.
void startNewYear(fb::Database& db, const QString& previousYear);

// Where the year before's chain ended, as the first row of this year's carries it (none for a
// first year).
struct Carried {
    QString year;
    qint64 rank = 0;
    QString hash;
};
std::optional<Carried> carried(fb::Database& db);
// The end of the chain sealed so far: its rank and hash.
Carried sealedEnd(fb::Database& db);

struct Check {
    qint64 rows = 0;     // sealed rows walked
    qint64 brokenAt = 0; // the journal row where the chain first breaks (0: whole)
    QString why;         // French, when broken
    bool whole() const { return brokenAt == 0 && why.isEmpty(); }
};
// Walks the chain from its first row.
Check verify(fb::Database& db);

} // namespace journal
