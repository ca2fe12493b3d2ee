#pragma once

#include "reference/ListWindow.h"

#include <QHash>
#include <memory>

class LookupCombo;
class PeriodFrame;
class QAction;
class QDateEdit;
class QMenu;

// The rental contracts: found by customer name, period and vehicle, coloured by state
// (returned, in progress, late; paid or not), added, changed and deleted through the contract
// dialog, and printed.
class FrmLocation : public ListWindow {
    Q_OBJECT
public:
    explicit FrmLocation(AppContext& ctx, QWidget* parent = nullptr);
    ~FrmLocation() override;

    struct Vehicle {
        QString make, model, plate, policy, chassis;
        QString caption() const { return make + QStringLiteral(" - ") + model; }
    };

    QToolButton *Imprimer, *btnPath, *SpeedButton1;
    QLabel *Label9, *Label10, *Label2;
    QDateEdit *Datedebut, *Datefin;
    PeriodFrame* period;
    LookupCombo* DblVehicule;
    QMenu *PopupMenu1, *Contratdelocation1;
    QAction *Modelavecconditions1, *Model21, *Modelsansconditions1, *Bondelivraison1, *Facture1, *Fichedescriptive1,
        *Listedeslocations1, *Fermer1;

    void btnPathClick(); // the search name picked in the customer list

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    std::optional<QColor> stateColour(int row) const override;
    std::optional<QColor> textColour(int row, int column) const override;
    std::optional<listquery::Filter> extraFilter() const override;
    void afterDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    FrmLocation(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, Vehicle>> vehicles);
    void readVehicles();
    QWidget* buildFilters();
    QMenu* buildPrintMenu();

    std::shared_ptr<QHash<qint64, Vehicle>> m_vehicles;
    bool m_started = false;
};
