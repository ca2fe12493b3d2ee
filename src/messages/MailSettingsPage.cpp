/*
 * Edits the e-mail settings in a form and can send a trial message with them. The constructor
 * fills the controls from mailsettings::read(), and typed() does the reverse, turning the controls
 * into a Settings value. problem(), save() and trialClick() all start from typed(), so they judge,
 * store and try the same thing, the trial needing no save beforehand. The trial sends directly
 * through mail::send() on another thread, not through the outbox.
 */
#include "MailSettingsPage.h"

#include "MailSettings.h"
#include "core/AppContext.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <future>

// The class only declares this type, so code that includes the page's header cannot see what it
// holds.
struct MailSettingsPage::Typed {
    mailsettings::Settings s;
};

MailSettingsPage::MailSettingsPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TabMessagerie"));
    auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };
    EdSmtpServeur = edit("EdSmtpServeur", 120);
    EdSmtpServeur->setPlaceholderText(QStringLiteral("smtp.exemple.dz (vide : pas d'envoi depuis ce poste)"));
    SpSmtpPort = new QSpinBox(this);
    SpSmtpPort->setObjectName(QStringLiteral("SpSmtpPort"));
    // A stored port outside the range is brought to the nearest bound when it is set below: 0
    // shows as 1. problem() therefore has no port to check.
    SpSmtpPort->setRange(1, 65535);
    CmbSecurite = new QComboBox(this);
    CmbSecurite->setObjectName(QStringLiteral("CmbSecurite"));
    // The order matters: index 0 is STARTTLS and index 1 is TLS, both when the settings are shown
    // and in typed().
    CmbSecurite->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    EdSmtpCompte = edit("EdSmtpCompte", 120);
    EdSmtpMotDePasse = edit("EdSmtpMotDePasse", 200);
    EdSmtpMotDePasse->setEchoMode(QLineEdit::Password);
    EdExpediteurNom = edit("EdExpediteurNom", 100);
    EdExpediteurAdresse = edit("EdExpediteurAdresse", 254);
    MemSignature = new QPlainTextEdit(this);
    MemSignature->setObjectName(QStringLiteral("MemSignature"));
    MemSignature->setTabChangesFocus(true);
    MemSignature->setMaximumHeight(60);
    EdModeleSujet = edit("EdModeleSujet", 250);
    MemModeleTexte = new QPlainTextEdit(this);
    MemModeleTexte->setObjectName(QStringLiteral("MemModeleTexte"));
    MemModeleTexte->setTabChangesFocus(true);
    BtnEssai = new QPushButton(QStringLiteral("Envoyer un essai"), this);
    BtnEssai->setObjectName(QStringLiteral("BtnEssai"));
    BtnEssai->setAutoDefault(false);

    auto* f = new QFormLayout(this);
    f->addRow(QStringLiteral("Serveur SMTP"), EdSmtpServeur);
    f->addRow(QStringLiteral("Port"), SpSmtpPort);
    f->addRow(QStringLiteral("Sécurité"), CmbSecurite);
    f->addRow(QStringLiteral("Compte"), EdSmtpCompte);
    f->addRow(QStringLiteral("Mot de passe"), EdSmtpMotDePasse);
    f->addRow(QStringLiteral("Nom de l'expéditeur"), EdExpediteurNom);
    f->addRow(QStringLiteral("Adresse de l'expéditeur"), EdExpediteurAdresse);
    f->addRow(QStringLiteral("Signature"), MemSignature);
    f->addRow(QStringLiteral("Objet des documents"), EdModeleSujet);
    f->addRow(QStringLiteral("Texte des documents"), MemModeleTexte);
    f->addRow(QString(), BtnEssai);

    const mailsettings::Settings s = mailsettings::read(ctx);
    EdSmtpServeur->setText(s.server.host);
    SpSmtpPort->setValue(s.server.port);
    CmbSecurite->setCurrentIndex(s.server.security == mail::Security::Tls ? 1 : 0);
    EdSmtpCompte->setText(s.server.user);
    // The stored password is not put in the field, only the fact that there is one. An empty field
    // therefore means "unchanged" to typed().
    EdSmtpMotDePasse->setPlaceholderText(s.server.password.isEmpty() ? QString()
                                                                     : QStringLiteral("(enregistré, inchangé)"));
    EdExpediteurNom->setText(s.fromName);
    EdExpediteurAdresse->setText(s.fromAddress);
    MemSignature->setPlainText(s.signature);
    // read() has already replaced an empty template by the default, so the user sees the text that
    // will really be used.
    EdModeleSujet->setText(s.subjectTemplate);
    MemModeleTexte->setPlainText(s.textTemplate);
    EdModeleSujet->setToolTip(QStringLiteral("Champs : {document} {numero} {client} {du} {au} {montant} {agence}"));
    MemModeleTexte->setToolTip(QStringLiteral("Champs : {document} {document_article} {numero} {client} {du} {au} "
                                              "{periode} {montant} {montant_phrase} {agence}"));
    connect(BtnEssai, &QPushButton::clicked, this, &MailSettingsPage::trialClick);
}

