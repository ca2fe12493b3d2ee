/*
 * Compares the cash counted for one day with the cash expected of the logged-in user, then
 * records, reopens, prints or exports that closing. reload is the hub: it reads the expected
 * amounts and the month's closings into m_expected and m_closings, then refreshes the label, the
 * lower grid, the closing button and the difference. Counts typed in the upper grid flow through
 * countChanged into PbCompte, the amount that closeClick compares and stores. Closing and
 * reopening both go through written, which ends in a reload. Printing and exporting start from
 * chosen, whose pointer into m_closings holds only until the next reload.
 */
#include "FrmCloture.h"

#include "ClosingReport.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FormParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTableWidget>
#include <QVBoxLayout>

// Widgets come first, connections next and reload last, because reload writes to nearly all of
// them. Filling the count grid before itemChanged is connected also keeps countChanged from
// running while some rows still have no cells.
FrmCloture::FrmCloture(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmCloture"));
    setWindowTitle(QStringLiteral("Clôture de caisse"));
    resize(860, 640);

    EdJour = new QDateEdit(QDate::currentDate(), this);
    EdJour->setObjectName(QStringLiteral("EdJour"));
    EdJour->setCalendarPopup(true);
    EdJour->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    LAttendu = new QLabel(this);
    LAttendu->setObjectName(QStringLiteral("LAttendu"));
    LAttendu->setWordWrap(true);

    // One row per entry of closing::pieces(), in the same order: the row number is used everywhere
    // as the index of the piece.
    GrdBillets = new QTableWidget(int(closing::pieces().size()), 3, this);
    GrdBillets->setObjectName(QStringLiteral("GrdBillets"));
    GrdBillets->setHorizontalHeaderLabels(
        {QStringLiteral("Pièce (DA)"), QStringLiteral("Nombre"), QStringLiteral("Somme (DA)")});
    GrdBillets->setAccessibleName(QStringLiteral("Comptage par billets et pièces"));
    // Tab leaves the grid for the next widget instead of walking through its cells; the arrow keys
    // still move inside it.
    GrdBillets->setTabKeyNavigation(false);
    GrdBillets->verticalHeader()->setVisible(false);
    GrdBillets->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every note and coin in sight, without scrolling.
    GrdBillets->verticalHeader()->setDefaultSectionSize(GrdBillets->fontMetrics().height() + 8);
    // Room for all rows plus one for the header, and a small margin. With a font height of 16 and
    // 10 pieces, a row is 24 high and the minimum is 24 * 11 + 8 = 272.
    GrdBillets->setMinimumHeight(GrdBillets->verticalHeader()->defaultSectionSize() * (GrdBillets->rowCount() + 1) + 8);
    for (int r = 0; r < GrdBillets->rowCount(); ++r) {
        auto* piece = new QTableWidgetItem(QString::number(closing::pieces()[size_t(r)]));
        piece->setFlags(piece->flags() & ~Qt::ItemIsEditable);
        GrdBillets->setItem(r, 0, piece);
        // Every row needs an item here even while blank, since counts and countChanged dereference
        // item(r, 1) without testing for null. Only this column stays editable.
        GrdBillets->setItem(r, 1, new QTableWidgetItem);
        auto* sum = new QTableWidgetItem;
        sum->setFlags(sum->flags() & ~Qt::ItemIsEditable);
        sum->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GrdBillets->setItem(r, 2, sum);
    }
    PbCompte = namedNumber(this, QStringLiteral("PbCompte"), 2);
    PbCompte->setToolTip(QStringLiteral("Le total compté, ou la somme du comptage par billets et pièces."));
    LEcart = new QLabel(this);
    LEcart->setObjectName(QStringLiteral("LEcart"));
    QFont bold = LEcart->font();
    bold.setBold(true);
    LEcart->setFont(bold);
    LAttendu->setFont(bold);
    EdMotif = namedEdit(this, QStringLiteral("EdMotif"), 200);

    // The eight columns must match the cells array and the column loop in reload, in number and in
    // order.
    GrdClotures = new QTableWidget(0, 8, this);
    GrdClotures->setObjectName(QStringLiteral("GrdClotures"));
    GrdClotures->setHorizontalHeaderLabels(
        {QStringLiteral("Jour"), QStringLiteral("Caisse de"), QStringLiteral("Attendu"), QStringLiteral("Compté"),
         QStringLiteral("Écart"), QStringLiteral("Raison"), QStringLiteral("Clôturée le"), QStringLiteral("Rouverte")});
    GrdClotures->setAccessibleName(QStringLiteral("Clôtures du mois"));
    GrdClotures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdClotures->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdClotures->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdClotures->setTabKeyNavigation(false);
    GrdClotures->verticalHeader()->setVisible(false);
    GrdClotures->horizontalHeader()->setStretchLastSection(true);

    BtnCloturer = dialogButton(this, QStringLiteral("BtnCloturer"), QStringLiteral("Clôturer la caisse"),
                               QStyle::SP_DialogApplyButton);
    BtnRouvrir = dialogButton(this, QStringLiteral("BtnRouvrir"), QStringLiteral("Rouvrir la clôture choisie"),
                              QStyle::SP_DialogResetButton);
    BtnImprimer = dialogButton(this, QStringLiteral("BtnImprimer"), QStringLiteral("Imprimer"), QStyle::SP_FileIcon);
    BtnClasseur = dialogButton(this, QStringLiteral("BtnClasseur"), QStringLiteral("Classeur"),
                               QStyle::SP_FileDialogDetailedView);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Journée du"), EdJour);
    form->addRow(QString(), LAttendu);
    form->addRow(QStringLiteral("Espèces comptées"), PbCompte);
    form->addRow(QString(), LEcart);
    form->addRow(QStringLiteral("Raison de l'écart"), EdMotif);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addWidget(GrdBillets, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnRouvrir);
    buttons->addWidget(BtnImprimer);
    buttons->addWidget(BtnClasseur);
    buttons->addStretch(1);
    buttons->addWidget(BtnCloturer);
    buttons->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(GrdClotures, 1);
    v->addLayout(buttons);

    connect(EdJour, &QDateEdit::dateChanged, this, &FrmCloture::reload);
    // Only the count column leads to a new total. m_filling shuts out the changes that
    // countChanged itself makes, which would otherwise call it again from within.
    connect(GrdBillets, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == 1) countChanged();
    });
    // A total typed by hand refreshes the difference and leaves the grid as it is; the next change
    // of a count replaces it with the grid's sum.
    connect(PbCompte, &NumEdit::valueEdited, this, &FrmCloture::showDifference);
    connect(BtnCloturer, &QPushButton::clicked, this, &FrmCloture::closeClick);
    connect(BtnRouvrir, &QPushButton::clicked, this, &FrmCloture::reopenClick);
    connect(BtnImprimer, &QPushButton::clicked, this, &FrmCloture::printClick);
    connect(BtnClasseur, &QPushButton::clicked, this, &FrmCloture::workbookClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    BtnRouvrir->setEnabled(ctx.rt.isManager());
    if (!ctx.rt.isManager()) BtnRouvrir->setToolTip(QStringLiteral("Seul MANAGER peut rouvrir une caisse clôturée."));
    accessible::nameWhenShown(this);
    reload();
}

