/*
 * Sends one message to one recipient over SMTP with libcurl and turns the result into an outcome
 * the caller can act on. send sets up the connection, the envelope, the headers and the MIME
 * parts, then blocks in curl until the transfer ends. The last part is read through readLast,
 * which records in LastPart whether curl has taken the whole message. outcomeOf weighs that record
 * with curl's code and the server's last reply, so that a failure before the end, which can be
 * tried again, is told apart from one after it, where the server may already hold the message.
 */
#include "Smtp.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace mail {

namespace {

// curl's global set-up has to be done before a handle is made; call_once keeps threads that send
// at the same time from running it twice.
void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header's text in RFC 2047 words when it is not plain ASCII; a word never cuts a character.
QByteArray headerText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    bool ascii = true;
    // A line break also counts as not plain, so that it goes through the loop below, which turns
    // it into a space; left as it is, it would end the header line.
    for (char c : utf8)
        if (uchar(c) >= 0x80 || c == '\r' || c == '\n') ascii = false;
    if (ascii) return utf8;
    QByteArray out, chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += ' ';
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units, which are converted
        // together; halves converted apart would not give its UTF-8 bytes.
        QString one = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
        if (one.size() == 2) ++i;
        one.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QByteArray b = one.toUtf8();
        // 45 bytes become 60 in base64, and 72 with the 12 characters around them, within the 75
        // that RFC 2047 allows a word. Fifty "é" (100 bytes) make words of 44, 44 and 12 bytes,
        // since a 23rd "é" would bring the first to 46.
        if (chunk.size() + b.size() > 45) flush();
        chunk += b;
    }
    flush();
    return out;
}

QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.trimmed().isEmpty()) return "<" + address.toUtf8() + ">";
    QByteArray n = headerText(name.trimmed());
    // An unchanged name is plain ASCII and goes in quotes; an encoded one must not, as encoded
    // words are not read inside quotes. Backslashes are doubled before quotes are escaped,
    // otherwise the backslashes added for the quotes would be doubled too.
    if (n == name.trimmed().toUtf8()) n = "\"" + QByteArray(n).replace('\\', "\\\\").replace('"', "\\\"") + "\"";
    return n + " <" + address.toUtf8() + ">";
}

// The last part of the message is read through this, so that its end is known.
struct LastPart {
    QByteArray bytes;
    qsizetype at = 0;
    const std::function<bool()>* allSent = nullptr;
    // Set once curl has asked for more after the last byte. A rewind does not clear it, so allSent
    // is called at most once and a send that reached the end stays marked so.
    bool told = false;
    bool abandoned = false;
};

// curl calls this until it returns 0. With 100 bytes and room for 64 it gives 64, then 36, and on
// the third call asks allSent before it reports the end. If allSent answers false, the transfer is
// aborted while the message is still unfinished, so the server does not take it as complete.
size_t readLast(char* buffer, size_t size, size_t items, void* arg)
{
    auto* p = static_cast<LastPart*>(arg);
    const size_t room = size * items;
    const qsizetype left = p->bytes.size() - p->at;
    if (left > 0) {
        const size_t n = std::min<size_t>(room, size_t(left));
        memcpy(buffer, p->bytes.constData() + p->at, n);
        p->at += qsizetype(n);
        return n;
    }
    if (!p->told) {
        p->told = true;
        if (p->allSent && *p->allSent && !(*p->allSent)()) {
            p->abandoned = true;
            return CURL_READFUNC_ABORT;
        }
    }
    return 0;
}

// Lets curl go back in the part when it has to send it again. Only offsets from the start are
// handled; one equal to the size is valid and means nothing is left.
int seekLast(void* arg, curl_off_t offset, int origin)
{
    auto* p = static_cast<LastPart*>(arg);
    if (origin != SEEK_SET || offset < 0 || offset > p->bytes.size()) return CURL_SEEKFUNC_CANTSEEK;
    p->at = qsizetype(offset);
    return CURL_SEEKFUNC_OK;
}

QString refusal(long code)
{
    // In SMTP a 5xx reply is final and a 4xx one invites another try: 550 reads as refused, 451 as
    // put off.
    if (code >= 500) return QStringLiteral("Le serveur de messagerie a refusé le message (réponse %1).").arg(code);
    return QStringLiteral("Le serveur de messagerie a différé le message (réponse %1) : nouvel essai plus tard.")
        .arg(code);
}

