/*
 * Closes a user's cash drawer for one day by comparing the cash counted with what the receipts and
 * cash expenses lead one to expect. close() locks the user, checks the day is still open, computes
 * the expectation and stores both figures with their difference; reopen() marks that row instead
 * of deleting it. ensureOpen() is the guard for code about to date a receipt. Nothing here
 * commits: the caller's transaction carries the lock and the writes, and refusals are thrown as
 * fb::FbError.
 */
#include "Closing.h"

#include "Receipts.h"
#include "platform/fb/Database.h"

#include <QStringList>

namespace closing {

// LE carries a time, so a day is the half-open range from JOUR to LENDEMAIN: a receipt at 23:59:59
// on the 5th counts for the 5th, one at midnight for the 6th. Expenses hold a plain date and are
// matched by equality. They count as cash when MODE_PAY begins with "ESP", ignoring case and outer
// blanks. COUNT(*) takes in every GENRE, including those that add nothing to either sum.
QString expectedSql()
{
    return QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN GENRE IN (0, 1) THEN MONTANT + TIMBRE ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN GENRE = 2 THEN MONTANT ELSE 0 END), 0), COUNT(*), (SELECT "
        "COALESCE(SUM(D.MONTANT), 0) FROM DEPENSE D WHERE D.ID_USER = :ID_USER AND D.DATE_DEPENSE = "
        ":JOUR AND UPPER(TRIM(D.MODE_PAY)) STARTING WITH 'ESP') FROM RECU WHERE ID_USER = :ID_USER AND "
        "MODE = 0 AND LE >= :JOUR AND LE < :LENDEMAIN");
}

// The detail behind expectedSql(): the filters must stay in step, so that Entrée adds up to the
// cash received and Sortie to deposits given back plus expenses. GENRE 3 moves no cash and is left
// out, so there can be fewer receipt lines than the count there. Expenses are cast to midnight and
// so sort ahead of the day's later receipts. PIECE is text: at equal times "10" comes before "9".
QString movementsSql()
{
    return QStringLiteral(
        "SELECT LE AS \"Le\", PIECE AS \"Pièce\", LIBELLE AS \"Libellé\", CONTRAT AS \"Contrat\", ENTREE AS "
        "\"Entrée\", SORTIE AS \"Sortie\" FROM (SELECT R.LE, CAST(R.NO_RECU AS VARCHAR(20)) AS PIECE, "
        "CAST(CASE R.GENRE WHEN 0 THEN 'Paiement' WHEN 1 THEN 'Caution reçue' ELSE 'Caution rendue' END || CASE "
        "WHEN R.ANNULE IS NOT NULL THEN ' (annulation)' ELSE '' END AS VARCHAR(100)) AS LIBELLE, L.NO_LOCATION AS "
        "CONTRAT, CAST(CASE WHEN R.GENRE IN (0, 1) THEN R.MONTANT + R.TIMBRE ELSE 0 END AS DECIMAL(15, 2)) AS "
        "ENTREE, CAST(CASE WHEN R.GENRE = 2 THEN R.MONTANT ELSE 0 END AS DECIMAL(15, 2)) AS SORTIE FROM RECU R "
        "LEFT JOIN LOCATION L ON L.ID_LOCATION = R.ID_LOCATION WHERE R.ID_USER = :ID_USER AND R.MODE = 0 AND "
        "R.GENRE <> 3 AND R.LE >= :JOUR AND R.LE < :LENDEMAIN UNION ALL SELECT CAST(D.DATE_DEPENSE AS TIMESTAMP), "
        "CAST('D' || D.ID_DEPENSE AS VARCHAR(20)), CAST('Dépense : ' || COALESCE(D.NATURE, '') AS VARCHAR(100)), "
        "NULL, CAST(0 AS DECIMAL(15, 2)), CAST(D.MONTANT AS DECIMAL(15, 2)) FROM DEPENSE D WHERE D.ID_USER = "
        ":ID_USER AND D.DATE_DEPENSE = :JOUR AND UPPER(TRIM(D.MODE_PAY)) STARTING WITH 'ESP') ORDER BY 1, 2");
}

Expected expectedCash(fb::Database& db, int user, const QDate& day)
{
    // A cash payment or deposit brings its amount and its stamp duty into the drawer; a deposit
    // given back takes its amount out; a deposit kept stays where it was. Reversals carry their
    // negated amounts, so they take back what they put right.
    const fb::ResultSet rs = db.select(expectedSql(), {{QStringLiteral("ID_USER"), user},
                                                       {QStringLiteral("JOUR"), day},
                                                       {QStringLiteral("LENDEMAIN"), day.addDays(1)}});
    // Row 0 exists even on a day without receipts: an aggregate without GROUP BY returns one row,
    // and COALESCE turns its null sums into 0.
    Expected e;
    e.received = rs.rows[0][0].toMoney();
    e.paidBack = rs.rows[0][1].toMoney();
    e.receipts = int(rs.rows[0][2].toInt());
    e.expenses = rs.rows[0][3].toMoney();
    return e;
}

