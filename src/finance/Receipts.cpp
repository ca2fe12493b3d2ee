/*
 * Keeps the money of a contract, or of a balance carried from the previous year, as rows of RECU
 * that are only ever inserted here. record and reverse share one path: lock the subject's row,
 * check under that lock, check that the user's day is open, insert, then bring the contract's
 * REGLER in step. Amounts due, remaining and held come from the SQL expressions of core/Owed.h, so
 * they are read again rather than stored. The deposit functions build on this: depositSettlement
 * computes the split and settleDeposit records it. No function here commits; that is left to the
 * caller.
 */
#include "Receipts.h"

#include "Closing.h"

#include "core/Columns.h"
#include "core/Numbering.h"
#include "core/Owed.h"
#include "platform/fb/Database.h"

#include <QElapsedTimer>
#include <algorithm>

namespace receipts {

// An unknown kind gives an empty text, which record() uses as its test for a valid kind.
QString kindText(int kind)
{
    switch (kind) {
    case Payment:
        return QStringLiteral("paiement");
    case DepositReceived:
        return QStringLiteral("caution reçue");
    case DepositReturned:
        return QStringLiteral("caution rendue");
    case DepositKept:
        return QStringLiteral("caution retenue");
    default:
        return {};
    }
}

// An empty text marks a number that is no way of paying, 1 among them; record() refuses it and
// recordOldPayment() takes cash instead.
QString modeText(int mode)
{
    switch (mode) {
    case Cash:
        return QStringLiteral("Espèces");
    case Cheque:
        return QStringLiteral("Chèque");
    case Transfer:
        return QStringLiteral("Virement");
    case Card:
        return QStringLiteral("Carte");
    default:
        return {};
    }
}

// Everything comes from a single SELECT, so the figures belong to the same moment. A contract that
// no longer exists throws rather than standing at zero.
Standing standingOf(fb::Database& db, qint64 contract)
{
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT %1, %2, %3, CASE WHEN %4 THEN 1 ELSE 0 END FROM LOCATION L WHERE L.ID_LOCATION = "
                       ":ID_LOCATION")
            .arg(owed::dueSql(QStringLiteral("L")), owed::remainingSql(QStringLiteral("L")),
                 owed::depositHeldSql(QStringLiteral("L")), owed::paidBeforeReceiptsSql(QStringLiteral("L"))),
        {{QStringLiteral("ID_LOCATION"), contract}});
    if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce contrat n'existe plus."));
    Standing s;
    s.due = rs.rows[0][0].toMoney();
    s.remaining = rs.rows[0][1].toMoney();
    // Derived, so that paid and remaining always add up to due: 50000 due with 20000 remaining
    // gives 30000 paid.
    s.paid = s.due - s.remaining;
    s.depositHeld = rs.rows[0][2].toMoney();
    s.paidBeforeReceipts = rs.rows[0][3].toInt() == 1;
    return s;
}

// A contract takes precedence over a carried balance, so a subject made here never has both.
Subject subjectOf(const Receipt& r)
{
    return r.contract ? Subject{r.contract, 0} : Subject{0, r.carried};
}

Standing standingOf(fb::Database& db, const Subject& subject)
{
    // A subject with neither id also goes the contract's way, with id 0, and fails there if no
    // such row exists.
    if (subject.contract || !subject.carried) return standingOf(db, subject.contract);
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT COALESCE(S.RESTE, 0), %1, %2 FROM SOLDE_REPORTE S WHERE S.ID_REPORT = :ID")
            .arg(owed::carriedRemainingSql(QStringLiteral("S")), owed::carriedDepositSql(QStringLiteral("S"))),
        {{QStringLiteral("ID"), subject.carried}});
    if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce solde reporté n'existe plus."));
    Standing s;
    // What is due on a carried balance is the RESTE brought forward; paidBeforeReceipts keeps its
    // default, false.
    s.due = rs.rows[0][0].toMoney();
    s.remaining = rs.rows[0][1].toMoney();
    s.paid = s.due - s.remaining;
    s.depositHeld = rs.rows[0][2].toMoney();
    return s;
}

