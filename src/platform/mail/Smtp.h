#pragma once

// One e-mail handed to an SMTP server through libcurl (its SMTP and MIME support): STARTTLS or
// TLS from the first byte, the server's certificate always checked, an account and password when
// given. What came of it is said in French, never with the password, and says whether the
// server may hold the message: once every byte of it has gone, only the server's answer to its
// end tells whether it was accepted.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace mail {

enum class Security { StartTls, Tls };

struct Server {
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user;     // empty: no authentication
    QString password; // never logged nor shown
    QString caFile;   // certificates to trust besides the system's (empty: the system's only)
    int timeoutSeconds = 60;
};

struct Attachment {
    QString name;    // file name the receiver sees
    QByteArray type; // "application/pdf"
    QByteArray bytes;
};

struct Message {
    QString fromName, fromAddress;
    QString to;
    QString subject;
    QString text;      // plain text, UTF-8
    QString messageId; // "<...@...>": the same for every attempt of one message
    std::vector<Attachment> attachments;
};

struct Outcome {
    enum Kind {
        Sent,      // the server accepted it
        Temporary, // it did not leave (no network, server busy, time-out): try again later
        Permanent, // refused for good (account, address, certificate): trying again changes nothing
        InDoubt    // every byte went, and the server's answer was lost: it may have it
    } kind = Temporary;
    QString cause; // French, empty when sent
    // The failure is the server's or the settings' (no connection, account refused, certificate),
    // not this message's: the next ones would meet it too.
    bool aboutServer = false;
};

// `allSent` runs once every byte of the message is handed over, before its end is: from then on
// the server may accept it. When it returns false the transfer is abandoned before the end
// (the server cannot accept it). Blocks until the transfer ends (within the server's time-out), or
// until `stop` is set (the program quits).
Outcome send(const Server& server, const Message& message, const std::function<bool()>& allSent = {},
             const std::atomic<bool>* stop = nullptr);

// An address of the form local@domain.tld, without spaces or separators.
bool validAddress(const QString& address);

// A Message-ID of this program's, unique: "<random@host>".
QString newMessageId(const QString& host);

} // namespace mail
