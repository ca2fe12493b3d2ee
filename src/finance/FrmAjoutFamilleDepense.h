#pragma once

#include "reference/EditDialog.h"

class ListWindow;
class QLineEdit;
class QPushButton;

// Adds or renames an expense family; the mode comes from the shared edit-mode flag.
class FrmAjoutFamilleDepense : public EditDialog {
    Q_OBJECT
public:
    // `list`: the families list, refreshed and put on the saved family.
    FrmAjoutFamilleDepense(AppContext& ctx, ListWindow* list, QWidget* parent = nullptr);

    // The family being renamed (modification only).
    void prepareModify(qint64 key, const QString& designation);

    QLineEdit* EdLibelle;
    QPushButton *BtnSave, *BtnCancel;

protected:
    QLineEdit* nameField() const override { return EdLibelle; }
    std::vector<Mandatory> mandatoryFields() const override;
    QString loadedName() const override { return m_loaded; }
    QString uniquenessSql() const override;
    QString uniquenessParam() const override { return QStringLiteral("DESIGN"); }
    QString duplicateMessage() const override;
    QString ownKeyColumn() const override { return QStringLiteral("ID_FAMILLEDEPENSE"); }
    qint64 ownKey() const override;
    void insertRecord() override;
    void updateRecord() override;
    void afterSave() override;
    void showEvent(QShowEvent* event) override;

private:
    ListWindow* m_list;
    qint64 m_key = 0;
    QString m_loaded;
};