// Gives one number per row, so the result can be indexed like closing::pieces(). Blank,
// unreadable, zero and negative entries all become 0 and keep their place.
std::vector<int> FrmCloture::counts() const
{
    std::vector<int> out;
    for (int r = 0; r < GrdBillets->rowCount(); ++r) {
        bool ok = false;
        const int n = GrdBillets->item(r, 1)->text().trimmed().toInt(&ok);
        out.push_back(ok && n > 0 ? n : 0);
    }
    return out;
}

// Recomputes all rows from the typed counts, then carries the total to PbCompte and the
// difference. It works from a single snapshot of the counts taken before any cell is rewritten.
void FrmCloture::countChanged()
{
    const std::vector<int> n = counts();
    // setText emits itemChanged at once, so the flag must be up before the first cell is touched
    // and down again before the next keystroke.
    m_filling = true;
    for (int r = 0; r < GrdBillets->rowCount(); ++r) {
        const QString typed = GrdBillets->item(r, 1)->text().trimmed();
        // Piece value times count: 3 typed on a row whose piece is 500 shows 1500 with two
        // decimals. A count of 0 leaves the sum blank.
        GrdBillets->item(r, 2)->setText(
            n[size_t(r)] > 0 ? (Money::fromInt(closing::pieces()[size_t(r)]) * n[size_t(r)]).toDisplayString(2)
                             : QString());
        // An entry that counted as nothing is wiped, so "abc" or "-2" does not stay on screen
        // beside a total that ignores it. A plain "0" is kept as a valid answer.
        if (!typed.isEmpty() && n[size_t(r)] == 0 && typed != QStringLiteral("0")) GrdBillets->item(r, 1)->setText({});
    }
    m_filling = false;
    PbCompte->setValue(closing::countedOf(n));
    showDifference();
}

