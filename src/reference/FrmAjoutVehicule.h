#pragma once

#include "EditDialog.h"

class ListWindow;
class NumEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// One vehicle: identity, rates, insurance, inspection, maintenance mileages and its photo. The
// mode comes from the shared edit-mode flag ("I" / "U").
class FrmAjoutVehicule : public EditDialog {
    Q_OBJECT
public:
    enum Page { General = 0, Maintenance = 1 };

    FrmAjoutVehicule(AppContext& ctx, QWidget* parent = nullptr, ListWindow* list = nullptr);

    // Copies a vehicle's row into the controls; its key and photo name are the ones changed.
    void load(const fb::ResultSet& rs, int row);

    void SpeedButton2Click(); // insert a photo
    void SpeedButton1Click(); // clear the photo
    const QString& photoName() const { return m_photoName; }

    QLineEdit *EdMarque, *EdModel, *EdMatricule, *EdChassis, *EdSociete, *EdPolice;
    NumEdit *PBPuissance, *PbReservoir, *PbAnnee, *PBTarif, *PBKM, *PbKMPlus, *PBKilo, *PbVidange, *PbChaine;
    QComboBox *CmbEnergie, *CmbType;
    QCheckBox* ChCacher;
    QCheckBox* ChHorsService; // out of service: never offered as free (ETAT)
    QDateEdit *DTPDebut, *DtpFin, *DtpControle;
    QLabel* Image1;
    QToolButton *SpeedButton1, *SpeedButton2;
    QPushButton *BitBtn2, *BitBtn3;

protected:
    QLineEdit* nameField() const override { return EdMarque; }
    std::vector<Mandatory> mandatoryFields() const override;
    bool validate() override;
    void insertRecord() override;
    void updateRecord() override;
    void writeServiceState();
    void afterSave() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneral();
    QWidget* buildMaintenance();
    fb::Params values() const;
    void showPhoto(const QByteArray& bytes);

    ListWindow* m_list;
    qint64 m_key = 0;
    QString m_storedPhotoName; // the photo name of the vehicle as the list read it
    QString m_photoName;       // file name without folder; empty: no photo
    QString m_photoFolder;
    QByteArray m_photoBytes; // read at the save, from folder + name
    bool m_shown = false;
};