Outcome outcomeOf(CURLcode rc, long response, const Server& server, const LastPart& last)
{
    using K = Outcome::Kind;
    if (rc == CURLE_OK) return {K::Sent, {}};
    // Tested before the codes below because the end of the message was held back. A stop asked for
    // after the end was told does not count here: it falls to the next test and is in doubt.
    if (last.abandoned || (rc == CURLE_ABORTED_BY_CALLBACK && !last.told))
        return {K::Temporary, QStringLiteral("L'envoi a été interrompu avant la fin du message."), true};
    // The response is the last reply curl received, which may belong to an earlier step. After a
    // time-out at the end it can still be the 354 that accepted the data, which is no refusal, so
    // the outcome is in doubt.
    const bool answered = response >= 400 && response < 600;
    if (last.told) {
        // Every byte went: only a refusal of the end says the server does not have it.
        if (answered && (rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR))
            return {response >= 500 ? K::Permanent : K::Temporary, refusal(response), false};
        return {K::InDoubt, QStringLiteral("La réponse du serveur après l'envoi du message n'est pas arrivée : il "
                                           "l'a peut-être reçu.")};
    }
    // From here on the end of the message was not reached, so the server cannot have it whole and
    // no case is in doubt. Failures that would repeat with the same settings are permanent, the
    // others temporary.
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {K::Temporary,
                QStringLiteral("Le serveur de messagerie « %1 » est introuvable (pas de connexion à "
                               "Internet ?).")
                    .arg(server.host),
                true};
    case CURLE_COULDNT_CONNECT:
        return {K::Temporary,
                QStringLiteral("Le serveur de messagerie %1 (port %2) ne répond pas : pas de connexion "
                               "à Internet, ou serveur arrêté.")
                    .arg(server.host)
                    .arg(server.port),
                true};
    case CURLE_OPERATION_TIMEDOUT:
        return {K::Temporary, QStringLiteral("Le serveur de messagerie n'a pas répondu à temps."), true};
    case CURLE_LOGIN_DENIED:
        return {K::Permanent, QStringLiteral("Le serveur de messagerie a refusé le compte ou le mot de passe."), true};
    case CURLE_USE_SSL_FAILED:
        return {K::Permanent,
                QStringLiteral("Le serveur de messagerie n'accepte pas STARTTLS : choisissez la sécurité "
                               "TLS ou un autre port."),
                true};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return {K::Permanent,
                QStringLiteral("Le certificat du serveur de messagerie n'est pas reconnu : la connexion "
                               "sécurisée est refusée."),
                true};
    case CURLE_SSL_CONNECT_ERROR:
        return {K::Temporary, QStringLiteral("La connexion sécurisée avec le serveur de messagerie a échoué."), true};
    case CURLE_URL_MALFORMAT:
        return {K::Permanent, QStringLiteral("L'adresse du serveur de messagerie n'est pas valable."), true};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // A refusal of the sender or the recipient arrives under these codes too; the reply then
        // decides, 550 giving Permanent and 451 Temporary.
        if (answered) return {response >= 500 ? K::Permanent : K::Temporary, refusal(response)};
        return {K::Temporary, QStringLiteral("La connexion avec le serveur de messagerie a été coupée."), true};
    default:
        return {K::Temporary, QStringLiteral("L'envoi a échoué (erreur %1 de l'envoi).").arg(int(rc)), true};
    }
}

// Owns what curl only points to: the recipient list, the headers and the MIME tree must last until
// the transfer is over, and are freed whichever way send returns.
struct Easy {
    CURL* h = curl_easy_init();
    curl_slist* rcpt = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    ~Easy()
    {
        if (mime) curl_mime_free(mime);
        curl_slist_free_all(rcpt);
        curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
};

} // namespace

