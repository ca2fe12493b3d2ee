#pragma once

#include "EditDialog.h"

class ListWindow;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds or renames a town. The mode comes from the caption: "Ajouter une Ville" or
// "Modifier une Ville".
class FrmAjoutWilaya : public EditDialog {
    Q_OBJECT
public:
    // `list`: the towns list to refresh after a rename (none when opened from a customer).
    FrmAjoutWilaya(AppContext& ctx, QWidget* parent = nullptr, ListWindow* list = nullptr);

    void prepareAdd();
    void prepareModify(qint64 key, const QString& name);
    // Key of the town the last save inserted (0 before).
    qint64 insertedKey() const { return m_insertedKey; }

    QLineEdit* EdLibelle;
    QPushButton *BtnSave, *BtnCancel;
    QLabel *Labid_wilaya, *libelle;

protected:
    Mode mode() const override;
    QLineEdit* nameField() const override { return EdLibelle; }
    std::vector<Mandatory> mandatoryFields() const override;
    QString loadedName() const override;
    QString uniquenessSql() const override;
    QString uniquenessParam() const override { return QStringLiteral("WILAYA"); }
    QString duplicateMessage() const override;
    QString ownKeyColumn() const override { return QStringLiteral("ID_WILAYA"); }
    qint64 ownKey() const override;
    void insertRecord() override;
    void updateRecord() override;
    void afterUpdate() override;
    void afterInsert() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ListWindow* m_list;
    qint64 m_insertedKey = 0;
};
