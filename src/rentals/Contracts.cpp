#include "Contracts.h"

#include "Signatures.h"

#include "Condition.h"
#include "ContractRules.h"
#include "core/AppContext.h"
#include "core/Helpers.h"
#include "core/Numbering.h"
#include "platform/fb/Database.h"

#include <optional>

namespace contracts {

namespace {

// What a modified contract held before its save: what moves the odometer, and the money.
struct Stored {
    qint64 vehicle = 0;
    bool returned = false;
    Money kmDeparture, kmReturn;
    Money days, tariff, supplement, taxRate;
    // Same fallback as storedMode() gives for a missing or unknown mode.
    int mode = Term;
    Amounts amounts;
};

// Must run before the UPDATE, which overwrites these values. An empty result means that the row no
// longer exists, which write() turns into a refusal.
std::optional<Stored> storedRow(fb::Database& db, qint64 id)
{
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT ID_VEHICULE, RESTITUER, KM_ARRIVEE, NBRE_JOUR, TARIF, SUPPLIMENT, TVA, MODE, "
                       "MONTANT_HT, MONTANT_TVA, TIMBRE, MONTANT_TTC, KM_DEPART FROM LOCATION WHERE ID_LOCATION "
                       "=:ID_LOCATION"),
        {{QStringLiteral("ID_LOCATION"), id}});
    if (rs.isEmpty()) return std::nullopt;
    const auto& r = rs.rows[0];
    // Columns are read by position, so a column added to the SELECT goes at its end, or the
    // indexes below shift. KM_DEPART is last for that reason of position: it is r[12], though its
    // field stands near the top of Stored.
    Stored s;
    s.vehicle = r[0].toInt();
    // Only 1 counts as returned, the value parameters() writes and the odometer SQL tests.
    s.returned = r[1].toInt() == 1;
    s.kmReturn = r[2].toMoney();
    s.days = r[3].toMoney();
    s.tariff = r[4].toMoney();
    s.supplement = r[5].toMoney();
    s.taxRate = r[6].toMoney();
    s.mode = storedMode(r[7]);
    // Filled by position: columns 8 to 11 have to stay in the member order of Amounts.
    s.amounts = {r[8].toMoney(), r[9].toMoney(), r[10].toMoney(), r[11].toMoney()};
    s.kmDeparture = r[12].toMoney();
    return s;
}

// The amounts stored with the contract: computed afresh, except for a contract whose money was
// not touched, which keeps what it holds (an old row written by other rules stays as it was).
Amounts amountsToStore(const Contract& c, const std::optional<Stored>& before)
{
    // These five values are exactly the arguments of amounts() below; an input added there must be
    // compared here too, or its change would leave the old amounts in place. Changing only the
    // customer keeps the stored amounts, while a tariff going from 2000 to 2500 has them computed
    // again. A new contract has no stored row and is computed.
    if (before && before->days == c.days && before->tariff == c.tariff && before->supplement == c.supplement &&
        before->taxRate == c.taxRate && before->mode == c.mode)
        return before->amounts;
    return amounts(c.days, c.tariff, c.supplement, c.taxRate, c.mode);
}

