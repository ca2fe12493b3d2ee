/*
 * Lists the charges of a returned contract in an editable grid, proposes them from the facts of
 * the return and the rates, and saves them. The grid itself holds the working data: show() fills
 * it from charges, and lines() reads them back for the total, a new proposal or the save. The kind
 * and the fine's id travel as hidden data on the first cell of a row. m_filling must be set while
 * rows are filled by code, as the total would otherwise be computed on incomplete rows.
 */
#include "FrmFrais.h"

#include "Condition.h"
#include "core/DbErrors.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Label is the first column after the kind, where the filling loops start; Columns, kept last, is
// the number of columns (5).
enum Column { Kind, Label, Quantity, Price, Amount, Columns };

// Puts the figures behind the proposal on one line. The tank and fuel, and the count of new marks,
// are always given; the planned return and the extra kilometres appear only when there are some. A
// tank of 0 litres counts as not filled in.
QString facts(const charges::ReturnFacts& f)
{
    QStringList parts;
    parts << (f.tankLitres > 0 ? QStringLiteral("Réservoir %1 l (%2)").arg(f.tankLitres).arg(f.energy)
                               : QStringLiteral("Capacité du réservoir non renseignée (fiche du véhicule)"));
    parts << QStringLiteral("carburant au départ %1, au retour %2")
                 .arg(condition::fuelText(f.fuelOut), condition::fuelText(f.fuelBack));
    parts << QStringLiteral("%1 marque(s) nouvelle(s) au retour").arg(f.newMarks);
    if (f.planned.isValid())
        parts << QStringLiteral("retour prévu le %1").arg(f.planned.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (f.kmExtra > Money()) parts << QStringLiteral("%1 km au-delà du forfait").arg(f.kmExtra.toDisplayString(0));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// Builds the grid, then reads the facts, rates and stored charges. Nothing is written before
// saveClick(), even when a proposal is shown on opening.
FrmFrais::FrmFrais(AppContext& ctx, qint64 contract, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_contract(contract)
{
    setObjectName(QStringLiteral("FrmFrais"));
    setWindowTitle(QStringLiteral("Frais après le retour"));
    resize(820, 420);

    LFaits = new QLabel(this);
    LFaits->setObjectName(QStringLiteral("LFaits"));
    LFaits->setWordWrap(true);
    EdRendu = new QDateTimeEdit(this);
    EdRendu->setObjectName(QStringLiteral("EdRendu"));
    EdRendu->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    EdRendu->setCalendarPopup(true);
    EdRendu->setAccessibleName(QStringLiteral("Rendu le"));

    GrdFrais = new QTableWidget(0, Columns, this);
    GrdFrais->setObjectName(QStringLiteral("GrdFrais"));
    GrdFrais->setHorizontalHeaderLabels({QStringLiteral("Genre"), QStringLiteral("Libellé"), QStringLiteral("Quantité"),
                                         QStringLiteral("Prix (DA)"), QStringLiteral("Montant (DA)")});
    GrdFrais->setAccessibleName(QStringLiteral("Frais du contrat"));
    // Tab leaves the grid for the next control and does not walk through the cells.
    GrdFrais->setTabKeyNavigation(false);
    GrdFrais->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdFrais->verticalHeader()->setVisible(false);
    GrdFrais->horizontalHeader()->setSectionResizeMode(Label, QHeaderView::Stretch);
    LTotal = new QLabel(this);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    QFont bold = LTotal->font();
    bold.setBold(true);
    LTotal->setFont(bold);

    BtnProposer = dialogButton(this, QStringLiteral("BtnProposer"), QStringLiteral("Proposer les frais"),
                               QStyle::SP_BrowserReload);
    BtnAjoutFrais = dialogButton(this, QStringLiteral("BtnAjoutFrais"), QStringLiteral("Ajouter un frais"),
                                 QStyle::SP_FileDialogNewFolder);
    BtnSupprFrais =
        dialogButton(this, QStringLiteral("BtnSupprFrais"), QStringLiteral("Supprimer le frais"), QStyle::SP_TrashIcon);
    BtnEnregistrer = dialogButton(this, QStringLiteral("BtnEnregistrer"), QStringLiteral("Enregistrer"),
                                  QStyle::SP_DialogSaveButton);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);

    auto* when = new QHBoxLayout;
    auto* renduLabel = new QLabel(QStringLiteral("Rendu le"), this);
    renduLabel->setBuddy(EdRendu);
    when->addWidget(renduLabel);
    when->addWidget(EdRendu);
    when->addWidget(BtnProposer);
    when->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnAjoutFrais);
    buttons->addWidget(BtnSupprFrais);
    buttons->addStretch(1);
    buttons->addWidget(BtnEnregistrer);
    buttons->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addWidget(LFaits);
    v->addLayout(when);
    v->addWidget(GrdFrais, 1);
    v->addWidget(LTotal);
    v->addLayout(buttons);

    connect(BtnProposer, &QPushButton::clicked, this, &FrmFrais::proposeClick);
    connect(BtnAjoutFrais, &QPushButton::clicked, this, [this] {
        const int row = GrdFrais->rowCount();
        // Setting a cell makes the table send itemChanged. Without the flag, the total would be
        // computed while the new row still lacks cells.
        m_filling = true;
        GrdFrais->insertRow(row);
        auto* kind = new QTableWidgetItem(charges::kindText(charges::Other));
        // The kind is read back from this hidden value, not from the text shown. No fine's id is
        // set, so lines() reads 0 for it.
        kind->setData(Qt::UserRole, int(charges::Other));
        kind->setFlags(kind->flags() & ~Qt::ItemIsEditable);
        GrdFrais->setItem(row, Kind, kind);
        for (int c = Label; c < Columns; ++c)
            GrdFrais->setItem(row, c, new QTableWidgetItem);
        m_filling = false;
        GrdFrais->setCurrentCell(row, Label);
        GrdFrais->editItem(GrdFrais->item(row, Label));
    });
    connect(BtnSupprFrais, &QPushButton::clicked, this, [this] {
        const int row = GrdFrais->currentRow();
        if (row < 0) return;
        // A fine is managed in its own window, so its row cannot be removed here, just as show()
        // makes its cells read-only.
        if (GrdFrais->item(row, Kind)->data(Qt::UserRole).toInt() == charges::Fine) {
            messages::information(this, QStringLiteral("Une amende se retire dans la fenêtre des amendes."));
            return;
        }
        GrdFrais->removeRow(row);
        // Removing a row does not send itemChanged, so the total has to be refreshed by hand.
        showTotal();
    });
    connect(GrdFrais, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling) showTotal();
    });
    connect(BtnEnregistrer, &QPushButton::clicked, this, &FrmFrais::saveClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::reject);
    accessible::nameWhenShown(this);

    try {
        BusyCursor busy;
        m_facts = charges::readFacts(ctx.Data, contract);
        m_rates = charges::readRates(ctx.Data);
        const std::vector<charges::Charge> stored = charges::ofContract(ctx.Data, contract);
        // Without a recorded return, the present moment is offered, and the proposal below is
        // computed with it.
        EdRendu->setDateTime(m_facts.back.isValid() ? m_facts.back : QDateTime::currentDateTime());
        LFaits->setText(facts(m_facts));
        // Fines do not count as charges already entered: a contract with one stored fine, or with
        // nothing, still gets a proposal. One stored fuel charge is enough to show the stored
        // lines alone, so that saved charges are not proposed a second time.
        const bool proposed = std::none_of(stored.begin(), stored.end(),
                                           [](const charges::Charge& c) { return c.kind != charges::Fine; });
        if (proposed) {
            std::vector<charges::Charge> all = stored;
            charges::ReturnFacts f = m_facts;
            f.back = EdRendu->dateTime();
            for (const charges::Charge& c : charges::propose(f, m_rates))
                all.push_back(c);
            show(all);
        } else {
            show(stored);
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        // After a failed read the grid does not show the contract's charges, so saving it could
        // replace them with a wrong list; a proposal would also lack its facts or rates.
        BtnEnregistrer->setEnabled(false);
        BtnProposer->setEnabled(false);
    }
}

