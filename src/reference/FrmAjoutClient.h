#pragma once

#include "EditDialog.h"
#include "platform/fb/ResultModel.h"

class ListWindow;
class LookupCombo;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// One customer: particulars on four tabs, the minimum age and identity document checks, a town
// added on the fly, and the customer's drivers. The caption decides: "Modifications Client"
// updates, anything else inserts.
class FrmAjoutClient : public EditDialog {
    Q_OBJECT
public:
    enum Page { General = 0, Identification = 1, Drivers = 2, Invoice = 3 };

    // `list`: the customer list to refresh after a save when `T` reads "Clients".
    FrmAjoutClient(AppContext& ctx, QWidget* parent = nullptr, ListWindow* list = nullptr);

    void prepareAdd();
    // Copies a customer's row (of a query over CLIENT) into the controls and opens its drivers.
    void prepareModify(const fb::ResultSet& rs, int row);

    void BtnAjoutVilleClick();
    void refreshDrivers(std::optional<qint64> locateKey = std::nullopt);
    void driverAddClick();
    void driverUpdateClick();
    void driverDeleteClick();

    QComboBox *ComStatut, *ComPiece;
    QLineEdit *Ednom, *EdAdr, *Edmob, *Edtel, *Edfax, *EdSite, *EdEmail;
    QLineEdit *EdDateN, *EdLNais, *Edcommune, *EdWilaya, *EdNpiece, *EdDateP, *EdDaira;
    QLineEdit *EdRc, *EdNif, *EdArt, *EdNis;
    // The language of the customer's documents, and the name and address they print in Arabic.
    QComboBox* CmbLangueDoc;
    QLineEdit *EdNomAr, *EdAdrAr;
    LookupCombo* DBLwilaya;
    QToolButton* BtnAjoutVille;
    QCheckBox* CheckBox1;
    // The customer's WhatsApp (mobile number, else the phone), and no reminders sent to them.
    QToolButton* BtnWhatsApp;
    QCheckBox* CkSansRappel;
    void BtnWhatsAppClick();
    QPushButton *BtnSave, *BtnCancel;
    QLabel *Lcode, *Lnom, *T;
    // Drivers tab.
    QToolButton *BtnAdd, *Btnupdate, *BtnDelete;
    QTableView* DBGrid1;
    fb::ResultModel* QChauffeur;

protected:
    Mode mode() const override;
    QLineEdit* nameField() const override { return Ednom; }
    std::vector<Mandatory> mandatoryFields() const override;
    bool validate() override;
    bool duplicateAsks() const override { return true; }
    QString loadedName() const override;
    QString uniquenessSql() const override;
    QString uniquenessParam() const override { return QStringLiteral("NOM_CLIENT"); }
    QString duplicateMessage() const override;
    QString ownKeyColumn() const override { return QStringLiteral("ID_CLIENT"); }
    qint64 ownKey() const override;
    void insertRecord() override;
    void updateRecord() override;
    void afterSave() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneral();
    QWidget* buildIdentification();
    QWidget* buildDrivers();
    QWidget* buildInvoice();
    QWidget* buildLanguage();
    void refreshTowns();
    fb::Params values() const;

    ListWindow* m_list;
    bool m_languageRead = true; // the Arabic name, address and document language of the customer modified
};

// The customer's document language and Arabic name and address: read by the dialog itself when
// the row it is given (the list's) leaves them out.
const QStringList& customerLanguageColumns();