namespace {

// The columns in the order receiptOf() reads them.
QString receiptColumns()
{
    return columns::of(QStringLiteral("RECU"));
}

// Reads by position: the indexes 0 to 14 must follow the order of receiptColumns(), as must the
// value list in insert(). A column added to RECU has to be added in all these places.
Receipt receiptOf(const fb::Rows::Row& row)
{
    Receipt r;
    r.id = row[0].toInt();
    r.number = row[1].toString();
    r.at = QDateTime(row[2].toDate(), row[2].toTime());
    r.contract = row[3].toInt();
    r.kind = int(row[4].toInt());
    r.mode = int(row[5].toInt());
    r.amount = row[6].toMoney();
    r.stamp = row[7].toMoney();
    r.bank = row[8].toString();
    r.document = row[9].toString();
    r.reverses = row[10].toInt();
    r.reason = row[11].toString();
    r.user = int(row[12].toInt());
    r.workstation = row[13].toString();
    r.carried = row[14].toInt();
    return r;
}

// The server's clock gives one common time to workstations whose own clocks differ. RDB$DATABASE
// is Firebird's system table of one row.
QDateTime serverNow(fb::Database& db)
{
    const fb::Value now = db.select(QStringLiteral("SELECT LOCALTIMESTAMP FROM RDB$DATABASE")).rows[0][0];
    return QDateTime(now.toDate(), now.toTime());
}

// What carries the stamp duty: a payment in cash (a deposit is held, not paid; kept, it was
// already received).
bool carriesStamp(const Receipt& r)
{
    return r.mode == Cash && r.kind == Payment;
}

// A receipt is taken only in a day its user has not closed; the user's row is locked meanwhile,
// so that a closing being made waits for it, or it for the closing.
void receivable(fb::Database& db, const Receipt& r)
{
    // The lock must come before the check: the other way round, a closing could slip in between
    // the two.
    db.selectLocked(QStringLiteral("SELECT ID_USER FROM USERS WHERE ID_USER = :ID_USER WITH LOCK"),
                    {{QStringLiteral("ID_USER"), r.user}});
    closing::ensureOpen(db, r.user, r.at.date());
}

void insert(fb::Database& db, Receipt& r)
{
    // A Firebird generator is not rolled back with the transaction, so a receipt given up after
    // this point leaves a gap in the numbers.
    r.id = db.select(QStringLiteral("SELECT GEN_ID(GENERATOR_ID_RECU, 1) FROM RDB$DATABASE")).rows[0][0].toInt();
    // The number is the id padded to six digits: 42 becomes "000042", and 1234567 keeps its seven
    // digits.
    r.number = QString::number(r.id).rightJustified(6, QLatin1Char('0'));
    if (!r.at.isValid()) r.at = serverNow(db);
    // The values follow the column order of receiptColumns(). A zero contract, reversed receipt or
    // carried balance is written as NULL, so it points at no row.
    db.execute(QStringLiteral("INSERT INTO RECU (%1) VALUES (:ID_RECU, :NO_RECU, :LE, :ID_LOCATION, :GENRE, :MODE, "
                              ":MONTANT, :TIMBRE, :BANQUE, :PIECE, :ANNULE, :MOTIF, :ID_USER, :POSTE, :ID_REPORT)")
                   .arg(receiptColumns()),
               {{QStringLiteral("ID_RECU"), r.id},
                {QStringLiteral("NO_RECU"), r.number},
                {QStringLiteral("LE"), r.at},
                {QStringLiteral("ID_LOCATION"), r.contract ? fb::Value(r.contract) : fb::Value()},
                {QStringLiteral("GENRE"), r.kind},
                {QStringLiteral("MODE"), r.mode},
                {QStringLiteral("MONTANT"), r.amount},
                {QStringLiteral("TIMBRE"), r.stamp},
                {QStringLiteral("BANQUE"), r.bank.trimmed()},
                {QStringLiteral("PIECE"), r.document.trimmed()},
                {QStringLiteral("ANNULE"), r.reverses ? fb::Value(r.reverses) : fb::Value()},
                {QStringLiteral("MOTIF"), r.reason.trimmed()},
                {QStringLiteral("ID_USER"), r.user},
                {QStringLiteral("POSTE"), r.workstation.left(40)},
                {QStringLiteral("ID_REPORT"), r.carried ? fb::Value(r.carried) : fb::Value()}});
}

// The contract's row locked against another workstation's receipt until this transaction ends;
// a receipt committed meanwhile is then seen. Again after a conflict, as the numbering does, but
// only when the transaction is the receipt's own: a caller's writes (the contract just saved) are
// never rolled back under it.
template <class F> auto lockedOn(fb::Database& db, const Subject& subject, F&& work)
{
    // Read before the loop, because the locking SELECT runs in a transaction and the answer would
    // no longer tell whose it is.
    const bool own = !db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        try {
            // WITH LOCK holds the row until the transaction ends; an empty result means that it
            // has been deleted.
            const bool gone =
                subject.contract
                    ? db.selectLocked(
                            QStringLiteral("SELECT ID_LOCATION FROM LOCATION WHERE ID_LOCATION = :ID WITH LOCK"),
                            {{QStringLiteral("ID"), subject.contract}})
                          .isEmpty()
                    : db.selectLocked(
                            QStringLiteral("SELECT ID_REPORT FROM SOLDE_REPORTE WHERE ID_REPORT = :ID WITH LOCK"),
                            {{QStringLiteral("ID"), subject.carried}})
                          .isEmpty();
            if (gone)
                throw fb::FbError(subject.contract ? QStringLiteral("Ce contrat n'existe plus.")
                                                   : QStringLiteral("Ce solde reporté n'existe plus."));
            // The work runs inside the try, so a conflict in one of its own statements also starts
            // it again. It must therefore bear being run more than once.
            return work();
        } catch (const fb::FbError& e) {
            // In a caller's transaction the error goes straight up, and the rollback is the
            // caller's decision.
            if (!own) throw;
            db.rollback();
            // The rollback comes first, so a final failure leaves nothing written and no lock.
            // Only a conflict is tried again, up to five attempts in all, and not when the failed
            // attempt itself lasted over three seconds.
            if (!numbering::isConflict(e) || attempt == 5 || waited.elapsed() > 3000) throw;
        }
    }
}

} // namespace

