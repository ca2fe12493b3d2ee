/*
 * Runs the counter for one contract, or for one balance carried from the previous year, against
 * the database. reload() is the hub: it reads the standing, the receipts and the stamp scales into
 * members, fills the grid from them and has kindChanged() propose an amount, which in turn
 * refreshes the stamp line through showToCollect(). Recording and reversing both hand their write
 * to written(), which commits it and calls reload() again, so the window shows what the database
 * holds. Grid rows and m_receipts share the same order, and the buttons that act on a chosen
 * receipt rely on it.
 */
#include "FrmEncaissement.h"

#include "core/Mailing.h"

#include "ReceiptSlip.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FormParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The modes offered, in the drop-down's order.
const int Modes[] = {receipts::Cash, receipts::Cheque, receipts::Transfer, receipts::Card};

} // namespace

FrmEncaissement::FrmEncaissement(AppContext& ctx, qint64 contract, QWidget* parent)
    : FrmEncaissement(ctx, receipts::Subject{contract, 0}, parent)
{
}

// Builds the widgets, then the connections, and calls reload() last, because reload() writes into
// the grid, the labels and the amount field and reads the kind chosen in CmbGenre.
FrmEncaissement::FrmEncaissement(AppContext& ctx, const receipts::Subject& subject, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_subject(subject)
{
    setObjectName(QStringLiteral("FrmEncaissement"));
    setWindowTitle(QStringLiteral("Encaissement"));
    resize(760, 520);

    LSituation = new QLabel(this);
    LSituation->setObjectName(QStringLiteral("LSituation"));
    LSituation->setWordWrap(true);
    QFont bold = LSituation->font();
    bold.setBold(true);
    LSituation->setFont(bold);

    GrdRecus = new QTableWidget(0, 9, this);
    GrdRecus->setObjectName(QStringLiteral("GrdRecus"));
    GrdRecus->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Date"), QStringLiteral("Genre"),
                                         QStringLiteral("Mode"), QStringLiteral("Montant"), QStringLiteral("Timbre"),
                                         QStringLiteral("Pièce"), QStringLiteral("Annule"), QStringLiteral("Motif")});
    GrdRecus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdRecus->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdRecus->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdRecus->setTabKeyNavigation(false);
    GrdRecus->verticalHeader()->setVisible(false);
    GrdRecus->horizontalHeader()->setStretchLastSection(true);
    GrdRecus->setAccessibleName(QStringLiteral("Reçus du contrat"));

    CmbGenre = new QComboBox(this);
    CmbGenre->setObjectName(QStringLiteral("CmbGenre"));
    // The kind's number goes along as item data, which the slots read back, so they do not depend
    // on an entry's position. Payment, added first to an empty box, becomes the current choice.
    for (int k : {receipts::Payment, receipts::DepositReceived, receipts::DepositReturned, receipts::DepositKept}) {
        QString text = receipts::kindText(k);
        // Raised in place, which needs a text of at least one letter from kindText().
        text[0] = text[0].toUpper();
        CmbGenre->addItem(text, k);
    }
    CmbMode = new QComboBox(this);
    CmbMode->setObjectName(QStringLiteral("CmbMode"));
    for (int mode : Modes)
        CmbMode->addItem(receipts::modeText(mode), mode);
    PbMontant = namedNumber(this, QStringLiteral("PbMontant"), 2);
    EdBanque = namedEdit(this, QStringLiteral("EdBanque"), 30);
    EdPiece = namedEdit(this, QStringLiteral("EdPiece"), 30);
    EdMotif = namedEdit(this, QStringLiteral("EdMotif"), 200);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Genre"), CmbGenre);
    form->addRow(QStringLiteral("Mode"), CmbMode);
    form->addRow(QStringLiteral("Montant"), PbMontant);
    LAEncaisser = new QLabel(this);
    LAEncaisser->setObjectName(QStringLiteral("LAEncaisser"));
    form->addRow(QString(), LAEncaisser);
    form->addRow(QStringLiteral("Banque"), EdBanque);
    form->addRow(QStringLiteral("N° de pièce"), EdPiece);
    form->addRow(QStringLiteral("Motif"), EdMotif);

    BtnEnregistrer =
        dialogButton(this, QStringLiteral("BtnEnregistrer"), QStringLiteral("Enregistrer le reçu"), QStyle::SP_DialogSaveButton);
    BtnAnnulerRecu =
        dialogButton(this, QStringLiteral("BtnAnnulerRecu"), QStringLiteral("Annuler le reçu choisi"), QStyle::SP_DialogResetButton);
    BtnImprimer =
        dialogButton(this, QStringLiteral("BtnImprimer"), QStringLiteral("Imprimer le reçu choisi"), QStyle::SP_FileIcon);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnAnnulerRecu);
    buttons->addWidget(BtnImprimer);
    buttons->addStretch(1);
    buttons->addWidget(BtnEnregistrer);
    buttons->addWidget(BtnFermer);

    auto* v = new QVBoxLayout(this);
    v->addWidget(LSituation);
    v->addWidget(GrdRecus, 1);
    v->addLayout(form);
    v->addLayout(buttons);

    connect(CmbGenre, &QComboBox::currentIndexChanged, this, &FrmEncaissement::kindChanged);
    connect(CmbMode, &QComboBox::currentIndexChanged, this, &FrmEncaissement::showToCollect);
    connect(PbMontant, &NumEdit::valueEdited, this, &FrmEncaissement::showToCollect);
    connect(BtnEnregistrer, &QPushButton::clicked, this, &FrmEncaissement::recordClick);
    connect(BtnAnnulerRecu, &QPushButton::clicked, this, &FrmEncaissement::reverseClick);
    connect(BtnImprimer, &QPushButton::clicked, this, &FrmEncaissement::printClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    accessible::nameWhenShown(this);
    reload();
}

