#pragma once

#include "reference/EditDialog.h"

class ListWindow;
class QLineEdit;
class QPushButton;

// Adds or changes one user account. The password is kept as a salted hash of exactly what was
// typed; left empty when changing an account, the stored password stays.
class FrmAjoutUtilisateur : public EditDialog {
    Q_OBJECT
public:
    FrmAjoutUtilisateur(AppContext& ctx, ListWindow* list, QWidget* parent = nullptr);

    void load(const fb::ResultSet& rs, int row);

    QLineEdit *Edident, *Ednom, *Edprenom, *Edpw;
    QPushButton *BitBtn2, *BitBtn3;

protected:
    QLineEdit* nameField() const override { return Edident; }
    std::vector<Mandatory> mandatoryFields() const override;
    QString loadedName() const override { return m_loaded; }
    QString uniquenessSql() const override;
    bool namesIgnoreCase() const override;
    QString uniquenessParam() const override { return QStringLiteral("IDENTIFIANT"); }
    QString duplicateMessage() const override { return QStringLiteral("Cet identifiant existe déja !"); }
    void duplicateRefused() override;
    void insertRecord() override;
    void updateRecord() override;
    void afterSave() override;

private:
    ListWindow* m_list;
    qint64 m_key = 0;
    QString m_loaded;
};
