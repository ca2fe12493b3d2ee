#pragma once

#include "reference/EditDialog.h"

class ListWindow;
class LookupCombo;
class NumEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

// Records or changes one expense: the third party paid (chosen in the third-party list), its
// family, the label, the amount (zero and negative amounts are allowed: a refund lowers the
// totals) and how it was paid. The mode comes from the shared edit-mode flag.
class FrmAjoutDepense : public EditDialog {
    Q_OBJECT
public:
    FrmAjoutDepense(AppContext& ctx, ListWindow* list, QWidget* parent = nullptr);

    // The expense being changed: the list's row.
    void load(const fb::ResultSet& rs, int row);

    QDateEdit* DTP;
    QToolButton *btnLook, *SpeedButton1;
    QLineEdit *EdId, *EdNom, *EdAdresse, *EdNature, *Edbanque, *EdCheque;
    LookupCombo *DBLFamille, *DBLVehicule;
    QComboBox* CmbMod;
    NumEdit* PBNumMontant;
    QPushButton *BitBtn2, *BitBtn3;

    void btnLookClick();      // the third party, from the third-party list
    void SpeedButton1Click(); // the family list, to add or change a family on the way

protected:
    QLineEdit* nameField() const override { return EdNom; }
    std::vector<Mandatory> mandatoryFields() const override;
    void insertRecord() override;
    void updateRecord() override;
    void afterSave() override;

private:
    void readFamilies();
    fb::Params values(bool trimPayment) const;

    ListWindow* m_list;
    qint64 m_key = 0;
};
