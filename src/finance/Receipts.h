#pragma once

#include "StampScale.h"
#include "platform/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace fb {
class Database;
}

// Every sum received or paid back at the counter, kept as a receipt (RECU) that is never changed
// nor deleted: a mistake is put right by a reversing receipt that names the first. What a
// contract still owes follows from its receipts.
namespace receipts {

// RECU.GENRE.
enum Kind { Payment = 0, DepositReceived = 1, DepositReturned = 2, DepositKept = 3 };
// RECU.MODE: the numbers of the contract's payment modes ("Terme" is no way of paying), and the card.
enum Mode { Cash = 0, Cheque = 2, Transfer = 3, Card = 4 };
QString kindText(int kind); // "paiement", "caution reçue", "caution rendue", "caution retenue"
QString modeText(int mode); // "Espèces", "Chèque", "Virement", "Carte"

struct Receipt {
    qint64 id = 0;
    QString number; // its own number, given when it is recorded
    QDateTime at;   // invalid: the server's time when it is recorded
    qint64 contract = 0;
    qint64 carried = 0; // or a balance carried from the previous year (SOLDE_REPORTE), without a contract
    int kind = Payment;
    int mode = Cash;
    Money amount; // what is credited (a reversal: the first's, negated); the stamp duty comes on top
    Money stamp;  // set when it is recorded: a cash payment carries the duty of its amount
    QString bank, document;
    qint64 reverses = 0; // the receipt this one puts right
    QString reason;
    int user = 0;
    QString workstation;
};

// Where a contract stands: what it owes (owed::dueSql), what was paid toward it (payments, and deposits kept against
// its charges), the rest, and the deposit still held.
struct Standing {
    Money due, paid, remaining, depositHeld;
    // Ticked "Réglé" with no payment receipt: paid before receipts were kept (nothing remains).
    bool paidBeforeReceipts = false;
};
Standing standingOf(fb::Database& db, qint64 contract);
// What receipts are taken on: a contract of this year, or a balance carried from the previous one.
struct Subject {
    qint64 contract = 0;
    qint64 carried = 0;
};
Subject subjectOf(const Receipt& r);
Standing standingOf(fb::Database& db, const Subject& s);
// Records a receipt on its contract in db's transaction, left open for the caller's commit (and
// with the caller's own writes, when one is open: those are never rolled back here). The
// contract's row is locked first, so that a second workstation receiving at the same moment waits
// and then sees this receipt: a payment above what remains, or a deposit given back or kept beyond
// what is held, is refused unless `beyondAllowed`; so is a receipt in a day its user closed. The contract's "Réglé"
// (REGLER) follows: 1 once nothing remains. Gives the receipt its id, number, time and stamp duty. Throws fb::FbError
// (a French reason; nothing is then left written).
enum class Outcome { Recorded, Beyond };
Outcome record(fb::Database& db, Receipt& r, bool beyondAllowed = false);
// "Réglé" (LOCATION.REGLER) set from the money: 1 once nothing remains of a contract that owes
// something, else 0. In db's transaction, uncommitted.
void keepPaidInStep(fb::Database& db, qint64 contract);
// A receipt put right: a new one of the same kind and mode, amount and duty negated, naming the
// first. A receipt already put right, or itself a reversal, is refused.
Receipt reverse(fb::Database& db, qint64 receipt, int user, const QString& workstation, const QString& reason);
// A contract ticked "Réglé" before receipts were kept gets the payment receipt of what it owed
// then, dated on its day: done before a charge is added to it, so that the charge is owed on top.
// Nothing for any other contract. In db's transaction, uncommitted.
void recordOldPayment(fb::Database& db, qint64 contract);
// The deposit settled at the return: of what is still held, the part kept (up to what the return
// sheet keeps, less what was kept already) and the rest given back, in the mode it was received
// in (the last deposit receipt's; cash without one).
struct DepositSettlement {
    Money held, kept, returned;
    int mode = Cash;
    bool any() const { return kept > Money() || returned > Money(); }
};
DepositSettlement depositSettlement(fb::Database& db, qint64 contract, Money keptOnSheet);
// Records them as receipts "caution retenue" and "caution rendue" (in db's transaction, for the
// caller's commit).
void settleDeposit(fb::Database& db, const DepositSettlement& s, qint64 contract, const QString& reason, int user,
                   const QString& workstation);
// The receipts of a contract, oldest first.
std::vector<Receipt> ofContract(fb::Database& db, qint64 contract);
std::vector<Receipt> of(fb::Database& db, const Subject& s);

} // namespace receipts
