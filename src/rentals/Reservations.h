#pragma once

#include "core/Numbering.h"
#include "platform/Money.h"

#include <QDate>
#include <QDateTime>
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
// A moment as stored: a date, and a time when one was given.
struct Moment {
    QDate date;
    QTime time;
};
// Whether `a` comes before `b`: by their dates, and on the same day by their times when both
// have one (without times, a day that one period ends on is free for the next).
bool before(const Moment& a, const Moment& b);
// Whether the periods [aFrom, aTo) and [bFrom, bTo) share a moment.
bool overlaps(const Moment& aFrom, const Moment& aTo, const Moment& bFrom, const Moment& bTo);

// A vehicle wanted from one moment to another, by a booking or a contract being saved.
struct Wanted {
    qint64 vehicle = 0;
    Moment from, to;
    qint64 booking = 0, contract = 0; // the row being saved, never a clash with itself
    // A contract's customer: that customer's bookings are what the contract fulfils, not clashes.
    qint64 customer = 0;
};
// What else holds the vehicle over the period: other bookings, and unreturned contracts, which
// hold it from their departure until they are returned (a late one, past its planned return,
// without end). One line each: "Réservation N° 00002 - DUPONT - du 10/03/2026 09:00 au
// 13/03/2026 18:00", "Contrat N° 0001 - MARTIN - du … au … - en retard, non restitué".
QStringList clashes(fb::Database& db, const Wanted& w, const QDateTime& now = QDateTime::currentDateTime());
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

// An unreturned contract as the planning shows it: the vehicle is out from its departure day; a
// late one (past its planned return) up to today included.
struct Outing {
    qint64 id = 0, vehicle = 0;
    QDate from, to; // covers from <= day < to
    QString number, customer;
    bool late = false;
};
// Every unreturned contract out on at least one day from `first` to `last`, in one query.
std::vector<Outing> outingsBetween(fb::Database& db, const QDate& first, const QDate& last,
                                   const QDate& today = QDate::currentDate());

// One day of one vehicle on the planning: the booking it shows (0: free) and whether another
// booking, or an unreturned contract, covers the same day; the contract out that day (0: none).
struct Cell {
    qint64 booking = 0;
    QString name;
    bool overlap = false;
    qint64 contract = 0;
    QString contractName;
    bool late = false;
    bool booked() const { return booking != 0; }
    bool out() const { return contract != 0; }
};
// cells[v][d]: vehicle `vehicles[v]` on day first + d, for `days` days. Where bookings overlap,
// the one that departs last (then the last created) is shown and the day is marked.
std::vector<std::vector<Cell>> place(const std::vector<qint64>& vehicles, const std::vector<Booking>& bookings,
                                     const QDate& first, int days, const std::vector<Outing>& outings = {});

// Day captions in French whatever the system's language: "dimanche", "13 déce.".
QString dayName(const QDate& day);
QString dayCaption(const QDate& day);

} // namespace reservations
