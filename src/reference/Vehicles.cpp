#include "Vehicles.h"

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

State stateOf(const QDate& openContractReturn, const QDate& today)
{
    if (!openContractReturn.isValid()) return State::Free;
    return openContractReturn < today ? State::Overdue : State::Rented;
}

} // namespace vehicles
