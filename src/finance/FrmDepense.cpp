/*
 * Shows the expenses in a list that can be narrowed by family, period and vehicle, with dialogs to
 * add or change one and two printed statements. expensesConfig describes the list to ListWindow,
 * and its family and agent columns look their text up in a Names object shared with the window.
 * readNames fills that object before the first display and again after a dialog, so the columns
 * follow without rebuilding the configuration. The family box and the period strip trigger a
 * requery, while extraFilter turns their state and m_vehicle into conditions.
 */
#include "FrmDepense.h"

#include "ExpenseListings.h"
#include "FrmAjoutDepense.h"
#include "FrmTiers.h"
#include "core/DbErrors.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/Messages.h"
#include "reference/PeriodFrame.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

// The lambdas stored in the columns keep their own shared pointer to names. The tables may be
// empty at this point; readNames fills the same object later.
ListConfig expensesConfig(std::shared_ptr<FrmDepense::Names> names)
{
    ListConfig c;
    c.name = QStringLiteral("FrmDepense");
    c.caption = QStringLiteral("Dépenses");
    c.designSize = QSize(769, 506);
    // The left join keeps expenses without a matching third party, with an empty name. The alias A
    // is part of the contract: extraFilter writes its conditions against it. Highest number first.
    c.baseSql =
        QStringLiteral("  SELECT A.ID_DEPENSE, A.ID_TIERS, ID_FAMILLEDEPENSE, A.DATE_DEPENSE,\n"
                       "             A.MONTANT, A.MODE_PAY, A.BANQUE, A.CHEQUE, A.NATURE,A.ID_USER, A.ID_VEHICULE,\n"
                       "              B.ID_TIERS,B.NOM_T ,B.ADRESSE \n"
                       "             FROM DEPENSE  A LEFT JOIN TIERS B \n"
                       "             ON A.ID_TIERS = B.ID_TIERS \n"
                       "ORDER BY A.ID_DEPENSE DESC");
    c.keyField = QStringLiteral("ID_DEPENSE");
    c.nameField = QStringLiteral("ID_DEPENSE");
    // Builds a cell function from a member pointer, which picks the table, and a column, which
    // gives the key. A row with family 3 shows families.value(3); a null or unknown key shows an
    // empty cell. column is kept as a bare pointer, so pass string literals only.
    auto lookup = [names](QHash<qint64, QString> FrmDepense::Names::*table, const char* column) {
        return [names, table, column](const fb::ResultSet& rs, int row) {
            const fb::Value key = rs.value(row, QString::fromLatin1(column));
            return key.isNull() ? QString() : ((*names).*table).value(key.toInt());
        };
    };
    // The two columns with an empty field name take their text from the lookup function, not from
    // a field of the query.
    c.columns = {
        {QStringLiteral("ID_DEPENSE"), QStringLiteral("N°"), 42, true},
        {QStringLiteral("DATE_DEPENSE"), QStringLiteral("Date"), 80},
        {QStringLiteral("NOM_T"), QStringLiteral("Nom / Rais. Soc."), 154},
        {QString(), QStringLiteral("Famille"), 112, false, lookup(&FrmDepense::Names::families, "ID_FAMILLEDEPENSE")},
        {QStringLiteral("NATURE"), QStringLiteral("Nature"), 131},
        {QString(), QStringLiteral("Agent"), 115, false, lookup(&FrmDepense::Names::users, "ID_USER")},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 101},
    };
    c.countLabel = QStringLiteral(" Dépense(s)");
    c.countPanel = 0;
    c.panelWidths = {120};
    c.searchName = QStringLiteral("EdNom");
    c.searchLabel = QStringLiteral("Nom / Rais. Soc.");
    c.searchFields = {QStringLiteral("NOM_T")};
    // Two questions are returned, both naming the expense by its number.
    c.confirmations = [](const QString& number) {
        return QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer la dépense n°: ") + number +
                               QStringLiteral(" ?"),
                           QStringLiteral("Confirmez-vous la suppression définitif de la dépense n°: ") + number +
                               QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM DEPENSE WHERE ID_DEPENSE =:ID_DEPENSE");
    c.resizable = true;
    c.stretchField = QStringLiteral("NATURE");
    c.sortable = false;
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter une Dépense");
    c.updateHint = QStringLiteral("Modifier une Dépense");
    c.deleteHint = QStringLiteral("Supprimer une Dépense");
    return c;
}

} // namespace

// The Names object is created here so that the private constructor can give the same one to the
// list configuration and to m_names.
FrmDepense::FrmDepense(AppContext& ctx, QWidget* parent) : FrmDepense(ctx, parent, std::make_shared<Names>()) {}