// Must run after the receipt is inserted, since it reads the standing again. 12000 due with
// nothing remaining gives 1; a contract with nothing due stays at 0.
void keepPaidInStep(fb::Database& db, qint64 contract)
{
    const Standing s = standingOf(db, contract);
    db.execute(QStringLiteral("UPDATE LOCATION SET REGLER = :REGLER WHERE ID_LOCATION = :ID_LOCATION"),
               {{QStringLiteral("REGLER"), s.remaining <= Money() && s.due > Money() ? 1 : 0},
                {QStringLiteral("ID_LOCATION"), contract}});
}

Outcome record(fb::Database& db, Receipt& r, bool beyondAllowed)
{
    if (r.amount <= Money()) throw fb::FbError(QStringLiteral("Le montant reçu doit être supérieur à zéro."));
    if (modeText(r.mode).isEmpty() || kindText(r.kind).isEmpty())
        throw fb::FbError(QStringLiteral("Le mode ou le genre du reçu est inconnu."));
    if (r.contract == 0 && r.carried == 0) throw fb::FbError(QStringLiteral("Choisir un contrat SVP!"));
    // The contract wins when both are given, so a recorded receipt counts toward one subject only.
    if (r.contract) r.carried = 0;
    // Noted before lockedOn() starts a transaction, for the same reason as there.
    const bool own = !db.inTransaction();
    return lockedOn(db, subjectOf(r), [&] {
        // Read only once the row is locked, so the limits below take in a receipt just committed
        // elsewhere.
        const Standing s = standingOf(db, subjectOf(r));
        // With 5000 remaining, a payment of 5000 passes and one of 6000 is beyond. A deposit
        // received has no upper limit.
        const bool beyond = (r.kind == Payment && r.amount > s.remaining) ||
                            ((r.kind == DepositReturned || r.kind == DepositKept) && r.amount > s.depositHeld);
        if (beyond && !beyondAllowed) {
            if (own) db.rollback(); // nothing written: no lock kept either
            return Outcome::Beyond;
        }
        r.reverses = 0;
        // The time is settled before the checks because its day decides both whether the receipt
        // may be taken and which stamp scale applies.
        if (!r.at.isValid()) r.at = serverNow(db);
        receivable(db, r);
        r.stamp = carriesStamp(r) ? stampDuty(readScales(db), r.at.date(), r.amount) : Money();
        insert(db, r);
        // A carried balance has no REGLER to update here.
        if (r.contract) keepPaidInStep(db, r.contract);
        return Outcome::Recorded;
    });
}

