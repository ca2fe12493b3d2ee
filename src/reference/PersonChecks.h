#pragma once

#include <QDate>
#include <QString>

// Checks of the dates typed on customers and drivers.
namespace personchecks {

// Whether the minimum age is not reached: years only (the current year minus the year of birth),
// month and day ignored.
bool belowMinimumAge(const QDate& birth, int minimumAge, const QDate& today);
// An identity document is expired from the day ten years after its issue, that day included.
bool documentExpired(const QDate& issued, const QDate& today);

} // namespace personchecks
