#pragma once

#include "reference/EditDialog.h"

class ListWindow;
class QComboBox;
class QLineEdit;
class QPushButton;

// Adds or changes a third party (a supplier or payee of the expenses); the mode comes from the
// shared edit-mode flag.
class FrmAjoutTiers : public EditDialog {
    Q_OBJECT
public:
    FrmAjoutTiers(AppContext& ctx, ListWindow* list, QWidget* parent = nullptr);

    // The third party being changed: the list's row.
    void load(const fb::ResultSet& rs, int row);

    QComboBox* ComStatut;
    QLineEdit *EdNom, *EdAdresse, *EdMob, *EdMail;
    QPushButton *BitBtn2, *BitBtn3;

protected:
    QLineEdit* nameField() const override { return EdNom; }
    std::vector<Mandatory> mandatoryFields() const override;
    QString loadedName() const override { return m_loaded; }
    QString uniquenessSql() const override;
    QString uniquenessParam() const override { return QStringLiteral("NOM_T"); }
    QString duplicateMessage() const override;
    QString ownKeyColumn() const override { return QStringLiteral("ID_TIERS"); }
    qint64 ownKey() const override;
    void duplicateRefused() override;
    void insertRecord() override;
    void updateRecord() override;
    void afterSave() override;
    void showEvent(QShowEvent* event) override;

private:
    fb::Params values() const;

    ListWindow* m_list;
    qint64 m_key = 0;
    QString m_loaded;
};
