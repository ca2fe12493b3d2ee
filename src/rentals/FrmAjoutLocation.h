#pragma once

#include "ContractRules.h"
#include "Contracts.h"
#include "core/AppContext.h"

#include <QDialog>

class ListWindow;
class NumEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;

// One rental contract: its customer and vehicle (chosen in their lists), dates, kilometres,
// money, payment and state. The amounts follow the rules of ContractRules as the user types;
// the save checks, numbers and writes the LOCATION row. The mode comes from the shared
// edit-mode flag ("I" / "U").
class FrmAjoutLocation : public QDialog {
    Q_OBJECT
public:
    // `list`: the contract list to refresh and put on the saved contract.
    FrmAjoutLocation(AppContext& ctx, QWidget* parent = nullptr, ListWindow* list = nullptr);

    // Creation: the next number, today's dates and times.
    void prepareAdd();
    // Modification: the stored values of the contract list's row, shown as they are.
    void prepareModify(const fb::ResultSet& rs, int row);

    void btnLookClick();        // customer chooser
    void btnClientsClick();     // vehicle chooser
    void BtnDisponiblesClick(); // vehicle chooser among those free over the period
    void BtnReservationClick(); // booking chooser: the planning in pick mode
    // A booking picked on the planning: its customer, vehicle, dates, times, tariff and days,
    // with the vehicle's allowance, odometer and extra-kilometre price.
    void takeBooking(const fb::ResultSet& booking);
    // The vehicle's fields from a row of ID_VEHICULE, MARQUE, MODEL, TARIF, KM_AUTORISE,
    // KILOMETRAGE, PRIX_KMP (the rules are the caller's to run).
    void showVehicle(const fb::ResultSet& vehicle);
    // A new contract of this vehicle over this period (from the free vehicles window); the days
    // come from the dates.
    void takeVehicle(qint64 vehicle, const QDate& from, const QTime& fromTime, const QDate& to, const QTime& toTime);
    void BitBtn4Click(); // save

    QLineEdit *EdNo, *EdNom, *EdAdresse, *EdMarque, *EdModel, *EdBanque, *EdPiece;
    QDateEdit *DTPDate, *DTPDD, *DTPDR;
    QTimeEdit *DTPHD, *DTPHR;
    NumEdit *PbKmDepart, *PbKmAutorise, *PbJour1, *PbKmAutoriseTotal, *PbKmRetour, *PbKmPlus, *PbPrixKmPlus,
        *PbMontantKmPlus, *PbTarif, *PbJour, *PbSuppliment, *PBTva, *PbTimbre, *PbCaution;
    QLabel *LMontant, *IdClient, *IdVehicule, *LBanque, *LPiece;
    QLabel* LReste = nullptr; // "Reste à payer : ...", in the status bar
    QLabel* LSigne = nullptr; // a contract the customer signed, in the status bar
    QComboBox* CmbMode;
    QCheckBox *ChRegler, *ChRestituer;
    QToolButton *btnLook, *btnClients, *BtnReservation, *BtnDisponibles;
    QToolButton* BtnWhatsApp; // the customer written to on WhatsApp about this contract
    void BtnWhatsAppClick();
    QPushButton *BitBtn3, *BitBtn4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool creating() const;
    void lockIfSigned(); // a signed contract: what the signature covers is the manager's to change
    QWidget* buildLeft();
    QWidget* buildRight();
    contracts::ContractValues gather() const;
    void showValues(const contracts::ContractValues& v);
    void changed(contracts::Input input);
    void modeChanged();
    contracts::Contract contract() const;
    QString periodKey() const;
    void showTotal(Money ttc);
    void fitTotal();

    AppContext& m_ctx;
    ListWindow* m_list;
    qint64 m_id = 0;
    // What its receipts paid toward it so far; a contract ticked "Réglé" before receipts were kept
    // owes nothing and is saved as before.
    Money m_paidSoFar;
    bool m_paidBeforeReceipts = false;
    // After the contract's own write, in the same transaction: "Réglé" ticked with something still
    // owed asks to record the rest; "Réglé" then follows the money. False when the clerk must look
    // again (nothing was committed).
    bool settle(const contracts::Contract& c);
    QString m_storedNumber;
    QString m_proposedNumber; // the number offered to a new contract, taken whatever its length
    QString m_storedPeriod;   // vehicle and dates as loaded: asked about again only when they change
    Money m_ttc;            // what LMontant shows
    bool m_loading = false; // values set by the program run no rule
};