// Replaces the whole grid. The row count is set first, so rows exist without cells until the loop
// reaches them; lines() reads the kind cell without testing for null, and m_filling keeps it from
// running before the end.
void FrmFrais::show(const std::vector<charges::Charge>& lines)
{
    m_filling = true;
    GrdFrais->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const charges::Charge& c = lines[size_t(r)];
        auto* kind = new QTableWidgetItem(charges::kindText(c.kind));
        kind->setData(Qt::UserRole, c.kind);
        kind->setData(Qt::UserRole + 1, c.fine);
        kind->setFlags(kind->flags() & ~Qt::ItemIsEditable);
        GrdFrais->setItem(r, Kind, kind);
        const QString cells[] = {c.label, c.quantity.toDisplayString(2), c.price.toDisplayString(2),
                                 c.amount.toDisplayString(2)};
        for (int col = Label; col < Columns; ++col) {
            // The texts start at the label, hence the shift: column 2, the quantity, takes
            // cells[1].
            auto* item = new QTableWidgetItem(cells[col - Label]);
            if (col != Label) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c.kind == charges::Fine) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            GrdFrais->setItem(r, col, item);
        }
    }
    m_filling = false;
    showTotal();
}

// Reads the grid back into charges. At the first number that cannot be read it returns an empty
// list and fills problem; since an empty grid gives an empty list too, callers must look at
// problem to tell them apart.
std::vector<charges::Charge> FrmFrais::lines(QString* problem) const
{
    std::vector<charges::Charge> out;
    // A decimal comma is read as the point the grid shows.
    auto text = [this](int r, int c) {
        return GrdFrais->item(r, c) ? GrdFrais->item(r, c)->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'))
                                    : QString();
    };
    for (int r = 0; r < GrdFrais->rowCount(); ++r) {
        charges::Charge c;
        c.kind = GrdFrais->item(r, Kind)->data(Qt::UserRole).toInt();
        c.fine = GrdFrais->item(r, Kind)->data(Qt::UserRole + 1).toLongLong();
        c.label = text(r, Label);
        // An empty quantity counts as 1 and an empty price as 0, while the amount has no such
        // default. The amount is taken as typed and is not computed from the other two: "1250,5"
        // is read as 1250.5.
        const std::optional<Money> quantity =
            Money::parse(text(r, Quantity).isEmpty() ? QStringLiteral("1") : text(r, Quantity));
        const std::optional<Money> price =
            Money::parse(text(r, Price).isEmpty() ? QStringLiteral("0") : text(r, Price));
        const std::optional<Money> amount = Money::parse(text(r, Amount));
        if (!quantity || !price || !amount) {
            if (problem)
                *problem = QStringLiteral("Ligne %1 : la quantité, le prix et le montant doivent être des nombres "
                                          "(par exemple 1 250.00).")
                               .arg(r + 1);
            return {};
        }
        c.quantity = *quantity;
        c.price = *price;
        c.amount = *amount;
        out.push_back(c);
    }
    return out;
}