// Needs m_expected to be up to date, which is why reload calls it last. It only writes the label;
// closeClick makes its own comparison.
void FrmCloture::showDifference()
{
    // Counted minus expected, so a shortage is negative: 9500 counted against 10000 expected gives
    // -500 and "il manque", while 10200 gives 200 and "en trop".
    const Money difference = PbCompte->value() - m_expected.cash();
    LEcart->setText(difference.isZero()
                        ? QStringLiteral("Écart : aucun")
                        : QStringLiteral("Écart : %1 (%2)")
                              .arg(formats::dinars(difference),
                                   difference < Money() ? QStringLiteral("il manque") : QStringLiteral("en trop")));
}

// Runs at opening, on each change of day and after each write, refused or not. The expected cash
// is the current user's alone, while the closings cover the whole month and carry their own user.
void FrmCloture::reload()
{
    const QDate day = EdJour->date();
    try {
        BusyCursor busy;
        m_expected = closing::expectedCash(m_ctx.Data, m_ctx.rt.CurrentUserId, day);
        // From the first to the last day of the month, found by stepping to the next month and
        // back one day: for 15 February 2024 that is 1 to 29 February.
        m_closings = closing::between(m_ctx.Data, QDate(day.year(), day.month(), 1),
                                      QDate(day.year(), day.month(), 1).addMonths(1).addDays(-1));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        // Both results are reset together, so after a failed read the window does not show the
        // previous day's figures under the new date.
        m_expected = {};
        m_closings.clear();
    }
    // The number of receipts gets its own arg call because the form with several arguments takes
    // strings only. Each call fills the lowest markers left, so the calls must follow the order of
    // the text.
    LAttendu->setText(QStringLiteral("Caisse de %1 : reçu en espèces %2 (%3 reçu(s), timbre compris), cautions "
                                     "rendues %4, dépenses en espèces %5. Espèces attendues : %6")
                          .arg(m_ctx.rt.CurrentUser, formats::dinars(m_expected.received))
                          .arg(m_expected.receipts)
                          .arg(formats::dinars(m_expected.paidBack), formats::dinars(m_expected.expenses),
                               formats::dinars(m_expected.cash())));
    GrdClotures->setRowCount(int(m_closings.size()));
    bool closed = false;
    for (int r = 0; r < int(m_closings.size()); ++r) {
        const closing::Closing& c = m_closings[size_t(r)];
        // Only the current user's own closing in force counts. One that was reopened, or that
        // belongs to another user, leaves the day open to be closed.
        if (c.day == day && c.user == m_ctx.rt.CurrentUserId && !c.reopened) closed = true;
        const QString cells[] = {c.day.toString(QStringLiteral("dd/MM/yyyy")),
                                 c.userName,
                                 c.expected.toDisplayString(2),
                                 c.counted.toDisplayString(2),
                                 c.difference.toDisplayString(2),
                                 c.reason,
                                 c.at.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                 c.reopened ? QStringLiteral("le %1 par %2 : %3")
                                                  .arg(c.reopenedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                                       c.reopenedBy, c.reopenReason)
                                            : QString()};
        for (int col = 0; col < 8; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col >= 2 && col <= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GrdClotures->setItem(r, col, item);
        }
    }
    BtnCloturer->setEnabled(!closed);
    BtnCloturer->setText(closed ? QStringLiteral("Journée clôturée") : QStringLiteral("Clôturer la caisse"));
    showDifference();
}

// Day and amount are taken before the question is asked, so what is written is exactly what the
// user confirmed.
void FrmCloture::closeClick()
{
    const QDate day = EdJour->date();
    const Money counted = PbCompte->value();
    // A reason is required as soon as the amounts differ, in either direction; spaces alone do not
    // count as one. When they agree, the reason may stay empty.
    if (counted != m_expected.cash() && EdMotif->text().trimmed().isEmpty()) {
        messages::information(this, QStringLiteral("La caisse ne compte pas ce qui est attendu : indiquez la raison de "
                                                   "l'écart."));
        EdMotif->setFocus();
        return;
    }
    if (!messages::confirm(this, QStringLiteral("Clôturer la caisse du %1 avec %2 comptés ?\nAucun reçu ne pourra plus "
                                                "y être daté.")
                                     .arg(day.toString(QStringLiteral("dd/MM/yyyy")), formats::dinars(counted))))
        return;
    written([&] {
        closing::close(m_ctx.Data, m_ctx.rt.CurrentUserId, day, counted, EdMotif->text(), closing::detailOf(counts()),
                       QSysInfo::machineHostName());
    });
}