int FrmEncaissement::modeOfIndex(int index) const
{
    return CmbMode->itemData(index).toInt();
}

// Also false when the database fails, after its message. That path returns before the grid is
// touched, whereas a vanished contract or balance disables recording and reversing; nothing in
// this window enables them again.
bool FrmEncaissement::reload()
{
    try {
        BusyCursor busy;
        // A balance carried from the previous year reads as its contract of that year.
        const bool carried = !m_subject.contract;
        // Both queries give the same three column names, so the code below reads either result
        // alike. COALESCE matters because joining text with a null year would make the whole
        // number null. The left join keeps a contract whose customer is missing.
        const fb::ResultSet rs = m_ctx.Data.select(
            carried ? QStringLiteral("SELECT TRIM(A.NO_LOCATION) || ' (exercice ' || COALESCE(A.ANNEE, '') || ')' AS "
                                     "NO_LOCATION, A.CAUTION, B.NOM_CLIENT FROM SOLDE_REPORTE A LEFT JOIN CLIENT B ON "
                                     "A.ID_CLIENT = B.ID_CLIENT WHERE A.ID_REPORT = :ID")
                    : QStringLiteral("SELECT A.NO_LOCATION, A.CAUTION, B.NOM_CLIENT FROM LOCATION A LEFT JOIN CLIENT B "
                                     "ON A.ID_CLIENT = B.ID_CLIENT WHERE A.ID_LOCATION = :ID"),
            {{QStringLiteral("ID"), carried ? m_subject.carried : m_subject.contract}});
        if (rs.isEmpty()) {
            LSituation->setText(carried ? QStringLiteral("Ce solde reporté n'existe plus.")
                                        : QStringLiteral("Ce contrat n'existe plus."));
            BtnEnregistrer->setEnabled(false);
            BtnAnnulerRecu->setEnabled(false);
            return false;
        }
        m_deposit = rs.value(0, QStringLiteral("CAUTION")).toMoney();
        m_standing = receipts::standingOf(m_ctx.Data, m_subject);
        m_receipts = receipts::of(m_ctx.Data, m_subject);
        m_scales = receipts::readScales(m_ctx.Data);
        // The six texts go to one arg() call, which fills the markers in a single pass, so a
        // percent sign followed by a digit in a customer's name is not taken for a marker.
        LSituation->setText(QStringLiteral("Contrat %1 — %2\nDû : %3    Payé : %4    Reste à payer : %5    Caution "
                                           "tenue : %6")
                                .arg(rs.value(0, QStringLiteral("NO_LOCATION")).toString().trimmed(),
                                     rs.value(0, QStringLiteral("NOM_CLIENT")).toString().trimmed(),
                                     formats::dinars(m_standing.due), formats::dinars(m_standing.paid),
                                     formats::dinars(m_standing.remaining), formats::dinars(m_standing.depositHeld)));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return false;
    }
    // A reversal holds the id of the receipt it cancels, while the clerk knows receipts by number.
    // The map covers the receipts just read; an id outside them gives an empty cell.
    QHash<qint64, QString> numbers;
    for (const auto& r : m_receipts)
        numbers.insert(r.id, r.number);
    GrdRecus->setRowCount(int(m_receipts.size()));
    for (int i = 0; i < int(m_receipts.size()); ++i) {
        const receipts::Receipt& r = m_receipts[size_t(i)];
        // These follow the order of the nine headers set in the constructor. Trimming the joined
        // bank and document takes off the space left when one of the two is empty.
        const QStringList cells{r.number,
                                r.at.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                receipts::kindText(r.kind),
                                receipts::modeText(r.mode),
                                r.amount.toDisplayString(),
                                r.stamp.toDisplayString(),
                                (r.bank + QLatin1Char(' ') + r.document).trimmed(),
                                r.reverses ? numbers.value(r.reverses) : QString(),
                                r.reason};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 4 || c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GrdRecus->setItem(i, c, item);
        }
    }
    GrdRecus->resizeColumnsToContents();
    // Must come after the standing is read: it replaces the amount in PbMontant by the one now
    // proposed, even if the clerk had typed another.
    kindChanged();
    return true;
}

