#pragma once

// The outbox (MESSAGE): every e-mail the program sends is written there first, and leaves from
// there. One workstation sends at a time: it holds the row of MESSAGERIE locked by a transaction
// of its own while it sends, so a second one finds it taken and leaves the messages alone; a
// workstation that dies releases it with its connection.
//
// A message is claimed ("ENVOI") before it goes and marked once all its bytes have gone (PARTI):
// a sender that finds a claimed message left by a dead one sends it again only when it had not
// gone whole (the server cannot have accepted it); else it is "Incertain" and waits for the
// clerk, so that nothing the server accepted is ever sent twice.

#include "platform/mail/Smtp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace fb {
class Database;
}

namespace outbox {

// MESSAGE.ETAT.
inline constexpr const char* Waiting = "ATTENTE";
inline constexpr const char* Sending = "ENVOI";
inline constexpr const char* Sent = "ENVOYE";
inline constexpr const char* Failed = "ECHEC";
inline constexpr const char* Cancelled = "ANNULE";
inline constexpr const char* InDoubt = "DOUTE";
inline constexpr const char* ToReview = "RELIRE"; // reminders written in the morning, not yet let go
QString stateText(const QString& state);          // "En attente", "Envoyé", "Échec"...

// MESSAGE.GENRE.
inline constexpr const char* Document = "Document";
inline constexpr const char* Reminder = "Rappel";
inline constexpr const char* Trial = "Essai";

struct Item {
    QString kind = Document;
    QString to, toName;
    QString subject, text;
    QString attachmentName; // empty: none
    QByteArray attachment;  // a PDF
    qint64 customer = 0;
    QString key; // a reminder's own key (kind, record, day): written once
    int user = 0;
};

// Writes the message in db's transaction, left for the caller's commit; gives its id. A reminder
// whose key is already there is not written again (0). The address must be valid (FbError, in
// French, otherwise).
qint64 queue(fb::Database& db, const Item& item, const QString& state = Waiting);
// A message waiting, failed, in doubt or to review: cancelled; sent again at the next round
// (waiting, no delay, attempts counted afresh). False when it was in no such state (sent, or
// being sent). In db's transaction, uncommitted.
bool cancel(fb::Database& db, qint64 id);
bool sendAgain(fb::Database& db, qint64 id);
// The reminders to review let go.
int release(fb::Database& db);
// The messages waiting for their next attempt made due now ("Envoyer maintenant").
int dueNow(fb::Database& db);

// Minutes before the next attempt after `attempts` failed ones: 1, 2, 4 ... up to an hour.
int retryMinutes(int attempts);
// Failed attempts after which a message that cannot leave is given up ("Échec").
inline constexpr int MaxAttempts = 16;

// What the sending workstation signs with, and where it sends through.
struct Sender {
    mail::Server server;
    QString fromName, fromAddress;
    QString signature; // added under each text
    QString workstation;
};

struct Round {
    bool tookLock = false; // false: another workstation is sending
    int sent = 0, deferred = 0, failed = 0, doubtful = 0;
    int recovered = 0; // messages left claimed by a dead sender, found again
};

// One sending round: takes the lock (at once or not at all), finds what a dead sender left, and
// sends the messages due, oldest first, stopping at the first that cannot reach the server.
// `lockDb` and `workDb` are two attachments of the sender's own (not the program's: its open
// transaction must not be committed by the outbox). Throws fb::FbError when the database fails
// (the lock is then given back with the connection or by the next round).
// `stop` set (the program quits): the message under way is given up and no other is begun.
Round sendRound(fb::Database& lockDb, fb::Database& workDb, const Sender& how, const std::atomic<bool>* stop = nullptr);

} // namespace outbox
