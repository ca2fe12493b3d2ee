/*
 * Ties each traffic fine to the contract that had the vehicle when the offence happened, and keeps
 * that contract's charge in step with it. Saving resolves the holder from vehicle and moment,
 * writes the AMENDE row, then passes the charge to charges::writeFine for the contract left and
 * the contract found. Deleting takes the charge off before the row. Nothing here commits, so fine
 * and charge stand or fall together in the caller's transaction.
 */
#include "Fines.h"

#include "Charges.h"
#include "platform/fb/Database.h"

namespace fines {

// An unknown state gives an empty text, and save() relies on that to refuse it: a new state needs
// its case here before it can be stored.
QString stateText(int state)
{
    switch (state) {
    case ToNotify:
        return QStringLiteral("à notifier");
    case Notified:
        return QStringLiteral("notifiée");
    case PaidByAgency:
        return QStringLiteral("payée par l'agence");
    case Refunded:
        return QStringLiteral("remboursée");
    default:
        return {};
    }
}

// Gives an empty Holder, contract 0, when vehicle or moment is missing or no contract matches. A
// missing departure time counts as 00:00 and a missing return time as 23:59:59, so a contract
// without times covers its whole days. With a return sheet entered on the 12th at 18:00, a fine at
// 17:00 that day finds the contract and one at 19:00 does not.
Holder holderAt(fb::Database& db, qint64 vehicle, const QDateTime& at)
{
    Holder h;
    if (vehicle == 0 || !at.isValid()) return h;
    const fb::ResultSet rs = db.select(
        QStringLiteral(
            "SELECT FIRST 1 L.ID_LOCATION, L.NO_LOCATION, L.ID_CLIENT, C.NOM_CLIENT, COALESCE(L.RESTITUER, 0), "
            "L.DATE_RETOUR + COALESCE(L.HEURE_RETOUR, TIME '23:59:59') FROM LOCATION L LEFT JOIN CLIENT C ON "
            "C.ID_CLIENT = L.ID_CLIENT LEFT JOIN ETAT_VEHICULE R ON R.ID_LOCATION = L.ID_LOCATION AND R.MOMENT = 'R' "
            "WHERE L.ID_VEHICULE = :ID_VEHICULE AND L.DATE_DEPART + COALESCE(L.HEURE_DEPART, TIME '00:00') <= :LE AND "
            "(COALESCE(L.RESTITUER, 0) = 0 OR COALESCE(R.SAISI_LE, L.DATE_RETOUR + COALESCE(L.HEURE_RETOUR, TIME "
            "'23:59:59')) >= :LE) ORDER BY "
            "L.DATE_DEPART + COALESCE(L.HEURE_DEPART, TIME '00:00') DESC, L.ID_LOCATION DESC"),
        {{QStringLiteral("ID_VEHICULE"), vehicle}, {QStringLiteral("LE"), at}});
    if (rs.isEmpty()) return h;
    const auto& row = rs.rows[0];
    h.contract = row[0].toInt();
    h.number = row[1].toString().trimmed();
    h.customer = row[3].toString().trimmed();
    const fb::Value planned = row[5];
    // Late is judged at the moment asked about, not now: planned back on the 12th at 10:00 and
    // still out, the contract is late for a fine at 11:00 but not for one at 09:00. Without a
    // planned return date it is not late.
    h.late = row[4].toInt() == 0 && !planned.isNull() && QDateTime(planned.toDate(), planned.toTime()) < at;
    for (const auto& d : db.select(QStringLiteral("SELECT NOM FROM CHAUFFEUR WHERE ID_CLIENT = :ID_CLIENT ORDER BY "
                                                  "ID_CHAUFFEUR"),
                                   {{QStringLiteral("ID_CLIENT"), row[2]}})
                             .rows)
        if (!d[0].toString().trimmed().isEmpty()) h.drivers << d[0].toString().trimmed();
    return h;
}

QString holderText(const Holder& h)
{
    if (h.contract == 0) return QStringLiteral("véhicule à l'agence");
    QString text = QStringLiteral("Contrat %1 — %2").arg(h.number, h.customer);
    if (!h.drivers.isEmpty()) text += QStringLiteral(" (conducteurs : %1)").arg(h.drivers.join(QStringLiteral(", ")));
    if (h.late) text += QStringLiteral(", en retard, non restitué");
    return text;
}

namespace {

// The date leads, and kind and reference are added only when filled in, as in "Amende du
// 03/05/2024 14:20, Stationnement (réf. 77)". The cut at 100 characters therefore costs the end of
// a long label, not its date.
QString chargeLabel(const Fine& f)
{
    QString label = QStringLiteral("Amende du %1").arg(f.at.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (!f.kind.trimmed().isEmpty()) label += QStringLiteral(", ") + f.kind.trimmed();
    if (!f.reference.trimmed().isEmpty()) label += QStringLiteral(" (réf. %1)").arg(f.reference.trimmed());
    return label.left(100);
}

// The contract a stored fine is charged to, 0 for none.
qint64 storedContract(fb::Database& db, qint64 id)
{
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT ID_LOCATION FROM AMENDE WHERE ID_AMENDE = :ID_AMENDE"),
                                       {{QStringLiteral("ID_AMENDE"), id}});
    return rs.isEmpty() ? 0 : rs.rows[0][0].toInt();
}

} // namespace

void save(fb::Database& db, Fine& f)
{
    if (f.vehicle == 0) throw fb::FbError(QStringLiteral("Choisir le véhicule SVP!"));
    if (!f.at.isValid()) throw fb::FbError(QStringLiteral("La date et l'heure de l'infraction sont à saisir."));
    if (f.amount <= Money()) throw fb::FbError(QStringLiteral("Le montant de l'amende doit être supérieur à zéro."));
    if (stateText(f.state).isEmpty()) throw fb::FbError(QStringLiteral("L'état de l'amende est inconnu."));
    // Read before the UPDATE below overwrites ID_LOCATION; afterwards the contract that carried
    // the charge could no longer be found. A new fine has none.
    const qint64 before = f.id ? storedContract(db, f.id) : 0;
    // Whatever contract the caller had put in f is replaced, so a corrected vehicle or time moves
    // the fine to another holder, or to none.
    f.contract = holderAt(db, f.vehicle, f.at).contract;
    const fb::Params values{{QStringLiteral("ID_VEHICULE"), f.vehicle},
                            {QStringLiteral("LE"), f.at},
                            {QStringLiteral("LIEU"), f.place.trimmed().left(100)},
                            {QStringLiteral("GENRE"), f.kind.trimmed().left(60)},
                            {QStringLiteral("MONTANT"), f.amount},
                            {QStringLiteral("REFERENCE"), f.reference.trimmed().left(40)},
                            {QStringLiteral("ID_LOCATION"), f.contract ? fb::Value(f.contract) : fb::Value()},
                            {QStringLiteral("ETAT"), f.state},
                            {QStringLiteral("NOTE"), f.note.trimmed().left(200)},
                            {QStringLiteral("ID_USER"), f.user}};
    if (f.id == 0) {
        f.id = db.nextValue(QStringLiteral("GENERATOR_ID_AMENDE"));
        fb::Params p = values;
        p.emplace_back(QStringLiteral("ID_AMENDE"), f.id);
        db.execute(QStringLiteral("INSERT INTO AMENDE (ID_AMENDE, ID_VEHICULE, LE, LIEU, GENRE, MONTANT, REFERENCE, "
                                  "ID_LOCATION, ETAT, NOTE, ID_USER, DATE_C) VALUES (:ID_AMENDE, :ID_VEHICULE, :LE, "
                                  ":LIEU, :GENRE, :MONTANT, :REFERENCE, :ID_LOCATION, :ETAT, :NOTE, :ID_USER, "
                                  "CURRENT_DATE)"),
                   p);
    } else {
        fb::Params p = values;
        p.emplace_back(QStringLiteral("ID_AMENDE"), f.id);
        // No row touched means the fine was deleted in the meantime. The throw comes before any
        // charge is written, so no contract is charged for a fine that is gone.
        if (db.execute(QStringLiteral("UPDATE AMENDE SET ID_VEHICULE = :ID_VEHICULE, LE = :LE, LIEU = :LIEU, GENRE = "
                                      ":GENRE, MONTANT = :MONTANT, REFERENCE = :REFERENCE, ID_LOCATION = :ID_LOCATION, "
                                      "ETAT = :ETAT, NOTE = :NOTE, ID_USER = :ID_USER WHERE ID_AMENDE = :ID_AMENDE"),
                       p) == 0)
            throw fb::FbError(QStringLiteral("Cette amende n'existe plus."));
    }
    // A fine moved from contract 12 to contract 15 first leaves 12, then is written on 15 just
    // below. When the contract is unchanged, only the second call runs.
    if (before && before != f.contract) charges::writeFine(db, before, f.id, {}, {}, false);
    // Called even when the renter owes nothing, because a fine put back from paid to notified must
    // also lose the charge it had.
    if (f.contract) charges::writeFine(db, f.contract, f.id, chargeLabel(f), f.amount, owedByRenter(f.state));
}

// The contract is read from the row, so this has to come before the DELETE. An id that no longer
// exists finds no contract and deletes nothing, without an error.
void remove(fb::Database& db, qint64 id)
{
    const qint64 contract = storedContract(db, id);
    if (contract) charges::writeFine(db, contract, id, {}, {}, false);
    db.execute(QStringLiteral("DELETE FROM AMENDE WHERE ID_AMENDE = :ID_AMENDE"), {{QStringLiteral("ID_AMENDE"), id}});
}

// Both days are included: the upper bound is the midnight after `to`, excluded, so a fine at 23:50
// on the last day is still listed. The LEFT JOIN keeps the fines that no contract carries.
std::vector<Fine> between(fb::Database& db, const QDate& from, const QDate& to)
{
    std::vector<Fine> out;
    for (const auto& r :
         db.select(QStringLiteral("SELECT A.ID_AMENDE, A.ID_VEHICULE, A.LE, A.LIEU, A.GENRE, A.MONTANT, "
                                  "A.REFERENCE, A.ID_LOCATION, A.ETAT, A.NOTE, A.ID_USER, L.NO_LOCATION "
                                  "FROM AMENDE A LEFT JOIN LOCATION L ON L.ID_LOCATION = A.ID_LOCATION "
                                  "WHERE A.LE >= :DU AND A.LE < :APRES ORDER BY A.LE DESC, A.ID_AMENDE "
                                  "DESC"),
                   {{QStringLiteral("DU"), from}, {QStringLiteral("APRES"), to.addDays(1)}})
             .rows) {
        Fine f;
        f.id = r[0].toInt();
        f.vehicle = r[1].toInt();
        f.at = QDateTime(r[2].toDate(), r[2].toTime());
        f.place = r[3].toString();
        f.kind = r[4].toString();
        f.amount = r[5].toMoney();
        f.reference = r[6].toString();
        f.contract = r[7].toInt();
        f.state = int(r[8].toInt());
        f.note = r[9].toString();
        f.user = int(r[10].toInt());
        f.contractNumber = r[11].toString().trimmed();
        out.push_back(f);
    }
    return out;
}

} // namespace fines
