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

StampScale defaultScale()
{
    return {QDate(1900, 1, 1),
            {{Money(), false, Money(), Money::fromInt(5)},
             {Money::fromInt(300), true, Money::fromInt(1), Money()},
             {Money::fromInt(30000), false, *Money::parse(QStringLiteral("1.5")), Money()},
             {Money::fromInt(100000), false, Money::fromInt(2), Money()}}};
}

Money stampDuty(const std::vector<StampScale>& scales, const QDate& day, Money base)
{
    if (base <= Money()) return Money();
    const StampScale fallback = defaultScale();
    const StampScale* inForce = scales.empty() ? &fallback : &scales.front();
    for (const StampScale& s : scales)
        if (s.effective <= day && s.effective >= inForce->effective) inForce = &s;
    const StampBand* band = nullptr;
    for (const StampBand& b : inForce->bands) {
        const bool reached = b.fromIncluded ? base >= b.from : base > b.from;
        if (reached && (!band || b.from >= band->from)) band = &b;
    }
    if (!band) return Money();
    return std::max(base.percent(band->rate), band->minimum.rounded(2));
}

std::vector<StampScale> readScales(fb::Database& db)
{
    std::vector<StampScale> scales;
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT DATE_EFFET, SEUIL, INCLUS, TAUX, MINIMUM FROM "
                                                      "TIMBRE_BAREME ORDER BY DATE_EFFET, SEUIL"));
    for (const auto& row : rs.rows) {
        const QDate effective = row[0].toDate();
        if (scales.empty() || scales.back().effective != effective) scales.push_back({effective, {}});
        scales.back().bands.push_back({row[1].toMoney(), row[2].toInt() != 0, row[3].toMoney(), row[4].toMoney()});
    }
    if (scales.empty()) scales.push_back(defaultScale());
    return scales;
}

void writeScales(fb::Database& db, const std::vector<StampScale>& scales)
{
    for (size_t i = 0; i < scales.size(); ++i) {
        const StampScale& s = scales[i];
        if (!s.effective.isValid() || s.bands.empty())
            throw fb::FbError(QStringLiteral("Chaque barème du timbre doit avoir une date d'effet et au moins une "
                                             "tranche."));
        for (size_t j = 0; j < i; ++j)
            if (scales[j].effective == s.effective)
                throw fb::FbError(QStringLiteral("Deux barèmes du timbre prennent effet le même jour."));
        for (const StampBand& b : s.bands)
            if (b.rate < Money() || b.minimum < Money() || b.from < Money())
                throw fb::FbError(QStringLiteral("Un taux, un seuil ou un minimum du timbre est négatif."));
    }
    db.execute(QStringLiteral("DELETE FROM TIMBRE_BAREME"));
    for (const StampScale& s : scales)
        for (const StampBand& b : s.bands)
            db.execute(QStringLiteral("INSERT INTO TIMBRE_BAREME (DATE_EFFET, SEUIL, INCLUS, TAUX, MINIMUM) VALUES "
                                      "(:DATE_EFFET, :SEUIL, :INCLUS, :TAUX, :MINIMUM)"),
                       {{QStringLiteral("DATE_EFFET"), s.effective},
                        {QStringLiteral("SEUIL"), b.from},
                        {QStringLiteral("INCLUS"), b.fromIncluded ? 1 : 0},
                        {QStringLiteral("TAUX"), b.rate},
                        {QStringLiteral("MINIMUM"), b.minimum}});
}

QString remainingSql(const QString& alias)
{
    // Paid the old way ("Réglé" ticked with no receipt: an earlier release, or one still running
    // on another workstation): nothing remains.
    return QStringLiteral("CASE WHEN %1.REGLER = 1 AND NOT EXISTS (SELECT 1 FROM RECU R WHERE R.ID_LOCATION = "
                          "%1.ID_LOCATION AND R.GENRE IN (0, 3)) THEN 0 ELSE COALESCE(%1.MONTANT_TTC, 0) - COALESCE(%1.TIMBRE, 0) - "
                          "(SELECT COALESCE(SUM(R.MONTANT), 0) FROM RECU R WHERE R.ID_LOCATION = %1.ID_LOCATION AND "
                          "R.GENRE IN (0, 3)) END")
        .arg(alias);
}

