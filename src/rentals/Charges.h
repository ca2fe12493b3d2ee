#pragma once

#include "platform/Money.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace fb {
class Database;
}

// What a contract costs beyond its rental, found at the return (fuel missing, new damage, a late
// return, kilometres beyond the allowance) or later (a traffic fine the agency paid): lines of the
// invoice that add to what the contract owes (FRAIS). The program proposes them; the clerk
// changes them before they are added.
namespace charges {

// FRAIS.GENRE.
enum Kind { Fuel = 1, Damage = 2, Late = 3, ExtraKm = 4, Fine = 5, Other = 6 };
// "Carburant", "Dégâts", "Retard", "Kilomètres supplémentaires", "Amende", "Autre".
QString kindText(int kind);

struct Charge {
    int kind = Other;
    QString label;
    Money quantity, price; // what the amount was worked from (litres, marks, days, km, …)
    Money amount;          // added to what the contract owes, as it stands (no tax on top)
    qint64 fine = 0;       // the fine this line charges (AMENDE)
    friend bool operator==(const Charge&, const Charge&) = default;
};

// The agency's prices for the charges (company profile).
struct Rates {
    Money petrolLitre, dieselLitre; // per litre of the vehicle's energy
    Money perMark;                  // per new mark of the return sheet
    int graceMinutes = 0;           // a return this late is not late
};
Rates readRates(fb::Database& db);

// What the return tells about a contract.
struct ReturnFacts {
    int fuelOut = -1, fuelBack = -1; // eighths; -1: not taken
    int tankLitres = 0;              // the vehicle's tank; 0: unknown
    QString energy;                  // "Essence", "Diesel"
    int newMarks = 0;                // marks of the return sheet
    QDateTime planned, back;         // the planned return; when it came back (the return sheet's time)
    Money tariff;                    // per day
    Money kmExtra, kmPrice;          // kilometres beyond the allowance, their price
    Money supplement;                // the contract's supplement (extra kilometres taken into it)
};
// Read from the contract, its vehicle and its condition sheets; `back` is the return sheet's time,
// or invalid without one. Throws fb::FbError.
ReturnFacts readFacts(fb::Database& db, qint64 contract);

// Whole days charged for a return `back` after `planned`: none within the grace time; past it,
// each started day of the hours beyond the grace.
int lateDays(const QDateTime& planned, const QDateTime& back, int graceMinutes);
// The lines the program proposes: fuel (eighths missing × tank ÷ 8 litres × the energy's price),
// damage (new marks × the price a mark), late return (days × tariff), extra kilometres (when the
// supplement does not already hold them). A line with nothing to charge is left out.
std::vector<Charge> propose(const ReturnFacts& f, const Rates& r);

// The contract's lines, in their order. Throws fb::FbError.
std::vector<Charge> ofContract(fb::Database& db, qint64 contract);
// Replaces the contract's lines but its fines' (those stay as the fines set them), with the
// contract's row locked; "Réglé" follows. In db's transaction, for the caller's commit. A line
// without a label or with an amount of 0 or less is refused (fb::FbError, French).
void write(fb::Database& db, qint64 contract, const std::vector<Charge>& lines);
// A fine's line on a contract put, changed (amount, label) or taken away (`add` false).
void writeFine(fb::Database& db, qint64 contract, qint64 fine, const QString& label, Money amount, bool add);
// The statements that take a contract's lines away with it (parameter :ID_LOCATION).
const QStringList& deleteWithContract();

} // namespace charges
