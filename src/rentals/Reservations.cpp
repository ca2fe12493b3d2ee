#include "Reservations.h"

#include "core/AppContext.h"
#include "core/Helpers.h"
#include "platform/Formats.h"
#include "platform/fb/Database.h"

#include <QHash>
#include <QLocale>

namespace reservations {

QString paddedNumber(const QString& typed)
{
    return PadLeft(typed.trimmed(), QStringLiteral("0"), 5);
}

QString nextNumber(fb::Database& db)
{
    return paddedNumber(
        QString::number(::nextNumber(db, QStringLiteral("RESERVATION"), QStringLiteral("NO_RESERVATION"))));
}

numbering::SaveOutcome save(fb::Database& db, Reservation& r)
{
    return numbering::saveUnique(
        db, QStringLiteral("RESERVATION"), QStringLiteral("NO_RESERVATION"), QStringLiteral("ID_RESERVATION"),
        paddedNumber(r.number), r.id, [&] {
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
            if (changed == 0)
                throw fb::FbError(QStringLiteral("Cette réservation n'existe plus : elle a été supprimée sur un autre "
                                                 "poste. Rien n'a été enregistré."));
        });
}

QStringList clashes(fb::Database& db, const Reservation& r)
{
    const fb::Params p{{QStringLiteral("ID_VEHICULE"), r.vehicle},
                       {QStringLiteral("DEBUT"), r.departure},
                       {QStringLiteral("FIN"), r.returnDate},
                       {QStringLiteral("ID_RESERVATION"), r.id}};
    QStringList lines;
    auto describe = [](const char* kind, const fb::ResultSet& rs) {
        QStringList out;
        for (int i = 0; i < rs.rowCount(); ++i)
            out << QString::fromUtf8(kind) + QStringLiteral(" N° ") + rs.rows[size_t(i)][0].toString() +
                       QStringLiteral(" - ") + rs.rows[size_t(i)][1].toString() + QStringLiteral(" - du ") +
                       rs.rows[size_t(i)][2].toString() + QStringLiteral(" au ") + rs.rows[size_t(i)][3].toString();
        return out;
    };
    lines << describe("Réservation",
                      db.select(QStringLiteral("SELECT A.NO_RESERVATION, B.NOM_CLIENT, A.DATE_DEPART, A.DATE_RETOUR "
                                               "FROM RESERVATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT "
                                               "WHERE A.ID_VEHICULE =:ID_VEHICULE AND A.ID_RESERVATION <> "
                                               ":ID_RESERVATION AND A.DATE_DEPART < :FIN AND A.DATE_RETOUR > :DEBUT "
                                               "ORDER BY A.DATE_DEPART"),
                                p));
    lines << describe("Contrat",
                      db.select(QStringLiteral("SELECT A.NO_LOCATION, B.NOM_CLIENT, A.DATE_DEPART, A.DATE_RETOUR "
                                               "FROM LOCATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT "
                                               "WHERE A.ID_VEHICULE =:ID_VEHICULE AND COALESCE(A.RESTITUER, 0) = 0 "
                                               "AND A.DATE_DEPART < :FIN AND A.DATE_RETOUR > :DEBUT ORDER BY "
                                               "A.DATE_DEPART"),
                                {p.begin(), p.end() - 1}));
    return lines;
}

std::vector<Booking> bookingsBetween(fb::Database& db, const QDate& first, const QDate& last)
{
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT A.ID_RESERVATION, A.ID_VEHICULE, A.DATE_DEPART, A.DATE_RETOUR, A.NO_RESERVATION, "
                       "B.NOM_CLIENT FROM RESERVATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT WHERE "
                       "A.DATE_RETOUR > :PREMIER AND A.DATE_DEPART <= :DERNIER ORDER BY A.DATE_DEPART, "
                       "A.ID_RESERVATION"),
        {{QStringLiteral("PREMIER"), first}, {QStringLiteral("DERNIER"), last}});
    std::vector<Booking> out;
    out.reserve(size_t(rs.rowCount()));
    for (const auto& row : rs.rows)
        out.push_back(Booking{row[0].toInt(), row[1].toInt(), row[2].toDate(), row[3].toDate(), row[4].toString(),
                              row[5].toString()});
    return out;
}

std::vector<std::vector<Cell>> place(const std::vector<qint64>& vehicles, const std::vector<Booking>& bookings,
                                     const QDate& first, int days)
{
    std::vector<std::vector<Cell>> cells(vehicles.size(), std::vector<Cell>(size_t(std::max(days, 0))));
    QHash<qint64, size_t> rowOf;
    for (size_t i = 0; i < vehicles.size(); ++i)
        rowOf.insert(vehicles[i], i);
    for (const Booking& b : bookings) {
        const auto it = rowOf.constFind(b.vehicle);
        if (it == rowOf.constEnd() || !b.from.isValid() || !b.to.isValid()) continue;
        // Days counted on dates: the columns this booking covers, clipped to the window.
        const qint64 start = std::max<qint64>(0, first.daysTo(b.from));
        const qint64 end = std::min<qint64>(days, first.daysTo(b.to));
        for (qint64 d = start; d < end; ++d) {
            Cell& c = cells[*it][size_t(d)];
            const bool overlap = c.booked();
            c = Cell{b.id, b.customer, overlap};
        }
    }
    return cells;
}

QString dayName(const QDate& day)
{
    return QLocale(QLocale::French, QLocale::France).dayName(day.dayOfWeek()).left(8).trimmed();
}

QString dayCaption(const QDate& day)
{
    const QString month = QLocale(QLocale::French, QLocale::France).monthName(day.month()).left(4).trimmed();
    return QString::number(day.day()) + QLatin1Char(' ') + month + QLatin1Char('.');
}

} // namespace reservations