Receipt reverse(fb::Database& db, qint64 receipt, int user, const QString& workstation, const QString& reason)
{
    const fb::ResultSet rs =
        db.select(QStringLiteral("SELECT %1 FROM RECU WHERE ID_RECU = :ID_RECU").arg(receiptColumns()),
                  {{QStringLiteral("ID_RECU"), receipt}});
    if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce reçu n'existe pas."));
    const Receipt first = receiptOf(rs.rows[0]);
    if (first.reverses) throw fb::FbError(QStringLiteral("Ce reçu annule déjà le reçu %1.").arg(first.number));
    // The search for an earlier reversal is made under the lock, so two workstations cannot both
    // reverse the same receipt.
    return lockedOn(db, subjectOf(first), [&] {
        if (!db.select(QStringLiteral("SELECT ID_RECU FROM RECU WHERE ANNULE = :ID_RECU"),
                       {{QStringLiteral("ID_RECU"), receipt}})
                 .isEmpty())
            throw fb::FbError(QStringLiteral("Le reçu %1 est déjà annulé.").arg(first.number));
        // The copy keeps the subject, kind, mode, bank and document, so the reversal falls in the
        // same sums as the first receipt and cancels it there.
        Receipt r = first;
        r.id = 0;
        r.at = {};
        r.amount = -first.amount;
        // Negated, not computed again: a scale changed since then would otherwise leave a
        // difference.
        r.stamp = -first.stamp;
        r.reverses = first.id;
        r.reason = reason;
        r.user = user;
        r.workstation = workstation;
        // The reversal belongs to the present day and to the user making it, so it is their day
        // that must be open, not that of the first receipt.
        r.at = serverNow(db);
        receivable(db, r);
        insert(db, r);
        if (r.contract) keepPaidInStep(db, r.contract);
        return r;
    });
}

