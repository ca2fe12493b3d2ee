#pragma once

#include "EditDialog.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// One driver of a customer; the mode comes from the shared edit-mode flag ("I" / "U").
class FrmAjoutChauffeur : public EditDialog {
    Q_OBJECT
public:
    // `saved` refreshes the caller's drivers list and makes the given driver current.
    FrmAjoutChauffeur(AppContext& ctx, qint64 customerKey, std::function<void(qint64)> saved,
                      QWidget* parent = nullptr);

    // Fills the edits from a driver's row (a birth date that is no date ticks "Présumé").
    void load(qint64 driverKey, const fb::ResultSet& rs, int row);

    QLineEdit *EdNom, *EdDateN, *EdLieuN, *EdPermis, *EdDateP, *EdLieuP;
    QCheckBox* CheckBox1;
    QPushButton *BtnSave, *BtnCancel;

protected:
    std::vector<Mandatory> mandatoryFields() const override;
    QLineEdit* nameField() const override { return EdNom; }
    bool validate() override;
    void insertRecord() override;
    void updateRecord() override;
    void afterSave() override;

private:
    fb::Params values() const;
    qint64 m_customer;
    qint64 m_driver = 0;
    std::function<void(qint64)> m_saved;
};