// A reopened closing no longer counts, so a day may hold several CLOTURE rows, of which close()
// lets only one be in force. A null ROUVERTE means not reopened.
bool isClosed(fb::Database& db, int user, const QDate& day)
{
    return !db.select(QStringLiteral("SELECT ID_CLOTURE FROM CLOTURE WHERE ID_USER = :ID_USER AND JOUR = :JOUR AND "
                                     "COALESCE(ROUVERTE, 0) = 0"),
                      {{QStringLiteral("ID_USER"), user}, {QStringLiteral("JOUR"), day}})
                .isEmpty();
}

void ensureOpen(fb::Database& db, int user, const QDate& day)
{
    if (isClosed(db, user, day))
        throw fb::FbError(QStringLiteral("La caisse du %1 est clôturée : aucun reçu ne peut plus y être daté. "
                                         "Seul MANAGER peut la rouvrir (Clôture de caisse).")
                              .arg(day.toString(QStringLiteral("dd/MM/yyyy"))));
}

namespace {

// The user's row locked until the transaction ends: a closing and a receipt of one user wait for
// each other, so no receipt slips in beside the closing's count.
void lockUser(fb::Database& db, int user)
{
    db.selectLocked(QStringLiteral("SELECT ID_USER FROM USERS WHERE ID_USER = :ID_USER WITH LOCK"),
                    {{QStringLiteral("ID_USER"), user}});
}

// Null gives an invalid QDateTime, as for the reopening time of a closing never reopened.
QDateTime stamp(const fb::Value& v)
{
    return v.isNull() ? QDateTime() : QDateTime(v.toDate(), v.toTime());
}

} // namespace

Closing close(fb::Database& db, int user, const QDate& day, Money counted, const QString& reason, const QString& detail,
              const QString& workstation)
{
    if (!day.isValid()) throw fb::FbError(QStringLiteral("La date de la clôture n'est pas valide."));
    if (counted < Money()) throw fb::FbError(QStringLiteral("Le montant compté ne peut pas être négatif."));
    // The lock must come before the check and the sums: taken later, two closings could both find
    // the day open, or a receipt could arrive after the count.
    lockUser(db, user);
    if (isClosed(db, user, day))
        throw fb::FbError(
            QStringLiteral("La caisse du %1 est déjà clôturée.").arg(day.toString(QStringLiteral("dd/MM/yyyy"))));
    Closing c;
    c.day = day;
    c.user = user;
    c.expected = expectedCash(db, user, day).cash();
    c.counted = counted;
    // Negative when cash is missing: 12300 counted against 12500 expected gives -200, reported
    // below as 200 DA "de moins".
    c.difference = counted - c.expected;
    c.reason = reason.trimmed().left(200);
    c.detail = detail.left(400);
    c.workstation = workstation.left(40);
    // The reason was trimmed above, so blanks alone do not pass for one. A drawer that balances
    // needs none.
    if (!c.difference.isZero() && c.reason.isEmpty())
        throw fb::FbError(QStringLiteral("La caisse compte %1 DA de %2 que prévu : indiquer la raison de l'écart SVP!")
                              .arg((c.difference < Money() ? -c.difference : c.difference).toDisplayString(2),
                                   c.difference < Money() ? QStringLiteral("moins") : QStringLiteral("plus")));
    // Drawn only after the last refusal, since a generator value is not given back by a rollback.
    c.id = db.nextValue(QStringLiteral("GENERATOR_ID_CLOTURE"));
    // The server's clock, so that closings from different workstations share one time.
    const fb::ResultSet now = db.select(QStringLiteral("SELECT LOCALTIMESTAMP FROM RDB$DATABASE"));
    c.at = stamp(now.rows[0][0]);
    db.execute(
        QStringLiteral("INSERT INTO CLOTURE (ID_CLOTURE, JOUR, ID_USER, ATTENDU, COMPTE, ECART, MOTIF, DETAIL, "
                       "CLOS_LE, POSTE) VALUES (:ID_CLOTURE, :JOUR, :ID_USER, :ATTENDU, :COMPTE, :ECART, :MOTIF, "
                       ":DETAIL, :CLOS_LE, :POSTE)"),
        {{QStringLiteral("ID_CLOTURE"), c.id},
         {QStringLiteral("JOUR"), day},
         {QStringLiteral("ID_USER"), user},
         {QStringLiteral("ATTENDU"), c.expected},
         {QStringLiteral("COMPTE"), counted},
         {QStringLiteral("ECART"), c.difference},
         {QStringLiteral("MOTIF"), c.reason},
         {QStringLiteral("DETAIL"), c.detail},
         {QStringLiteral("CLOS_LE"), c.at},
         {QStringLiteral("POSTE"), c.workstation}});
    return c;
}