// Works from what reload() last read. With a deposit of 20 000 of which 5 000 is held, a deposit
// received proposes 15 000, and one returned or kept proposes 5 000. Where more is held than the
// contract asks, the difference is negative and the field gets zero.
void FrmEncaissement::kindChanged()
{
    // The sum proposed: what remains, the deposit not yet received, or the deposit held.
    Money proposed;
    switch (CmbGenre->currentData().toInt()) {
    case receipts::Payment:
        proposed = m_standing.remaining;
        break;
    case receipts::DepositReceived:
        proposed = m_deposit - m_standing.depositHeld;
        break;
    default:
        proposed = m_standing.depositHeld;
    }
    PbMontant->setValue(std::max(proposed, Money()));
    showToCollect();
}

void FrmEncaissement::showToCollect()
{
    // The duty comes on top of a cash payment: the clerk sees what to ask for before recording.
    const Money amount = PbMontant->value();
    if (CmbGenre->currentData().toInt() != receipts::Payment || modeOfIndex(CmbMode->currentIndex()) != receipts::Cash ||
        amount <= Money()) {
        LAEncaisser->clear();
        return;
    }
    try {
        // The duty is asked for today's date, with the scales reload() read. The sum with the
        // amount stays inside the try as well, so an overflow shows its text in the label rather
        // than leaving the slot.
        const Money stamp = receipts::stampDuty(m_scales, QDate::currentDate(), amount);
        LAEncaisser->setText(QStringLiteral("Timbre : %1    À encaisser : %2")
                                 .arg(formats::dinars(stamp), formats::dinars(amount + stamp)));
    } catch (const MoneyOverflow&) {
        LAEncaisser->setText(MoneyOverflow::text());
    }
}

void FrmEncaissement::recordClick()
{
    receipts::Receipt r;
    r.contract = m_subject.contract;
    r.carried = m_subject.carried;
    r.kind = CmbGenre->currentData().toInt();
    r.mode = modeOfIndex(CmbMode->currentIndex());
    r.amount = PbMontant->value();
    r.bank = EdBanque->text();
    r.document = EdPiece->text();
    r.reason = EdMotif->text();
    r.user = m_ctx.rt.CurrentUserId;
    r.workstation = QSysInfo::machineHostName();
    if (r.amount <= Money()) {
        messages::information(this, QStringLiteral("Le montant reçu doit être supérieur à zéro."));
        PbMontant->setFocus();
        return;
    }
    // Blanks do not count as a reason: the text is trimmed before the test. Other kinds are let
    // through without one.
    if (r.kind == receipts::DepositKept && r.reason.trimmed().isEmpty()) {
        messages::information(this, QStringLiteral("Dites pourquoi la caution est retenue."));
        EdMotif->setFocus();
        return;
    }
    const bool done = written([&] {
        // The first try goes without the third argument; an outcome other than Recorded leads to
        // the question below, and after a yes the same receipt is recorded with true.
        if (receipts::record(m_ctx.Data, r) == receipts::Outcome::Recorded) return true;
        reload(); // what another workstation may have received meanwhile
        // Worked out after reload(), so the limit quoted is the fresh one. reload() has also put a
        // new proposal in PbMontant, but r still carries the amount the clerk entered.
        const QString limit =
            r.kind == receipts::Payment
                ? QStringLiteral("ce qui reste à payer (%1)").arg(formats::dinars(m_standing.remaining))
                : QStringLiteral("la caution tenue (%1)").arg(formats::dinars(m_standing.depositHeld));
        if (!messages::confirm(this, QStringLiteral("Ce montant dépasse %1. Enregistrer quand même ?").arg(limit)))
            return false;
        receipts::record(m_ctx.Data, r, true);
        return true;
    });
    // Bank, document and reason are emptied once the receipt is committed; after a refusal or a no
    // they stay for another try.
    if (done) {
        EdBanque->clear();
        EdPiece->clear();
        EdMotif->clear();
    }
}

