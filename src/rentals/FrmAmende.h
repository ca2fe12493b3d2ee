#pragma once

#include "Fines.h"
#include "core/AppContext.h"

#include <QDialog>

class NumEdit;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Amendes": the year's traffic fines, each tied to the contract that held the vehicle at its
// moment (shown as it is typed), with its state; a fine the agency paid is charged to that
// contract.
class FrmAmende : public QDialog {
    Q_OBJECT
public:
    explicit FrmAmende(AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* GrdAmendes;
    QComboBox *CmbVehicule, *CmbGenre, *CmbEtat;
    QDateTimeEdit* EdLe;
    QLineEdit *EdLieu, *EdReference, *EdNote;
    NumEdit* PbMontant;
    QLabel* LContrat; // the contract found, its customer and drivers, or "véhicule à l'agence"
    QPushButton *BtnNouveau, *BtnEnregistrer, *BtnSupprimer, *BtnFermer;

    void reload();

private:
    void showFine(int row);
    void findHolder();
    void saveClick();
    void deleteClick();
    fines::Fine typed() const;

    AppContext& m_ctx;
    std::vector<fines::Fine> m_fines;
    qint64 m_current = 0; // the fine shown in the form, 0 for a new one
};
