/*
 * Turns what a return shows into invoice lines and keeps a contract's lines in FRAIS. readFacts
 * and readRates load the inputs; propose works from those two values alone, without the database,
 * and what it returns is stored only once it is handed to write. Fines go through writeFine
 * instead, and write leaves their rows in place. Both writers lock the contract before touching
 * its lines and finish with receipts::keepPaidInStep, so that the paid state is brought up to date
 * after the lines have changed.
 */
#include "Charges.h"

#include "finance/Receipts.h"
#include "platform/fb/Database.h"

#include <QStringList>

namespace charges {

// An unknown number gives an empty text, which write() takes as the sign of an invalid kind. A
// value added to Kind therefore needs its case here, or its lines are refused.
QString kindText(int kind)
{
    switch (kind) {
    case Fuel:
        return QStringLiteral("Carburant");
    case Damage:
        return QStringLiteral("Dégâts");
    case Late:
        return QStringLiteral("Retard");
    case ExtraKm:
        return QStringLiteral("Kilomètres supplémentaires");
    case Fine:
        return QStringLiteral("Amende");
    case Other:
        return QStringLiteral("Autre");
    default:
        return {};
    }
}

Rates readRates(fb::Database& db)
{
    // The columns are read by position below, so the order of the SELECT and the indexes must
    // change together.
    const fb::ResultSet rs =
        db.select(QStringLiteral("SELECT PRIX_ESSENCE, PRIX_DIESEL, FRAIS_MARQUE, GRACE_RETARD FROM HOME"));
    Rates r;
    // Without a profile row the prices stay at Money(), so propose() offers no fuel or damage
    // line, and lateness is counted without any grace.
    if (rs.isEmpty()) return r;
    r.petrolLitre = rs.rows[0][0].toMoney();
    r.dieselLitre = rs.rows[0][1].toMoney();
    r.perMark = rs.rows[0][2].toMoney();
    r.graceMinutes = int(rs.rows[0][3].toInt());
    return r;
}

namespace {

// Joins a date column and a time column. Without a date the result is invalid, which lateDays()
// counts as not late; without a time, the day starts at 00:00.
QDateTime at(const fb::Value& day, const fb::Value& time)
{
    if (day.isNull()) return {};
    return QDateTime(day.toDate(), time.isNull() ? QTime(0, 0) : time.toTime());
}

} // namespace

ReturnFacts readFacts(fb::Database& db, qint64 contract)
{
    // The left joins keep the contract's row when its vehicle or its return sheet is missing, so
    // an empty result can only mean that the contract itself is gone. The row is read by position,
    // from 0 (DATE_RETOUR) to 11 (the count of return marks).
    const fb::ResultSet rs = db.select(
        QStringLiteral(
            "SELECT L.DATE_RETOUR, L.HEURE_RETOUR, L.TARIF, L.KM_PLUS, L.PRIXKM_PLUS, L.SUPPLIMENT, V.RESERVOIR, "
            "V.ENERGIE, (SELECT D.CARBURANT FROM ETAT_VEHICULE D WHERE D.ID_LOCATION = L.ID_LOCATION AND D.MOMENT = "
            "'D'), R.CARBURANT, R.SAISI_LE, (SELECT COUNT(*) FROM ETAT_MARQUE M WHERE M.ID_LOCATION = L.ID_LOCATION "
            "AND M.MOMENT = 'R') FROM LOCATION L LEFT JOIN VEHICULE V ON V.ID_VEHICULE = L.ID_VEHICULE LEFT JOIN "
            "ETAT_VEHICULE R ON R.ID_LOCATION = L.ID_LOCATION AND R.MOMENT = 'R' WHERE L.ID_LOCATION = :ID_LOCATION"),
        {{QStringLiteral("ID_LOCATION"), contract}});
    if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce contrat n'existe plus."));
    const auto& row = rs.rows[0];
    ReturnFacts f;
    f.planned = at(row[0], row[1]);
    f.tariff = row[2].toMoney();
    f.kmExtra = row[3].toMoney();
    f.kmPrice = row[4].toMoney();
    f.supplement = row[5].toMoney();
    f.tankLitres = int(row[6].toInt());
    f.energy = row[7].toString().trimmed();
    // A null reading becomes -1 rather than 0, because 0 is a real reading: an empty tank, which
    // propose() would charge for.
    f.fuelOut = row[8].isNull() ? -1 : int(row[8].toInt());
    f.fuelBack = row[9].isNull() ? -1 : int(row[9].toInt());
    if (!row[10].isNull()) f.back = QDateTime(row[10].toDate(), row[10].toTime());
    f.newMarks = int(row[11].toInt());
    return f;
}

int lateDays(const QDateTime& planned, const QDateTime& back, int graceMinutes)
{
    if (!planned.isValid() || !back.isValid()) return 0;
    // A negative grace counts as none. With 60 minutes of grace, a return 25 h 30 min late gives
    // 1530 - 60 = 1470 minutes.
    const qint64 late = planned.secsTo(back) / 60 - std::max(0, graceMinutes);
    if (late <= 0) return 0;
    // Rounds up to whole days: 1470 minutes give (1470 + 1439) / 1440 = 2 days, while exactly 1440
    // give 1.
    return int((late + 24 * 60 - 1) / (24 * 60));
}

std::vector<Charge> propose(const ReturnFacts& f, const Rates& r)
{
    std::vector<Charge> out;
    // Stays 0 when either reading was not taken. It is negative when the car came back with more
    // fuel than it left with, and the test below then adds no line, so nothing is credited.
    const int missing = f.fuelOut >= 0 && f.fuelBack >= 0 ? f.fuelOut - f.fuelBack : 0;
    // Any energy other than "Diesel", an empty one included, is charged at the petrol price.
    const Money litrePrice =
        f.energy.compare(QStringLiteral("Diesel"), Qt::CaseInsensitive) == 0 ? r.dieselLitre : r.petrolLitre;
    if (missing > 0 && f.tankLitres > 0 && litrePrice > Money()) {
        // Litres to the centilitre, the amount to the cent.
        const Money litres = (Money::fromInt(qint64(f.tankLitres) * missing) / Money::fromInt(8)).rounded(2);
        // Worked from the rounded litres, so that the quantity and price shown on the line give
        // its amount. With 3/8 missing of a 50 l tank at 45 DA: 150 / 8 = 18.75 l, so 843.75 DA.
        const Money amount = (litres * litrePrice).rounded(2);
        out.push_back({Fuel,
                       QStringLiteral("Carburant manquant : %1/8 de %2 l, soit %3 l à %4 DA")
                           .arg(missing)
                           .arg(f.tankLitres)
                           .arg(litres.toDisplayString(2), litrePrice.toDisplayString(2)),
                       litres, litrePrice, amount});
    }
    if (f.newMarks > 0 && r.perMark > Money())
        out.push_back({Damage,
                       QStringLiteral("Dégâts constatés au retour : %1 marque(s) à %2 DA")
                           .arg(f.newMarks)
                           .arg(r.perMark.toDisplayString(2)),
                       Money::fromInt(f.newMarks), r.perMark, r.perMark * f.newMarks});
    const int days = lateDays(f.planned, f.back, r.graceMinutes);
    if (days > 0 && f.tariff > Money()) {
        // For the label only: the full delay in whole hours, grace included. The amount rests on
        // the days, so 25 h 30 min late with 60 minutes of grace reads as 25 h and 2 days.
        const qint64 hours = f.planned.secsTo(f.back) / 3600;
        out.push_back({Late,
                       QStringLiteral("Retard : %1 h après le retour prévu (%2), %3 jour(s) à %4 DA")
                           .arg(hours)
                           .arg(f.planned.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                           .arg(days)
                           .arg(f.tariff.toDisplayString(2)),
                       Money::fromInt(days), f.tariff, f.tariff * days});
    }
    // A supplement above zero is taken to hold the extra kilometres already; a line here would
    // then bill them twice.
    if (f.kmExtra > Money() && f.kmPrice > Money() && f.supplement <= Money())
        out.push_back({ExtraKm,
                       QStringLiteral("Kilomètres supplémentaires : %1 km à %2 DA")
                           .arg(f.kmExtra.toDisplayString(0), f.kmPrice.toDisplayString(2)),
                       f.kmExtra, f.kmPrice, (f.kmExtra * f.kmPrice).rounded(2)});
    return out;
}

std::vector<Charge> ofContract(fb::Database& db, qint64 contract)
{
    std::vector<Charge> out;
    for (const auto& row :
         db.select(QStringLiteral("SELECT GENRE, LIBELLE, QUANTITE, PRIX, MONTANT, ID_AMENDE FROM FRAIS WHERE "
                                  "ID_LOCATION = :ID_LOCATION ORDER BY NUMERO"),
                   {{QStringLiteral("ID_LOCATION"), contract}})
             .rows)
        out.push_back({int(row[0].toInt()), row[1].toString(), row[2].toMoney(), row[3].toMoney(), row[4].toMoney(),
                       row[5].toInt()});
    return out;
}

namespace {

// The contract's row locked against a receipt taken meanwhile on another workstation, so that
// what it owes and what it was paid move together.
void lockContract(fb::Database& db, qint64 contract)
{
    // The row lock lasts until the transaction ends, so it covers the deletes and inserts that
    // follow this call.
    if (db.selectLocked(QStringLiteral("SELECT ID_LOCATION FROM LOCATION WHERE ID_LOCATION = :ID_LOCATION WITH LOCK"),
                        {{QStringLiteral("ID_LOCATION"), contract}})
            .isEmpty())
        throw fb::FbError(QStringLiteral("Ce contrat n'existe plus."));
    // A contract paid before receipts were kept gets its receipt of record first: a charge added
    // now is owed on top of what it paid then.
    receipts::recordOldPayment(db, contract);
}

// Takes the next free number itself: 1 for a first line, or 6 when the highest kept is 5. The
// contract must already be locked, so that two workstations don't work out the same number. A fine
// of 0 is stored as null.
void insert(fb::Database& db, qint64 contract, const Charge& c)
{
    db.execute(QStringLiteral("INSERT INTO FRAIS (ID_LOCATION, NUMERO, GENRE, LIBELLE, QUANTITE, PRIX, MONTANT, "
                              "ID_AMENDE) VALUES (:ID_LOCATION, (SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM FRAIS WHERE "
                              "ID_LOCATION = :ID_LOCATION), :GENRE, :LIBELLE, :QUANTITE, :PRIX, :MONTANT, :ID_AMENDE)"),
               {{QStringLiteral("ID_LOCATION"), contract},
                {QStringLiteral("GENRE"), c.kind},
                {QStringLiteral("LIBELLE"), c.label.trimmed().left(100)},
                {QStringLiteral("QUANTITE"), c.quantity},
                {QStringLiteral("PRIX"), c.price},
                {QStringLiteral("MONTANT"), c.amount},
                {QStringLiteral("ID_AMENDE"), c.fine ? fb::Value(c.fine) : fb::Value()}});
}

} // namespace

void write(fb::Database& db, qint64 contract, const std::vector<Charge>& lines)
{
    // The whole list is checked before anything is locked or deleted, so a refused line leaves the
    // stored ones untouched. Fines are skipped rather than refused, which lets a caller pass back
    // the full list from ofContract().
    for (const Charge& c : lines) {
        if (c.kind == Fine) continue;
        if (c.label.trimmed().isEmpty()) throw fb::FbError(QStringLiteral("Chaque frais doit avoir un libellé."));
        if (c.amount <= Money())
            throw fb::FbError(
                QStringLiteral("Le montant du frais « %1 » doit être supérieur à zéro.").arg(c.label.trimmed()));
        if (kindText(c.kind).isEmpty()) throw fb::FbError(QStringLiteral("Le genre du frais est inconnu."));
    }
    lockContract(db, contract);
    // The fines' rows stay with their numbers, and the new lines are numbered after them. An empty
    // list simply removes everything but the fines.
    db.execute(QStringLiteral("DELETE FROM FRAIS WHERE ID_LOCATION = :ID_LOCATION AND GENRE <> :GENRE"),
               {{QStringLiteral("ID_LOCATION"), contract}, {QStringLiteral("GENRE"), int(Fine)}});
    for (const Charge& c : lines)
        if (c.kind != Fine) insert(db, contract, c);
    receipts::keepPaidInStep(db, contract);
}

void writeFine(fb::Database& db, qint64 contract, qint64 fine, const QString& label, Money amount, bool add)
{
    lockContract(db, contract);
    // Removing the fine's row first makes a repeated call replace the line instead of doubling it.
    // With `add` false, or an amount of zero or less, the removal is all that happens.
    db.execute(QStringLiteral("DELETE FROM FRAIS WHERE ID_LOCATION = :ID_LOCATION AND ID_AMENDE = :ID_AMENDE"),
               {{QStringLiteral("ID_LOCATION"), contract}, {QStringLiteral("ID_AMENDE"), fine}});
    if (add && amount > Money()) insert(db, contract, {Fine, label, Money::fromInt(1), amount, amount, fine});
    receipts::keepPaidInStep(db, contract);
}

const QStringList& deleteWithContract()
{
    // Has no GENRE condition, unlike the delete in write(), so the fines' lines go as well.
    static const QStringList s{QStringLiteral("DELETE FROM FRAIS WHERE ID_LOCATION = :ID_LOCATION")};
    return s;
}

} // namespace charges
