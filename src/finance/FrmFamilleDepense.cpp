/*
 * Sets up ListWindow for the expense families: the configuration holds the query, the texts and
 * the conditions for deleting, and createDialog opens the entry dialog for a new or an existing
 * family.
 */
#include "FrmFamilleDepense.h"

#include "FrmAjoutFamilleDepense.h"

namespace {

ListConfig familiesConfig()
{
    ListConfig c;
    c.name = QStringLiteral("FrmFamilleDepense");
    c.caption = QStringLiteral("Famille de dépenses");
    c.designSize = QSize(336, 440);
    c.baseSql = QStringLiteral("SELECT ID_FAMILLEDEPENSE, DESIGN FROM FAMILLEDEPENSE ORDER BY DESIGN ASC");
    c.keyField = QStringLiteral("ID_FAMILLEDEPENSE");
    c.nameField = QStringLiteral("DESIGN");
    c.columns = {{QStringLiteral("ID_FAMILLEDEPENSE"), QStringLiteral("Code"), 38, true},
                 {QStringLiteral("DESIGN"), QStringLiteral("Désignation"), 255}};
    c.countLabel = QStringLiteral(" Famille dépense(s)");
    c.countPanel = 0;
    c.panelWidths = {120};
    // Looks for expenses that still use the family about to be deleted. A match calls for the
    // refusal text below, so that no expense is left pointing at a family that is gone.
    c.dependentQueries = {
        QStringLiteral("SELECT ID_FAMILLEDEPENSE FROM DEPENSE WHERE ID_FAMILLEDEPENSE =:ID_FAMILLEDEPENSE")};
    c.refusedText = QStringLiteral("Suppression impossible la famille de dépense : ");
    c.confirmations = [](const QString& name) {
        return QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer la famille de dépense :\n") + name +
                           QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM FAMILLEDEPENSE WHERE ID_FAMILLEDEPENSE =:ID_FAMILLEDEPENSE");
    c.refreshAfterEveryDelete = true;
    c.refreshAfterAdd = false; // the dialog has refreshed it, with its own count text
    c.addName = QStringLiteral("BitBtn4");
    c.updateName = QStringLiteral("BitBtn5");
    c.deleteName = QStringLiteral("BitBtn6");
    c.closeName = QStringLiteral("btnClose");
    c.addHint = QStringLiteral("Ajouter une famille");
    c.updateHint = QStringLiteral("Modifier une famille");
    c.deleteHint = QStringLiteral("Supprimer une famille");
    c.doubleClickModifies = false;
    return c;
}

} // namespace

FrmFamilleDepense::FrmFamilleDepense(AppContext& ctx, QWidget* parent) : ListWindow(ctx, familiesConfig(), parent) {}

std::unique_ptr<QDialog> FrmFamilleDepense::createDialog(bool adding)
{
    m_ctx.EditMode = adding ? QStringLiteral("I") : QStringLiteral("U");
    auto dialog = std::make_unique<FrmAjoutFamilleDepense>(m_ctx, this, this);
    if (!adding)
        dialog->prepareModify(current(QStringLiteral("ID_FAMILLEDEPENSE")).toInt(),
                              current(QStringLiteral("DESIGN")).toString());
    return dialog;
}
