#pragma once

#include "core/Numbering.h"
#include "platform/Money.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <vector>

namespace fb {
class Database;
}

// Bookings: a vehicle promised to a customer from a departure day up to (not including) a
// return day, and their place on the fifteen-day planning.
namespace reservations {

struct Reservation {
    qint64 id = 0; // ID_RESERVATION; 0 for a new booking
    QString number;
    QDate date;
    qint64 customer = 0, vehicle = 0;
    QDate departure, returnDate;
    QTime departureTime, returnTime;
    Money days, tariff, advance;
    int user = 0;
};

// "12" -> "00012": the form booking numbers are checked and stored in.
QString paddedNumber(const QString& typed);
QString nextNumber(fb::Database& db);
// Writes the booking (insert when its id is 0, giving it its id; else update), not committed;
// its number unique over all workstations. Throws fb::FbError on a refusal.
numbering::SaveOutcome save(fb::Database& db, Reservation& r);
// What else holds the booking's vehicle on its days: its other bookings and its unreturned
// contracts, one line each ("Réservation N° 00002 - DUPONT - du 10/03/2026 au 13/03/2026").
QStringList clashes(fb::Database& db, const Reservation& r);

// A booking as the planning shows it.
struct Booking {
    qint64 id = 0, vehicle = 0;
    QDate from, to; // covers from <= day < to
    QString number, customer;
};
// Every booking that covers at least one day from `first` to `last`, in one query, the earlier
// departures first.
std::vector<Booking> bookingsBetween(fb::Database& db, const QDate& first, const QDate& last);

// One day of one vehicle on the planning: the booking it shows (0: free) and whether another
// booking covers the same day.
struct Cell {
    qint64 booking = 0;
    QString name;
    bool overlap = false;
    bool booked() const { return booking != 0; }
};
// cells[v][d]: vehicle `vehicles[v]` on day first + d, for `days` days. Where bookings overlap,
// the one that departs last (then the last created) is shown and the day is marked.
std::vector<std::vector<Cell>> place(const std::vector<qint64>& vehicles, const std::vector<Booking>& bookings,
                                     const QDate& first, int days);

// Day captions in French whatever the system's language: "dimanche", "13 déce.".
QString dayName(const QDate& day);
QString dayCaption(const QDate& day);

} // namespace reservations
