#pragma once

#include "core/Windows.h"
#include "reference/ListWindow.h"

#include <QHash>
#include <memory>

class LookupCombo;
class PeriodFrame;
class QAction;
class QMenu;

// The expenses: found by the name of the third party paid, by family and by period; added,
// changed and deleted through the expense dialog; listed and totalled by family on paper.
class FrmDepense : public ListWindow {
    Q_OBJECT
public:
    explicit FrmDepense(AppContext& ctx, QWidget* parent = nullptr);
    ~FrmDepense() override;

    // Names of the families and of the users, for the looked-up columns.
    struct Names {
        QHash<qint64, QString> families, users;
    };

    QToolButton *Imprimer, *btnPath;
    LookupCombo* DBLFamille;
    PeriodFrame* period;
    QMenu* PopupMenu1;
    QAction *Listingdedpenses1, *Listededpensesparfamille1, *Fermer1;

    // Before it is shown: one vehicle's expenses (or all) over a period (or the list's own).
    void startOn(const windows::Scope& scope);
    void btnPathClick();                   // one third party's expenses, chosen in the third-party list
    void Listingdedpenses1Click();         // the rows shown, with their total
    void Listededpensesparfamille1Click(); // the sums by family over the period

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    std::optional<listquery::Filter> extraFilter() const override;
    void afterDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    FrmDepense(AppContext& ctx, QWidget* parent, std::shared_ptr<Names> names);
    void readNames();
    QWidget* buildPeriodStrip();
    QMenu* buildPrintMenu();

    std::shared_ptr<Names> m_names;
    bool m_started = false;
    qint64 m_vehicle = -1; // only that vehicle's expenses
};
