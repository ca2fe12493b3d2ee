#include "Receipts.h"

#include "core/Columns.h"
#include "core/Numbering.h"
#include "platform/fb/Database.h"

#include <QElapsedTimer>
#include <algorithm>

namespace receipts {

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

namespace {

// Paid the old way ("Réglé" ticked with no payment receipt: an earlier release, or one still
// running on another workstation), as an SQL condition on the LOCATION row `alias`.
QString paidBeforeReceiptsSql(const QString& alias)
{
    return QStringLiteral("(%1.REGLER = 1 AND NOT EXISTS (SELECT 1 FROM RECU R WHERE R.ID_LOCATION = %1.ID_LOCATION "
                          "AND R.GENRE IN (0, 3)))")
        .arg(alias);
}

} // namespace

QString remainingSql(const QString& alias)
{
    return QStringLiteral("CASE WHEN %2 THEN 0 ELSE COALESCE(%1.MONTANT_TTC, 0) - COALESCE(%1.TIMBRE, 0) - (SELECT "
                          "COALESCE(SUM(R.MONTANT), 0) FROM RECU R WHERE R.ID_LOCATION = %1.ID_LOCATION AND R.GENRE IN "
                          "(0, 3)) END")
        .arg(alias, paidBeforeReceiptsSql(alias));
}

Standing standingOf(fb::Database& db, qint64 contract)
{
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT COALESCE(L.MONTANT_TTC, 0) - COALESCE(L.TIMBRE, 0), %1, "
                       "(SELECT COALESCE(SUM(CASE R.GENRE WHEN 1 THEN R.MONTANT ELSE -R.MONTANT END), 0) FROM RECU R "
                       "WHERE R.ID_LOCATION = L.ID_LOCATION AND R.GENRE IN (1, 2, 3)), CASE WHEN %2 THEN 1 ELSE 0 END "
                       "FROM LOCATION L WHERE L.ID_LOCATION = :ID_LOCATION")
            .arg(remainingSql(QStringLiteral("L")), paidBeforeReceiptsSql(QStringLiteral("L"))),
        {{QStringLiteral("ID_LOCATION"), contract}});
    if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce contrat n'existe plus."));
    Standing s;
    s.due = rs.rows[0][0].toMoney();
    s.remaining = rs.rows[0][1].toMoney();
    s.paid = s.due - s.remaining;
    s.depositHeld = rs.rows[0][2].toMoney();
    s.paidBeforeReceipts = rs.rows[0][3].toInt() == 1;
    return s;
}

namespace {

// The columns in the order receiptOf() reads them.
QString receiptColumns()
{
    return columns::of(QStringLiteral("RECU"));
}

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
    return r;
}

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

void insert(fb::Database& db, Receipt& r)
{
    r.id = db.select(QStringLiteral("SELECT GEN_ID(GENERATOR_ID_RECU, 1) FROM RDB$DATABASE")).rows[0][0].toInt();
    r.number = QString::number(r.id).rightJustified(6, QLatin1Char('0'));
    if (!r.at.isValid()) r.at = serverNow(db);
    db.execute(QStringLiteral("INSERT INTO RECU (%1) VALUES (:ID_RECU, :NO_RECU, :LE, :ID_LOCATION, :GENRE, :MODE, "
                              ":MONTANT, :TIMBRE, :BANQUE, :PIECE, :ANNULE, :MOTIF, :ID_USER, :POSTE)")
                   .arg(receiptColumns()),
               {{QStringLiteral("ID_RECU"), r.id},
                {QStringLiteral("NO_RECU"), r.number},
                {QStringLiteral("LE"), r.at},
                {QStringLiteral("ID_LOCATION"), r.contract},
                {QStringLiteral("GENRE"), r.kind},
                {QStringLiteral("MODE"), r.mode},
                {QStringLiteral("MONTANT"), r.amount},
                {QStringLiteral("TIMBRE"), r.stamp},
                {QStringLiteral("BANQUE"), r.bank.trimmed()},
                {QStringLiteral("PIECE"), r.document.trimmed()},
                {QStringLiteral("ANNULE"), r.reverses ? fb::Value(r.reverses) : fb::Value()},
                {QStringLiteral("MOTIF"), r.reason.trimmed()},
                {QStringLiteral("ID_USER"), r.user},
                {QStringLiteral("POSTE"), r.workstation.left(40)}});
}

// The contract's row locked against another workstation's receipt until this transaction ends;
// a receipt committed meanwhile is then seen. Again after a conflict, as the numbering does, but
// only when the transaction is the receipt's own: a caller's writes (the contract just saved) are
// never rolled back under it.
template <class F> auto lockedOn(fb::Database& db, qint64 contract, F&& work)
{
    const bool own = !db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        try {
            if (db.selectLocked(QStringLiteral("SELECT ID_LOCATION FROM LOCATION WHERE ID_LOCATION = :ID_LOCATION WITH "
                                               "LOCK"),
                                {{QStringLiteral("ID_LOCATION"), contract}})
                    .isEmpty())
                throw fb::FbError(QStringLiteral("Ce contrat n'existe plus."));
            return work();
        } catch (const fb::FbError& e) {
            if (!own) throw;
            db.rollback();
            if (!numbering::isConflict(e) || attempt == 5 || waited.elapsed() > 3000) throw;
        }
    }
}

} // namespace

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
    if (r.contract == 0) throw fb::FbError(QStringLiteral("Choisir un contrat SVP!"));
    const bool own = !db.inTransaction();
    return lockedOn(db, r.contract, [&] {
        const Standing s = standingOf(db, r.contract);
        const bool beyond = (r.kind == Payment && r.amount > s.remaining) ||
                            ((r.kind == DepositReturned || r.kind == DepositKept) && r.amount > s.depositHeld);
        if (beyond && !beyondAllowed) {
            if (own) db.rollback(); // nothing written: no lock kept either
            return Outcome::Beyond;
        }
        r.reverses = 0;
        if (!r.at.isValid()) r.at = serverNow(db);
        r.stamp = carriesStamp(r) ? stampDuty(readScales(db), r.at.date(), r.amount) : Money();
        insert(db, r);
        keepPaidInStep(db, r.contract);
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
    return lockedOn(db, first.contract, [&] {
        if (!db.select(QStringLiteral("SELECT ID_RECU FROM RECU WHERE ANNULE = :ID_RECU"),
                       {{QStringLiteral("ID_RECU"), receipt}})
                 .isEmpty())
            throw fb::FbError(QStringLiteral("Le reçu %1 est déjà annulé.").arg(first.number));
        Receipt r = first;
        r.id = 0;
        r.at = {};
        r.amount = -first.amount;
        r.stamp = -first.stamp;
        r.reverses = first.id;
        r.reason = reason;
        r.user = user;
        r.workstation = workstation;
        insert(db, r);
        keepPaidInStep(db, r.contract);
        return r;
    });
}

std::vector<Receipt> ofContract(fb::Database& db, qint64 contract)
{
    std::vector<Receipt> out;
    for (const auto& row : db.select(QStringLiteral("SELECT %1 FROM RECU WHERE ID_LOCATION = :ID_LOCATION ORDER BY "
                                                    "ID_RECU")
                                         .arg(receiptColumns()),
                                     {{QStringLiteral("ID_LOCATION"), contract}})
                             .rows)
        out.push_back(receiptOf(row));
    return out;
}

} // namespace receipts
