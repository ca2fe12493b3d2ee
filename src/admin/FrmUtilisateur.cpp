/*
 * Lists the user accounts on top of ListWindow, which gets its query, columns and captions from a
 * configuration built here. It replaces deletion by switching an account's ETAT between "Actif"
 * and "Inactif" from the row's menu, and shows inactive accounts in red. Account 1 is left out of
 * that switch, both when the menu is built and when the action runs. Adding and modifying open one
 * same dialog, filled from the list's own row in the second case.
 */
#include "FrmUtilisateur.h"

#include "FrmAjoutUtilisateur.h"
#include "core/DbErrors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"

#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

ListConfig usersConfig()
{
    ListConfig c;
    c.name = QStringLiteral("FrmUtilisateur");
    c.caption = QStringLiteral("Utilisateurs");
    c.designSize = QSize(757, 444);
    // Everything of an account but its password's hash, which the list never shows.
    c.baseSql = QStringLiteral("SELECT ID_USER, IDENTIFIANT, STATUT, NOM_USER, PRENOM_USER, ETAT, FONCTION, ECHECS, "
                               "DERNIER_ECHEC FROM USERS ORDER BY ID_USER ASC");
    c.keyField = QStringLiteral("ID_USER");
    c.nameField = QStringLiteral("IDENTIFIANT");
    // These are fewer than the fields selected above: the others are there for the edit dialog,
    // which is loaded from the list's result. ETAT must stay in the query, since the menu and the
    // row colour read it.
    c.columns = {{QStringLiteral("ID_USER"), QStringLiteral("Code"), 50, true},
                 {QStringLiteral("IDENTIFIANT"), QStringLiteral("Identifiant"), 180},
                 {QStringLiteral("NOM_USER"), QStringLiteral("Nom"), 180},
                 {QStringLiteral("PRENOM_USER"), QStringLiteral("Prénom"), 180},
                 {QStringLiteral("ETAT"), QStringLiteral("Etat"), 100}};
    c.countLabel = QStringLiteral(" Utilisateur(s)");
    c.panelWidths = {300};
    c.updateName = QStringLiteral("BtnUpdate");
    c.closeName = QStringLiteral("BtnClose");
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter un Utilisateur");
    c.updateHint = QStringLiteral("Modifier un utilisateur");
    c.deleteHint = QStringLiteral("Supprimer un utilisateur");
    c.sortable = false;
    return c;
}

} // namespace

FrmUtilisateur::FrmUtilisateur(AppContext& ctx, QWidget* parent) : ListWindow(ctx, usersConfig(), parent)
{
    // Accounts are never deleted (contracts and expenses name their author): they are retired.
    disconnect(deleteButton, &QToolButton::clicked, nullptr, nullptr); // its other links (the destroyed signal) stay
    // The button stays in place and explains where to retire an account, instead of opening the
    // base window's deletion.
    connect(deleteButton, &QToolButton::clicked, this, [this] {
        messages::information(this, QStringLiteral("Un utilisateur n'est jamais supprimé : pour lui retirer l'accès, "
                                                   "choisissez « Désactiver » dans le menu de sa ligne (clic droit)."));
    });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Activer1 = PopupMenu1->addAction(QStringLiteral("Désactiver"));
    Activer1->setObjectName(QStringLiteral("Activer1"));
    Fermer1 = PopupMenu1->addAction(QStringLiteral("Fermer"));
    Fermer1->setObjectName(QStringLiteral("Fermer1"));
    connect(Activer1, &QAction::triggered, this, &FrmUtilisateur::Activer1Click);
    // The history action may be absent. When there is one, it goes just above Fermer.
    if (historyAction()) PopupMenu1->insertAction(Fermer1, historyAction());
}

// The menu is prepared at the moment it is asked for; when the switch does not apply to the row,
// the base window's menu is used instead.
QMenu* FrmUtilisateur::rowMenu()
{
    return PopupMenu1Popup() ? PopupMenu1 : ListWindow::rowMenu();
}

// Returns false for an empty list and for account 1. Otherwise it names the action after what it
// will do: "Désactiver" for "Actif", and "Activer" for any other ETAT.
bool FrmUtilisateur::PopupMenu1Popup()
{
    if (model->rowCount() == 0 || current(QStringLiteral("ID_USER")).toInt() == 1) return false;
    const bool active = current(QStringLiteral("ETAT")).toString() == QLatin1String("Actif");
    Activer1->setText(active ? QStringLiteral("Désactiver") : QStringLiteral("Activer"));
    return true;
}

void FrmUtilisateur::Activer1Click()
{
    // The same guards as for the menu, repeated so that they hold however this method is reached.
    if (model->rowCount() == 0) return;
    const qint64 user = current(QStringLiteral("ID_USER")).toInt();
    if (user == 1) return; // MANAGER is never deactivated
    const bool active = current(QStringLiteral("ETAT")).toString() == QLatin1String("Actif");
    try {
        BusyCursor busy;
        // Writes the opposite state: user 7 at "Actif" becomes "Inactif", and any other value
        // becomes "Actif".
        m_ctx.Data.execute(QStringLiteral("UPDATE USERS SET ETAT =:ETAT WHERE ID_USER =:ID_USER"),
                           {{QStringLiteral("ETAT"), active ? QStringLiteral("Inactif") : QStringLiteral("Actif")},
                            {QStringLiteral("ID_USER"), user}});
        m_ctx.CommitChanges(this);
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
    }
    // Runs after a success and after a refusal alike, so the list shows the state the database
    // really holds.
    refresh(user);
}

std::unique_ptr<QDialog> FrmUtilisateur::createDialog(bool adding)
{
    // Set before the dialog is built, and anew at each opening, because EditMode lives in the
    // shared context and would otherwise keep the last mode.
    m_ctx.EditMode = adding ? QStringLiteral("I") : QStringLiteral("U");
    auto dialog = std::make_unique<FrmAjoutUtilisateur>(m_ctx, this, this);
    if (!adding) {
        dialog->setWindowTitle(QStringLiteral("Modification"));
        dialog->load(model->result(), currentRow());
    }
    return dialog;
}

std::optional<QColor> FrmUtilisateur::textColour(int row, int column) const
{
    (void)column;
    // The column is ignored, so the whole row turns red. No value leaves the colour to the list.
    if (model->result().value(row, QStringLiteral("ETAT")).toString() == QLatin1String("Inactif"))
        return QColor(Qt::red);
    return std::nullopt;
}
