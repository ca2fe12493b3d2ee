#include "ContractRules.h"

namespace contracts {

Money stampDuty(Money base, int mode)
{
    if (mode != Cash || base <= Money()) return Money();
    if (base < Money::fromInt(300)) return Money::fromInt(5);
    Money rate = Money::fromInt(1);
    if (base > Money::fromInt(30000)) rate = *Money::parse(QStringLiteral("1.5"));
    if (base > Money::fromInt(100000)) rate = Money::fromInt(2);
    return base.percent(rate);
}

Amounts amounts(Money days, Money tariff, Money supplement, Money taxRate, int mode)
{
    Amounts a;
    a.ht = (days * tariff + supplement).rounded(2);
    a.tax = a.ht.percent(taxRate);
    a.stamp = stampDuty(a.ht + a.tax, mode);
    a.ttc = a.ht + a.tax + a.stamp;
    return a;
}

namespace {

// Rule 1: the stamp duty and the total shown.
void showAmounts(ContractValues& v)
{
    const Amounts a = amounts(v.days, v.tariff, v.supplement, v.taxRate, v.mode);
    v.stamp = a.stamp;
    v.ttc = a.ttc;
}

// Rule 7.
void extraAmount(ContractValues& v)
{
    v.extraKmAmount = (v.kmExtra * v.extraKmPrice).rounded(2);
}

// Rule 6, then 7 when the extra kilometres change.
void extraKilometres(ContractValues& v)
{
    const Money over = v.kmReturn - (v.kmDeparture + v.kmAllowed);
    const Money extra = over > Money() ? over : Money();
    if (extra == v.kmExtra) return;
    v.kmExtra = extra;
    extraAmount(v);
}

// A new allowed total; rule 5 (the proposed return mileage), then 6, when it changed.
void setAllowed(ContractValues& v, Money allowed)
{
    if (allowed == v.kmAllowed) return;
    v.kmAllowed = allowed;
    v.kmReturn = v.kmDeparture + v.kmAllowed;
    extraKilometres(v);
}

QDate returnFor(const ContractValues& v)
{
    return v.departure.isValid() ? v.departure.addDays(v.days.wholePart()) : v.returnDate;
}

} // namespace

void apply(ContractValues& v, Input changed)
{
    switch (changed) {
    case Input::Days: // rule 2
        showAmounts(v);
        setAllowed(v, (v.days * v.kmPerDay).rounded(Money::Decimals));
        v.days1 = v.days;
        v.returnDate = returnFor(v);
        break;
    case Input::Departure: // rule 3
        v.returnDate = returnFor(v);
        break;
    case Input::Tariff:
    case Input::Supplement:
    case Input::TaxRate:
    case Input::Mode: // rules 1 and 9 (the bank fields are the window's)
        showAmounts(v);
        break;
    case Input::KmPerDay: // rule 4
        setAllowed(v, v.days1 * v.kmPerDay);
        break;
    case Input::KmReturn: // rule 6
        extraKilometres(v);
        break;
    case Input::ExtraKmPrice: // rule 7
        extraAmount(v);
        break;
    case Input::KmDeparture:
        break;
    case Input::VehicleChosen: // rules 1, 4 and 5 on all the vehicle's values at once
        showAmounts(v);
        v.kmAllowed = v.days1 * v.kmPerDay;
        v.kmReturn = v.kmDeparture + v.kmAllowed;
        v.kmExtra = Money();
        extraAmount(v);
        break;
    case Input::ExtraKmAmountTaken: // rule 8
        v.supplement = v.extraKmAmount;
        showAmounts(v);
        break;
    }
}

} // namespace contracts
