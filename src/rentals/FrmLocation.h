#pragma once

#include "Signatures.h"

#include "Condition.h"
#include "core/Windows.h"
#include "reference/ListWindow.h"

#include <QHash>
#include <functional>
#include <memory>

class LookupCombo;
struct ContractPrint;
namespace report {
class Report;
}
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
        fb::Value priceKm; // per extra kilometre
        QString caption() const { return make + QStringLiteral(" - ") + model; }
    };

    QToolButton *Imprimer, *btnPath, *SpeedButton1, *BtnEtatDepart, *BtnEtatRetour, *BtnEncaisser, *BtnFrais;
    // The customer signs the current contract's documents at the counter.
    QToolButton* BtnSigner;
    QMenu* MenuSigner;
    QAction *SignerContrat1, *SignerDepart1, *SignerRetour1;
    void signCurrent(signatures::Kind kind);
    QLabel *Label9, *Label10, *Label2;
    QDateEdit *Datedebut, *Datefin;
    PeriodFrame* period;
    LookupCombo* DblVehicule;
    QMenu *PopupMenu1, *Contratdelocation1;
    QAction *Modelavecconditions1, *Model21, *Modelsansconditions1, *Bondelivraison1, *Facture1, *Fichedescriptive1,
        *Ficheretour1, *Listedeslocations1, *Fermer1;

    void btnPathClick(); // the search name picked in the customer list
    // Before it is shown: one vehicle's contracts (or all) over a period (or the list's own).
    void startOn(const windows::Scope& scope);

    // The documents of the current contract, and the listing of the list as it stands.
    void Modelavecconditions1Click();
    void Modelsansconditions1Click();
    void Fichedescriptive1Click();
    void Ficheretour1Click(); // the return sheet: both states, the new marks, the deposit kept
    // The condition sheet of the current contract at departure or at return.
    void openSheet(condition::Moment moment);
    void openCounter(); // "Encaisser": the current contract's money at the counter
    void openCharges(); // "Frais": the current contract's charges after its return
    void Facture1Click();
    void Bondelivraison1Click();
    void Listedeslocations1Click();
    // The rows shown (or only the current one) with their vehicle's make and model, plate,
    // chassis, policy and price per extra kilometre, as the documents print them.
    fb::ResultSet printableRows(bool currentOnly) const;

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
    // Previews one document of the current contract (nothing on an empty list).
    // With the condition sheets, the contract is read again by its key (and its sheets with it).
    // The document laid out by `layout` previewed, and offered by e-mail as `title` (`article` in
    // the text; `billed`: its amount with the charges).
    void printContract(const std::function<std::unique_ptr<report::Report>(const ContractPrint&)>& layout,
                       bool withSheets, const QString& title, const QString& article, bool billed = false);

    std::shared_ptr<QHash<qint64, Vehicle>> m_vehicles;
    bool m_started = false;
};

// The contract dialog on one contract, in modification (as a double click in the list opens it).
void openContract(AppContext& ctx, QWidget* parent, qint64 contract);
