/*
 * Shows the outbox in a grid and lets the user act on its messages. reload() is the centre: it
 * reads the rows under the chosen filter, fills the grid and m_keys side by side, and runs again
 * after a change made here, a sending round or a change to MESSAGE reported by followChanges().
 * The buttons that act on one message go through change(), which finds it with currentId(); the
 * others work on the outbox as a whole. Every write is committed before the list is read again or
 * the sending service is woken.
 */
#include "FrmMessages.h"

#include "Outbox.h"
#include "OutboxService.h"
#include "core/AppContext.h"
#include "core/Changes.h"
#include "core/DbErrors.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The filter's entries and the states each shows (empty: all).
const std::pair<const char*, const char*> Filters[] = {
    {"Tous les messages", ""}, {"En attente", "ATTENTE"}, {"À relire", "RELIRE"}, {"Envoyés", "ENVOYE"},
    {"Échecs", "ECHEC"},       {"Incertains", "DOUTE"},   {"Annulés", "ANNULE"}};
// Keeps the first 16 characters, which drops the seconds from a text such as "2024-03-05 14:07:33"
// and leaves "2024-03-05 14:07". reload() relies on that layout when it skips 11 characters to get
// "14:07". Null gives an empty text.
QString stamp(const fb::Value& v)
{
    return v.isNull() ? QString() : v.toString().left(16);
}
} // namespace

FrmMessages::FrmMessages(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmMessages"));
    setWindowTitle(QStringLiteral("Messages"));
    resize(980, 520);
    auto* label = new QLabel(QStringLiteral("&Afficher"), this);
    CmbEtat = new QComboBox(this);
    CmbEtat->setObjectName(QStringLiteral("CmbEtat"));
    // The label is what the user sees; the state code goes in the item's data, where reload()
    // reads it for the query. Both must stay paired in the table above.
    for (const auto& f : Filters)
        CmbEtat->addItem(QString::fromUtf8(f.first), QString::fromLatin1(f.second));
    label->setBuddy(CmbEtat);
    // The column numbers are used by position further down: 2, 3 and 7 for stretching and bubbles,
    // and 4, the state, in resendClick(). Moving a column means changing them all, along with the
    // cells in reload().
    GrdMessages = new QTableWidget(0, 8, this);
    GrdMessages->setObjectName(QStringLiteral("GrdMessages"));
    GrdMessages->setHorizontalHeaderLabels(
        {QStringLiteral("Écrit le"), QStringLiteral("Genre"), QStringLiteral("Destinataire"), QStringLiteral("Objet"),
         QStringLiteral("État"), QStringLiteral("Essais"), QStringLiteral("Dernier essai"), QStringLiteral("Cause")});
    GrdMessages->setAccessibleName(QStringLiteral("Messages de la boîte d'envoi"));
    GrdMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdMessages->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of walking through its cells.
    GrdMessages->setTabKeyNavigation(false);
    GrdMessages->verticalHeader()->setVisible(false);
    GrdMessages->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The addressee, the subject and the cause share what is left; their whole texts are in the
    // bubbles.
    GrdMessages->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    GrdMessages->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    GrdMessages->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    GrdMessages->setWordWrap(true);
    LTotal = new QLabel(this);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    BtnRenvoyer =
        dialogButton(this, QStringLiteral("BtnRenvoyer"), QStringLiteral("Renvoyer"), QStyle::SP_BrowserReload);
    BtnAnnuler = dialogButton(this, QStringLiteral("BtnAnnuler"), QStringLiteral("Annuler l'envoi"),
                              QStyle::SP_DialogCancelButton);
    BtnLaisserPartir = dialogButton(this, QStringLiteral("BtnLaisserPartir"),
                                    QStringLiteral("Laisser partir les rappels"), QStyle::SP_DialogApplyButton);
    BtnEnvoyer =
        dialogButton(this, QStringLiteral("BtnEnvoyer"), QStringLiteral("Envoyer maintenant"), QStyle::SP_ArrowRight);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(CmbEtat);
    top->addStretch(1);
    top->addWidget(LTotal);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnRenvoyer);
    buttons->addWidget(BtnAnnuler);
    buttons->addWidget(BtnLaisserPartir);
    buttons->addStretch(1);
    buttons->addWidget(BtnEnvoyer);
    buttons->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(GrdMessages, 1);
    v->addLayout(buttons);
    for (QPushButton* b : {BtnRenvoyer, BtnAnnuler, BtnLaisserPartir, BtnEnvoyer, BtnFermer})
        b->setAutoDefault(false);
    // Connected after the filter is filled: adding the first entry changes the current index, and
    // reload() would otherwise run before the grid, the total and the buttons exist.
    connect(CmbEtat, &QComboBox::currentIndexChanged, this, &FrmMessages::reload);
    connect(BtnRenvoyer, &QPushButton::clicked, this, &FrmMessages::resendClick);
    connect(BtnAnnuler, &QPushButton::clicked, this, &FrmMessages::cancelClick);
    connect(BtnLaisserPartir, &QPushButton::clicked, this, &FrmMessages::releaseClick);
    connect(BtnEnvoyer, &QPushButton::clicked, this, &FrmMessages::sendNowClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    // The service may not be running on this workstation; the list then follows the database
    // changes alone.
    if (auto* s = outbox::Service::running()) connect(s, &outbox::Service::roundDone, this, &FrmMessages::reload);
    followChanges(this, ctx, {QStringLiteral("MESSAGE")}, [this] { reload(); });
    accessible::nameWhenShown(this);
    reload();
}

