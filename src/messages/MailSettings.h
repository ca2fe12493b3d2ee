#pragma once

// This workstation's e-mail settings: the server, its security and account, the sender and the
// signature, and the templates of the documents' messages, in "Paramètres.INI" ([Messagerie]);
// the account's password in the installation file, which only its owner may read (as the
// database's password), never in the settings file nor in a log.

#include "platform/mail/Smtp.h"

#include <QMap>
#include <QString>

class AppContext;

namespace mailsettings {

struct Settings {
    mail::Server server;
    QString fromName, fromAddress, signature;
    QString subjectTemplate, textTemplate; // with {champs}: see fill()
    // A server and a sender's address: this workstation can send.
    bool configured() const;
};

Settings read(AppContext& ctx);
// Empty when written, else why not (French).
QString write(AppContext& ctx, const Settings& s);

// The templates when none is set.
QString defaultSubject();
QString defaultText();

// {document}, {numero}, {client}, {du}, {au}, {montant}, {agence}... replaced by their values; a
// field without a value leaves nothing.
QString fill(const QString& text, const QMap<QString, QString>& fields);

} // namespace mailsettings