// BusyCursor covers the write alone. A false from the callback ends here with no commit and no
// reload. A database error goes to WriteRefused(), then the contract is read again. FbError is the
// one exception caught here; others pass to the caller.
bool FrmEncaissement::written(const std::function<bool()>& write)
{
    try {
        BusyCursor busy;
        if (!write()) return false;
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        reload();
        return false;
    }
    // The reload follows whether or not the commit went through, so the grid shows the database's
    // state and not the hoped-for one. The commit's result is what the caller gets.
    const bool committed = m_ctx.CommitChanges(this);
    reload();
    return committed;
}

// Asks first, then reverses through written(), as recording does. EdMotif serves as the reason and
// may be left empty here.
void FrmEncaissement::reverseClick()
{
    const int row = GrdRecus->currentRow();
    if (row < 0 || row >= int(m_receipts.size())) {
        messages::information(this, QStringLiteral("Choisissez le reçu à annuler."));
        return;
    }
    const receipts::Receipt& first = m_receipts[size_t(row)];
    if (!messages::confirm(this, QStringLiteral("Annuler le reçu %1 (%2, %3) par un reçu d'annulation ?")
                                     .arg(first.number, receipts::kindText(first.kind), formats::dinars(first.amount))))
        return;
    // Copied because `first` refers into m_receipts, which the reload in written() replaces.
    const qint64 id = first.id;
    if (written([&] {
            receipts::reverse(m_ctx.Data, id, m_ctx.rt.CurrentUserId, QSysInfo::machineHostName(), EdMotif->text());
            return true;
        }))
        EdMotif->clear();
}

void FrmEncaissement::printClick()
{
    const int row = GrdRecus->currentRow();
    if (row < 0 || row >= int(m_receipts.size())) {
        messages::information(this, QStringLiteral("Choisissez le reçu à imprimer."));
        return;
    }
    receipts::ReceiptPrint p;
    documents::Company company;
    try {
        BusyCursor busy;
        p = receipts::readPrint(m_ctx, m_receipts[size_t(row)].id);
        company = documents::readCompany(m_ctx);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    std::unique_ptr<report::Report> slip = receipts::FrmRptRecu(p, company);
    mailing::Document d{QStringLiteral("Reçu"), QStringLiteral("le reçu"), p.receipt.number};
    // The amount given to the mail counts the stamp: 10 000 with a stamp of 100 gives 10 100.
    d.amount = (p.receipt.amount + p.receipt.stamp).toDisplayString(2);
    try {
        // The customer is looked up where the receipt belongs, in LOCATION for a contract or
        // SOLDE_REPORTE for a carried balance. A missing row or a null ID_CLIENT leaves d.customer
        // as it was, and the preview still opens.
        const fb::ResultSet rs =
            p.receipt.contract
                ? m_ctx.Data.select(QStringLiteral("SELECT ID_CLIENT FROM LOCATION WHERE ID_LOCATION = :ID"),
                                    {{QStringLiteral("ID"), p.receipt.contract}})
                : m_ctx.Data.select(QStringLiteral("SELECT ID_CLIENT FROM SOLDE_REPORTE WHERE ID_REPORT = :ID"),
                                    {{QStringLiteral("ID"), p.receipt.carried}});
        if (!rs.isEmpty() && !rs.rows[0][0].isNull()) d.customer = rs.rows[0][0].toInt();
    } catch (const fb::FbError&) {
        // The address is typed instead.
    }
    previewReport(*slip, m_ctx.settings(), this, mailing::mailerFor(m_ctx, d));
}
