/*
 * Shows rental contracts as a filtered, coloured list and opens from the current row what concerns
 * that contract: its dialog, condition sheets, payments, charges, signatures and prints. The
 * generic list window is driven by a configuration built before it, while this class supplies the
 * filter, the colours and the dialog. Vehicles are not joined in the contracts query; they are
 * read into a hash shared by the window, the vehicle column and the prints, so it has to be filled
 * before captions can appear. The payment, charge and condition windows are given the contract's
 * key, and the list then finds its place again. Single-contract prints pass through one function
 * that takes the layout as a parameter.
 */
#include "FrmLocation.h"

#include "FrmSignature.h"

#include "Condition.h"
#include "ContractDocuments.h"
#include "FrmAjoutLocation.h"
#include "FrmEtatVehicule.h"
#include "FrmFrais.h"
#include "core/DbErrors.h"
#include "core/Owed.h"
#include "finance/FrmEncaissement.h"
#include "finance/Receipts.h"
#include "platform/report/FrmPreview.h"
#include "platform/report/Report.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"
#include "reference/FrmClient.h"
#include "reference/PeriodFrame.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>

namespace {

// One wording for the places that read a contract again by its key and find no row: the dialog,
// the prints with sheets and openContract.
QString contractGoneText()
{
    return QStringLiteral("Ce contrat n'existe plus : il a été supprimé sur un autre poste.");
}

// The contracts with their customer, as the list and the contract dialog read them.
const QString ContractsSelect =
    QStringLiteral("SELECT A.ID_LOCATION, A.ID_CLIENT, A.ID_VEHICULE, A.DATE_LOCATION, A.NO_LOCATION, A.DATE_DEPART, "
                   "A.HEURE_DEPART, A.DATE_RETOUR, A.KM_DEPART, A.KM_ARRIVEE, A.KM_AUTORISE, A.TVA, A.MONTANT_TVA, "
                   "A.MONTANT_TTC, A.HEURE_RETOUR, A.NBRE_JOUR, A.CAUTION, A.TARIF, A.MONTANT_HT, A.TIMBRE, A.MODE, "
                   "A.BANQUE, A.CHEQUE, A.SUPPLIMENT, A.KM_PLUS, A.PRIXKM_PLUS, A.TOTAL_KMAUTORISE, A.RESTITUER, "
                   "A.REGLER, B.NOM_CLIENT, B.ADRESSE_CLIENT, B.RC, B.NIF, B.ART, B.NIS, ") +
    owed::remainingSql(QStringLiteral("A")) +
    QStringLiteral(" AS RESTE\nFROM LOCATION A LEFT JOIN CLIENT B ON A.ID_CLIENT=B.ID_CLIENT\n");

// Serves as row colour and legend colour, and textColour compares against it to detect a red row,
// so the three uses have to keep sharing this constant.
const QColor Late(Qt::red);
const QColor InProgress(255, 165, 74);
// For the legend only. The rows use the lighter InProgress, so a change of shade has to be made in
// both constants.
const QColor LegendInProgress(255, 128, 0);

// Takes the hash by shared pointer because the vehicle column's function keeps its own copy of
// that pointer. The hash is still empty at this point; readVehicles fills it later, and the column
// then finds the captions without the configuration being rebuilt.
ListConfig contractsConfig(std::shared_ptr<QHash<qint64, FrmLocation::Vehicle>> vehicles)
{
    ListConfig c;
    c.name = QStringLiteral("FrmLocation");
    c.caption = QStringLiteral("Locations");
    c.designSize = QSize(1000, 531);
    // ContractsSelect ends with a line break and has no WHERE or ORDER BY, so the list can append
    // its order here and the single-contract reads can append a condition on the key.
    c.baseSql = ContractsSelect + QStringLiteral("ORDER BY A.NO_LOCATION DESC");
    c.keyField = QStringLiteral("ID_LOCATION");
    c.nameField = QStringLiteral("NO_LOCATION");
    // A contract without a vehicle, or with one that is not in the hash, gives an empty cell. Both
    // cases end on cend(), which must be tested before the iterator is used.
    auto vehicle = [vehicles](const fb::ResultSet& rs, int row) {
        const fb::Value key = rs.value(row, QStringLiteral("ID_VEHICULE"));
        const auto it = key.isNull() ? vehicles->cend() : vehicles->constFind(key.toInt());
        return it == vehicles->cend() ? QString() : it->caption();
    };
    // RESTE is worked out by the query through owed::remainingSql and is not a stored column of
    // LOCATION; only its formatting as money happens here.
    auto remaining = [](const fb::ResultSet& rs, int row) {
        return rs.value(row, QStringLiteral("RESTE")).toMoney().toDisplayString();
    };
    // Only the value 1 counts as paid. textColour applies the same test, so the word and its
    // colour agree.
    auto paid = [](const fb::ResultSet& rs, int row) {
        return rs.value(row, QStringLiteral("REGLER")).toInt() == 1 ? QStringLiteral("Oui") : QStringLiteral("Non");
    };
    // The columns with an empty field name get their text from the function at the end of their
    // entry. textColour recognises the paid column by its title "Réglé", so renaming that title
    // here without changing it there would lose the green and red text.
    c.columns = {
        {QStringLiteral("NO_LOCATION"), QStringLiteral("N°"), 36},
        {QStringLiteral("DATE_LOCATION"), QStringLiteral("Date"), 69},
        {QStringLiteral("NOM_CLIENT"), QStringLiteral("Client"), 150},
        {QString(), QStringLiteral("Véhicule"), 153, false, vehicle},
        {QStringLiteral("DATE_DEPART"), QStringLiteral("Date départ"), 66},
        {QStringLiteral("DATE_RETOUR"), QStringLiteral("Date retour"), 66},
        {QStringLiteral("NBRE_JOUR"), QStringLiteral("Jours"), 34, true},
        {QStringLiteral("TARIF"), QStringLiteral("Tarif"), 65},
        {QString(), QStringLiteral("Réglé"), 48, false, paid},
        {QStringLiteral("MONTANT_HT"), QStringLiteral("Total H.T"), 85},
        {QStringLiteral("MONTANT_TVA"), QStringLiteral("Total T.V.A"), 81},
        {QStringLiteral("TIMBRE"), QStringLiteral("Timbre"), 50},
        {QStringLiteral("MONTANT_TTC"), QStringLiteral("Total T.T.C"), 90},
        {QString(), QStringLiteral("Reste à payer"), 90, false, remaining},
    };
    c.countLabel = QStringLiteral(" Location(s)");
    c.countPanel = 0;
    c.panelWidths = {200};
    c.searchName = QStringLiteral("EdNom");
    c.searchLabel = QStringLiteral("Client");
    c.searchFields = {QStringLiteral("NOM_CLIENT")};
    // Two questions built around the contract number. The first speaks of the rental and the
    // second of the reservation, but both concern the same deletion.
    c.confirmations = [](const QString& number) {
        return QStringList{
            QStringLiteral("Etes-vous sûr de vouloir Annuler la Location n° :\n") + number + QStringLiteral(" ?"),
            QStringLiteral("Confirmez-vous l'annulation de la réservation n° :\n") + number + QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM LOCATION WHERE ID_LOCATION=:ID_LOCATION");
    // The contract and charge modules supply their own statements for what goes with a contract,
    // so a new dependent table is handled there and not in this window.
    c.deleteAlso = contracts::deleteWithContract() + charges::deleteWithContract();
    // Money received or given back, or a fine, stays tied to its contract.
    c.dependentQueries = {QStringLiteral("SELECT ID_LOCATION FROM RECU WHERE ID_LOCATION = :ID_LOCATION"),
                          QStringLiteral("SELECT ID_LOCATION FROM AMENDE WHERE ID_LOCATION = :ID_LOCATION")};
    c.refusedText = QStringLiteral("Suppression impossible : des sommes ont été reçues ou rendues, ou une amende "
                                   "est imputée, sur la location n° :");
    c.resizable = true;
    c.stretchField = QStringLiteral("NOM_CLIENT");
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter une location");
    c.updateHint = QStringLiteral("Modifier une location");
    c.deleteHint = QStringLiteral("Supprimer une location");
    return c;
}

} // namespace

// The hash is created here, before delegating, because the base class needs a configuration that
// refers to it and bases are constructed before the member m_vehicles exists.
FrmLocation::FrmLocation(AppContext& ctx, QWidget* parent)
    : FrmLocation(ctx, parent, std::make_shared<QHash<qint64, Vehicle>>())
{
}

// The base is initialised first, so contractsConfig copies the pointer before std::move hands it
// to the member. Both then own the same hash, which is what lets readVehicles update the grid's
// captions.
FrmLocation::FrmLocation(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, Vehicle>> vehicles)
    : ListWindow(ctx, contractsConfig(vehicles), parent), m_vehicles(std::move(vehicles))
{
    closeButton->setToolTip(QStringLiteral("Fermer"));
    // The menu has to exist before the print button, which receives it as an argument.
    PopupMenu1 = buildPrintMenu();
    Imprimer = addPrintButton(PopupMenu1);
    // The car's condition at departure and at return, for the current contract.
    BtnEtatDepart = addToolButton(QStringLiteral("BtnEtatDepart"), QStringLiteral("État départ"),
                                  QStringLiteral("État du véhicule au départ : carburant, marques, photos (Ctrl+D)"),
                                  style()->standardIcon(QStyle::SP_ArrowUp));
    BtnEtatRetour = addToolButton(QStringLiteral("BtnEtatRetour"), QStringLiteral("État retour"),
                                  QStringLiteral("État du véhicule au retour et retenue sur la caution (Ctrl+R)"),
                                  style()->standardIcon(QStyle::SP_ArrowDown));
    // The contract's money at the counter: what remains, its receipts, a payment or the deposit.
    BtnEncaisser = addToolButton(QStringLiteral("BtnEncaisser"), QStringLiteral("Encaisser"),
                                 QStringLiteral("Paiements, caution et reçus du contrat (Ctrl+E)"),
                                 style()->standardIcon(QStyle::SP_DialogApplyButton));
    // What the return costs beyond the rental: fuel, damage, lateness, kilometres.
    BtnFrais = addToolButton(QStringLiteral("BtnFrais"), QStringLiteral("Frais"),
                             QStringLiteral("Frais après le retour : carburant, dégâts, retard, kilomètres (Ctrl+K)"),
                             style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BtnSigner = addToolButton(QStringLiteral("BtnSigner"), QStringLiteral("Signer"),
                              QStringLiteral("Faire signer le client : contrat, fiche de départ, fiche de retour"),
                              style()->standardIcon(QStyle::SP_DialogYesButton));
    MenuSigner = new QMenu(this);
    MenuSigner->setObjectName(QStringLiteral("MenuSigner"));
    // Each action keeps its kind by value, since this function's parameters are gone when the
    // action is triggered. The contract is not captured: signCurrent reads the current row at that
    // moment.
    auto signing = [this](const char* name, const QString& text, signatures::Kind kind) {
        QAction* a = MenuSigner->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, kind] { signCurrent(kind); });
        return a;
    };
    SignerContrat1 = signing("SignerContrat1", QStringLiteral("Le contrat"), signatures::Kind::Contract);
    SignerDepart1 = signing("SignerDepart1", QStringLiteral("La fiche de départ"), signatures::Kind::Departure);
    SignerRetour1 =
        signing("SignerRetour1", QStringLiteral("La fiche de retour et la caution retenue"), signatures::Kind::Return);
    connect(BtnSigner, &QToolButton::clicked, this, [this] {
        // No menu opens without a current contract, because the next step reads that row to decide
        // whether the return sheet can be signed.
        if (model->rowCount() == 0 || currentRow() < 0) return;
        // A return sheet is signed once the car is back.
        SignerRetour1->setEnabled(current(QStringLiteral("RESTITUER")).toInt() == 1);
        // The point (0, height) is the button's lower left corner. It is converted to screen
        // coordinates because popup expects them, so the menu drops just under the button.
        MenuSigner->popup(BtnSigner->mapToGlobal(QPoint(0, BtnSigner->height())));
    });
    connect(BtnFrais, &QToolButton::clicked, this, &FrmLocation::openCharges);
    // The shortcut clicks the button and does not call the slot directly, so a disabled button
    // also disables its key. The other shortcuts in this constructor work the same way.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this), &QShortcut::activated, BtnFrais,
            &QToolButton::click);
    connect(BtnEncaisser, &QToolButton::clicked, this, &FrmLocation::openCounter);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, BtnEncaisser,
            &QToolButton::click);
    connect(BtnEtatDepart, &QToolButton::clicked, this, [this] { openSheet(condition::Moment::Departure); });
    connect(BtnEtatRetour, &QToolButton::clicked, this, [this] { openSheet(condition::Moment::Return); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this), &QShortcut::activated, BtnEtatDepart,
            &QToolButton::click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this), &QShortcut::activated, BtnEtatRetour,
            &QToolButton::click);
    // Found by object name among the widgets the base window has created. The name must match the
    // base's, since the pointer is used on the next line without a test.
    btnPath = findChild<QToolButton*>(QStringLiteral("btnPath"));
    btnPath->setToolTip(QStringLiteral("Chercher un client"));
    connect(btnPath, &QToolButton::clicked, this, &FrmLocation::btnPathClick);
    // The filter widgets must be in place before the first query, because extraFilter reads both
    // the period and the vehicle combo.
    addAboveGrid(buildFilters());
    // Thirteen columns at their set widths: the grid's compact font keeps numbers and dates whole.
    QFont compact(report::familyFor(QStringLiteral("Tahoma")));
    compact.setPointSize(8);
    grid->setFont(compact);
    grid->horizontalHeader()->setFont(compact);
    // Row height follows the font's real height on this screen: a font 13 pixels high gives rows
    // of 19 pixels.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(compact).height() + 6);
}