// Reads the list again from the database and rebuilds the grid, keeping the selected message by
// its id, since new messages come on top and shift the rows. After a failed select it goes on with
// an empty result, so the grid is emptied and the totals show 0.
void FrmMessages::reload()
{
    const QString state = CmbEtat->currentData().toString();
    fb::ResultSet rs;
    try {
        BusyCursor busy;
        // The newest 500 at most. The date in column 8 is the sending time when there is one, else
        // the last try.
        rs = m_ctx.Data.select(
            QStringLiteral("SELECT FIRST 500 ID_MESSAGE, CREE_LE, GENRE, DESTINATAIRE, NOM_DESTINATAIRE, SUJET, ETAT, "
                           "ESSAIS, COALESCE(ENVOYE_LE, DERNIER_ESSAI), CAUSE, PROCHAIN, CAST(SUBSTRING(TEXTE FROM 1 "
                           "FOR 1000) AS VARCHAR(1000)) FROM MESSAGE WHERE (:ETAT = '' "
                           "OR ETAT = :ETAT) ORDER BY ID_MESSAGE DESC"),
            {{QStringLiteral("ETAT"), state}});
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    // Taken before the clearing, because currentId() needs both the grid's current row and m_keys.
    const qint64 chosen = currentId();
    m_keys.clear();
    GrdMessages->setRowCount(0);
    int waiting = 0, review = 0;
    for (const auto& r : rs.rows) {
        const int row = GrdMessages->rowCount();
        GrdMessages->insertRow(row);
        const QString st = r[6].toString();
        QString to = r[3].toString();
        if (!r[4].isNull()) to = r[4].toString() + QStringLiteral(" <") + to + QLatin1Char('>');
        QString cause = r[9].isNull() ? QString() : r[9].toString();
        // A waiting message with a next try shows its time before the last cause, for example
        // "Nouvel essai vers 14:07." followed by the cause. trimmed() removes the trailing space
        // when there is no cause.
        if (st == QLatin1String(outbox::Waiting) && !r[10].isNull())
            cause = QStringLiteral("Nouvel essai vers %1. %2").arg(stamp(r[10]).mid(11), cause).trimmed();
        const QString cells[] = {stamp(r[1]),           r[2].toString(), to,          r[5].toString(),
                                 outbox::stateText(st), r[7].toString(), stamp(r[8]), cause};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2 || c == 7) item->setToolTip(cells[c]);
            // The text, read before it goes (its start read with the row, not as a blob apiece).
            if (c == 3) item->setToolTip(r[11].toString());
            GrdMessages->setItem(row, c, item);
        }
        // Pushed once for each inserted row and in the same order, so that m_keys[row] is the id
        // shown in that row.
        m_keys.push_back(r[0].toInt());
        if (st == QLatin1String(outbox::Waiting)) ++waiting;
        if (st == QLatin1String(outbox::ToReview)) ++review;
        if (m_keys.back() == chosen) GrdMessages->selectRow(row);
    }
    // The counts cover the rows just listed, not the whole table: they depend on the filter and
    // stop at 500. The release button follows the same count.
    LTotal->setText(
        QStringLiteral("%1 message(s), %2 en attente, %3 à relire").arg(m_keys.size()).arg(waiting).arg(review));
    BtnLaisserPartir->setEnabled(review > 0);
}