// Serves both the INSERT and the UPDATE, so each name here must match a placeholder in both
// statements; the caller adds the one date that differs, DATE_C or DATE_M. The amounts come from
// `a`, not from the contract, and the number is padded here so that the text stored is the one
// save() had checked.
fb::Params parameters(const Contract& c, const Amounts& a)
{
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

// Only a real return mileage moves the odometer, and only when it changes: up to a new return
// mileage; down, when the contract that set it is corrected, no longer returned or moved to another
// vehicle, to the greatest return mileage of the vehicle's returned contracts, and never below
// where the car was before that return (the contract's departure mileage).
void moveOdometer(fb::Database& db, const std::optional<Stored>& before, const Contract& c)
{
    if (!before) return; // a new contract's return mileage is an estimate
    // A save that touches none of the three leaves the odometer alone, even if it was changed
    // elsewhere since.
    if (before->returned == c.returned && before->kmReturn == c.kmReturn && before->vehicle == c.vehicle) return;
    // The condition in the WHERE only lets the value rise: a return at 50400 lifts an odometer of
    // 50000 or a NULL one, but leaves 51000 as it is.
    if (c.returned)
        db.execute(QStringLiteral("UPDATE VEHICULE SET KILOMETRAGE =:KM WHERE ID_VEHICULE =:ID_VEHICULE AND "
                                  "(KILOMETRAGE IS NULL OR KILOMETRAGE < :KM)"),
                   {{QStringLiteral("KM"), c.kmReturn}, {QStringLiteral("ID_VEHICULE"), c.vehicle}});
    // Example: a return corrected from 50400 to 50040, departure 50000. The statement above does
    // nothing, as 50400 is not below 50040. The one below finds the odometer at the old 50400 and
    // sets it to the greater of 50000 and the best returned mileage, which already counts this row
    // at 50040: the result is 50040 if no other contract is higher.
    const bool lowered = before->vehicle != c.vehicle || !c.returned || c.kmReturn < before->kmReturn;
    // Works on the vehicle the contract had before, and only while its odometer still equals the
    // old return mileage; a value set since by something else stays. COALESCE matters when no
    // returned contract is left: MAX is then NULL, and MAXVALUE would give NULL instead of the
    // departure mileage.
    if (before->returned && lowered)
        db.execute(QStringLiteral("UPDATE VEHICULE V SET V.KILOMETRAGE = (SELECT MAXVALUE(CAST(:KM_DEPART AS "
                                  "DECIMAL(18,4)), COALESCE(MAX(L.KM_ARRIVEE), 0)) FROM LOCATION L WHERE "
                                  "L.ID_VEHICULE = V.ID_VEHICULE AND L.RESTITUER = 1) WHERE V.ID_VEHICULE "
                                  "=:ID_VEHICULE AND V.KILOMETRAGE =:KM"),
                   {{QStringLiteral("KM"), before->kmReturn},
                    {QStringLiteral("KM_DEPART"), before->kmDeparture},
                    {QStringLiteral("ID_VEHICULE"), before->vehicle}});
}

void write(fb::Database& db, Contract& c)
{
    if (c.customer <= 0 || c.vehicle <= 0)
        throw fb::FbError(QStringLiteral("Un contrat doit avoir un client et un véhicule. Rien n'a été enregistré."));
    // Until the car is back its return mileage is an estimate: only a real one is checked.
    if (const QString wrong = c.returned ? mileageProblem(c.kmDeparture, c.kmReturn) : QString(); !wrong.isEmpty())
        throw fb::FbError(wrong);
    const std::optional<Stored> before = c.id == 0 ? std::nullopt : storedRow(db, c.id);
    if (c.id != 0 && !before)
        throw fb::FbError(QStringLiteral("Ce contrat n'existe plus : il a été supprimé sur un autre poste. "
                                         "Rien n'a été enregistré."));
    const Amounts a = amountsToStore(c, before);
    if (c.id == 0) {
        const qint64 id = db.nextValue(QStringLiteral("GENERATOR_ID_LOCATION"));
        Contract inserted = c;
        inserted.id = id;
        fb::Params p = parameters(inserted, a);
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
    fb::Params p = parameters(c, a);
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
    c.signatureVoided = signatures::contractChanged(db, c.id, c.manager, c.userName);
    moveOdometer(db, before, c);
}

} // namespace

int storedMode(const fb::Value& mode)
{
    // A row written without a mode was never a cash payment: it shows and keeps "Terme".
    if (mode.isNull()) return Term;
    // The range test relies on the modes being consecutive from Cash to Transfer, and is made on
    // 64 bits, before the narrowing to int.
    const qint64 m = mode.toInt();
    return m >= Cash && m <= Transfer ? int(m) : Term;
}

QString mileageProblem(Money kmDeparture, Money kmReturn)
{
    // Equal mileages are accepted: a car that left and came back at 50000 km gives no message.
    if (kmReturn >= kmDeparture) return {};
    return QStringLiteral("Le kilométrage de retour (%1 km) est inférieur au kilométrage de départ (%2 km) !")
        .arg(kmReturn.toDisplayString(0), kmDeparture.toDisplayString(0));
}

const QStringList& deleteWithContract()
{
    // Run before the row goes: a returned contract whose mileage is the vehicle's odometer takes
    // it back to the greatest mileage of the vehicle's other returned contracts, never below
    // where the car was before that return.
    static const QStringList s =
        condition::deleteWithContract() +
        QStringList{
            QStringLiteral(
                "UPDATE VEHICULE V SET V.KILOMETRAGE = (SELECT MAXVALUE(COALESCE(C.KM_DEPART, 0), COALESCE((SELECT "
                "MAX(L.KM_ARRIVEE) FROM LOCATION L WHERE L.ID_VEHICULE = C.ID_VEHICULE AND L.RESTITUER = 1 AND "
                "L.ID_LOCATION <> C.ID_LOCATION), 0)) FROM LOCATION C WHERE C.ID_LOCATION = :ID_LOCATION) WHERE EXISTS "
                "(SELECT 1 FROM LOCATION C WHERE C.ID_LOCATION = :ID_LOCATION AND C.RESTITUER = 1 AND C.ID_VEHICULE = "
                "V.ID_VEHICULE AND C.KM_ARRIVEE = V.KILOMETRAGE)"),
            // Its signatures go with it (the journal keeps what they held).
            QStringLiteral("DELETE FROM SIGNATURE WHERE ID_LOCATION = :ID_LOCATION")};
    return s;
}

// Trimmed before padding, otherwise typed spaces would count towards the four characters.
QString paddedNumber(const QString& typed)
{
    return PadLeft(typed.trimmed(), QStringLiteral("0"), 4);
}

// The width of 4 has to agree with paddedNumber(), or proposed and stored numbers would differ in
// form.
QString nextContractNumber(fb::Database& db)
{
    return numbering::proposeNumber(db, QStringLiteral("LOCATION"), QStringLiteral("NO_LOCATION"), 4);
}

SaveOutcome save(fb::Database& db, Contract& c)
{
    // write() is captured by reference, so the id given by an insert reaches the caller's
    // contract.
    return numbering::saveUnique(db, QStringLiteral("LOCATION"), QStringLiteral("NO_LOCATION"),
                                 QStringLiteral("ID_LOCATION"), paddedNumber(c.number), c.id, [&] { write(db, c); });
}

} // namespace contracts