// Starts from the stored settings and replaces each part with what the controls hold. Each call
// reads the settings files again, so the password kept is the one stored at that moment.
MailSettingsPage::Typed MailSettingsPage::typed() const
{
    Typed t;
    mailsettings::Settings& s = t.s;
    s = mailsettings::read(m_ctx); // the stored password stays unless one is typed
    s.server.host = EdSmtpServeur->text().trimmed();
    s.server.port = SpSmtpPort->value();
    s.server.security = CmbSecurite->currentIndex() == 1 ? mail::Security::Tls : mail::Security::StartTls;
    s.server.user = EdSmtpCompte->text().trimmed();
    // Not trimmed, unlike the other entries, since a space may belong to a password. Emptying the
    // field does not erase the stored one.
    if (!EdSmtpMotDePasse->text().isEmpty()) s.server.password = EdSmtpMotDePasse->text();
    s.fromName = EdExpediteurNom->text().trimmed();
    s.fromAddress = EdExpediteurAdresse->text().trimmed();
    s.signature = MemSignature->toPlainText();
    // Blank templates go back to the defaults; write() recognises them by comparison and stores
    // them as empty.
    s.subjectTemplate =
        EdModeleSujet->text().trimmed().isEmpty() ? mailsettings::defaultSubject() : EdModeleSujet->text();
    s.textTemplate =
        MemModeleTexte->toPlainText().trimmed().isEmpty() ? mailsettings::defaultText() : MemModeleTexte->toPlainText();
    return t;
}

// Returns the first problem found in what is typed, or an empty text when there is none. An empty
// server is accepted and ends the checks, so the sender's address may then be missing or invalid.
QString MailSettingsPage::problem() const
{
    const mailsettings::Settings s = typed().s;
    if (s.server.host.isEmpty()) return {}; // no sending from this workstation
    if (s.server.host.contains(QLatin1Char(' ')) || s.server.host.contains(QLatin1Char('/')))
        return QStringLiteral("Le nom du serveur de messagerie « %1 » n'est pas valable.").arg(s.server.host);
    if (!mail::validAddress(s.fromAddress))
        return QStringLiteral("Donnez une adresse électronique valable pour l'expéditeur.");
    return {};
}

// Does not call problem(): a caller that must keep bad entries out has to ask it first. Returns an
// empty text on success, else the reason to show.
QString MailSettingsPage::save()
{
    return mailsettings::write(m_ctx, typed().s);
}

// Sends a short message from the sender's address to that same address, so no other mailbox is
// involved, and reports the outcome.
void MailSettingsPage::trialClick()
{
    const QString why = problem();
    const mailsettings::Settings s = typed().s;
    // Both tests are needed: problem() finds nothing wrong with an empty server, while
    // configured() is false for it. In that case the general request for a server and an address
    // is shown.
    if (!why.isEmpty() || !s.configured()) {
        messages::information(this,
                              why.isEmpty() ? QStringLiteral("Donnez le serveur et l'adresse de l'expéditeur.") : why);
        return;
    }
    mail::Message m;
    m.fromName = s.fromName;
    m.fromAddress = s.fromAddress;
    m.to = s.fromAddress;
    m.subject = QStringLiteral("ROULIX : message d'essai");
    m.text = QStringLiteral("Ce message d'essai a été envoyé par ROULIX depuis le poste %1 : la messagerie est bien "
                            "réglée.")
                 .arg(QSysInfo::machineHostName());
    m.messageId = mail::newMessageId(s.fromAddress.section(QLatin1Char('@'), 1));
    mail::Outcome out;
    {
        BusyCursor busy;
        // The page is disabled while events are processed below, so that the trial cannot be
        // started a second time or the entries changed meanwhile.
        setEnabled(false);
        // Sent on a thread of its own; the window keeps painting while the server answers.
        auto done = std::async(std::launch::async, [&] { return mail::send(s.server, m); });
        // Looks every 30 ms whether the sending has ended and lets the window repaint in between,
        // leaving mouse and keyboard events aside. The thread uses s and m by reference, so this
        // function must not leave their scope before it has finished.
        while (done.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        out = done.get();
        setEnabled(true);
    }
    // Shown once the block above has closed, so the busy cursor is gone before the user has to
    // answer.
    if (out.kind == mail::Outcome::Sent)
        messages::information(this, QStringLiteral("Le message d'essai est parti vers %1.").arg(s.fromAddress));
    else
        messages::warning(this, QStringLiteral("Le message d'essai n'est pas parti : %1").arg(out.cause));
}
