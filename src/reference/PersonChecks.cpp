/*
 * Tests typed dates against a day given by the caller, so neither check reads the clock.
 */
#include "PersonChecks.h"

namespace personchecks {

bool belowMinimumAge(const QDate& birth, int minimumAge, const QDate& today)
{
    return today.year() - birth.year() < minimumAge;
}

bool documentExpired(const QDate& issued, const QDate& today)
{
    return today >= issued.addYears(10);
}

} // namespace personchecks