// Qt deletes the child widgets after this body has run and this class's own members are destroyed.
// A choice signalled by the combo at that stage would call requery on a window that is partly
// gone.
FrmLocation::~FrmLocation()
{
    DblVehicule->disconnect(this); // nothing may requery while the window's children go
}

// Builds the strip above the grid and sets the members that the filter depends on. The period
// frame owns its widgets' creation; the window only keeps pointers to them under its own names. A
// change of period or of vehicle runs the query again.
QWidget* FrmLocation::buildFilters()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PanelFiltre"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    period = new PeriodFrame(strip, row, QStringLiteral("Label9"), QStringLiteral("Label10"));
    SpeedButton1 = period->toggle;
    Label9 = period->fromLabel;
    Label10 = period->toLabel;
    Datedebut = period->start;
    Datefin = period->end;
    Label2 = new QLabel(QStringLiteral("Véhicule"), strip);
    Label2->setObjectName(QStringLiteral("Label2"));
    DblVehicule = new LookupCombo(strip, true);
    DblVehicule->setObjectName(QStringLiteral("DblVehicule"));
    DblVehicule->setMinimumWidth(200);
    // Sized by a length, not by measuring each of the fleet's entries when the window opens.
    DblVehicule->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DblVehicule->setMinimumContentsLength(24);
    row->addSpacing(12);
    row->addWidget(Label2);
    row->addWidget(DblVehicule);
    row->addStretch(1);
    // The key repeats the choices made in stateColour: returned, in progress, late. A state added
    // there needs its entry here.
    row->addWidget(colourKey(strip, QStringLiteral("Restitués"), Qt::white));
    row->addWidget(colourKey(strip, QStringLiteral("En cours"), LegendInProgress));
    row->addWidget(colourKey(strip, QStringLiteral("En retard"), Late));

    connect(period, &PeriodFrame::changed, this, [this] { requery(); });
    connect(DblVehicule, &LookupCombo::choiceMade, this, [this] { requery(); });
    return strip;
}

