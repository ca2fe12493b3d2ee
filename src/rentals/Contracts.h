#pragma once

#include "core/Numbering.h"
#include "platform/Money.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace fb {
class Database;
class Value;
}

// A rental contract as it is stored (one LOCATION row), and its writes.
namespace contracts {

struct Contract {
    qint64 id = 0; // ID_LOCATION; 0 for a new contract
    QString number;
    QDate date;
    qint64 customer = 0, vehicle = 0;
    QDate departure, returnDate;
    QTime departureTime, returnTime;
    Money days, tariff, supplement, taxRate, deposit;
    Money kmDeparture, kmPerDay, kmAllowed, kmReturn, kmExtra, extraKmPrice;
    int mode = 1;
    QString bank, cheque;
    bool returned = false, paid = false;
    int user = 0;
    // A contract the customer signed: only the manager changes what the signature covers, and
    // the change voids it (signatureVoided, after the save).
    bool manager = false;
    QString userName;
    bool signatureVoided = false;
};

// "12" -> "0012": the form contract numbers are checked and stored in.
QString paddedNumber(const QString& typed);
// The next free contract number, padded.
QString nextContractNumber(fb::Database& db);

using numbering::SaveOutcome;
// Writes the contract (insert when its id is 0, giving it its id; else update) in `db`'s
// transaction, without committing; its number is checked unique over all workstations
// (numbering::saveUnique). A contract without customer or vehicle, or returned below its departure
// mileage, is refused (an unreturned contract's return mileage is an estimate, not checked). A modified contract whose
// money did not change keeps its stored amounts. The vehicle's odometer moves in the same transaction, only when the
// contract's return mileage, returned state or vehicle changed: up to a new return mileage; down, when it was this
// contract's mileage, to the greatest return mileage of the returned contracts and never below this contract's
// departure mileage. A signed contract whose signed content changed is refused unless by the
// manager, whose change voids the signature. Throws fb::FbError on a
// refusal (nothing is then left written).
SaveOutcome save(fb::Database& db, Contract& c);

// What is run, before the contract's row is deleted (parameter :ID_LOCATION), in the same
// transaction: its condition sheets go, and the vehicle's odometer comes back when it was this
// contract's return mileage.
const QStringList& deleteWithContract();

// The payment mode of a stored row (a missing or unknown one reads as "Terme").
int storedMode(const fb::Value& mode);
// Why a return mileage cannot be saved (empty when it can): it is below the departure mileage.
QString mileageProblem(Money kmDeparture, Money kmReturn);

} // namespace contracts
