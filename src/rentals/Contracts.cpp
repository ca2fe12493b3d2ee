#include "Contracts.h"

#include "ContractRules.h"
#include "core/AppContext.h"
#include "core/Helpers.h"
#include "core/Numbering.h"
#include "platform/fb/Database.h"

namespace contracts {

namespace {

fb::Params parameters(const Contract& c)
{
    const Amounts a = amounts(c.days, c.tariff, c.supplement, c.taxRate, c.mode);
    return {
        {QStringLiteral("ID_LOCATION"), c.id},
        {QStringLiteral("ID_CLIENT"), c.customer},
        {QStringLiteral("ID_VEHICULE"), c.vehicle},
        {QStringLiteral("DATE_LOCATION"), c.date},
        {QStringLiteral("NO_LOCATION"), paddedNumber(c.number)},
        {QStringLiteral("DATE_DEPART"), c.departure},
        {QStringLiteral("HEURE_DEPART"), c.departureTime},
        {QStringLiteral("DATE_RETOUR"), c.returnDate},
        {QStringLiteral("HEURE_RETOUR"), c.returnTime},
        {QStringLiteral("NBRE_JOUR"), c.days},
        {QStringLiteral("TARIF"), c.tariff},
        {QStringLiteral("SUPPLIMENT"), c.supplement},
        {QStringLiteral("CAUTION"), c.deposit},
        {QStringLiteral("KM_DEPART"), c.kmDeparture},
        {QStringLiteral("KM_AUTORISE"), c.kmPerDay},
        {QStringLiteral("KM_ARRIVEE"), c.kmReturn},
        {QStringLiteral("TVA"), c.taxRate},
        {QStringLiteral("PRIXKM_PLUS"), c.extraKmPrice},
        {QStringLiteral("KM_PLUS"), c.kmExtra},
        {QStringLiteral("TOTAL_KMAUTORISE"), c.kmAllowed},
        {QStringLiteral("MONTANT_HT"), a.ht},
        {QStringLiteral("MONTANT_TVA"), a.tax},
        {QStringLiteral("TIMBRE"), a.stamp},
        {QStringLiteral("MONTANT_TTC"), a.ttc},
        {QStringLiteral("MODE"), c.mode},
        {QStringLiteral("BANQUE"), c.bank},
        {QStringLiteral("CHEQUE"), c.cheque},
        {QStringLiteral("ID_USER"), c.user},
        {QStringLiteral("RESTITUER"), c.returned ? 1 : 0},
        {QStringLiteral("REGLER"), c.paid ? 1 : 0},
    };
}

void write(fb::Database& db, Contract& c)
{
    if (c.id == 0) {
        const qint64 id = db.nextValue(QStringLiteral("GENERATOR_ID_LOCATION"));
        Contract inserted = c;
        inserted.id = id;
        fb::Params p = parameters(inserted);
        p.emplace_back(QStringLiteral("DATE_C"), QDate::currentDate());
        db.execute(
            QStringLiteral(
                "INSERT INTO LOCATION (ID_LOCATION, ID_CLIENT,ID_VEHICULE,      DATE_LOCATION, NO_LOCATION, "
                "DATE_DEPART, HEURE_DEPART,         DATE_RETOUR, HEURE_RETOUR,KM_DEPART, KM_AUTORISE, KM_ARRIVEE,  "
                "NBRE_JOUR,TARIF,MONTANT_HT, DATE_C, CAUTION, TVA, MONTANT_TVA, KM_PLUS, PRIXKM_PLUS, "
                "TOTAL_KMAUTORISE, SUPPLIMENT,TIMBRE,     MONTANT_TTC, MODE, BANQUE, CHEQUE, ID_USER, RESTITUER, "
                "REGLER ) VALUES ( :ID_LOCATION, :ID_CLIENT,:ID_VEHICULE,:DATE_LOCATION,   :NO_LOCATION, "
                ":DATE_DEPART, :HEURE_DEPART,              :DATE_RETOUR, :HEURE_RETOUR, :KM_DEPART, :KM_AUTORISE,  "
                ":KM_ARRIVEE,:NBRE_JOUR,:TARIF,:MONTANT_HT,              :DATE_C, :CAUTION,:TVA, :MONTANT_TVA,       "
                "            :KM_PLUS, :PRIXKM_PLUS, :TOTAL_KMAUTORISE,              :SUPPLIMENT,:TIMBRE, "
                ":MONTANT_TTC, :MODE, :BANQUE,      :CHEQUE,:ID_USER, :RESTITUER, :REGLER)"),
            p);
        c.id = id;
        return;
    }
    fb::Params p = parameters(c);
    p.emplace_back(QStringLiteral("DATE_M"), QDate::currentDate());
    const qint64 changed = db.execute(
        QStringLiteral(
            "UPDATE LOCATION SET NO_LOCATION =:NO_LOCATION,                              DATE_LOCATION=:DATE_LOCATION, "
            "ID_CLIENT=:ID_CLIENT,                         ID_VEHICULE =:ID_VEHICULE,TARIF=:TARIF,"
            "DATE_DEPART=:DATE_DEPART,            HEURE_DEPART=:HEURE_DEPART, DATE_RETOUR=:DATE_RETOUR, ID_USER "
            "=:ID_USER,    HEURE_RETOUR=:HEURE_RETOUR,MONTANT_HT=:MONTANT_HT, NBRE_JOUR=:NBRE_JOUR,    "
            "KM_DEPART=:KM_DEPART, KM_AUTORISE=:KM_AUTORISE, KM_ARRIVEE=:KM_ARRIVEE,     DATE_M =:DATE_M, "
            "CAUTION=:CAUTION, TVA=:TVA,TIMBRE=:TIMBRE,BANQUE=:BANQUE,  MODE=:MODE, CHEQUE=:CHEQUE, "
            "MONTANT_TVA=:MONTANT_TVA,SUPPLIMENT=:SUPPLIMENT,MONTANT_TTC=:MONTANT_TTC, KM_PLUS=:KM_PLUS, "
            "PRIXKM_PLUS=:PRIXKM_PLUS,       TOTAL_KMAUTORISE=:TOTAL_KMAUTORISE ,RESTITUER =:RESTITUER, REGLER "
            "=:REGLER  WHERE ID_LOCATION =:ID_LOCATION"),
        p);
    if (changed == 0)
        throw fb::FbError(QStringLiteral("Ce contrat n'existe plus : il a été supprimé sur un autre poste. "
                                         "Rien n'a été enregistré."));
}

} // namespace

QString paddedNumber(const QString& typed)
{
    return PadLeft(typed.trimmed(), QStringLiteral("0"), 4);
}

QString nextContractNumber(fb::Database& db)
{
    return paddedNumber(QString::number(nextNumber(db, QStringLiteral("LOCATION"), QStringLiteral("NO_LOCATION"))));
}

SaveOutcome save(fb::Database& db, Contract& c)
{
    return numbering::saveUnique(db, QStringLiteral("LOCATION"), QStringLiteral("NO_LOCATION"),
                                 QStringLiteral("ID_LOCATION"), paddedNumber(c.number), c.id, [&] { write(db, c); });
}

void updateOdometer(fb::Database& db, qint64 vehicle)
{
    const fb::ResultSet rs =
        db.select(QStringLiteral("SELECT MAX(KM_ARRIVEE) AS MAXI FROM LOCATION WHERE ID_VEHICULE =:ID_VEHICULE AND "
                                 "RESTITUER = 1"),
                  {{QStringLiteral("ID_VEHICULE"), vehicle}});
    if (rs.isEmpty() || rs.rows[0][0].isNull()) return;
    db.execute(QStringLiteral("UPDATE VEHICULE SET KILOMETRAGE=:KILOMETRAGE  WHERE ID_VEHICULE =:ID_VEHICULE"),
               {{QStringLiteral("KILOMETRAGE"), rs.rows[0][0]}, {QStringLiteral("ID_VEHICULE"), vehicle}});
}

} // namespace contracts
