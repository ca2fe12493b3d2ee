/*
 * Turns a quick choice into a first and last day, a filter switch and a label; today's date is
 * passed in, so the clock isn't read here.
 */
#include "Periods.h"

namespace periods {

Period choose(Choice choice, const QDate& today, int financialYear, const QDate& from, const QDate& to)
{
    switch (choice) {
    case Choice::Today:
        return {today, today, true, QStringLiteral("Jour")};
    case Choice::Yesterday:
        return {today.addDays(-1), today.addDays(-1), true, QStringLiteral("Hièr")};
    case Choice::CurrentMonth: {
        // For 15 February 2024, daysInMonth is 29, so 28 days are added to the 1st.
        const QDate first(today.year(), today.month(), 1);
        // The calendar's own month lengths (2100 is no leap year, though a multiple of 4).
        return {first, first.addDays(first.daysInMonth() - 1), true, QStringLiteral("Mois")};
    }
    case Choice::CurrentYear:
        return {QDate(financialYear, 1, 1), QDate(financialYear, 12, 31), true, QStringLiteral("Année")};
    case Choice::Whole:
        break;
    }
    return {from, to, false, QStringLiteral("Totale")};
}

} // namespace periods
