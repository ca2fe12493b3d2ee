/*
 * Writes bookings to the database, finds what else holds a vehicle over a period, and lays
 * bookings and unreturned contracts out as day cells for the planning. Periods are half-open:
 * before() orders two moments, overlaps() builds on it, and clashes() uses both to judge the rows
 * that its queries return. The planning goes another way and counts whole days: bookingsBetween()
 * and outingsBetween() read the rows for the days shown, then place() turns them into a grid.
 * place() relies on the order of those rows, since a later one replaces an earlier one in a shared
 * cell.
 */
#include "Reservations.h"

#include "core/AppContext.h"
#include "core/Helpers.h"
#include "platform/Formats.h"
#include "platform/fb/Database.h"

#include <QHash>
#include <QLocale>

namespace reservations {

// Trimmed before padding, so that stray spaces do not count towards the five characters. save()
// passes the result both to the uniqueness check and to the stored column, which have to agree.
QString paddedNumber(const QString& typed)
{
    return PadLeft(typed.trimmed(), QStringLiteral("0"), 5);
}

QString nextNumber(fb::Database& db)
{
    return numbering::proposeNumber(db, QStringLiteral("RESERVATION"), QStringLiteral("NO_RESERVATION"), 5);
}

numbering::SaveOutcome save(fb::Database& db, Reservation& r)
{
    // The number's uniqueness is saveUnique's business; the lambda does the writing and refuses by
    // throwing. It captures by reference, so the new id reaches the caller's `r`.
    return numbering::saveUnique(
        db, QStringLiteral("RESERVATION"), QStringLiteral("NO_RESERVATION"), QStringLiteral("ID_RESERVATION"),
        paddedNumber(r.number), r.id, [&] {
            // Checked before a number is drawn from the generator or a row is touched.
            if (r.customer <= 0 || r.vehicle <= 0)
                throw fb::FbError(QStringLiteral("Une réservation doit avoir un client et un véhicule. Rien n'a été "
                                                 "enregistré."));
            // The values common to both statements. Each branch below adds the id and its own
            // date: DATE_C on creation, DATE_M on a change.
            fb::Params p{{QStringLiteral("ID_CLIENT"), r.customer},
                         {QStringLiteral("ID_VEHICULE"), r.vehicle},
                         {QStringLiteral("DATE_RESERVATION"), r.date},
                         {QStringLiteral("NO_RESERVATION"), paddedNumber(r.number)},
                         {QStringLiteral("DATE_DEPART"), r.departure},
                         {QStringLiteral("HEURE_DEPART"), r.departureTime},
                         {QStringLiteral("DATE_RETOUR"), r.returnDate},
                         {QStringLiteral("HEURE_RETOUR"), r.returnTime},
                         {QStringLiteral("NBRE_JOUR"), r.days},
                         {QStringLiteral("TARIF"), r.tariff},
                         {QStringLiteral("AVANCE"), r.advance},
                         {QStringLiteral("ID_USER"), r.user}};
            if (r.id == 0) {
                // Drawn before the INSERT, so the id is known without reading the row back.
                const qint64 id = db.nextValue(QStringLiteral("GENERATOR_ID_RESERVATION"));
                p.emplace_back(QStringLiteral("ID_RESERVATION"), id);
                p.emplace_back(QStringLiteral("DATE_C"), QDate::currentDate());
                db.execute(
                    QStringLiteral("INSERT INTO RESERVATION (ID_RESERVATION, ID_CLIENT,ID_VEHICULE,          "
                                   "DATE_RESERVATION, NO_RESERVATION, DATE_DEPART, HEURE_DEPART,             "
                                   "DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR,TARIF, AVANCE,  DATE_C, ID_USER )  VALUES "
                                   "(:ID_RESERVATION, :ID_CLIENT,:ID_VEHICULE,:DATE_RESERVATION,      :NO_RESERVATION, "
                                   ":DATE_DEPART, :HEURE_DEPART, :DATE_RETOUR,      :HEURE_RETOUR, :NBRE_JOUR,:TARIF, "
                                   ":AVANCE,:DATE_C, :ID_USER )"),
                    p);
                // Set after the INSERT has gone through: if it throws, `r` keeps id 0 and still
                // counts as a new booking.
                r.id = id;
                return;
            }
            p.emplace_back(QStringLiteral("ID_RESERVATION"), r.id);
            p.emplace_back(QStringLiteral("DATE_M"), QDate::currentDate());
            const qint64 changed = db.execute(
                QStringLiteral("UPDATE RESERVATION SET NO_RESERVATION =:NO_RESERVATION,           "
                               "DATE_RESERVATION=:DATE_RESERVATION, ID_CLIENT=:ID_CLIENT,         ID_VEHICULE "
                               "=:ID_VEHICULE,TARIF=:TARIF,DATE_DEPART=:DATE_DEPART,  HEURE_DEPART=:HEURE_DEPART, "
                               "DATE_RETOUR=:DATE_RETOUR,             HEURE_RETOUR=:HEURE_RETOUR,AVANCE=:AVANCE, "
                               "NBRE_JOUR=:NBRE_JOUR,  ID_USER =:ID_USER, DATE_M =:DATE_M WHERE ID_RESERVATION "
                               "=:ID_RESERVATION"),
                p);
            // An UPDATE that matches no row is not an error for the database, so a booking deleted
            // meanwhile shows only in this count.
            if (changed == 0)
                throw fb::FbError(QStringLiteral("Cette réservation n'existe plus : elle a été supprimée sur un autre "
                                                 "poste. Rien n'a été enregistré."));
        });
}

bool before(const Moment& a, const Moment& b)
{
    if (a.date != b.date) return a.date < b.date;
    // The comparison is strict, and a time missing on either side gives false. Two moments at
    // 09:00 on the same day are therefore not before one another, and a return at 09:00 leaves the
    // vehicle free for a departure at 09:00.
    return a.time.isValid() && b.time.isValid() && a.time < b.time;
}

bool overlaps(const Moment& aFrom, const Moment& aTo, const Moment& bFrom, const Moment& bTo)
{
    // Without times, 10/03 to 13/03 and 13/03 to 15/03 do not overlap: 13/03 is not before 13/03.
    // With a return at 18:00 and a departure at 09:00 on the 13th they do, as 09:00 comes before
    // 18:00 and the 10th before the 15th.
    return before(aFrom, bTo) && before(bFrom, aTo);
}

namespace {

QString momentText(const Moment& m)
{
    QString t = formats::date(m.date);
    if (m.time.isValid()) t += QLatin1Char(' ') + m.time.toString(QStringLiteral("HH:mm"));
    return t;
}

} // namespace

QStringList clashes(fb::Database& db, const Wanted& w, const QDateTime& now)
{
    // Dates only narrow the rows read; the times decide.
    const fb::Params p{{QStringLiteral("ID_VEHICULE"), w.vehicle},
                       {QStringLiteral("DEBUT"), w.from.date},
                       {QStringLiteral("FIN"), w.to.date}};
    // A null time becomes an invalid QTime, which before() takes as "no time given"; midnight
    // would be compared as a real hour.
    auto moment = [](const fb::Value& date, const fb::Value& time) {
        return Moment{date.toDate(), time.isNull() ? QTime() : time.toTime()};
    };
    QStringList lines;
    // Both date bounds are inclusive because a booking that merely touches the first or last day
    // may still overlap by its hours.
    const fb::ResultSet bookings = db.select(
        QStringLiteral("SELECT A.NO_RESERVATION, B.NOM_CLIENT, A.DATE_DEPART, A.HEURE_DEPART, A.DATE_RETOUR, "
                       "A.HEURE_RETOUR, A.ID_RESERVATION, A.ID_CLIENT FROM RESERVATION A LEFT JOIN CLIENT B ON "
                       "A.ID_CLIENT = B.ID_CLIENT WHERE A.ID_VEHICULE =:ID_VEHICULE AND A.DATE_DEPART <= :FIN AND "
                       "A.DATE_RETOUR >= :DEBUT ORDER BY A.DATE_DEPART, A.HEURE_DEPART"),
        p);
    for (const auto& row : bookings.rows) {
        // Columns 6 and 7 are the booking's id and its customer's. A customer of 0 switches the
        // second test off, so a booking being saved is also checked against the same customer's
        // other bookings.
        if (row[6].toInt() == w.booking || (w.customer != 0 && row[7].toInt() == w.customer)) continue;
        const Moment from = moment(row[2], row[3]), to = moment(row[4], row[5]);
        if (!overlaps(from, to, w.from, w.to)) continue;
        lines << QStringLiteral("Réservation N° ") + row[0].toString().trimmed() + QStringLiteral(" - ") +
                     row[1].toString().trimmed() + QStringLiteral(" - du ") + momentText(from) +
                     QStringLiteral(" au ") + momentText(to);
    }
    const Moment nowMoment{now.date(), now.time()};
    // There is no lower bound on the return date, unlike the bookings' query: a contract due back
    // long before the wanted period may still have the vehicle. A null RESTITUER counts as not
    // returned.
    const fb::ResultSet contracts = db.select(
        QStringLiteral("SELECT A.NO_LOCATION, B.NOM_CLIENT, A.DATE_DEPART, A.HEURE_DEPART, A.DATE_RETOUR, "
                       "A.HEURE_RETOUR, A.ID_LOCATION FROM LOCATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = "
                       "B.ID_CLIENT WHERE A.ID_VEHICULE =:ID_VEHICULE AND COALESCE(A.RESTITUER, 0) = 0 AND "
                       "A.DATE_DEPART <= :FIN ORDER BY A.DATE_DEPART, A.HEURE_DEPART"),
        p);
    for (const auto& row : contracts.rows) {
        if (row[6].toInt() == w.contract) continue;
        const Moment from = moment(row[2], row[3]), to = moment(row[4], row[5]);
        // Out until it comes back: past its planned return, nobody knows when that will be.
        const bool late = before(to, nowMoment);
        // With 20/03 to 22/03 wanted and now 12/03, a contract due back on 10/03 is late, so its
        // departure alone is tested and it clashes. One due on 15/03 is not late, and as 20/03 is
        // not before 15/03 it is skipped.
        if (!before(from, w.to) || (!late && !before(w.from, to))) continue;
        lines << QStringLiteral("Contrat N° ") + row[0].toString().trimmed() + QStringLiteral(" - ") +
                     row[1].toString().trimmed() + QStringLiteral(" - du ") + momentText(from) +
                     QStringLiteral(" au ") + momentText(to) +
                     (late ? QStringLiteral(" - en retard, non restitué") : QString());
    }
    return lines;
}

QStringList clashes(fb::Database& db, const Reservation& r)
{
    // The booking's own id keeps it from clashing with itself; the two zeros stand for no contract
    // and no customer to leave out.
    return clashes(db, Wanted{r.vehicle, {r.departure, r.departureTime}, {r.returnDate, r.returnTime}, r.id, 0, 0});
}

// The days shown are reached by the return-date index (bookings) or the not-returned one
// (contracts); "+ 0" keeps the departure-date index, whose range spans the whole history, out.
std::vector<Booking> bookingsBetween(fb::Database& db, const QDate& first, const QDate& last)
{
    // The return day is not covered, hence the strict ">": a booking that comes back on the first
    // day shown has no cell to fill. place() needs this ORDER BY to show the latest departure
    // where bookings overlap.
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT A.ID_RESERVATION, A.ID_VEHICULE, A.DATE_DEPART, A.DATE_RETOUR, A.NO_RESERVATION, "
                       "B.NOM_CLIENT FROM RESERVATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT WHERE "
                       "A.DATE_RETOUR > :PREMIER AND A.DATE_DEPART + 0 <= :DERNIER ORDER BY A.DATE_DEPART, "
                       "A.ID_RESERVATION"),
        {{QStringLiteral("PREMIER"), first}, {QStringLiteral("DERNIER"), last}});
    std::vector<Booking> out;
    out.reserve(size_t(rs.rowCount()));
    for (const auto& row : rs.rows)
        out.push_back(Booking{row[0].toInt(), row[1].toInt(), row[2].toDate(), row[3].toDate(), row[4].toString(),
                              row[5].toString()});
    return out;
}

