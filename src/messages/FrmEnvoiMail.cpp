/*
 * Prepares an e-mail around a document's PDF and stores it in the outbox instead of sending it.
 * The constructor looks up the customer, builds the template fields with messagesmail::fields()
 * and passes them to mailsettings::fill() for the first subject and text, which the user may then
 * edit. sendClick() checks the entries, queues the item, commits, and only then wakes the sending
 * service if one runs here. m_written holds the queued message's id and goes back to 0 when the
 * write or the commit fails.
 */
#include "FrmEnvoiMail.h"

#include "MailSettings.h"
#include "Outbox.h"
#include "OutboxService.h"
#include "core/AppContext.h"
#include "platform/mail/Smtp.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace messagesmail {
// Builds the values that mailsettings::fill() puts in the templates. Invalid dates give empty
// strings, and "periode" and "montant_phrase" are not set at all when there is nothing to say,
// which fill() treats as empty too.
QMap<QString, QString> fields(const mailing::Document& d, const QString& customer, const QString& agency)
{
    auto day = [](const QDate& x) { return x.toString(QStringLiteral("dd/MM/yyyy")); };
    QMap<QString, QString> f;
    f[QStringLiteral("document")] = d.title;
    f[QStringLiteral("document_article")] = d.article.isEmpty() ? d.title : d.article;
    f[QStringLiteral("numero")] = d.number;
    f[QStringLiteral("client")] = customer;
    f[QStringLiteral("agence")] = agency;
    f[QStringLiteral("du")] = d.from.isValid() ? day(d.from) : QString();
    f[QStringLiteral("au")] = d.to.isValid() ? day(d.to) : QString();
    f[QStringLiteral("montant")] = d.amount;
    // Both phrases carry their own leading space or comma, so a template sets them straight after
    // the number. From 01/03/2024 to 31/03/2024 gives " du 01/03/2024 au 31/03/2024"; the same day
    // twice gives " du 01/03/2024". An end date without a start gives no period.
    if (d.from.isValid() && d.to.isValid() && d.to != d.from)
        f[QStringLiteral("periode")] = QStringLiteral(" du %1 au %2").arg(day(d.from), day(d.to));
    else if (d.from.isValid())
        f[QStringLiteral("periode")] = QStringLiteral(" du %1").arg(day(d.from));
    if (!d.amount.isEmpty())
        f[QStringLiteral("montant_phrase")] = QStringLiteral(", d'un montant de %1 DA").arg(d.amount);
    return f;
}
} // namespace messagesmail

