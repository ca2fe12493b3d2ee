#pragma once

#include "platform/Money.h"

#include <QDate>

// What a contract's amounts and kilometres are, computed without any window: the dialog
// gathers its controls into ContractValues, applies the rule of the input the user changed,
// and shows the values back.
namespace contracts {

// Payment modes, as stored in LOCATION.MODE.
enum Mode { Cash = 0, Term = 1, Cheque = 2, Transfer = 3 };

// Stamp duty on a base (HT plus its tax, in cents): cash payments only; none on 0 or less;
// 5.00 below 300.00; 1 % from 300.00; 1.5 % above 30 000.00; 2 % above 100 000.00; rounded to
// the cent.
Money stampDuty(Money base, int mode);

// The money of a contract, each part rounded once to the cent, so the parts always add up:
// HT = days × tariff + supplement; tax = HT × rate %; stamp duty on HT + tax; TTC = the sum.
struct Amounts {
    Money ht, tax, stamp, ttc;
};
Amounts amounts(Money days, Money tariff, Money supplement, Money taxRate, int mode);

// The dialog's values that the rules read and write.
struct ContractValues {
    Money days, days1; // PbJour, and its copy beside the allowance
    Money tariff, supplement, taxRate;
    int mode = Term;
    QDate departure, returnDate;
    Money kmDeparture, kmPerDay, kmAllowed, kmReturn, kmExtra, extraKmPrice, extraKmAmount;
    Money stamp, ttc; // shown: PbTimbre and LMontant
};

// The inputs whose change runs a rule. KmDeparture runs none: the return mileage is never
// recomputed from it alone.
enum class Input {
    Days,
    Departure,
    Tariff,
    Supplement,
    TaxRate,
    Mode,
    KmPerDay,
    KmReturn,
    ExtraKmPrice,
    KmDeparture,
    ExtraKmAmountTaken, // the red amount double-clicked: it becomes the supplement
    VehicleChosen,      // tariff, allowance, odometer and extra-km price set together by a chooser
};
// Runs the rule of `changed`, and the rules of what that rule changes in turn.
void apply(ContractValues& v, Input changed);

} // namespace contracts
