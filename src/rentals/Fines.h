#pragma once

#include "platform/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace fb {
class Database;
}

// Traffic fines (AMENDE): a vehicle, a moment, a place, a kind, an amount and a reference; the
// program finds the contract that held the vehicle at that moment, with its customer and drivers,
// and charges the fine to it once the agency has paid it.
namespace fines {

// AMENDE.ETAT.
enum State { ToNotify = 0, Notified = 1, PaidByAgency = 2, Refunded = 3 };
// "à notifier", "notifiée", "payée par l'agence", "remboursée".
QString stateText(int state);
// The agency paid it: the renter owes it back (a charge of the contract).
inline bool owedByRenter(int state)
{
    return state == PaidByAgency || state == Refunded;
}

// The contract that held a vehicle at a moment: left at or before it, and not yet back (back at
// the return sheet's time, or at the planned return without a sheet; a contract not returned
// holds the car until it is). Between two, the one that left last.
struct Holder {
    qint64 contract = 0; // 0: the vehicle was at the agency
    QString number;
    QString customer;
    QStringList drivers;
    bool late = false; // not returned, past its planned return
};
Holder holderAt(fb::Database& db, qint64 vehicle, const QDateTime& at);
// "Contrat 0012 — DUPONT Jean (conducteurs : …)", "véhicule à l'agence".
QString holderText(const Holder& h);

struct Fine {
    qint64 id = 0;
    qint64 vehicle = 0;
    QDateTime at;
    QString place, kind, reference, note;
    Money amount;
    qint64 contract = 0;    // found when it is saved
    QString contractNumber; // as read back
    int state = ToNotify;
    int user = 0;
};
// Saves a fine (a new one when id is 0), tied to the contract that held the vehicle then, and its
// charge on that contract put, changed or taken away as its state says. In db's transaction, for
// the caller's commit. Refused (fb::FbError, French): no vehicle, no moment, an amount of 0 or less.
void save(fb::Database& db, Fine& f);
// Takes a fine away, and its charge with it.
void remove(fb::Database& db, qint64 id);
// The fines of a period, newest first.
std::vector<Fine> between(fb::Database& db, const QDate& from, const QDate& to);

} // namespace fines
