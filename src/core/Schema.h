#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The statements that make a year's database: the base script run once on a new file, and the
// upgrade that brings a database of any earlier release to the current schema.

// Statements separated by ";": domains, generators with their first values, the twelve tables,
// and the primary key of VEHICULE.
const QString& BaseSchemaScript();

namespace fb {
class Database;
}

// One statement, or (sql null) a step of the program's own that may throw fb::FbError.
struct UpgradeStep {
    const char* sql;
    bool commitAfter;
    void (*action)(fb::Database&) = nullptr;
};
using UpgradeGroup = std::vector<UpgradeStep>;

// The triggers the program makes: each posts the event of its table's changes (changeEvent()).
// `sql` makes or remakes it as the program has it.
struct OwnTrigger {
    QString name, table, sql;
};
const std::vector<OwnTrigger>& OwnTriggers();
// The tables whose changes are told to the other workstations.
const QStringList& toldTables();
QString changeEvent(const QString& table); // "ROULIX_" + table

// The keys are still SMALLINT: the connection that widens them must attach again afterwards (it
// keeps the old type for the tables of the domain until then).
bool keysNeedWidening(fb::Database& db);

// On a shared server the Distant workstations' account (workstationAccount()) holds only the
// agency's role: reading and writing the tables, moving the sequences. The owner account keeps
// the structure. Every attachment names the role (an attachment without it simply has none).
QString agencyRole();
QString workstationAccount();
// The role's rights on every table and sequence, and the role to the workstations' account.
void grantAgencyRights(fb::Database& db);

// Groups in the order they run. A current database refuses the first statement of each group,
// which ends that group: this is how the upgrade knows a step was done before. Groups of later
// releases are appended at the end.
const std::vector<UpgradeGroup>& UpgradeGroups();