std::vector<ScaleRow> rowsOf(const std::vector<StampScale>& scales)
{
    std::vector<ScaleRow> rows;
    for (const StampScale& s : scales)
        for (const StampBand& b : s.bands)
            rows.push_back({s.effective.toString(QStringLiteral("dd/MM/yyyy")), b.from.toPlainString(),
                            b.fromIncluded ? QStringLiteral("Oui") : QStringLiteral("Non"), b.rate.toPlainString(),
                            b.minimum.toPlainString()});
    return rows;
}

std::vector<StampScale> scalesOf(const std::vector<ScaleRow>& rows, QString* problem)
{
    std::vector<StampScale> scales;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScaleRow& row = rows[i];
        if (std::all_of(row.begin(), row.end(), [](const QString& t) { return t.trimmed().isEmpty(); })) continue;
        const QString where = QStringLiteral("Barème du timbre, ligne %1 : ").arg(i + 1);
        const QDate effective = QDate::fromString(row[0].trimmed(), QStringLiteral("dd/MM/yyyy"));
        const std::optional<Money> from = Money::parse(row[1].trimmed()), rate = Money::parse(row[3].trimmed()),
                                   minimum = Money::parse(row[4].trimmed().isEmpty() ? QStringLiteral("0") : row[4].trimmed());
        const QString included = row[2].trimmed().toLower();
        QString wrong;
        if (!effective.isValid())
            wrong = QStringLiteral("la date d'effet se tape jj/mm/aaaa.");
        else if (!from || *from < Money())
            wrong = QStringLiteral("le seuil doit être un montant positif.");
        else if (included != QLatin1String("oui") && included != QLatin1String("non"))
            wrong = QStringLiteral("« Inclus » vaut Oui ou Non.");
        else if (!rate || *rate < Money() || *rate > Money::fromInt(100))
            wrong = QStringLiteral("le taux est un pourcentage de 0 à 100.");
        else if (!minimum || *minimum < Money())
            wrong = QStringLiteral("le minimum doit être un montant positif.");
        if (!wrong.isEmpty()) {
            if (problem) *problem = where + wrong;
            return {};
        }
        auto it = std::find_if(scales.begin(), scales.end(), [&](const StampScale& s) { return s.effective == effective; });
        if (it == scales.end()) it = scales.insert(scales.end(), StampScale{effective, {}});
        for (const StampBand& b : it->bands)
            if (b.from == *from) {
                if (problem) *problem = where + QStringLiteral("ce seuil est déjà donné pour cette date.");
                return {};
            }
        it->bands.push_back({*from, included == QLatin1String("oui"), *rate, *minimum});
    }
    std::sort(scales.begin(), scales.end(), [](const StampScale& a, const StampScale& b) { return a.effective < b.effective; });
    if (problem) problem->clear();
    return scales;
}

Standing standingOf(fb::Database& db, qint64 contract)
{
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT COALESCE(L.MONTANT_TTC, 0) - COALESCE(L.TIMBRE, 0), %1, "
                       "(SELECT COALESCE(SUM(CASE R.GENRE WHEN 1 THEN R.MONTANT ELSE -R.MONTANT END), 0) FROM RECU R "
                       "WHERE R.ID_LOCATION = L.ID_LOCATION AND R.GENRE IN (1, 2, 3)) "
                       "FROM LOCATION L WHERE L.ID_LOCATION = :ID_LOCATION")
            .arg(remainingSql(QStringLiteral("L"))),
        {{QStringLiteral("ID_LOCATION"), contract}});
    if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce contrat n'existe plus."));
    Standing s;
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
