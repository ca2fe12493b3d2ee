/*
 * Reads and writes this workstation's e-mail settings and fills the message templates. read() and
 * write() mirror each other: line breaks are stored as a backslash and an n, a default template is
 * stored as empty, and the password goes to the installation file while the rest goes to the
 * settings file. read() gives up the password when that file can be read by others, so write()
 * sets the file's permissions around its own write. fill() is independent of both and works on
 * text and a map of values.
 */
#include "MailSettings.h"

#include "core/AppContext.h"
#include "core/InstallSettings.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace mailsettings {

namespace {
const QString Section = QStringLiteral("Messagerie");
// Kept under the same section name as the other keys, but in the installation file.
const QString PasswordKey = QStringLiteral("SmtpPassword");
} // namespace

// The account and the password are not required, so a server that asks for no login counts as
// configured.
bool Settings::configured() const
{
    return !server.host.trimmed().isEmpty() && server.port > 0 && mail::validAddress(fromAddress);
}

QString defaultSubject()
{
    return QStringLiteral("{document} n° {numero} - {agence}");
}

// {periode} touches {numero}, and {montant_phrase} touches {periode}, because these values bring
// their own space or comma. When both are empty the sentence still ends cleanly: "n° 12."
QString defaultText()
{
    return QStringLiteral("Bonjour {client},\n\nVeuillez trouver ci-joint {document_article} n° {numero}{periode}"
                          "{montant_phrase}.\n\nMerci de votre confiance.\n\n{agence}");
}

Settings read(AppContext& ctx)
{
    IniFile& ini = ctx.settings();
    Settings s;
    s.server.host = ini.readString(Section, QStringLiteral("Serveur")).trimmed();
    s.server.port = ini.readInt(Section, QStringLiteral("Port"), 587);
    // Any value other than "TLS", a missing one included, is read as STARTTLS.
    s.server.security = ini.readString(Section, QStringLiteral("Securite")) == QLatin1String("TLS")
                            ? mail::Security::Tls
                            : mail::Security::StartTls;
    s.server.user = ini.readString(Section, QStringLiteral("Compte")).trimmed();
    s.server.caFile = ini.readString(Section, QStringLiteral("Certificats")).trimmed();
    s.fromName = ini.readString(Section, QStringLiteral("NomExpediteur"));
    s.fromAddress = ini.readString(Section, QStringLiteral("AdresseExpediteur")).trimmed();
    // Turns the stored backslash and n back into a real line break; write() does the reverse, as
    // each value takes a single line of the file.
    s.signature =
        ini.readString(Section, QStringLiteral("Signature")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    s.subjectTemplate = ini.readString(Section, QStringLiteral("ModeleSujet"));
    s.textTemplate =
        ini.readString(Section, QStringLiteral("ModeleTexte")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // An empty template means the default one, which is what write() stores for an unchanged
    // default. A later change of the default text thus reaches the workstations that never set
    // their own.
    if (s.subjectTemplate.isEmpty()) s.subjectTemplate = defaultSubject();
    if (s.textTemplate.isEmpty()) s.textTemplate = defaultText();
    // When the installation file is absent or readable by the group or others, the password stays
    // empty and the other settings are returned all the same.
    const QString install = installSettingsPath(ctx.rt);
    const QFileInfo info(install);
    // Read only from a file kept from the others, as the database's password.
    if (info.exists() && !(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        s.server.password = IniFile(install).readString(Section, PasswordKey);
    return s;
}

// Writes the settings file first and the password last. The chain stops at the first key that
// fails, so the keys before it are already written when the error comes back, and the password is
// not touched.
QString write(AppContext& ctx, const Settings& s)
{
    IniFile& ini = ctx.settings();
    auto multi = [](QString t) { return t.replace(QLatin1Char('\n'), QStringLiteral("\\n")); };
    const bool ok = ini.writeString(Section, QStringLiteral("Serveur"), s.server.host.trimmed()) &&
                    ini.writeInt(Section, QStringLiteral("Port"), s.server.port) &&
                    ini.writeString(Section, QStringLiteral("Securite"),
                                    s.server.security == mail::Security::Tls ? QStringLiteral("TLS")
                                                                             : QStringLiteral("STARTTLS")) &&
                    ini.writeString(Section, QStringLiteral("Compte"), s.server.user.trimmed()) &&
                    ini.writeString(Section, QStringLiteral("Certificats"), s.server.caFile.trimmed()) &&
                    ini.writeString(Section, QStringLiteral("NomExpediteur"), s.fromName) &&
                    ini.writeString(Section, QStringLiteral("AdresseExpediteur"), s.fromAddress.trimmed()) &&
                    ini.writeString(Section, QStringLiteral("Signature"), multi(s.signature)) &&
                    ini.writeString(Section, QStringLiteral("ModeleSujet"),
                                    s.subjectTemplate == defaultSubject() ? QString() : s.subjectTemplate) &&
                    ini.writeString(Section, QStringLiteral("ModeleTexte"),
                                    s.textTemplate == defaultText() ? QString() : multi(s.textTemplate));
    if (!ok) return QStringLiteral("Le fichier des paramètres ne peut pas être écrit.");

    const QString install = installSettingsPath(ctx.rt);
    if (!QFileInfo::exists(install)) {
        // Made for its owner alone before anything is written in it.
        QFile f(install);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("Le fichier d'installation %1 ne peut pas être créé.").arg(install);
        f.close();
    }
    // Done for a file that already existed as well, before the password goes in.
    QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner);
    if (!IniFile(install).writeString(Section, PasswordKey, s.server.password))
        return QStringLiteral("Le mot de passe ne peut pas être écrit dans le fichier d'installation %1.").arg(install);
    // Asked again after the write, because read() ignores the password of a file open to the group
    // or others.
    QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

// Copies the text between the fields and puts each value in place: "n° {numero}{periode}" with
// only numero = 12 gives "n° 12". Values are not searched in turn, so braces in a customer's name
// stay as they are. A name in braces with capitals or digits is not taken as a field and remains
// in the text.
QString fill(const QString& text, const QMap<QString, QString>& fields)
{
    static const QRegularExpression field(QStringLiteral("\\{([a-z_]+)\\}"));
    QString out;
    qsizetype at = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += fields.value(m.captured(1));
        at = m.capturedEnd();
    }
    // The rest after the last field, or the whole text when there was none.
    return out + text.mid(at);
}

} // namespace mailsettings
