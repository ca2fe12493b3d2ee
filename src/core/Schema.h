#pragma once

#include <QString>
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

// Groups in the order they run. A current database refuses the first statement of each group,
// which ends that group: this is how the upgrade knows a step was done before. Groups of later
// releases are appended at the end.
const std::vector<UpgradeGroup>& UpgradeGroups();