// The base class is initialised before m_names, so expensesConfig takes its copy of the pointer
// before the move empties names.
FrmDepense::FrmDepense(AppContext& ctx, QWidget* parent, std::shared_ptr<Names> names)
    : ListWindow(ctx, expensesConfig(names), parent), m_names(std::move(names))
{
    PopupMenu1 = buildPrintMenu();
    Imprimer = addPrintButton(PopupMenu1);
    // The button is looked up by its object name among the widgets made by ListWindow. The next
    // lines use it without a test, so the name must stay the same on both sides.
    btnPath = findChild<QToolButton*>(QStringLiteral("btnPath"));
    btnPath->setToolTip(QStringLiteral("Chercher un Tiers"));
    connect(btnPath, &QToolButton::clicked, this, &FrmDepense::btnPathClick);

    auto* familyLabel = new QLabel(QStringLiteral("Famille"), this);
    familyLabel->setObjectName(QStringLiteral("Label2"));
    addToSearchStrip(familyLabel);
    DBLFamille = new LookupCombo(this, true); // opening the list clears the family: an empty close drops the filter
    DBLFamille->setObjectName(QStringLiteral("DBLFamille"));
    DBLFamille->setMinimumWidth(200);
    addToSearchStrip(DBLFamille);
    connect(DBLFamille, &LookupCombo::choiceMade, this, [this] { requery(); });
    addAboveGrid(buildPeriodStrip());
}

// The child widgets are deleted by the base class after this body, when the FrmDepense part and
// its members no longer exist for a requery to use.
FrmDepense::~FrmDepense()
{
    DBLFamille->disconnect(this); // nothing may requery while the window's children go
}

QWidget* FrmDepense::buildPeriodStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel3"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    period = new PeriodFrame(strip, row, QStringLiteral("Label3"), QStringLiteral("Label4"));
    row->addStretch(1);
    connect(period, &PeriodFrame::changed, this, [this] { requery(); });
    return strip;
}

QMenu* FrmDepense::buildPrintMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action gets its object name along with its text, so it can be found by name like the
    // other controls.
    auto item = [menu](const QString& name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    Listingdedpenses1 = item(QStringLiteral("Listingdedpenses1"), QStringLiteral("Liste de dépenses"));
    Listededpensesparfamille1 =
        item(QStringLiteral("Listededpensesparfamille1"), QStringLiteral("Liste de dépenses par famille"));
    menu->addSeparator();
    Fermer1 = item(QStringLiteral("Fermer1"), QStringLiteral("Fermer"));
    connect(Listingdedpenses1, &QAction::triggered, this, &FrmDepense::Listingdedpenses1Click);
    connect(Listededpensesparfamille1, &QAction::triggered, this, &FrmDepense::Listededpensesparfamille1Click);
    return menu;
}

void FrmDepense::showEvent(QShowEvent* event)
{
    // Runs on the first show only, and before the base class handles the event, so the lookup
    // columns have their tables by then. The flag is set first: a failed read is not repeated at
    // each show.
    if (!m_started) {
        m_started = true;
        readNames();
    }
    ListWindow::showEvent(event);
}

