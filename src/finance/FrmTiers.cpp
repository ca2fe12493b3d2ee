/*
 * Shows the third parties of TIERS in a list window and doubles as a picker for the window that
 * opened it. A ListConfig gives the base class the queries, columns, texts and delete rules, so
 * the code here holds just what is particular to this list. createDialog supplies the dialog for
 * adding or modifying, and pick copies the chosen row into the caller's controls, which are named
 * here by string.
 */
#include "FrmTiers.h"

#include "FrmAjoutTiers.h"
#include "core/Columns.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

ListConfig thirdPartiesConfig()
{
    ListConfig c;
    c.name = QStringLiteral("FrmTiers");
    c.caption = QStringLiteral("Tiers");
    c.designSize = QSize(652, 450);
    c.baseSql = QStringLiteral("SELECT ") + columns::of(QStringLiteral("TIERS")) +
                QStringLiteral(" FROM TIERS ORDER BY NOM_T ASC");
    c.keyField = QStringLiteral("ID_TIERS");
    c.nameField = QStringLiteral("NOM_T");
    c.columns = {{QStringLiteral("ID_TIERS"), QStringLiteral("Code"), 41, true},
                 {QStringLiteral("STATUT_T"), QStringLiteral("Statut"), 48},
                 {QStringLiteral("NOM_T"), QStringLiteral("Nom / Rais. Soc."), 317},
                 {QStringLiteral("MOBILE"), QStringLiteral("Tél."), 173}};
    c.countLabel = QStringLiteral(" Tiers");
    c.countPanel = 0;
    c.panelWidths = {120};
    c.searchName = QStringLiteral("EdNom");
    c.searchUpperCase = false; // typed as it comes; the search ignores case anyway
    c.searchLabel = QStringLiteral("Nom / Rais. Soc.");
    c.placeholder = QStringLiteral("Rechercher un Tiers...");
    c.searchFields = {QStringLiteral("NOM_T")};
    c.requeryOnPlaceholder = true;
    // Looks for expenses that carry this ID_TIERS; with refusedText it serves to refuse deleting a
    // third party that DEPENSE still names.
    c.dependentQueries = {QStringLiteral("SELECT ID_TIERS FROM DEPENSE WHERE ID_TIERS =:ID_TIERS")};
    c.refusedText = QStringLiteral("Suppression impossible pour le tiers : ");
    c.confirmations = [](const QString& name) {
        return QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer le tiers :\n") + name +
                           QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM TIERS WHERE ID_TIERS =:ID_TIERS");
    c.refreshAfterEveryDelete = true;
    c.resizable = true;
    c.stretchField = QStringLiteral("NOM_T");
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter un tiers");
    c.updateHint = QStringLiteral("Modifier un Tiers");
    c.deleteHint = QStringLiteral("Supprimer un tiers");
    c.doubleClickModifies = false;
    return c;
}

} // namespace

FrmTiers::FrmTiers(AppContext& ctx, QWidget* parent) : ListWindow(ctx, thirdPartiesConfig(), parent)
{
    T->setText(QStringLiteral("T")); // ordinary use
}

std::unique_ptr<QDialog> FrmTiers::createDialog(bool adding)
{
    // EditMode is set before the dialog is built, because the dialog receives the same context.
    // Adding skips load, so a new record starts from what the dialog's constructor put in the
    // fields.
    m_ctx.EditMode = adding ? QStringLiteral("I") : QStringLiteral("U");
    auto dialog = std::make_unique<FrmAjoutTiers>(m_ctx, this, this);
    if (adding) {
        dialog->setWindowTitle(QStringLiteral("Ajouter un Tiers"));
    } else {
        dialog->setWindowTitle(QStringLiteral("Modifier un Tiers"));
        dialog->load(model->result(), currentRow());
    }
    return dialog;
}

bool FrmTiers::pick(const QString& mode)
{
    // The window to fill is the parent; without one there is nothing to fill, and the answer is
    // false as for an unknown mode.
    QWidget* caller = parentWidget();
    if (!caller) return false;
    if (mode == QLatin1String("Depense")) {
        if (!fillCaller({{QStringLiteral("EdId"), QStringLiteral("ID_TIERS")},
                         {QStringLiteral("EdNom"), QStringLiteral("NOM_T")},
                         {QStringLiteral("EdAdresse"), QStringLiteral("ADRESSE")}}))
            return false;
        if (QWidget* amount = callerControl(QStringLiteral("PBNumMontant"))) amount->setFocus();
        return true;
    }
    if (mode == QLatin1String("Situation")) {
        // The expense list shows this third party's expenses over the whole year: the period
        // switched off, then the list read again, so what it shows (and prints) is what it says.
        for (QWidget* w : caller->findChildren<QWidget*>()) {
            // The picker is itself a child of the caller and findChildren goes down the whole
            // tree, so this window and what it holds are passed over and stay enabled.
            if (w == this || isAncestorOf(w)) continue;
            const auto* label = qobject_cast<QLabel*>(w);
            const bool periodLabel =
                label && (label->text() == QLatin1String("Du") || label->text() == QLatin1String("Au"));
            if (qobject_cast<QDateEdit*>(w) || periodLabel) w->setEnabled(false);
        }
        const bool filled = fillCaller({{QStringLiteral("EdNom"), QStringLiteral("NOM_T")}});
        // Comes after fillCaller so that the list is read with the new name in EdNom; the other
        // order would query with the old one.
        if (auto* list = qobject_cast<ListWindow*>(caller)) list->requery();
        return filled;
    }
    return false;
}