FrmEnvoiMail::FrmEnvoiMail(AppContext& ctx, const mailing::Document& document, const QByteArray& pdf, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_document(document), m_pdf(pdf)
{
    setObjectName(QStringLiteral("FrmEnvoiMail"));
    setWindowTitle(QStringLiteral("Envoyer par e-mail"));
    resize(600, 440);
    QString customer, address;
    // A document without a customer id skips the query. The name and address then stay empty, as
    // they do when the row is not found or the select fails, and the dialog still opens.
    if (document.customer > 0) {
        try {
            const fb::ResultSet rs =
                ctx.Data.select(QStringLiteral("SELECT NOM_CLIENT, EMAIL FROM CLIENT WHERE ID_CLIENT = :ID"),
                                {{QStringLiteral("ID"), document.customer}});
            if (!rs.isEmpty()) {
                customer = rs.value(0, QStringLiteral("NOM_CLIENT")).toString().trimmed();
                address = rs.value(0, QStringLiteral("EMAIL")).toString().trimmed();
            }
        } catch (const fb::FbError&) {
            // The address is typed instead.
        }
    }
    const mailsettings::Settings settings = mailsettings::read(ctx);
    const QString agency =
        ctx.QHome.rowCount() > 0 ? ctx.QHome.value(0, QStringLiteral("NOM")).toString().trimmed() : QString();
    const auto f = messagesmail::fields(document, customer, agency);
    // Each character outside unaccented letters, digits, space, dot, underscore and hyphen becomes
    // an underscore, so the name has no path separator: title "Reçu" with number "12/2024" gives
    // "Re_u 12_2024.pdf".
    QString name = QStringLiteral("%1 %2").arg(document.title, document.number).simplified();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ._-]")), QStringLiteral("_"));
    m_fileName = name + QStringLiteral(".pdf");

    EdA = new QLineEdit(address, this);
    EdA->setObjectName(QStringLiteral("EdA"));
    // simplified() turns line breaks and runs of blanks into single spaces, which keeps the
    // subject on one line whatever the template or the customer's name contains.
    EdObjet = new QLineEdit(mailsettings::fill(settings.subjectTemplate, f).simplified(), this);
    EdObjet->setObjectName(QStringLiteral("EdObjet"));
    // Also cuts a subject already filled in from the template when it is longer than this.
    EdObjet->setMaxLength(250);
    EdTexte = new QPlainTextEdit(mailsettings::fill(settings.textTemplate, f), this);
    EdTexte->setObjectName(QStringLiteral("EdTexte"));
    EdTexte->setTabChangesFocus(true);
    // The size is rounded up to whole Ko: 2048 bytes show 2, 2049 show 3. The cleaned file name
    // cannot contain a percent sign, so the second arg() finds only its own marker.
    LPiece = new QLabel(QStringLiteral("%1 (%2 Ko)").arg(m_fileName).arg((pdf.size() + 1023) / 1024), this);
    LPiece->setObjectName(QStringLiteral("LPiece"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&À :"), EdA);
    form->addRow(QStringLiteral("&Objet :"), EdObjet);
    form->addRow(QStringLiteral("&Message :"), EdTexte);
    form->addRow(QStringLiteral("Pièce jointe :"), LPiece);
    BtnEnvoyer = dialogButton(this, QStringLiteral("BtnEnvoyer"), QStringLiteral("Envoyer"), QStyle::SP_ArrowRight);
    BtnAnnuler =
        dialogButton(this, QStringLiteral("BtnAnnuler"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    // With autoDefault on, which a QDialog gives its push buttons, Enter typed in the address or
    // subject field could click one of them and send too early.
    BtnEnvoyer->setAutoDefault(false);
    BtnAnnuler->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnEnvoyer);
    buttons->addWidget(BtnAnnuler);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form, 1);
    v->addLayout(buttons);
    connect(BtnEnvoyer, &QPushButton::clicked, this, &FrmEnvoiMail::sendClick);
    connect(BtnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    accessible::nameWhenShown(this);
    if (address.isEmpty()) EdA->setFocus();
}

// Each refusal returns with the dialog still open and the entries kept, so the user can correct
// them and click again. accept() is reached only after a successful commit.
void FrmEnvoiMail::sendClick()
{
    const QString to = EdA->text().trimmed();
    if (!mail::validAddress(to)) {
        messages::warning(this, to.isEmpty()
                                    ? QStringLiteral("Donnez l'adresse électronique du destinataire.")
                                    : QStringLiteral("L'adresse électronique « %1 » n'est pas valable.").arg(to));
        EdA->setFocus();
        return;
    }
    if (EdObjet->text().trimmed().isEmpty()) {
        messages::warning(this, QStringLiteral("Donnez l'objet du message."));
        EdObjet->setFocus();
        return;
    }
    outbox::Item item;
    item.kind = outbox::Document;
    item.to = to;
    item.subject = EdObjet->text().trimmed();
    item.text = EdTexte->toPlainText();
    item.attachmentName = m_fileName;
    item.attachment = m_pdf;
    item.customer = m_document.customer;
    item.user = m_ctx.rt.CurrentUserId;
    try {
        // The id returned by the queue counts only once the commit has passed, hence the reset to
        // 0 on both failure paths: written() must not report a message that was not kept.
        m_written = outbox::queue(m_ctx.Data, item);
        if (!m_ctx.CommitChanges(this)) {
            m_written = 0;
            return;
        }
    } catch (const fb::FbError& e) {
        m_written = 0;
        m_ctx.WriteRefused(e, this);
        return;
    }
    // Woken after the commit, since the service could not count on finding an uncommitted row.
    // Without a service here the message simply stays in the outbox.
    if (auto* s = outbox::Service::running()) s->kick();
    if (mailsettings::read(m_ctx).configured())
        messages::information(this, QStringLiteral("Le message est dans la boîte d'envoi : il part dès que le serveur "
                                                   "de messagerie peut être joint (Fichier › Messages)."));
    else
        messages::information(this,
                              QStringLiteral("Le message est dans la boîte d'envoi. La messagerie n'est pas "
                                             "réglée sur ce poste (Outils › Paramètres › Messagerie) : il partira "
                                             "d'un poste où elle l'est."));
    accept();
}
