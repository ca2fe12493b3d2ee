/*
 * Sets up the generic list window for customers and adds a town filter, a print menu and access to
 * one customer's history. customersConfig() describes the query, columns and deletion rules, while
 * the overrides supply what depends on the live window: the town condition, the edit dialog and
 * the values handed to a calling window. Town names are not joined in SQL; they sit in one map
 * shared by the window and the town column, so readTowns() must fill it before names can appear.
 */
#include "FrmClient.h"

#include "FrmAjoutClient.h"
#include "FrmHistorique.h"
#include "FrmRptListClient.h"
#include "Towns.h"
#include "core/Artwork.h"
#include "core/Columns.h"
#include "core/DbErrors.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/Messages.h"

#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>

namespace {

// The map may still be empty here: the town column's function holds a shared pointer to it and
// looks the name up at each call, so it can be filled later.
ListConfig customersConfig(std::shared_ptr<QHash<qint64, QString>> towns)
{
    ListConfig c;
    c.name = QStringLiteral("FrmClient");
    c.caption = QStringLiteral("Clients");
    c.designSize = QSize(800, 560);
    // The Arabic name and address are the customer dialog's to read: through a slow link, the list
    // of every customer would carry their width on every row.
    c.baseSql = QStringLiteral("SELECT ") + columns::ofAllBut(QStringLiteral("CLIENT"), customerLanguageColumns()) +
                QStringLiteral(" FROM CLIENT\nORDER BY CLIENT.ID_CLIENT DESC");
    c.keyField = QStringLiteral("ID_CLIENT");
    c.nameField = QStringLiteral("NOM_CLIENT");
    c.gridName = QStringLiteral("DBGrid2");
    c.columns = {
        {QStringLiteral("ID_CLIENT"), QStringLiteral("Code"), 45, true},
        {QStringLiteral("NOM_CLIENT"), QStringLiteral("Nom / Raison Sociale"), 220},
        {QStringLiteral("ADRESSE_CLIENT"), QStringLiteral("Adresse"), 259},
        {QString(), QStringLiteral("Ville"), 108, false,
         [towns](const fb::ResultSet& rs, int row) {
             // A null town key gives a blank cell, and so does a key missing from the map, because
             // QHash::value() then returns an empty string.
             const fb::Value key = rs.value(row, QStringLiteral("ID_WILAYA"));
             return key.isNull() ? QString() : towns->value(key.toInt());
         }},
        {QStringLiteral("MOB_CLIENT"), QStringLiteral("Mobile"), 108},
    };
    c.countLabel = QStringLiteral(" Client(s)");
    c.countPanel = 1;
    c.panelWidths = {150, 50};
    c.searchName = QStringLiteral("EdNom");
    c.placeholder = QStringLiteral("Rechercher un Client...");
    c.searchFields = {QStringLiteral("NOM_CLIENT")};
    c.requeryOnPlaceholder = true;
    // These find bookings and contracts that refer to the customer; refusedText begins the message
    // for a deletion they prevent.
    c.dependentQueries = {QStringLiteral("SELECT ID_CLIENT FROM RESERVATION WHERE ID_CLIENT=:ID_CLIENT"),
                          QStringLiteral("SELECT ID_CLIENT FROM LOCATION WHERE ID_CLIENT=:ID_CLIENT")};
    c.refusedText = QStringLiteral("Suppression impossible pour le client : ");
    c.confirmations = [](const QString& name) {
        return QStringList{
            QStringLiteral("Etes-vous sûr de vouloir supprimer le client :\n") + name + QStringLiteral(" ?"),
            QStringLiteral("Confirmez-vous la suppression \ndéfinitive du client :") + name + QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM CLIENT WHERE ID_CLIENT =:ID_CLIENT");
    c.resizable = true;
    c.stretchField = QStringLiteral("ADRESSE_CLIENT");
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter un client");
    c.updateHint = QStringLiteral("Modifier un client");
    c.deleteHint = QStringLiteral("Supprimer un client");
    return c;
}

} // namespace

FrmClient::FrmClient(AppContext& ctx, QWidget* parent)
    : FrmClient(ctx, parent, std::make_shared<QHash<qint64, QString>>())
{
}

// The base class is initialised before m_towns, so customersConfig() copies the pointer before it
// is moved from. Column and window then share one map.
FrmClient::FrmClient(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, QString>> towns)
    : ListWindow(ctx, customersConfig(towns), parent), m_towns(std::move(towns))
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ListingClients1 = PopupMenu1->addAction(QStringLiteral("Liste des clients"));
    ListingClients1->setObjectName(QStringLiteral("ListingClients1"));
    Fermer1 = PopupMenu1->addAction(QStringLiteral("Fermer"));
    Fermer1->setObjectName(QStringLiteral("Fermer1"));
    Imprimer = addPrintButton(PopupMenu1);
    connect(ListingClients1, &QAction::triggered, this, &FrmClient::ListingClients1Click);

    auto* townLabel = new QLabel(QStringLiteral("Ville"), this);
    DBLwilaya = new LookupCombo(this, true);
    DBLwilaya->setObjectName(QStringLiteral("DBLwilaya"));
    DBLwilaya->setMinimumWidth(180);
    addToSearchStrip(townLabel);
    addToSearchStrip(DBLwilaya);
    // Choosing a town runs the query again, with extraFilter() supplying the town condition.
    connect(DBLwilaya, &LookupCombo::choiceMade, this, [this] { requery(); });

    // The customer's record and warning flag (Ctrl+H from the list).
    Historique = addToolButton(QStringLiteral("Historique"), QStringLiteral("Historique"),
                               QStringLiteral("Historique du client (Ctrl+H)"), artwork::toolIcon(artwork::Tool::Search));
    connect(Historique, &QToolButton::clicked, this, &FrmClient::showHistory);
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    // The shortcut clicks the button instead of calling showHistory() itself, so a disabled button
    // disables the shortcut's effect too.
    connect(key, &QShortcut::activated, Historique, &QToolButton::click);
}

void FrmClient::showHistory()
{
    if (model->rowCount() == 0) return;
    const fb::Value key = current(QStringLiteral("ID_CLIENT"));
    if (key.isNull()) return;
    {
        // The inner block destroys the modal dialog before the list is refreshed.
        FrmHistorique history(m_ctx, key.toInt(), this);
        history.exec();
    }
    refreshKeepingPlace(); // the flag may have changed
}

FrmClient::~FrmClient()
{
    DBLwilaya->disconnect(this); // nothing may requery while the window's children go
}

void FrmClient::showEvent(QShowEvent* event)
{
    // Towns are read before the base class handles the event, and again at a later show if the box
    // is still empty, for instance after a failed read.
    if (DBLwilaya->count() == 0) readTowns();
    ListWindow::showEvent(event);
}

void FrmClient::readTowns()
{
    try {
        // The leading :: selects the free function; without it the member would be found instead.
        // The map is assigned through the pointer, since pointing m_towns at a new map would leave
        // the column reading the old one. If the query throws, the previous names and choices
        // stay.
        const auto towns = ::readTowns(m_ctx);
        *m_towns = townNames(towns);
        DBLwilaya->setItems(towns);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    grid->viewport()->update();
}

void FrmClient::afterDialog()
{
    readTowns(); // towns added from the dialog show in the lookup column
}

std::optional<listquery::Filter> FrmClient::extraFilter() const
{
    // A negative key means no town is chosen, so no condition is added. Key 16 gives ID_WILAYA =
    // :ID_WILAYA bound to 16.
    if (DBLwilaya->key() < 0) return std::nullopt;
    return listquery::Filter{QStringLiteral("ID_WILAYA = :ID_WILAYA"),
                             {{QStringLiteral("ID_WILAYA"), DBLwilaya->key()}}};
}

std::unique_ptr<QDialog> FrmClient::createDialog(bool adding)
{
    auto dialog = std::make_unique<FrmAjoutClient>(m_ctx, this, this);
    if (adding)
        dialog->prepareAdd();
    else
        dialog->prepareModify(model->result(), currentRow());
    return dialog;
}

bool FrmClient::pick(const QString& mode)
{
    // What each calling window receives from the customer picked.
    static const QHash<QString, std::vector<std::pair<QString, QString>>> copies = {
        {QStringLiteral("Réservation"),
         {{QStringLiteral("EdId"), QStringLiteral("ID_CLIENT")},
          {QStringLiteral("IdClient"), QStringLiteral("ID_CLIENT")},
          {QStringLiteral("EdNom"), QStringLiteral("NOM_CLIENT")}}},
        {QStringLiteral("Ajoutlocation"),
         {{QStringLiteral("IdClient"), QStringLiteral("ID_CLIENT")},
          {QStringLiteral("EdNom"), QStringLiteral("NOM_CLIENT")},
          {QStringLiteral("EdAdresse"), QStringLiteral("ADRESSE_CLIENT")}}},
        {QStringLiteral("Location"), {{QStringLiteral("EdNom"), QStringLiteral("NOM_CLIENT")}}},
        {QStringLiteral("AjoutProforma"),
         {{QStringLiteral("EdIdCl"), QStringLiteral("ID_CLIENT")},
          {QStringLiteral("EdNom"), QStringLiteral("NOM_CLIENT")}}},
        {QStringLiteral("Proforma"), {{QStringLiteral("EdNom"), QStringLiteral("NOM_CLIENT")}}},
    };
    // A mode without an entry in the table copies nothing and returns false.
    const auto it = copies.constFind(mode);
    if (it == copies.constEnd()) return false;
    // A flagged customer taken for a booking or a contract: only when the clerk says so.
    if (mode == QStringLiteral("Réservation") || mode == QLatin1String("Ajoutlocation")) {
        // The flag is read from the database at the moment of picking. Both a refusal and a failed
        // read return false before fillCaller() runs, so the caller's fields are not filled.
        try {
            if (!history::confirmFlagged(this, m_ctx.Data, current(QStringLiteral("ID_CLIENT")).toInt(),
                                         current(QStringLiteral("NOM_CLIENT")).toString()))
                return false;
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
            return false;
        }
    }
    return fillCaller(*it);
}

void FrmClient::ListingClients1Click()
{
    if (model->rowCount() == 0) return;
    // The key is noted before readAll() reads the rows again, so that the same customer can be
    // located once the preview closes.
    const fb::Value key = current(QStringLiteral("ID_CLIENT"));
    readAll();
    // Declared before the report, this copy is destroyed after it and so outlives any use the
    // report makes of the rows.
    const fb::ResultSet rows = model->result(); // the list as it stands: search, town and sort
    std::unique_ptr<report::Report> listing = FrmRptListClient(rows);
    previewReport(*listing, m_ctx.settings(), this);
    if (!key.isNull()) locate(key.toInt());
}
