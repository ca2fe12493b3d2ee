/*
 * Moves messages through their states in the MESSAGE table, from queuing to the end of a send.
 * sendRound takes the lock row on one attachment; on the other it repairs leftovers, claims due
 * rows one at a time, hands each to mail::send and lets settle record the result. The claim, the
 * mark that the message has gone and the result are committed separately, so the row tells how far
 * a send got even after a crash. The functions that queue or change messages for the user leave
 * the commit to their caller.
 */
#include "Outbox.h"

#include "core/Numbering.h"
#include "platform/fb/Database.h"

namespace outbox {

namespace {
using P = fb::Params;
QString q(const char* s)
{
    return QString::fromLatin1(s);
}

// The attempt's end written and committed on its own; the message's row is the sender's alone
// while it is claimed.
void settle(fb::Database& db, qint64 id, const char* state, const QString& cause, int minutes = 0)
{
    // Only a sent message gets a time in ENVOYE_LE; any other result clears it. PROCHAIN is
    // cleared as well unless minutes is positive, and a waiting row with a null PROCHAIN is due at
    // once.
    const bool sent = q(state) == q(Sent);
    db.execute(QStringLiteral("UPDATE MESSAGE SET ETAT = :ETAT, CAUSE = :CAUSE, ENVOYE_LE = %1, PROCHAIN = %2 "
                              "WHERE ID_MESSAGE = :ID")
                   .arg(sent ? QStringLiteral("LOCALTIMESTAMP") : QStringLiteral("NULL"),
                        minutes > 0 ? QStringLiteral("DATEADD(%1 MINUTE TO LOCALTIMESTAMP)").arg(minutes)
                                    : QStringLiteral("NULL")),
               {{q("ETAT"), q(state)},
                {q("CAUSE"), cause.isEmpty() ? fb::Value() : fb::Value(cause.left(300))},
                {q("ID"), id}});
    db.commit();
}
} // namespace

// Gives the French label of a stored state; a state it does not know comes back unchanged.
QString stateText(const QString& state)
{
    if (state == q(Waiting)) return QStringLiteral("En attente");
    if (state == q(Sending)) return QStringLiteral("Envoi en cours");
    if (state == q(Sent)) return QStringLiteral("Envoyé");
    if (state == q(Failed)) return QStringLiteral("Échec");
    if (state == q(Cancelled)) return QStringLiteral("Annulé");
    if (state == q(InDoubt)) return QStringLiteral("Incertain");
    if (state == q(ToReview)) return QStringLiteral("À relire");
    return state;
}

qint64 queue(fb::Database& db, const Item& item, const QString& state)
{
    const QString to = item.to.trimmed();
    if (!mail::validAddress(to))
        throw fb::FbError(QStringLiteral("L'adresse électronique « %1 » n'est pas valable.").arg(to));
    // The key is looked for whatever the row's state, so a reminder already sent or cancelled
    // still blocks its key. An empty key skips the test and is stored as null.
    if (!item.key.isEmpty() &&
        !db.select(QStringLiteral("SELECT 1 FROM MESSAGE WHERE CLE = :CLE"), {{q("CLE"), item.key}}).isEmpty())
        return 0;
    const qint64 id = db.nextValue(QStringLiteral("GENERATOR_ID_MESSAGE"));
    const QString host = to.section(QLatin1Char('@'), 1);
    // The attachment's name decides for both columns: without one the bytes are not stored, and
    // sendRound attaches nothing when PIECE_NOM is null. MESSAGE_ID is made once here, so later
    // attempts on this row carry the same identifier.
    db.execute(QStringLiteral(
                   "INSERT INTO MESSAGE (ID_MESSAGE, GENRE, ETAT, DESTINATAIRE, NOM_DESTINATAIRE, SUJET, TEXTE, "
                   "PIECE_NOM, PIECE, MESSAGE_ID, ID_CLIENT, CLE, CREE_LE, ID_USER) VALUES (:ID, :GENRE, :ETAT, :A, "
                   ":NOM, :SUJET, :TEXTE, :PIECE_NOM, :PIECE, :MID, :CLIENT, :CLE, LOCALTIMESTAMP, :USER)"),
               {{q("ID"), id},
                {q("GENRE"), item.kind},
                {q("ETAT"), state},
                {q("A"), to},
                {q("NOM"), item.toName.isEmpty() ? fb::Value() : fb::Value(item.toName.left(100))},
                {q("SUJET"), item.subject.left(250)},
                {q("TEXTE"), item.text},
                {q("PIECE_NOM"), item.attachmentName.isEmpty() ? fb::Value() : fb::Value(item.attachmentName)},
                {q("PIECE"), item.attachmentName.isEmpty() ? fb::Value() : fb::Value::blob(item.attachment)},
                {q("MID"), mail::newMessageId(host)},
                {q("CLIENT"), item.customer ? fb::Value(item.customer) : fb::Value()},
                {q("CLE"), item.key.isEmpty() ? fb::Value() : fb::Value(item.key)},
                {q("USER"), item.user ? fb::Value(item.user) : fb::Value()}});
    return id;
}

// The state is tested inside the UPDATE, so checking and changing are one step, and a count of 1
// means the row qualified. ENVOI is left out because the sender owns such a row.
bool cancel(fb::Database& db, qint64 id)
{
    return db.execute(QStringLiteral("UPDATE MESSAGE SET ETAT = 'ANNULE', PROCHAIN = NULL WHERE ID_MESSAGE = :ID AND "
                                     "ETAT IN ('ATTENTE', 'ECHEC', 'DOUTE', 'RELIRE')"),
                      {{q("ID"), id}}) == 1;
}

// Also takes a cancelled message, which cancel itself does not. With ESSAIS back at 0 it has all
// of MaxAttempts again and starts from the shortest delay.
bool sendAgain(fb::Database& db, qint64 id)
{
    return db.execute(QStringLiteral("UPDATE MESSAGE SET ETAT = 'ATTENTE', PROCHAIN = NULL, ESSAIS = 0, PARTI = 0, "
                                     "CAUSE = NULL WHERE ID_MESSAGE = :ID AND "
                                     "ETAT IN ('ATTENTE', 'ECHEC', 'DOUTE', 'RELIRE', 'ANNULE')"),
                      {{q("ID"), id}}) == 1;
}

int release(fb::Database& db)
{
    return int(db.execute(QStringLiteral("UPDATE MESSAGE SET ETAT = 'ATTENTE' WHERE ETAT = 'RELIRE'")));
}

// ESSAIS is left alone, so a message brought forward keeps its earlier failures, both for the next
// delay and for giving up.
int dueNow(fb::Database& db)
{
    return int(db.execute(QStringLiteral("UPDATE MESSAGE SET PROCHAIN = NULL WHERE ETAT = 'ATTENTE' AND PROCHAIN IS "
                                         "NOT NULL")));
}

int retryMinutes(int attempts)
{
    // The delay doubles by shifting: 3 attempts give 1 << 2 = 4, 6 give 32, and 7 give 64, cut to
    // 60. Capping the shift at 6 keeps a large count from overflowing the int.
    return attempts <= 1 ? 1 : std::min(60, 1 << std::min(attempts - 1, 6));
}

Round sendRound(fb::Database& lockDb, fb::Database& workDb, const Sender& how, const std::atomic<bool>* stop)
{
    Round round;
    lockDb.setLockWait(0);
    try {
        // This change is not committed: the pending UPDATE is itself the lock, held until GiveBack
        // rolls it back. POSTE and DEPUIS revert with it.
        lockDb.execute(QStringLiteral("UPDATE MESSAGERIE SET POSTE = :POSTE, DEPUIS = LOCALTIMESTAMP WHERE "
                                      "ID_MESSAGERIE = 1"),
                       {{q("POSTE"), how.workstation.left(60)}});
    } catch (const fb::FbError& e) {
        if (lockDb.inTransaction()) lockDb.rollback();
        // A conflict means the row is held elsewhere, so the round ends with tookLock still false;
        // any other error goes to the caller.
        if (numbering::isConflict(e)) return round;
        throw;
    }
    round.tookLock = true;
    // Runs on each way out from here, early returns and exceptions included. The catch matters
    // because an exception leaving a destructor would end the program.
    struct GiveBack {
        fb::Database& db;
        ~GiveBack()
        {
            try {
                if (db.inTransaction()) db.rollback();
            } catch (const fb::FbError&) {
                // The connection is gone, and the lock with it.
            }
        }
    } giveBack{lockDb};

    // Whoever holds the lock is the only sender: a message still claimed was left by one that died.
    round.recovered =
        int(workDb.execute(QStringLiteral("UPDATE MESSAGE SET ETAT = 'ATTENTE' WHERE ETAT = 'ENVOI' AND PARTI = 0")));
    const qint64 doubtful = workDb.execute(
        QStringLiteral("UPDATE MESSAGE SET ETAT = 'DOUTE', CAUSE = :CAUSE WHERE ETAT = 'ENVOI' AND PARTI = 1"),
        {{q("CAUSE"), QStringLiteral("L'envoi a été interrompu après le message entier : le serveur l'a peut-être "
                                     "reçu. Vérifiez avant de le renvoyer.")}});
    // Doubtful messages count in both totals, recovered and doubtful.
    round.recovered += int(doubtful);
    round.doubtful += int(doubtful);
    // The repairs are committed before the loop, where the rollback after a refused claim could
    // otherwise undo them.
    if (workDb.inTransaction()) workDb.commit();

    // At most 50 messages a round; the rest stay waiting for a later one.
    const fb::ResultSet due =
        workDb.select(QStringLiteral("SELECT ID_MESSAGE FROM MESSAGE WHERE ETAT = 'ATTENTE' AND (PROCHAIN IS NULL OR "
                                     "PROCHAIN <= LOCALTIMESTAMP) ORDER BY ID_MESSAGE ROWS 50"));
    for (const auto& row : due.rows) {
        if (stop && stop->load()) break;
        const qint64 id = row[0].toInt();
        // The list was read earlier, so the claim tests the state again. ESSAIS goes up here,
        // before the send, so an attempt cut short by a crash is counted too.
        if (workDb.execute(QStringLiteral("UPDATE MESSAGE SET ETAT = 'ENVOI', PARTI = 0, ESSAIS = ESSAIS + 1, "
                                          "DERNIER_ESSAI = LOCALTIMESTAMP, POSTE = :POSTE WHERE ID_MESSAGE = :ID AND "
                                          "ETAT = 'ATTENTE'"),
                           {{q("ID"), id}, {q("POSTE"), how.workstation.left(60)}}) != 1) {
            workDb.rollback(); // cancelled meanwhile
            continue;
        }
        workDb.commit();
        const fb::ResultSet rs = workDb.select(
            QStringLiteral("SELECT DESTINATAIRE, SUJET, TEXTE, PIECE_NOM, PIECE, MESSAGE_ID, ESSAIS FROM MESSAGE "
                           "WHERE ID_MESSAGE = :ID"),
            {{q("ID"), id}});
        const auto& r = rs.rows.at(0);
        mail::Message m;
        m.fromName = how.fromName;
        m.fromAddress = how.fromAddress;
        m.to = r[0].toString();
        m.subject = r[1].toString();
        m.text = r[2].toString();
        // The signature is added at sending and not stored in TEXTE, so a retry uses the one set
        // at that time. The "-- " line is the usual separator before a signature in mail.
        if (!how.signature.trimmed().isEmpty()) m.text += QStringLiteral("\n\n-- \n") + how.signature;
        if (!r[3].isNull()) m.attachments.push_back({r[3].toString(), "application/pdf", r[4].toBytes()});
        m.messageId = r[5].toString();
        const int attempts = int(r[6].toInt());

        const mail::Outcome out = mail::send(
            how.server, m,
            [&] {
                try {
                    // Must be committed before send goes on: after a crash, PARTI = 1 makes the
                    // next round put the message in doubt instead of sending it again.
                    workDb.execute(QStringLiteral("UPDATE MESSAGE SET PARTI = 1 WHERE ID_MESSAGE = :ID"),
                                   {{q("ID"), id}});
                    workDb.commit();
                    return true;
                } catch (const fb::FbError&) {
                    if (workDb.inTransaction()) workDb.rollback();
                    return false; // unmarked, it must not reach the server
                }
            },
            stop);
        switch (out.kind) {
        case mail::Outcome::Sent:
            settle(workDb, id, Sent, {});
            ++round.sent;
            break;
        case mail::Outcome::InDoubt:
            settle(workDb, id, InDoubt, out.cause);
            ++round.doubtful;
            break;
        case mail::Outcome::Permanent:
            settle(workDb, id, Failed, out.cause);
            ++round.failed;
            // Only this message is marked failed; those not yet claimed stay waiting for a later
            // round.
            if (out.aboutServer) return round; // the account or the certificate: the rest would fail alike
            break;
        case mail::Outcome::Temporary:
            // attempts includes the current one: the 15th temporary failure waits 60 minutes more,
            // the 16th gives up.
            if (attempts >= MaxAttempts) {
                settle(workDb, id, Failed,
                       QStringLiteral("Abandonné après %1 essais : %2").arg(attempts).arg(out.cause));
                ++round.failed;
            } else {
                settle(workDb, id, Waiting, out.cause, retryMinutes(attempts));
                ++round.deferred;
            }
            // The server cannot be reached: the others would fail the same way.
            return round;
        }
    }
    return round;
}

} // namespace outbox