// Builds the menu with the window as parent, so Qt frees it with the window. The lambda gives an
// action its object name along with its text, which lets it be found by findChild.
QMenu* FrmLocation::buildPrintMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [](QMenu* m, const QString& name, const QString& text) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        return a;
    };
    Contratdelocation1 = menu->addMenu(QStringLiteral("Contrat de location"));
    Contratdelocation1->setObjectName(QStringLiteral("Contratdelocation1"));
    Modelavecconditions1 =
        item(Contratdelocation1, QStringLiteral("Modelavecconditions1"), QStringLiteral("Model avec conditions"));
    Model21 = item(Contratdelocation1, QStringLiteral("Model21"), QStringLiteral("Model 2"));
    Model21->setVisible(false); // a layout made for one other agency
    Modelsansconditions1 =
        item(Contratdelocation1, QStringLiteral("Modelsansconditions1"), QStringLiteral("Model sans conditions"));
    Bondelivraison1 = item(menu, QStringLiteral("Bondelivraison1"), QStringLiteral("Bon de livraison"));
    Facture1 = item(menu, QStringLiteral("Facture1"), QStringLiteral("Facture"));
    Fichedescriptive1 = item(menu, QStringLiteral("Fichedescriptive1"), QStringLiteral("Fiche déscriptive"));
    Ficheretour1 = item(menu, QStringLiteral("Ficheretour1"), QStringLiteral("Fiche de retour"));
    Listedeslocations1 = item(menu, QStringLiteral("Listedeslocations1"), QStringLiteral("Liste des locations"));
    menu->addSeparator();
    Fermer1 = item(menu, QStringLiteral("Fermer1"), QStringLiteral("Fermer"));
    connect(Modelavecconditions1, &QAction::triggered, this, &FrmLocation::Modelavecconditions1Click);
    connect(Modelsansconditions1, &QAction::triggered, this, &FrmLocation::Modelsansconditions1Click);
    connect(Fichedescriptive1, &QAction::triggered, this, &FrmLocation::Fichedescriptive1Click);
    connect(Ficheretour1, &QAction::triggered, this, &FrmLocation::Ficheretour1Click);
    connect(Facture1, &QAction::triggered, this, &FrmLocation::Facture1Click);
    connect(Bondelivraison1, &QAction::triggered, this, &FrmLocation::Bondelivraison1Click);
    connect(Listedeslocations1, &QAction::triggered, this, &FrmLocation::Listedeslocations1Click);
    return menu;
}