// Both queries finish before either table is cleared, so a database error while selecting leaves
// the former names in use. The tables are refilled in place because the column lambdas hold this
// same object.
void FrmDepense::readNames()
{
    try {
        const fb::ResultSet families = m_ctx.Data.select(
            QStringLiteral("SELECT ID_FAMILLEDEPENSE, DESIGN FROM FAMILLEDEPENSE ORDER BY DESIGN ASC"));
        const fb::ResultSet users =
            m_ctx.Data.select(QStringLiteral("SELECT ID_USER, IDENTIFIANT  FROM USERS ORDER BY IDENTIFIANT ASC"));
        m_names->families.clear();
        // A separate list for the combo box, since the hash would lose the alphabetical order of
        // the query.
        std::vector<std::pair<qint64, QString>> items;
        for (int r = 0; r < families.rowCount(); ++r) {
            const qint64 key = families.value(r, QStringLiteral("ID_FAMILLEDEPENSE")).toInt();
            const QString design = families.value(r, QStringLiteral("DESIGN")).toString();
            m_names->families.insert(key, design);
            items.emplace_back(key, design);
        }
        DBLFamille->setItems(items);
        m_names->users.clear();
        for (int r = 0; r < users.rowCount(); ++r)
            m_names->users.insert(users.value(r, QStringLiteral("ID_USER")).toInt(),
                                  users.value(r, QStringLiteral("IDENTIFIANT")).toString());
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    // The lookup cells do not belong to the query's data, so new names need a repaint to appear.
    grid->viewport()->update();
}

void FrmDepense::afterDialog()
{
    readNames(); // the dialog may have added or renamed a family
}

// Each condition is present only when its criterion is set; a negative key means no family or no
// vehicle. With family 4 chosen and m_vehicle at -1, allOf gets the period's condition, the family
// one and an empty entry. Values travel as named parameters, not in the SQL text.
std::optional<listquery::Filter> FrmDepense::extraFilter() const
{
    std::optional<listquery::Filter> family;
    if (DBLFamille->key() >= 0)
        family = listquery::Filter{QStringLiteral("A.ID_FAMILLEDEPENSE =:ID_FAMILLEDEPENSE"),
                                   {{QStringLiteral("ID_FAMILLEDEPENSE"), DBLFamille->key()}}};
    std::optional<listquery::Filter> vehicle;
    if (m_vehicle >= 0)
        vehicle = listquery::Filter{QStringLiteral("A.ID_VEHICULE = :ID_VEHICULE"),
                                    {{QStringLiteral("ID_VEHICULE"), m_vehicle}}};
    return listquery::allOf({period->condition(QStringLiteral("A.DATE_DEPENSE")), family, vehicle});
}

// Vehicle and period are set before filterOpening, so the opening filter takes them into account.
// The period is changed only when both dates are valid.
void FrmDepense::startOn(const windows::Scope& scope)
{
    m_vehicle = scope.vehicle;
    if (scope.from.isValid() && scope.to.isValid()) period->startOn(scope.from, scope.to);
    filterOpening();
    if (m_vehicle >= 0) {
        try {
            const fb::ResultSet v = m_ctx.Data.select(
                QStringLiteral("SELECT MARQUE, MODEL, MATRICULE FROM VEHICULE WHERE ID_VEHICULE = :V"),
                {{QStringLiteral("V"), m_vehicle}});
            // The columns are read by position, in the order of the SELECT. simplified closes the
            // gap left by an empty field: "X", "" and "12" give "X 12". If no vehicle is found,
            // the title stays as it was.
            if (!v.isEmpty())
                setWindowTitle(windowTitle() + QStringLiteral(" — ") +
                               (v.rows[0][0].toString() + QLatin1Char(' ') + v.rows[0][1].toString() +
                                QLatin1Char(' ') + v.rows[0][2].toString())
                                   .simplified());
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
        }
    }
}

// The list lives on the stack and exec blocks until it is closed, so it is destroyed here and not
// later by its parent. Its result is not used.
void FrmDepense::btnPathClick()
{
    FrmTiers list(m_ctx, this);
    list.T->setText(QStringLiteral("Situation"));
    list.exec();
}

std::unique_ptr<QDialog> FrmDepense::createDialog(bool adding)
{
    // Set before the dialog is built, so that both its constructor and load can already read the
    // mode.
    m_ctx.EditMode = adding ? QStringLiteral("I") : QStringLiteral("U");
    auto dialog = std::make_unique<FrmAjoutDepense>(m_ctx, this, this);
    if (adding) {
        dialog->setWindowTitle(QStringLiteral("Ajouter une Dépense"));
    } else {
        dialog->setWindowTitle(QStringLiteral("Modification dépense"));
        dialog->load(model->result(), currentRow());
    }
    return dialog;
}

// Reading the remaining rows can move the current one, so its key is noted first and located again
// after the preview. readAll must come before the copy, or the listing could hold only the rows
// fetched so far.
void FrmDepense::Listingdedpenses1Click()
{
    if (model->rowCount() == 0) return;
    const fb::Value key = current(QStringLiteral("ID_DEPENSE"));
    readAll();
    const fb::ResultSet rows = model->result(); // the list as it stands: same filters, same order
    std::unique_ptr<report::Report> listing = FrmRptListingDepense(rows, period->caption());
    previewReport(*listing, m_ctx.settings(), this);
    if (!key.isNull()) locate(key.toInt());
}

// The totals come from a query of their own that receives the dates alone: the family, vehicle and
// name filters of the list are not passed on. An empty list still stops the printing.
void FrmDepense::Listededpensesparfamille1Click()
{
    if (model->rowCount() == 0) return;
    // Left empty when the period is off, which tells expensesByFamily that there are no dates to
    // apply.
    std::optional<std::pair<QDate, QDate>> dates;
    if (period->isOn()) dates.emplace(period->start->date(), period->end->date());
    fb::ResultSet totals;
    try {
        totals = expensesByFamily(m_ctx.Data, dates);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    std::unique_ptr<report::Report> statement = FrmRptDepensefamille(totals, period->caption());
    previewReport(*statement, m_ctx.settings(), this);
}
