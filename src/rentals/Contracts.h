#pragma once

#include "core/Numbering.h"
#include "platform/Money.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace fb {
class Database;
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
};

// "12" -> "0012": the form contract numbers are checked and stored in.
QString paddedNumber(const QString& typed);
// The next free contract number, padded.
QString nextContractNumber(fb::Database& db);

using numbering::SaveOutcome;
// Writes the contract (insert when its id is 0, giving it its id; else update) in `db`'s
// transaction, without committing; its number is checked unique over all workstations
// (numbering::saveUnique). Throws fb::FbError on a refusal (nothing is then left written).
SaveOutcome save(fb::Database& db, Contract& c);

// The vehicle's odometer becomes the greatest return mileage of its returned contracts (the
// others hold estimates); with none it is left as it is. Not committed.
void updateOdometer(fb::Database& db, qint64 vehicle);

} // namespace contracts
