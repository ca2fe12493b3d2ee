/*
 * Configures the generic list window for towns and supplies its edit dialog; loading, searching
 * and deleting are left to ListWindow, driven by the settings below. The one decision made here is
 * how the dialog is prepared, empty for a new town or with the current row's code and name.
 */
#include "FrmWilaya.h"

#include "FrmAjoutWilaya.h"

namespace {

ListConfig townsConfig()
{
    ListConfig c;
    c.name = QStringLiteral("FrmWilaya");
    c.caption = QStringLiteral("Listing de villes");
    c.designSize = QSize(299, 422);
    // Descending codes put the highest one first.
    c.baseSql = QStringLiteral("SELECT ID_WILAYA, WILAYA FROM WILAYA ORDER BY ID_WILAYA DESC");
    c.keyField = QStringLiteral("ID_WILAYA");
    c.nameField = QStringLiteral("WILAYA");
    c.columns = {{QStringLiteral("ID_WILAYA"), QStringLiteral("Code"), 50, true},
                 {QStringLiteral("WILAYA"), QStringLiteral("Libellé"), 220, false}};
    c.countLabel = QStringLiteral(" Ville(s)");
    c.countPanel = 1;
    c.panelWidths = {105, 110, 50};
    c.searchName = QStringLiteral("EdWilaya");
    c.placeholder = QStringLiteral("Rechercher une Ville...");
    c.searchFields = {QStringLiteral("WILAYA")};
    c.band = QColor(243, 243, 243);
    // Looks for customers that still refer to the town. Its parameter, like that of the delete
    // statement, bears the name of the key field, so the three must change together.
    c.dependentQueries = {QStringLiteral("SELECT ID_WILAYA FROM CLIENT WHERE ID_WILAYA =:ID_WILAYA")};
    c.refusedText = QStringLiteral("Suppression impossible pour la ville : ");
    c.confirmations = [](const QString& name) {
        return QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer la ville :\n") + name +
                           QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM WILAYA WHERE ID_WILAYA =:ID_WILAYA");
    c.refreshAfterEveryDelete = true;
    c.addName = QStringLiteral("BitBtn1");
    c.updateName = QStringLiteral("BitBtn2");
    c.deleteName = QStringLiteral("BitBtn3");
    c.closeName = QStringLiteral("btnClose");
    c.addHint = QStringLiteral("Ajouter une ville");
    c.updateHint = QStringLiteral("Modifier une ville");
    c.deleteHint = QStringLiteral("Supprimer une ville");
    c.doubleClickModifies = false;
    return c;
}

} // namespace

FrmWilaya::FrmWilaya(AppContext& ctx, QWidget* parent) : ListWindow(ctx, townsConfig(), parent) {}

// Builds a new dialog at each call and passes its ownership to the caller. To modify, it hands
// over the code and name themselves, not a row number, so the dialog does not depend on the list's
// position.
std::unique_ptr<QDialog> FrmWilaya::createDialog(bool adding)
{
    auto dialog = std::make_unique<FrmAjoutWilaya>(m_ctx, this, this);
    if (adding)
        dialog->prepareAdd();
    else
        dialog->prepareModify(current(QStringLiteral("ID_WILAYA")).toInt(),
                              current(QStringLiteral("WILAYA")).toString());
    return dialog;
}
