#pragma once

#include "reference/ListWindow.h"

class QAction;
class QMenu;

// The user accounts: added and changed through the user dialog, never deleted, switched between
// 'Actif' and 'Inactif' from the grid's menu (never MANAGER, user 1); inactive rows in red.
class FrmUtilisateur : public ListWindow {
    Q_OBJECT
public:
    explicit FrmUtilisateur(AppContext& ctx, QWidget* parent = nullptr);

    QMenu* PopupMenu1;
    QAction *Activer1, *Fermer1;

    // The menu for the current row; false when it does not appear (MANAGER's row, no row).
    bool PopupMenu1Popup();
    void Activer1Click();

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    QMenu* rowMenu() override;
    std::optional<QColor> textColour(int row, int column) const override;
};
