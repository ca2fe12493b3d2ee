#pragma once

#include "platform/fb/Database.h"

#include <QStringList>
#include <functional>

// Numbers typed or proposed in the dialogs (contracts, bookings) are unique over all workstations.
namespace numbering {

// A number typed by hand has at most this many characters: a longer one is a typing slip.
constexpr int MaxTypedLength = 9;
// The widest number the number columns hold.
constexpr int ColumnLength = 15;

// The number proposed for a new row of `table`: the greatest numeric value of `column` plus 1,
// whatever its length, padded with "0" to `width`. When that would not fit the column, the
// greatest among the numbers that leave room for a next one, plus 1. Never a number that is
// already taken.
QString proposeNumber(fb::Database& db, const QString& table, const QString& column, int width);

// Why the number in a dialog's box cannot be saved (empty when it can): it is empty, or typed
// longer than MaxTypedLength. `accepted` are numbers taken as they stand whatever their length
// (the one proposed, the row's stored one).
QString numberProblem(const QString& number, const QStringList& accepted);

enum class SaveOutcome { Saved, NumberTaken };

// The refusal a write gets when another workstation's transaction holds the same row (a lock
// or update conflict, a deadlock, the lock wait run out): worth trying again once it has ended.
bool isConflict(const fb::FbError& e);

// Runs `write` unless another row of `table` (its key different from `key`) already holds
// `number` (by its value, for a number of digits: "99" is "0099"), without committing. Every workstation's check and
// write go one at a time (the company profile row is the lock, held until the caller commits or rolls back), so two
// saves never store the same number: the later one finds it taken, writes nothing and holds no lock then. A write that
// meets another workstation's at the same moment is tried again. Throws fb::FbError on a refusal (nothing is then left
// written).
SaveOutcome saveUnique(fb::Database& db, const QString& table, const QString& numberColumn, const QString& keyColumn,
                       const QString& number, qint64 key, const std::function<void()>& write);

} // namespace numbering
