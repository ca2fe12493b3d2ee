/*
 * Builds the vehicle queries, counts the alerts and keeps the out-of-service state. An alert's
 * filter is made of condition(), which names a parameter in its text, and alertParams(), which
 * binds a value under the name parameter() returns, so the three must agree. The limits come from
 * readThresholds() and the current day from the caller. countAlerts() writes the four tests out
 * again in a single query, so a change to a test has to be made there too.
 */
#include "Vehicles.h"

#include "platform/fb/Database.h"

#include <QStringList>

namespace vehicles {

// The condition comes without WHERE, but the order must carry its own ORDER BY, since only a line
// break is put before it. Both are pasted in as SQL; their parameters are bound by whoever runs
// the query.
QString select(const QString& condition, const QString& order)
{
    QString sql = QStringLiteral(
        "SELECT ID_VEHICULE, MODEL, PUISSANCE, ENERGIE, CHASSIS, MATRICULE, TYPE, KILOMETRAGE, PROCH_ENTRE, "
        "DATE_D_ASSUR, DATE_F_ASSUR, DISPONIBLE, TARIF, MARQUE, SOCIETE, POLICE, CONTROLE, KM_AUTORISE, PRIX_KMP, "
        "CACHER, ETAT, CHAINE, NOM_PHOTO, ALERT_ASSURANCE, ALERT_CONTROLE, RESERVOIR, ANNEE FROM VEHICULE");
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    if (!order.isEmpty()) sql += QLatin1Char('\n') + order;
    return sql;
}

// The comparisons are strict, and a row whose column is NULL matches none of them. With a limit of
// 500 km, a change due at 50000 is listed at 49501 km (499 left) but not at 49500.
QString condition(Alert alert)
{
    switch (alert) {
    case Alert::All:
        return {};
    case Alert::Insurance:
        return QStringLiteral("DATE_F_ASSUR<:DATE1");
    case Alert::Inspection:
        return QStringLiteral("CONTROLE<:DATE1");
    case Alert::OilChange:
        return QStringLiteral("PROCH_ENTRE-KILOMETRAGE <:ALERT_VIDANGE");
    case Alert::Chain:
        return QStringLiteral("CHAINE-KILOMETRAGE <:ALERT_CHAINE");
    }
    return {};
}

QString parameter(Alert alert)
{
    switch (alert) {
    case Alert::All:
        return {};
    case Alert::Insurance:
    case Alert::Inspection:
        return QStringLiteral("DATE1");
    case Alert::OilChange:
        return QStringLiteral("ALERT_VIDANGE");
    case Alert::Chain:
        return QStringLiteral("ALERT_CHAINE");
    }
    return {};
}

Thresholds readThresholds(fb::Database& db)
{
    Thresholds t;
    const fb::ResultSet home =
        db.select(QStringLiteral("SELECT ALERT_ASS, ALERT_TECH, ALERT_VIDANGE, ALERT_CHAINE FROM HOME"));
    // Without a row the limits keep the defaults of Thresholds.
    if (home.isEmpty()) return t;
    t.insuranceDays = int(home.value(0, QStringLiteral("ALERT_ASS")).toMoney().wholePart());
    t.inspectionDays = int(home.value(0, QStringLiteral("ALERT_TECH")).toMoney().wholePart());
    t.oilChangeKm = home.value(0, QStringLiteral("ALERT_VIDANGE")).toMoney().wholePart();
    t.chainKm = home.value(0, QStringLiteral("ALERT_CHAINE")).toMoney().wholePart();
    return t;
}

fb::Params alertParams(Alert alert, const Thresholds& limits, const QDate& today)
{
    switch (alert) {
    case Alert::All:
        return {};
    case Alert::Insurance:
        // The limit is a day ahead of today: with 10 days on 1 March it is 11 March, so insurance
        // ending on the 10th is counted and on the 11th is not.
        return {{parameter(alert), today.addDays(limits.insuranceDays)}};
    case Alert::Inspection:
        return {{parameter(alert), today.addDays(limits.inspectionDays)}};
    case Alert::OilChange:
        return {{parameter(alert), limits.oilChangeKm}};
    case Alert::Chain:
        return {{parameter(alert), limits.chainKm}};
    }
    return {};
}

qint64 countAlert(fb::Database& db, Alert alert, const Thresholds& limits, const QDate& today, bool visibleOnly)
{
    // The always-true test lets each further condition be added with AND, whichever come first.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM VEHICULE WHERE 1 = 1");
    if (visibleOnly) sql += QStringLiteral(" AND CACHER = 0");
    if (alert != Alert::All) sql += QStringLiteral(" AND ") + condition(alert);
    return db.select(sql, alertParams(alert, limits, today)).rows[0][0].toInt();
}

// The counts come back in the order insurance, inspection, oil change, chain, which is the order
// of the columns selected below.
std::array<qint64, 4> countAlerts(fb::Database& db, const QDate& today, bool visibleOnly)
{
    // As readThresholds() reads them (a missing value counts as 0, the whole part kept), beside
    // the fleet; one aggregate row even without a vehicle or without the HOME row.
    const QString days = QStringLiteral("DATEADD(CAST(TRUNC(COALESCE(H.%1, 0)) AS INTEGER) DAY TO CAST(:T AS DATE))");
    const QString km = QStringLiteral("CAST(TRUNC(COALESCE(H.%1, 0)) AS BIGINT)");
    // The LEFT JOIN keeps a row of NULL limits when HOME is empty, and FIRST 1 stops several HOME
    // rows from counting a vehicle more than once. With no vehicle SUM gives NULL, which the outer
    // COALESCE turns into 0.
    const QString sql =
        QStringLiteral("SELECT COALESCE(SUM(IIF(V.DATE_F_ASSUR < %1, 1, 0)), 0), "
                       "COALESCE(SUM(IIF(V.CONTROLE < %2, 1, 0)), 0), "
                       "COALESCE(SUM(IIF(V.PROCH_ENTRE - V.KILOMETRAGE < %3, 1, 0)), 0), "
                       "COALESCE(SUM(IIF(V.CHAINE - V.KILOMETRAGE < %4, 1, 0)), 0) "
                       "FROM RDB$DATABASE D LEFT JOIN (SELECT FIRST 1 ALERT_ASS, ALERT_TECH, ALERT_VIDANGE, "
                       "ALERT_CHAINE FROM HOME) H ON 1 = 1 CROSS JOIN VEHICULE V%5")
            .arg(days.arg(QStringLiteral("ALERT_ASS")), days.arg(QStringLiteral("ALERT_TECH")),
                 km.arg(QStringLiteral("ALERT_VIDANGE")), km.arg(QStringLiteral("ALERT_CHAINE")),
                 visibleOnly ? QStringLiteral(" WHERE V.CACHER = 0") : QString());
    const fb::ResultSet rs = db.select(sql, {{QStringLiteral("T"), today}});
    std::array<qint64, 4> counts{};
    for (size_t i = 0; i < 4; ++i)
        counts[i] = rs.rows[0][i].toInt();
    return counts;
}

QString outOfService()
{
    return QStringLiteral("Hors service");
}

void setOutOfService(fb::Database& db, qint64 vehicle, bool out, const QDate& today)
{
    // V must stay first: the DELETE below takes key[0] alone, as it has no :T.
    const fb::Params key{{QStringLiteral("V"), vehicle}, {QStringLiteral("T"), today}};
    db.execute(
        QStringLiteral("UPDATE VEHICULE SET ETAT = :ETAT WHERE ID_VEHICULE = :V"),
        {{QStringLiteral("ETAT"), out ? outOfService() : QStringLiteral("Libre")}, {QStringLiteral("V"), vehicle}});
    // A span is open while AU is NULL. Out on 5 March and back on the 8th, it runs from DU 5 March
    // to AU 7 March.
    if (out) {
        // A span opens today, unless one is open already (a span closed today opens again).
        if (db.select(QStringLiteral("SELECT 1 FROM HORS_SERVICE WHERE ID_VEHICULE = :V AND AU IS NULL"), key)
                .isEmpty())
            db.execute(QStringLiteral("UPDATE OR INSERT INTO HORS_SERVICE (ID_VEHICULE, DU, AU) VALUES (:V, :T, NULL) "
                                      "MATCHING (ID_VEHICULE, DU)"),
                       key);
    } else {
        // Back in service today: its last day out was yesterday (out and back the same day, no span).
        db.execute(QStringLiteral("UPDATE HORS_SERVICE SET AU = DATEADD(-1 DAY TO CAST(:T AS DATE)) WHERE "
                                  "ID_VEHICULE = :V AND AU IS NULL"),
                   key);
        // Out and back on 5 March leaves AU at the 4th, before DU, and the row goes.
        db.execute(QStringLiteral("DELETE FROM HORS_SERVICE WHERE ID_VEHICULE = :V AND AU < DU"), {key[0]});
    }
}

// An invalid date stands for no open contract. A return due today is still Rented; it becomes
// Overdue the day after.
State stateOf(const QDate& openContractReturn, const QDate& today)
{
    if (!openContractReturn.isValid()) return State::Free;
    return openContractReturn < today ? State::Overdue : State::Rented;
}

} // namespace vehicles
