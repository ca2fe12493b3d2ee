/*
 * Finds the vehicles that can be rented for a whole period and words what falls due on them by its
 * end. freeVehicles() starts from the visible vehicles in service, adds the optional criteria,
 * then rules out those with an overlapping booking or an open contract. All date and time
 * comparisons go through before(), so bookings and contracts follow one rule. alertsBy() then
 * reads a row of that result by column name, so the columns it uses must stay in the SELECT.
 */
#include "Availability.h"

#include "platform/Formats.h"
#include "reference/Vehicles.h"

namespace availability {

namespace {
// "a comes before b" as the booking checks read it: by the dates, and on the same day by the
// times when both have one.
QString before(const QString& aDate, const QString& aTime, const QString& bDate, const QString& bTime)
{
    // The comparison is strict. A return on 10 June at 10:00 and a departure that day at 10:00 do
    // not overlap, but a departure at 09:00 does. If one of the two times is missing on the same
    // day, neither side comes before the other, so they do not overlap either.
    return QStringLiteral("(%1 < %3 OR (%1 = %3 AND %2 IS NOT NULL AND %4 IS NOT NULL AND %2 < %4))")
        .arg(aDate, aTime, bDate, bTime);
}
} // namespace

// Two periods overlap when each starts before the other ends, hence the pairs of before() calls in
// the subqueries. An open contract whose return is already before `now` needs only the first half:
// it blocks any period that ends after its departure.
fb::ResultSet freeVehicles(fb::Database& db, const Wanted& w, const QDateTime& now)
{
    // The casts give each parameter a definite type, which a test such as "IS NOT NULL" does not
    // provide.
    const QString fromD = QStringLiteral("CAST(:FD AS DATE)"), fromT = QStringLiteral("CAST(:FT AS TIME)"),
                  toD = QStringLiteral("CAST(:TD AS DATE)"), toT = QStringLiteral("CAST(:TT AS TIME)"),
                  nowD = QStringLiteral("CAST(:ND AS DATE)"), nowT = QStringLiteral("CAST(:NT AS TIME)");
    // A NULL ETAT has to be turned into '' first: NULL <> :HS is unknown, and the vehicle would
    // vanish from the list.
    QString sql = QStringLiteral(
        "SELECT V.ID_VEHICULE, V.MARQUE, V.MODEL, V.MATRICULE, V.\"TYPE\", V.ENERGIE, V.TARIF, V.KILOMETRAGE, "
        "V.PROCH_ENTRE, V.CHAINE, V.DATE_F_ASSUR, V.CONTROLE FROM VEHICULE V WHERE COALESCE(V.CACHER, 0) = 0 AND "
        "COALESCE(V.ETAT, '') <> :HS");
    fb::Params params{{QStringLiteral("HS"), vehicles::outOfService()},
                      {QStringLiteral("FD"), w.fromDate},
                      {QStringLiteral("FT"), w.fromTime},
                      {QStringLiteral("TD"), w.toDate},
                      {QStringLiteral("TT"), w.toTime},
                      {QStringLiteral("ND"), now.date()},
                      {QStringLiteral("NT"), now.time()}};
    if (!w.type.isEmpty()) {
        sql += QStringLiteral(" AND V.\"TYPE\" = :TYPE");
        params.emplace_back(QStringLiteral("TYPE"), w.type);
    }
    if (!w.energy.isEmpty()) {
        sql += QStringLiteral(" AND V.ENERGIE = :ENERGIE");
        params.emplace_back(QStringLiteral("ENERGIE"), w.energy);
    }
    // The bounds are included, and a bound of 0 still applies because the optional, not the
    // amount, says whether one was given.
    if (w.minTariff) {
        sql += QStringLiteral(" AND V.TARIF >= :TMIN");
        params.emplace_back(QStringLiteral("TMIN"), *w.minTariff);
    }
    if (w.maxTariff) {
        sql += QStringLiteral(" AND V.TARIF <= :TMAX");
        params.emplace_back(QStringLiteral("TMAX"), *w.maxTariff);
    }
    // A booking over the period. Each vehicle's own are reached by its key alone: "+ 0" keeps
    // the date indexes out of it (their ranges span the whole history, for every vehicle).
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RESERVATION R WHERE R.ID_VEHICULE = V.ID_VEHICULE AND ") +
           before(QStringLiteral("R.DATE_DEPART + 0"), QStringLiteral("R.HEURE_DEPART"), toD, toT) + QStringLiteral(" AND ") +
           before(fromD, fromT, QStringLiteral("R.DATE_RETOUR + 0"), QStringLiteral("R.HEURE_RETOUR")) + QLatin1Char(')');
    // A contract not returned: from its departure until its return, and past a return missed,
    // without end.
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LOCATION L WHERE L.ID_VEHICULE = V.ID_VEHICULE AND "
                          "COALESCE(L.RESTITUER, 0) = 0 AND ") +
           before(QStringLiteral("L.DATE_DEPART + 0"), QStringLiteral("L.HEURE_DEPART"), toD, toT) +
           QStringLiteral(" AND (") + before(QStringLiteral("L.DATE_RETOUR + 0"), QStringLiteral("L.HEURE_RETOUR"), nowD, nowT) +
           QStringLiteral(" OR ") + before(fromD, fromT, QStringLiteral("L.DATE_RETOUR + 0"), QStringLiteral("L.HEURE_RETOUR")) +
           QStringLiteral("))");
    // The id comes last so that vehicles of the same make and model keep a stable order.
    sql += QStringLiteral(" ORDER BY V.MARQUE, V.MODEL, V.ID_VEHICULE");
    return db.select(sql, params);
}

QStringList alertsBy(const fb::ResultSet& rs, int row, const QDate& end, qint64 oilChangeKm, qint64 chainKm)
{
    QStringList out;
    const QDate insurance = rs.value(row, QStringLiteral("DATE_F_ASSUR")).toDate();
    // The end day is included: an insurance that runs out on the day of return is reported. A
    // missing date gives no alert.
    if (insurance.isValid() && insurance <= end) out << QStringLiteral("Assurance jusqu'au ") + formats::date(insurance);
    const QDate inspection = rs.value(row, QStringLiteral("CONTROLE")).toDate();
    if (inspection.isValid() && inspection <= end)
        out << QStringLiteral("Contrôle technique le ") + formats::date(inspection);
    const fb::Value km = rs.value(row, QStringLiteral("KILOMETRAGE"));
    const fb::Value oil = rs.value(row, QStringLiteral("PROCH_ENTRE")), chain = rs.value(row, QStringLiteral("CHAINE"));
    // Measured from the present mileage, not from what the rental will add. Due at 50000 km with a
    // threshold of 500, a vehicle at 49600 km is reported and one at 49500 km is not, as 500 is
    // not below 500.
    if (!km.isNull() && !oil.isNull() && (oil.toMoney() - km.toMoney()).wholePart() < oilChangeKm)
        out << QStringLiteral("Vidange à %1 km").arg(oil.toMoney().wholePart());
    if (!km.isNull() && !chain.isNull() && (chain.toMoney() - km.toMoney()).wholePart() < chainKm)
        out << QStringLiteral("Chaîne à %1 km").arg(chain.toMoney().wholePart());
    return out;
}

} // namespace availability
