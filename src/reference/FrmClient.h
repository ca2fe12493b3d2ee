#pragma once

#include "ListWindow.h"

#include <QHash>
#include <memory>

class LookupCombo;
class QMenu;

// The agency's customers: search by name, filter by town, add, change, delete, pick for another
// window (label `T`), and the customer listing.
class FrmClient : public ListWindow {
    Q_OBJECT
public:
    explicit FrmClient(AppContext& ctx, QWidget* parent = nullptr);
    ~FrmClient() override;

    LookupCombo* DBLwilaya;
    QToolButton* Imprimer;
    QToolButton* Historique; // the customer's record and warning flag
    QMenu* PopupMenu1;
    QAction *ListingClients1, *Fermer1;

    void ListingClients1Click();
    void showHistory();

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    bool pick(const QString& mode) override;
    std::optional<listquery::Filter> extraFilter() const override;
    void afterDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    FrmClient(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, QString>> towns);
    void readTowns();
    std::shared_ptr<QHash<qint64, QString>> m_towns;
};