bool validAddress(const QString& address)
{
    // The part before the @ is made of runs joined by single dots, so a dot at either end or two
    // in a row fail, and so does a quoted form. The domain needs at least two labels, none
    // starting or ending with a hyphen.
    static const QRegularExpression re(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$)"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

QString newMessageId(const QString& host)
{
    QString h = host;
    // Only characters fit for the right-hand side of an id are kept: "poste 1" becomes "poste1".
    // If nothing remains a fixed name stands in, as that side cannot be empty.
    h.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")));
    if (h.isEmpty()) h = QStringLiteral("roulix.local");
    return QStringLiteral("<%1@%2>").arg(QUuid::createUuid().toString(QUuid::Id128), h);
}

Outcome send(const Server& server, const Message& message, const std::function<bool()>& allSent,
             const std::atomic<bool>* stop)
{
    initOnce();
    Easy e;
    if (!e.h) return {Outcome::Temporary, QStringLiteral("L'envoi n'a pas pu commencer (mémoire).")};
    const QByteArray scheme = server.security == Security::Tls ? "smtps://" : "smtp://";
    const QByteArray url = scheme + server.host.toUtf8() + ":" + QByteArray::number(server.port);
    curl_easy_setopt(e.h, CURLOPT_URL, url.constData());
    // Keeps curl from using signals for its time-outs, which does not suit a program with several
    // threads.
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    // With this level curl fails when the server does not offer STARTTLS, rather than going on
    // unencrypted; outcomeOf has a message for that case.
    if (server.security == Security::StartTls) curl_easy_setopt(e.h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray ca = server.caFile.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(e.h, CURLOPT_CAINFO, ca.constData());
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(e.h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(e.h, CURLOPT_PASSWORD, password.constData());
    }
    // Connecting gets 20 seconds at most: a time-out of 60 gives 20, one of 10 stays 10.
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT, long(std::min(server.timeoutSeconds, 20)));
    // A server that stops answering, at any step, ends the transfer after this long.
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_TIME, long(server.timeoutSeconds));
    // Covers the wait for a reply to a command, while the speed limit above watches the flow of
    // bytes. No limit is set on the whole transfer, so a large attachment that keeps moving is not
    // cut.
    curl_easy_setopt(e.h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.timeoutSeconds));
    if (stop) {
        // curl calls the progress function only when this is off. A non-zero answer ends the
        // transfer as aborted by callback; `stop` must stay alive until send returns.
        curl_easy_setopt(e.h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e.h, CURLOPT_XFERINFODATA, stop);
        curl_easy_setopt(
            e.h, CURLOPT_XFERINFOFUNCTION, +[](void* arg, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
                return static_cast<const std::atomic<bool>*>(arg)->load() ? 1 : 0;
            });
    }

    const QByteArray from = "<" + message.fromAddress.toUtf8() + ">";
    curl_easy_setopt(e.h, CURLOPT_MAIL_FROM, from.constData());
    e.rcpt = curl_slist_append(e.rcpt, ("<" + message.to.toUtf8() + ">").constData());
    curl_easy_setopt(e.h, CURLOPT_MAIL_RCPT, e.rcpt);

    const QByteArray lines[] = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8(),
        "From: " + mailbox(message.fromName, message.fromAddress),
        "To: <" + message.to.toUtf8() + ">",
        "Subject: " + headerText(message.subject),
        "Message-ID: " + message.messageId.toUtf8(),
    };
    // curl_slist_append copies each string, so only the list itself has to outlive this loop.
    for (const QByteArray& l : lines)
        e.headers = curl_slist_append(e.headers, l.constData());
    curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, e.headers);

    LastPart last;
    last.allSent = &allSent;
    e.mime = curl_mime_init(e.h);
    QByteArray text = message.text.toUtf8();
    // Line ends are first brought to LF and then to CRLF, as mail requires. The second step alone
    // would turn an existing CRLF into CR CR LF.
    text.replace("\r\n", "\n").replace("\n", "\r\n");
    auto addPart = [&](const QByteArray& bytes, const char* type, const char* encoder, const QByteArray& fileName,
                       bool isLast) {
        curl_mimepart* part = curl_mime_addpart(e.mime);
        if (isLast) {
            // curl gets a pointer to `last` and no function to free it, as it is a local that
            // outlives the transfer.
            last.bytes = bytes;
            // Size unknown (-1): curl then reads until the callback says the end, which is how
            // the end is known.
            curl_mime_data_cb(part, -1, readLast, seekLast, nullptr, &last);
        } else {
            // curl copies these bytes, unlike those of the last part, which are read during the
            // transfer.
            curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
        }
        curl_mime_type(part, type);
        curl_mime_encoder(part, encoder);
        if (!fileName.isEmpty()) curl_mime_filename(part, fileName.constData());
    };
    // Exactly one part must be marked last: the text when there are no attachments, else the final
    // attachment, for instance i = 1 of two.
    addPart(text, "text/plain; charset=utf-8", "quoted-printable", {}, message.attachments.empty());
    for (size_t i = 0; i < message.attachments.size(); ++i) {
        const Attachment& a = message.attachments[i];
        addPart(a.bytes, a.type.isEmpty() ? "application/octet-stream" : a.type.constData(), "base64", a.name.toUtf8(),
                i + 1 == message.attachments.size());
    }
    curl_easy_setopt(e.h, CURLOPT_MIMEPOST, e.mime);

    const CURLcode rc = curl_easy_perform(e.h);
    // Stays 0 when no reply came, which outcomeOf does not count as an answer.
    long response = 0;
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &response);
    return outcomeOf(rc, response, server, last);
}

} // namespace mail