std::vector<Outing> outingsBetween(fb::Database& db, const QDate& first, const QDate& last, const QDate& today)
{
    // The second half of the OR brings in contracts due back by today even when that was before
    // the first day shown; the loop below extends them and decides whether they still reach the
    // window.
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT A.ID_LOCATION, A.ID_VEHICULE, A.DATE_DEPART, A.DATE_RETOUR, A.NO_LOCATION, "
                       "B.NOM_CLIENT FROM LOCATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT WHERE "
                       "COALESCE(A.RESTITUER, 0) = 0 AND A.DATE_DEPART + 0 <= :DERNIER AND (A.DATE_RETOUR + 0 > :PREMIER OR "
                       "A.DATE_RETOUR <= :AUJOURDHUI) ORDER BY A.DATE_DEPART, A.ID_LOCATION"),
        {{QStringLiteral("PREMIER"), first}, {QStringLiteral("DERNIER"), last}, {QStringLiteral("AUJOURDHUI"), today}});
    std::vector<Outing> out;
    for (const auto& row : rs.rows) {
        Outing o{row[0].toInt(), row[1].toInt(), row[2].toDate(), row[3].toDate(), row[4].toString().trimmed(),
                 row[5].toString().trimmed(), false};
        // Not back on the day it was due: out up to today, and nobody knows for how long after.
        if (o.to.isValid() && o.to <= today) {
            // `to` is exclusive, so today needs tomorrow as its end. Due on 10/03 with today
            // 12/03, `to` becomes 13/03 and the 12th is the last day covered. A contract due today
            // is treated the same way.
            o.late = true;
            o.to = today.addDays(1);
        }
        // Tested after the extension: in that example a window starting on 15/03 drops the
        // contract, since 13/03 is not after it.
        if (o.to > first) out.push_back(o);
    }
    return out;
}