// A line that cannot be read replaces the total with its message, so a sum that leaves out charges
// is never displayed as the total.
void FrmFrais::showTotal()
{
    QString problem;
    Money total;
    for (const charges::Charge& c : lines(&problem))
        total += c.amount;
    LTotal->setText(problem.isEmpty() ? QStringLiteral("Total des frais : %1 DA").arg(total.toDisplayString(2))
                                      : problem);
}

void FrmFrais::proposeClick()
{
    // The proposal replaces the lines typed here, but never a fine's.
    QString problem;
    std::vector<charges::Charge> kept;
    for (const charges::Charge& c : lines(&problem))
        if (c.kind == charges::Fine) kept.push_back(c);
    // Works on a copy with the date now in the field, so m_facts stays as read and another date
    // can be tried from the same facts.
    charges::ReturnFacts f = m_facts;
    f.back = EdRendu->dateTime();
    const std::vector<charges::Charge> proposed = charges::propose(f, m_rates);
    kept.insert(kept.end(), proposed.begin(), proposed.end());
    // The fines come first and the proposed charges after them; all of it is still unsaved.
    show(kept);
    if (proposed.empty())
        messages::information(this, QStringLiteral("Rien à proposer : ni carburant manquant, ni marque nouvelle, ni "
                                                   "retard, ni kilomètre au-delà du forfait (ou leurs prix ne sont "
                                                   "pas renseignés dans les paramètres)."));
}

// Hands the complete list to write(), fines included with their ids. The test on problem comes
// first, because the list is empty after an unreadable number and must not be taken for a contract
// without charges.
void FrmFrais::saveClick()
{
    QString problem;
    const std::vector<charges::Charge> typed = lines(&problem);
    if (!problem.isEmpty()) {
        messages::information(this, problem);
        return;
    }
    try {
        BusyCursor busy;
        charges::write(m_ctx.Data, m_contract, typed);
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    // The dialog closes only once the commit succeeds; otherwise it stays open with the lines as
    // typed.
    if (m_ctx.CommitChanges(this)) accept();
}
