#pragma once

#include "Availability.h"

#include <QDialog>

class AppContext;
class NumEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

// "Véhicules disponibles": the vehicles free for a period (with a type, an energy and a price
// range if wanted), each with its tariff, odometer and what falls due by the end of the period.
// A double click (or Enter, or "Réserver") books the vehicle for the period; "Contrat" starts a
// contract with it. Read again when a booking, a contract or a vehicle changes anywhere.
class FrmDisponibles : public QDialog {
    Q_OBJECT
public:
    explicit FrmDisponibles(AppContext& ctx, QWidget* parent = nullptr);

    QDateEdit *DtpDu, *DtpAu;
    QTimeEdit *DtpHeureDu, *DtpHeureAu;
    QComboBox *CmbType, *CmbEnergie;
    NumEdit *PbTarifMin, *PbTarifMax;
    QTreeWidget* LstVehicules;
    QPushButton *BtnReserver, *BtnContrat, *BtnFermer;
    QLabel* LNombre;

    // Opened to choose a vehicle for a contract over this period: a double click, Enter or
    // "Choisir" closes it with the vehicle chosen (currentVehicle()).
    void setChooser(const QDate& from, const QTime& fromTime, const QDate& to, const QTime& toTime);

    availability::Wanted wanted() const;
    void search();
    qint64 currentVehicle() const;
    void book();
    void startContract();

private:
    AppContext& m_ctx;
    bool m_chooser = false;
};