void reopen(fb::Database& db, qint64 closing, bool byManager, const QString& by, const QString& reason)
{
    if (!byManager) throw fb::FbError(QStringLiteral("Seul MANAGER peut rouvrir une caisse clôturée."));
    if (reason.trimmed().isEmpty()) throw fb::FbError(QStringLiteral("Indiquer pourquoi la caisse est rouverte SVP!"));
    // The WHERE clause does the checking: if the closing was already reopened or is gone, no row
    // changes and the call is refused. The amounts stay as they were, and a later close() adds a
    // new row.
    const qint64 changed = db.execute(
        QStringLiteral("UPDATE CLOTURE SET ROUVERTE = 1, ROUVERT_PAR = :ROUVERT_PAR, ROUVERT_LE = LOCALTIMESTAMP, "
                       "ROUVERT_MOTIF = :ROUVERT_MOTIF WHERE ID_CLOTURE = :ID_CLOTURE AND COALESCE(ROUVERTE, 0) = 0"),
        {{QStringLiteral("ROUVERT_PAR"), by.left(30)},
         {QStringLiteral("ROUVERT_MOTIF"), reason.trimmed().left(200)},
         {QStringLiteral("ID_CLOTURE"), closing}});
    if (changed == 0) throw fb::FbError(QStringLiteral("Cette clôture est déjà rouverte, ou n'existe plus."));
}

std::vector<Closing> between(fb::Database& db, const QDate& from, const QDate& to)
{
    std::vector<Closing> out;
    // Both end dates are included, latest day first. The LEFT JOIN keeps closings whose user no
    // longer exists. The indexes below follow the order of the SELECT list, so a column added in
    // the middle shifts them.
    for (const auto& r :
         db.select(QStringLiteral("SELECT C.ID_CLOTURE, C.JOUR, C.ID_USER, U.IDENTIFIANT, C.ATTENDU, C.COMPTE, "
                                  "C.ECART, C.MOTIF, C.DETAIL, C.CLOS_LE, C.POSTE, C.ROUVERTE, C.ROUVERT_PAR, "
                                  "C.ROUVERT_LE, C.ROUVERT_MOTIF FROM CLOTURE C LEFT JOIN USERS U ON U.ID_USER = "
                                  "C.ID_USER WHERE C.JOUR BETWEEN :DU AND :AU ORDER BY C.JOUR DESC, C.ID_CLOTURE DESC"),
                   {{QStringLiteral("DU"), from}, {QStringLiteral("AU"), to}})
             .rows) {
        Closing c;
        c.id = r[0].toInt();
        c.day = r[1].toDate();
        c.user = int(r[2].toInt());
        c.userName = r[3].toString().trimmed();
        c.expected = r[4].toMoney();
        c.counted = r[5].toMoney();
        c.difference = r[6].toMoney();
        c.reason = r[7].toString();
        c.detail = r[8].toString();
        c.at = stamp(r[9]);
        c.workstation = r[10].toString();
        c.reopened = r[11].toInt() == 1;
        c.reopenedBy = r[12].toString().trimmed();
        c.reopenedAt = stamp(r[13]);
        c.reopenReason = r[14].toString();
        out.push_back(c);
    }
    return out;
}

fb::ResultSet movements(fb::Database& db, int user, const QDate& day)
{
    return db.select(movementsSql(), {{QStringLiteral("ID_USER"), user},
                                      {QStringLiteral("JOUR"), day},
                                      {QStringLiteral("LENDEMAIN"), day.addDays(1)}});
}

// Counts are matched to these values by position, so changing the order or inserting a value
// changes what the callers' counts mean.
const std::vector<int>& pieces()
{
    static const std::vector<int> p{2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    return p;
}

// Counts {3, 0, 2} give 3 × 2000 + 2 × 500 = 7000. A shorter list leaves the remaining values at
// zero, and entries beyond the last value are ignored.
Money countedOf(const std::vector<int>& counts)
{
    Money total;
    for (size_t i = 0; i < counts.size() && i < pieces().size(); ++i)
        total += Money::fromInt(pieces()[i]) * counts[i];
    return total;
}

// The same counts {3, 0, 2} give "2000 × 3; 500 × 2": values with no pieces are skipped, and an
// empty drawer gives an empty text.
QString detailOf(const std::vector<int>& counts)
{
    QStringList parts;
    for (size_t i = 0; i < counts.size() && i < pieces().size(); ++i)
        if (counts[i] > 0) parts << QStringLiteral("%1 × %2").arg(pieces()[i]).arg(counts[i]);
    return parts.join(QStringLiteral("; "));
}

} // namespace closing