// The common path of closing and reopening. The busy cursor lives inside the try block, so it is
// gone before a refusal is shown. Only database errors are caught here; any other exception passes
// through to the caller.
void FrmCloture::written(const std::function<void()>& write)
{
    try {
        BusyCursor busy;
        write();
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        // Read again after a refusal too, since the stored state may differ from what the window
        // was showing.
        reload();
        return;
    }
    m_ctx.CommitChanges(this);
    reload();
}

// The result points into m_closings, which reload refills: use it before anything that reloads, or
// copy it.
const closing::Closing* FrmCloture::chosen() const
{
    const int row = GrdClotures->currentRow();
    // A selected row wins over the date in EdJour. The selection is tested as well because a table
    // can keep a current row with nothing selected.
    if (row >= 0 && row < int(m_closings.size()) && GrdClotures->selectionModel()->hasSelection())
        return &m_closings[size_t(row)];
    for (const closing::Closing& c : m_closings)
        if (c.day == EdJour->date() && c.user == m_ctx.rt.CurrentUserId && !c.reopened) return &c;
    return nullptr;
}

void FrmCloture::reopenClick()
{
    const int row = GrdClotures->currentRow();
    if (row < 0 || row >= int(m_closings.size())) {
        messages::information(this, QStringLiteral("Choisissez la clôture à rouvrir."));
        return;
    }
    // A copy, because written ends in reload, which replaces the vector the row comes from.
    const closing::Closing c = m_closings[size_t(row)];
    bool ok = false;
    const QString reason = QInputDialog::getText(this, QStringLiteral("Rouvrir la caisse"),
                                                 QStringLiteral("Pourquoi rouvrir la caisse du %1 de %2 ?")
                                                     .arg(c.day.toString(QStringLiteral("dd/MM/yyyy")), c.userName),
                                                 QLineEdit::Normal, {}, &ok);
    // Cancelling and accepting an empty answer both return an empty string; ok tells them apart.
    // An empty reason that was accepted goes on to closing::reopen.
    if (!ok) return;
    written([&] { closing::reopen(m_ctx.Data, c.id, m_ctx.rt.isManager(), m_ctx.rt.CurrentUser, reason); });
}

void FrmCloture::printClick()
{
    const closing::Closing* c = chosen();
    if (!c) {
        messages::information(this, QStringLiteral("La journée n'est pas clôturée : rien à imprimer."));
        return;
    }
    closing::ClosingPrint p;
    p.closing = *c;
    try {
        BusyCursor busy;
        // The expected amounts and the movements are read for the closing's own user and day,
        // which may not be those in the window. The amounts stored at closing time travel
        // separately in p.closing.
        p.expected = closing::expectedCash(m_ctx.Data, c->user, c->day);
        p.movements = closing::movements(m_ctx.Data, c->user, c->day);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    std::unique_ptr<report::Report> r = closing::FrmRptCloture(p, documents::readCompany(m_ctx));
    previewReport(*r, m_ctx.settings(), this);
}

// Unlike printing, this also works for a day not yet closed: the current user's movements for
// EdJour are exported, under a header that has the date but no amounts.
void FrmCloture::workbookClick()
{
    const closing::Closing* c = chosen();
    const int user = c ? c->user : m_ctx.rt.CurrentUserId;
    const QDate day = c ? c->day : EdJour->date();
    fb::ResultSet rows;
    try {
        BusyCursor busy;
        rows = closing::movements(m_ctx.Data, user, day);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    QString header = QStringLiteral("Caisse du %1").arg(day.toString(QStringLiteral("dd/MM/yyyy")));
    if (c)
        header += QStringLiteral(" — %1 : attendu %2, compté %3, écart %4")
                      .arg(c->userName, formats::dinars(c->expected), formats::dinars(c->counted),
                           formats::dinars(c->difference));
    documents::exportToSpreadsheet(this, m_ctx, rows, QStringLiteral("Cloture"), header);
}
