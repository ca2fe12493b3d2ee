#include "Vehicles.h"

#include <QStringList>

namespace vehicles {

QString select(const QString& condition, const QString& order)
{
    QString sql = QStringLiteral(
        "SELECT ID_VEHICULE, MODEL, PUISSANCE, ENERGIE, CHASSIS, MATRICULE, TYPE, KILOMETRAGE, PROCH_ENTRE, "
        "DATE_D_ASSUR, DATE_F_ASSUR, DISPONIBLE, TARIF, MARQUE, SOCIETE, POLICE, CONTROLE, KM_AUTORISE, PRIX_KMP, "
        "CACHER, ETAT, CHAINE, NOM_PHOTO, ALERT_ASSURANCE, ALERT_CONTROLE FROM VEHICULE");
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    if (!order.isEmpty()) sql += QLatin1Char('\n') + order;
    return sql;
}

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
    QString sql = QStringLiteral("SELECT COUNT(*) FROM VEHICULE WHERE 1 = 1");
    if (visibleOnly) sql += QStringLiteral(" AND CACHER = 0");
    if (alert != Alert::All) sql += QStringLiteral(" AND ") + condition(alert);
    return db.select(sql, alertParams(alert, limits, today)).rows[0][0].toInt();
}

std::array<qint64, 4> countAlerts(fb::Database& db, const Thresholds& limits, const QDate& today, bool visibleOnly)
{
    // One pass over the fleet; each alert's parameter under a name of its own.
    const Alert alerts[] = {Alert::Insurance, Alert::Inspection, Alert::OilChange, Alert::Chain};
    QStringList sums;
    fb::Params params;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("A%1").arg(i);
        sums << QStringLiteral("COALESCE(SUM(IIF(%1, 1, 0)), 0)")
                    .arg(condition(alerts[i]).replace(QLatin1Char(':') + parameter(alerts[i]), QLatin1Char(':') + name));
        params.emplace_back(name, alertParams(alerts[i], limits, today).front().second);
    }
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT %1 FROM VEHICULE%2")
                                           .arg(sums.join(QStringLiteral(", ")),
                                                visibleOnly ? QStringLiteral(" WHERE CACHER = 0") : QString()),
                                       params);
    std::array<qint64, 4> counts{};
    for (size_t i = 0; i < 4; ++i)
        counts[i] = rs.rows[0][i].toInt();
    return counts;
}

QString outOfService()
{
    return QStringLiteral("Hors service");
}

State stateOf(const QDate& openContractReturn, const QDate& today)
{
    if (!openContractReturn.isValid()) return State::Free;
    return openContractReturn < today ? State::Overdue : State::Rented;
}

} // namespace vehicles