std::vector<std::vector<Cell>> place(const std::vector<qint64>& vehicles, const std::vector<Booking>& bookings,
                                     const QDate& first, int days, const std::vector<Outing>& outings)
{
    // A negative day count is brought to 0 before the cast, which would otherwise turn it into a
    // huge size.
    std::vector<std::vector<Cell>> cells(vehicles.size(), std::vector<Cell>(size_t(std::max(days, 0))));
    QHash<qint64, size_t> rowOf;
    for (size_t i = 0; i < vehicles.size(); ++i)
        rowOf.insert(vehicles[i], i);
    // Each cell of `vehicle` from `from` up to (not including) `to`, clipped to the window: days
    // counted on dates.
    auto eachDay = [&](qint64 vehicle, const QDate& from, const QDate& to, const auto& mark) {
        const auto it = rowOf.constFind(vehicle);
        // Vehicles absent from the list and periods with a missing date mark nothing.
        if (it == rowOf.constEnd() || !from.isValid() || !to.isValid()) return;
        // With the window starting on 10/03 for 15 days, a booking from 08/03 to 12/03 gives start
        // = max(0, -2) = 0 and end = min(15, 2) = 2, so columns 0 and 1 are marked.
        const qint64 start = std::max<qint64>(0, first.daysTo(from));
        const qint64 end = std::min<qint64>(days, first.daysTo(to));
        for (qint64 d = start; d < end; ++d)
            mark(cells[*it][size_t(d)]);
    };
    for (const Booking& b : bookings)
        eachDay(b.vehicle, b.from, b.to, [&b](Cell& c) {
            // Read before `booking` is replaced on the next line; the other way round, every
            // booked cell would be marked as shared.
            c.overlap = c.booked();
            c.booking = b.id;
            c.name = b.customer;
        });
    // Contracts come after all the bookings, so booked() already has its final answer. They fill
    // fields of their own and leave the booking's id and name in the cell.
    for (const Outing& o : outings) {
        eachDay(o.vehicle, o.from, o.to, [&o](Cell& c) {
            c.contract = o.id;
            c.contractName = QStringLiteral("Contrat ") + o.number + QStringLiteral(" - ") + o.customer;
            c.late = o.late;
            if (c.booked()) c.overlap = true; // booked while the car is still out
        });
    }
    return cells;
}

QString dayName(const QDate& day)
{
    return QLocale(QLocale::French, QLocale::France).dayName(day.dayOfWeek()).left(8).trimmed();
}

QString dayCaption(const QDate& day)
{
    // Four letters keep June and July apart ("juin", "juil"); a shorter name such as "mai" is
    // taken whole.
    const QString month = QLocale(QLocale::French, QLocale::France).monthName(day.month()).left(4).trimmed();
    return QString::number(day.day()) + QLatin1Char(' ') + month + QLatin1Char('.');
}

} // namespace reservations