// Returns 0 when no row is current or the row has no key; callers take 0 as "nothing chosen".
qint64 FrmMessages::currentId() const
{
    const int row = GrdMessages->currentRow();
    return row >= 0 && row < int(m_keys.size()) ? m_keys[size_t(row)] : 0;
}

// Runs one outbox operation on the selected message, then commits and reloads. The step's false
// means that the message's state did not allow it: the refusal is shown and the list is still
// reloaded, as the row displayed may be out of date. True comes back only when the step was done
// and committed.
bool FrmMessages::change(bool (*step)(fb::Database&, qint64), const QString& refusal)
{
    const qint64 id = currentId();
    if (!id) {
        messages::information(this, QStringLiteral("Choisissez un message."));
        return false;
    }
    try {
        const bool done = step(m_ctx.Data, id);
        // A commit that does not pass ends here, before the refusal text and the reload.
        if (!m_ctx.CommitChanges(this)) return false;
        if (!done) messages::information(this, refusal);
        reload();
        return done;
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return false;
    }
}

void FrmMessages::resendClick()
{
    // The state is compared through the text displayed, as of the last reload. Without a current
    // row the question is skipped, and change() asks the user to choose a message.
    const int row = GrdMessages->currentRow();
    if (row >= 0 && GrdMessages->item(row, 4)->text() == outbox::stateText(QString::fromLatin1(outbox::InDoubt)) &&
        !messages::confirm(this, QStringLiteral("Le serveur de messagerie a peut-être déjà reçu ce message : le "
                                                "destinataire le recevrait deux fois. Le renvoyer quand même ?")))
        return;
    // The service is woken only when the message really went back to the queue.
    if (change(&outbox::sendAgain, QStringLiteral("Ce message est envoyé ou en cours d'envoi : il n'est pas renvoyé.")))
        if (auto* s = outbox::Service::running()) s->kick();
}

void FrmMessages::cancelClick()
{
    change(&outbox::cancel, QStringLiteral("Ce message est envoyé, en cours d'envoi ou déjà annulé."));
}

// Makes the change in the database first, whether or not a service runs here. The reload shows the
// new state at once; the service's roundDone signal brings a second reload when the round ends.
void FrmMessages::sendNowClick()
{
    try {
        outbox::dueNow(m_ctx.Data);
        if (!m_ctx.CommitChanges(this)) return;
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    reload();
    if (auto* s = outbox::Service::running())
        s->kick();
    else
        messages::information(this, QStringLiteral("La messagerie n'envoie pas depuis ce poste."));
}

// Needs no selection: the release is not given any message id. The commit comes before the wake-up
// so that the service can see the released messages.
void FrmMessages::releaseClick()
{
    try {
        outbox::release(m_ctx.Data);
        if (!m_ctx.CommitChanges(this)) return;
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    reload();
    if (auto* s = outbox::Service::running()) s->kick();
}
