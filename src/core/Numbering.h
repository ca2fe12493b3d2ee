#pragma once

#include "platform/fb/Database.h"

#include <functional>

// Numbers typed or proposed in the dialogs (contracts, bookings) are unique over all workstations.
namespace numbering {

enum class SaveOutcome { Saved, NumberTaken };

// Runs `write` unless another row of `table` (its key different from `key`) already holds
// `number`, without committing. Every workstation's check and write go one at a time (the company
// profile row is the lock, held until the caller commits or rolls back), so two saves never store
// the same number: the later one finds it taken, writes nothing and holds no lock then. A write
// that meets another workstation's at the same moment is tried again. Throws fb::FbError on a
// refusal (nothing is then left written).
SaveOutcome saveUnique(fb::Database& db, const QString& table, const QString& numberColumn, const QString& keyColumn,
                       const QString& number, qint64 key, const std::function<void()>& write);

} // namespace numbering
