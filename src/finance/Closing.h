#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace fb {
class Database;
struct ResultSet;
} // namespace fb

// The day's closing of a user's cash drawer (CLOTURE): the cash the receipts and the expenses say
// the drawer holds, the cash counted, the difference and its reason. A closed day takes no receipt
// of that user dated in it, until MANAGER reopens it (kept on record, and closed again after).
namespace closing {

// What the drawer should hold at the end of a user's day.
struct Expected {
    Money received;   // cash payments and deposits received, with the stamp duty they carry
    Money paidBack;   // deposits given back in cash
    Money expenses;   // expenses paid in cash that day
    int receipts = 0; // the day's receipts in cash (reversals included)
    Money cash() const { return received - paidBack - expenses; }
};
Expected expectedCash(fb::Database& db, int user, const QDate& day);

struct Closing {
    qint64 id = 0;
    QDate day;
    int user = 0;
    QString userName;
    Money expected, counted, difference;
    QString reason, detail; // why the difference; the count by notes and coins ("2000 × 3; …")
    QDateTime at;
    QString workstation;
    bool reopened = false;
    QString reopenedBy;
    QDateTime reopenedAt;
    QString reopenReason;
};
// The closing in force of that user and day, if any (reopened ones are history).
bool isClosed(fb::Database& db, int user, const QDate& day);
// Refuses (fb::FbError, French) a receipt of that user dated in a closed day.
void ensureOpen(fb::Database& db, int user, const QDate& day);

// Closes the day: the expected cash worked out now, under a lock of the user against a receipt
// recorded meanwhile. A day already closed is refused, and so is a difference without a reason.
// In db's transaction, for the caller's commit.
Closing close(fb::Database& db, int user, const QDate& day, Money counted, const QString& reason, const QString& detail,
              const QString& workstation);
// Reopens a closing: MANAGER only (`byManager`), with a reason. Kept on the row.
void reopen(fb::Database& db, qint64 closing, bool byManager, const QString& by, const QString& reason);
// The closings of a period, newest first, reopened ones included.
std::vector<Closing> between(fb::Database& db, const QDate& from, const QDate& to);

// The cash movements of a user's day, oldest first, for the report and the workbook: columns
// "Le", "Pièce", "Libellé", "Contrat", "Entrée", "Sortie" (receipts in cash, their stamp duty in
// the entry; expenses paid in cash).
fb::ResultSet movements(fb::Database& db, int user, const QDate& day);

// The statements they run (parameters :ID_USER, :JOUR and :LENDEMAIN, the next day).
QString expectedSql();
QString movementsSql();

// The dinar's notes and coins, largest first, for a count by pieces.
const std::vector<int>& pieces();
// The total of a count (`counts[i]` pieces of pieces()[i]), and its text for the record.
Money countedOf(const std::vector<int>& counts);
QString detailOf(const std::vector<int>& counts);

} // namespace closing