// Inserts directly instead of going through record(), which would refuse a closed day and compute
// the duty afresh. A total of 10100 including 100 of duty gives an amount of 10000 and a stamp of
// 100.
void recordOldPayment(fb::Database& db, qint64 contract)
{
    // Its due then (before any charge), in the contract's mode ("Terme" paid: in cash, as the
    // counter takes it), with the stamp duty the contract printed, on the contract's day.
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT COALESCE(L.MONTANT_TTC, 0) - COALESCE(L.TIMBRE, 0), COALESCE(L.TIMBRE, 0), L.MODE, "
                       "COALESCE(L.DATE_LOCATION, L.DATE_DEPART, CURRENT_DATE), L.ID_USER, L.BANQUE, L.CHEQUE FROM "
                       "LOCATION L WHERE L.ID_LOCATION = :ID_LOCATION AND %1")
            .arg(owed::paidBeforeReceiptsSql(QStringLiteral("L"))),
        {{QStringLiteral("ID_LOCATION"), contract}});
    // Any other contract, or one whose total without the duty is zero or less, is left alone
    // without an error.
    if (rs.isEmpty() || rs.rows[0][0].toMoney() <= Money()) return;
    const auto& row = rs.rows[0];
    Receipt r;
    r.contract = contract;
    r.kind = Payment;
    const int mode = row[2].isNull() ? Cash : int(row[2].toInt());
    r.mode = modeText(mode).isEmpty() ? Cash : mode;
    r.amount = row[0].toMoney();
    r.stamp = row[1].toMoney();
    r.at = QDateTime(row[3].toDate(), QTime(0, 0));
    r.user = int(row[4].toInt());
    r.bank = row[5].toString();
    r.document = row[6].toString();
    r.reason = QStringLiteral("Réglé avant la tenue des reçus");
    insert(db, r);
}

// Only computes, and writes nothing. With 25000 held, 5000 kept earlier and 12000 kept on the
// sheet, 7000 is still to keep and 18000 to give back.
DepositSettlement depositSettlement(fb::Database& db, qint64 contract, Money keptOnSheet)
{
    DepositSettlement d;
    d.held = standingOf(db, contract).depositHeld;
    // With nothing held the settlement stays empty, and any() is false. It also ensures that the
    // upper bound of the clamp below is above zero.
    if (d.held <= Money()) return d;
    Money keptBefore;
    for (const Receipt& r : ofContract(db, contract)) {
        // Reversals count too: their negative amounts cancel the kept receipts they put right.
        if (r.kind == DepositKept) keptBefore += r.amount;
        // The receipts come oldest first, so the last deposit received decides the mode.
        if (r.kind == DepositReceived && !r.reverses) d.mode = r.mode;
    }
    d.kept = std::clamp(keptOnSheet - keptBefore, Money(), d.held);
    d.returned = d.held - d.kept;
    return d;
}

void settleDeposit(fb::Database& db, const DepositSettlement& s, qint64 contract, const QString& reason, int user,
                   const QString& workstation)
{
    const std::pair<int, Money> parts[] = {{DepositKept, s.kept}, {DepositReturned, s.returned}};
    for (const auto& [kind, amount] : parts) {
        // A part of zero is normal, for example a deposit given back whole, and record() would
        // refuse it.
        if (amount <= Money()) continue;
        Receipt r;
        r.contract = contract;
        r.kind = kind;
        r.mode = s.mode;
        r.amount = amount;
        r.reason = kind == DepositKept ? reason : QStringLiteral("Reste de la caution, au retour");
        r.user = user;
        r.workstation = workstation;
        // The deposit held has gone down since the settlement was computed. The kept part may
        // already be written in the open transaction, so the caller must roll back on this error.
        if (record(db, r) == Outcome::Beyond)
            throw fb::FbError(QStringLiteral("La caution a changé entre-temps sur un autre poste : rouvrez la fiche."));
    }
}

// The order by id is relied on by depositSettlement(). A subject without receipts gives an empty
// list.
std::vector<Receipt> of(fb::Database& db, const Subject& subject)
{
    std::vector<Receipt> out;
    const bool carried = !subject.contract && subject.carried;
    for (const auto& row :
         db.select(QStringLiteral("SELECT %1 FROM RECU WHERE %2 = :ID ORDER BY ID_RECU")
                       .arg(receiptColumns(), carried ? QStringLiteral("ID_REPORT") : QStringLiteral("ID_LOCATION")),
                   {{QStringLiteral("ID"), carried ? subject.carried : subject.contract}})
             .rows)
        out.push_back(receiptOf(row));
    return out;
}

std::vector<Receipt> ofContract(fb::Database& db, qint64 contract)
{
    return of(db, Subject{contract, 0});
}

} // namespace receipts