void FrmLocation::showEvent(QShowEvent* event)
{
    // The flag makes the vehicle read happen once, however often the window is hidden and shown.
    // It comes before the base's handling so that captions are there when the list appears.
    if (!m_started) {
        m_started = true;
        readVehicles();
    }
    ListWindow::showEvent(event);
}

// Opens the list already narrowed to a vehicle, a period or both. A negative vehicle means no
// choice, and the period is applied only when both dates are valid: a start without an end is
// ignored.
void FrmLocation::startOn(const windows::Scope& scope)
{
    // Setting the flag first keeps showEvent from reading the vehicles a second time, which would
    // refill the combo after its key has been chosen. The read itself must come before setKey, as
    // the combo needs its entries.
    m_started = true;
    readVehicles();
    if (scope.vehicle >= 0) DblVehicule->setKey(scope.vehicle);
    if (scope.from.isValid() && scope.to.isValid()) period->startOn(scope.from, scope.to);
    filterOpening();
}

// Refreshes the captions of the grid, the vehicle data of the prints and the combo's entries from
// a single query, so the three agree.
void FrmLocation::readVehicles()
{
    try {
        const fb::ResultSet rs = m_ctx.Data.select(
            QStringLiteral("SELECT ID_VEHICULE, PRIX_KMP, MARQUE, MATRICULE,MODEL,MARQUE ||' - '||MODEL AS "
                           "CONCATENATION, POLICE, CHASSIS FROM VEHICULE"));
        // Reached only when the select has succeeded, so a failed query leaves the earlier
        // vehicles in use. The hash is emptied and not replaced, because the vehicle column holds
        // a pointer to this same object.
        m_vehicles->clear();
        std::vector<std::pair<qint64, QString>> items;
        for (int r = 0; r < rs.rowCount(); ++r) {
            // The values are matched to the fields of Vehicle by position: make, model, plate,
            // policy, chassis, price per kilometre. Plate, policy and chassis are all text, so a
            // swap would compile and print wrongly.
            Vehicle v{
                rs.value(r, QStringLiteral("MARQUE")).toString(),    rs.value(r, QStringLiteral("MODEL")).toString(),
                rs.value(r, QStringLiteral("MATRICULE")).toString(), rs.value(r, QStringLiteral("POLICE")).toString(),
                rs.value(r, QStringLiteral("CHASSIS")).toString(),   rs.value(r, QStringLiteral("PRIX_KMP"))};
            const qint64 key = rs.value(r, QStringLiteral("ID_VEHICULE")).toInt();
            m_vehicles->insert(key, v);
            items.emplace_back(key, rs.value(r, QStringLiteral("CONCATENATION")).toString());
        }
        DblVehicule->setItems(items);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    // The contract rows have not changed, but their vehicle captions may have, so a repaint is
    // enough and no new contracts query is needed.
    grid->viewport()->update();
}

// Reads the vehicles again after a dialog, so that captions and printed plates or prices do not
// stay as they were when the window opened.
void FrmLocation::afterDialog()
{
    readVehicles();
}

void FrmLocation::btnPathClick()
{
    FrmClient list(m_ctx, this);
    list.T->setText(QStringLiteral("Location"));
    list.exec();
}

// A negative key in the combo means no vehicle is chosen and leaves that part empty. With vehicle
// 7 chosen, the condition on A.ID_VEHICULE carries 7 as a named parameter and is combined with the
// period's condition on the contract date. The prefix A is the alias given to LOCATION in
// ContractsSelect.
std::optional<listquery::Filter> FrmLocation::extraFilter() const
{
    std::optional<listquery::Filter> vehicle;
    if (DblVehicule->key() >= 0)
        vehicle = listquery::Filter{QStringLiteral("A.ID_VEHICULE=:ID_VEHICULE"),
                                    {{QStringLiteral("ID_VEHICULE"), DblVehicule->key()}}};
    return listquery::allOf({period->condition(QStringLiteral("A.DATE_LOCATION")), vehicle});
}

std::optional<QColor> FrmLocation::stateColour(int row) const
{
    const fb::ResultSet& rs = model->result();
    // Tested before the date, so a contract whose car is back is not shown as late however old its
    // return date is.
    if (rs.value(row, QStringLiteral("RESTITUER")).toInt() == 1) return std::nullopt; // banded
    // The comparison is strict: a car due on 10 May is still in progress on that day and turns
    // late on 11 May. A contract with no valid return date stays in progress.
    const QDate due = rs.value(row, QStringLiteral("DATE_RETOUR")).toDate();
    return due.isValid() && QDate::currentDate() > due ? Late : InProgress;
}

// Colours the paid column alone: green when paid, otherwise red, or white on a late row. A
// returned contract has no row colour, and an empty optional is not equal to Late, so an unpaid
// one gets red text.
std::optional<QColor> FrmLocation::textColour(int row, int column) const
{
    if (config().columns[size_t(column)].title != QStringLiteral("Réglé")) return std::nullopt;
    if (model->result().value(row, QStringLiteral("REGLER")).toInt() == 1) return QColor(0, 128, 0);
    // Red on a late contract's red row could not be read: white there.
    return stateColour(row) == Late ? QColor(Qt::white) : QColor(Qt::red);
}

// Returns a prepared dialog, or null when the contract could not be read or is gone; the user has
// then already been told why.
std::unique_ptr<QDialog> FrmLocation::createDialog(bool adding)
{
    // "I" stands for adding and "U" for changing. It is set before the dialog is constructed,
    // because the dialog works with this same context.
    m_ctx.EditMode = adding ? QStringLiteral("I") : QStringLiteral("U");
    auto dialog = std::make_unique<FrmAjoutLocation>(m_ctx, this, this);
    if (adding) {
        dialog->prepareAdd();
        return dialog;
    }
    // The contract as it is stored now: the list may show a row changed or deleted elsewhere since.
    fb::ResultSet rs;
    try {
        rs = m_ctx.Data.select(ContractsSelect + QStringLiteral("WHERE A.ID_LOCATION = :ID"),
                               {{QStringLiteral("ID"), current(QStringLiteral("ID_LOCATION"))}});
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return nullptr;
    }
    // The list still shows a row that is no longer stored, so it is refreshed as well as the
    // message being shown.
    if (rs.isEmpty()) {
        messages::information(this, contractGoneText());
        refresh();
        return nullptr;
    }
    dialog->prepareModify(rs, 0);
    return dialog;
}

// Copies the list's rows and adds the vehicle data that the contracts query does not select. The
// 36 columns of ContractsSelect become 41: four texts and the price per kilometre. The model's own
// result is left untouched.
fb::ResultSet FrmLocation::printableRows(bool currentOnly) const
{
    const fb::ResultSet& shown = model->result();
    fb::ResultSet out;
    out.columns = shown.columns;
    auto textColumn = [](const char* name) {
        fb::Column c;
        c.name = QString::fromLatin1(name);
        c.type = fb::Column::Type::Text;
        return c;
    };
    for (const char* name : {"VEHICULE", "MATRICULE", "chassis", "POLICE"})
        out.columns.push_back(textColumn(name));
    fb::Column price = textColumn("PRIX_KMP");
    price.type = fb::Column::Type::Decimal;
    // In Firebird's convention a scale of -2 means two decimals.
    price.scale = -2;
    out.columns.push_back(price);
    const int vehicleColumn = shown.columnIndex(QStringLiteral("ID_VEHICULE"));
    // With currentOnly the range is a single row; otherwise five rows give 0 to 4. Without a
    // current row both ends are -1 and the test r >= 0 stops the loop, and an empty list gives a
    // last row of -1, so the result then has columns but no rows.
    const int first = currentOnly ? currentRow() : 0;
    const int last = currentOnly ? currentRow() : shown.rowCount() - 1;
    for (int r = first; r >= 0 && r <= last; ++r) {
        std::vector<fb::Value> row = shown.rows[size_t(r)];
        const fb::Value key = row[size_t(vehicleColumn)];
        const auto it = key.isNull() ? m_vehicles->cend() : m_vehicles->constFind(key.toInt());
        const Vehicle v = it == m_vehicles->cend() ? Vehicle{} : *it;
        const bool known = it != m_vehicles->cend();
        // The order must follow the column names added above: caption, plate, chassis, policy. An
        // unknown vehicle still adds its empty cells, so the row keeps as many values as there are
        // columns.
        for (const QString& t : {known ? v.caption() : QString(), v.plate, v.chassis, v.policy})
            row.emplace_back(t);
        row.push_back(v.priceKm);
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Common path of the single-contract prints: gather the data, let the layout build the document,
// then preview it with a mailer. withSheets chooses where the data comes from; title, article and
// billed only serve to prepare the mail.
void FrmLocation::printContract(const std::function<std::unique_ptr<report::Report>(const ContractPrint&)>& layout,
                                bool withSheets, const QString& title, const QString& article, bool billed)
{
    if (model->rowCount() == 0 || currentRow() < 0) return;
    ContractPrint print;
    try {
        // Lives inside the try block, so the normal cursor is back before the preview opens or a
        // database error is shown.
        BusyCursor busy;
        if (withSheets) {
            // The sheets and the deposit kept are read with the contract as it now stands.
            print = readContractPrintOf(m_ctx, current(QStringLiteral("ID_LOCATION")).toInt(), true);
            if (print.contract.isEmpty()) {
                messages::information(this, contractGoneText());
                return;
            }
        } else {
            // Starts from the row the list holds, completed with its vehicle, and not from a new
            // read of the contract by its key.
            print = readContractPrint(m_ctx, printableRows(true));
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    std::unique_ptr<report::Report> document = layout(print);
    previewReport(*document, m_ctx.settings(), this, mailing::mailerFor(m_ctx, mailOf(print, title, article, billed)));
}

namespace {

// Taken from the print data and not from the grid, so a document's heading agrees with its body
// even when the contract has just been read again.
QString contractDate(const ContractPrint& p)
{
    return documents::cell(p.contract, QStringLiteral("DATE_LOCATION"));
}

QString contractNumber(const ContractPrint& p)
{
    return documents::cell(p.contract, QStringLiteral("NO_LOCATION"));
}

} // namespace

void FrmLocation::Modelavecconditions1Click()
{
    printContract(
        [](const ContractPrint& p) {
            return FrmRptContrat(p, contractDate(p), QStringLiteral("N°  ") + contractNumber(p));
        },
        false, QStringLiteral("Contrat"), QStringLiteral("le contrat de location"));
}

void FrmLocation::Modelsansconditions1Click()
{
    printContract(
        [](const ContractPrint& p) {
            return FrmRptContrat3(p, contractDate(p), QStringLiteral("N°") + contractNumber(p));
        },
        false, QStringLiteral("Contrat"), QStringLiteral("le contrat de location"));
}

// Asks for the sheets, so the contract is read afresh by its key before the layout is built.
void FrmLocation::Fichedescriptive1Click()
{
    printContract(
        [](const ContractPrint& p) {
            return FrmRptFicheDepart(p, contractDate(p), QStringLiteral("N° Contrat : ") + contractNumber(p));
        },
        true, QStringLiteral("Fiche de départ"), QStringLiteral("la fiche de départ du contrat"));
}

// Headed with the contract's return date, where the departure sheet carries the contract date.
void FrmLocation::Ficheretour1Click()
{
    printContract(
        [](const ContractPrint& p) {
            return FrmRptFicheRetour(p, documents::cell(p.contract, QStringLiteral("DATE_RETOUR")),
                                     QStringLiteral("N° Contrat : ") + contractNumber(p));
        },
        true, QStringLiteral("Fiche de retour"), QStringLiteral("la fiche de retour du contrat"));
}

// The confirmation appears only when signDocument returns true. The list is not reloaded
// afterwards.
void FrmLocation::signCurrent(signatures::Kind kind)
{
    if (model->rowCount() == 0 || currentRow() < 0) return;
    const fb::Value key = current(QStringLiteral("ID_LOCATION"));
    if (key.isNull()) return;
    if (signDocument(m_ctx, kind, key.toInt(), this))
        messages::information(this, QStringLiteral("Signature enregistrée : elle sera imprimée sur le document avec "
                                                   "son code de vérification."));
}

// The key is taken before the window opens, and the inner block destroys that window before the
// list is reloaded.
void FrmLocation::openCounter()
{
    if (model->rowCount() == 0 || currentRow() < 0) return;
    const fb::Value key = current(QStringLiteral("ID_LOCATION"));
    if (key.isNull()) return;
    {
        FrmEncaissement counter(m_ctx, key.toInt(), this);
        counter.exec();
    }
    refreshKeepingPlace(); // its rest and "Réglé" as they now stand
}

// Follows the same order as openCounter: key first, modal window in its own block, then a reload,
// since charges change what remains to pay.
void FrmLocation::openCharges()
{
    if (model->rowCount() == 0 || currentRow() < 0) return;
    const fb::Value key = current(QStringLiteral("ID_LOCATION"));
    if (key.isNull()) return;
    {
        FrmFrais dialog(m_ctx, key.toInt(), this);
        dialog.exec();
    }
    refreshKeepingPlace(); // its rest as it now stands
}

void FrmLocation::openSheet(condition::Moment moment)
{
    if (model->rowCount() == 0 || currentRow() < 0) return;
    const fb::Value key = current(QStringLiteral("ID_LOCATION"));
    if (key.isNull()) return;
    // The key was copied beforehand, so the same contract can be sought afterwards even if the
    // current row has moved in the meantime.
    openConditionSheet(m_ctx, this, key.toInt(), moment);
    locate(key.toInt());
}

// The only print that passes billed as true, which reaches mailOf and so affects the mail, not the
// layout.
void FrmLocation::Facture1Click()
{
    printContract([](const ContractPrint& p) { return FrmRptfacture(p); }, false, QStringLiteral("Facture"),
                  QStringLiteral("la facture du contrat"), true);
}

void FrmLocation::Bondelivraison1Click()
{
    printContract([](const ContractPrint& p) { return FrmRptBonlivraison(p); }, false,
                  QStringLiteral("Bon de livraison"), QStringLiteral("le bon de livraison du contrat"));
}

// Prints the whole filtered list with the period as its caption. No mailer is given to the preview
// here, unlike the single-contract prints.
void FrmLocation::Listedeslocations1Click()
{
    if (model->rowCount() == 0) return;
    const fb::Value key = current(QStringLiteral("ID_LOCATION"));
    // printableRows copies only what the model holds, so the remaining rows must be read first.
    // The key was saved before this step so that the user's contract can be found again at the
    // end.
    readAll();
    const fb::ResultSet rows = printableRows(false); // the list as it stands: filters and order
    std::unique_ptr<report::Report> listing = FrmRptListingLocation(rows, period->caption());
    previewReport(*listing, m_ctx.settings(), this);
    if (!key.isNull()) locate(key.toInt());
}

// Opens one contract for changes from a window that has no contract list. It repeats the read done
// in createDialog, but runs the dialog itself and has no list to refresh.
void openContract(AppContext& ctx, QWidget* parent, qint64 contract)
{
    fb::ResultSet rs;
    try {
        rs = ctx.Data.select(ContractsSelect + QStringLiteral("WHERE A.ID_LOCATION = :ID"),
                             {{QStringLiteral("ID"), contract}});
    } catch (const fb::FbError& e) {
        showDatabaseError(parent, e);
        return;
    }
    if (rs.isEmpty()) {
        messages::information(parent, contractGoneText());
        return;
    }
    // Set only once the contract has been found, so a failed read leaves the current mode as it
    // was, and before the dialog is constructed, as in createDialog.
    ctx.EditMode = QStringLiteral("U");
    FrmAjoutLocation dialog(ctx, parent);
    dialog.prepareModify(rs, 0);
    dialog.exec();
}
