#pragma once

#include <QString>

// What a contract owes and what it was paid, as SQL expressions on a LOCATION row, for every list,
// window and step that reads them (the cash desk's receipts, the customer's history, the day
// board, the change of year).
namespace owed {

// Ticked "Réglé" with no payment receipt (an earlier release, or one still running on another
// workstation): paid before receipts were kept. A condition on the row `alias`.
QString paidBeforeReceiptsSql(const QString& alias);
// What the row owes: its total with tax, less the stamp duty it printed (a receipt carries its
// own), plus its charges.
QString dueSql(const QString& alias);
// What remains to be paid of it: its due less its payments and the deposits kept against its
// charges; nothing for a contract paid before receipts were kept.
QString remainingSql(const QString& alias);
// The deposit it still holds: received, less given back and kept.
QString depositHeldSql(const QString& alias);

// What remains of a balance carried from the previous year (SOLDE_REPORTE row `alias`): its rest
// less the payments received on it in this year; and the deposit it still holds.
QString carriedRemainingSql(const QString& alias);
QString carriedDepositSql(const QString& alias);

} // namespace owed
