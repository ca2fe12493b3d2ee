#pragma once

#include "reference/EditDialog.h"
#include "reference/ListWindow.h"

#include <QHash>
#include <memory>

class NumEdit;
class PeriodFrame;
class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

namespace proformas {
// "00001" for the first; the greatest number plus 1, five digits at least.
QString nextNumber(fb::Database& db);
// Protected from other users: locked, and the user is neither user 1 nor its author.
bool locked(int flag, qint64 author, qint64 user);
} // namespace proformas

// Quotations made out to customers: found by words of the customer's name, period and number;
// added through the pro-forma dialog, deleted (with their lines) under the lock rule, exported.
class FrmProforma : public ListWindow {
    Q_OBJECT
public:
    explicit FrmProforma(AppContext& ctx, QWidget* parent = nullptr);

    QToolButton *btnExcel, *btnGetFirstInscrip, *BtnLook, *Imprimer;
    QMenu* PopupMenu1;
    QAction *Listedesproformas1, *Fermer1;
    QLineEdit* EdNo;
    PeriodFrame* period;

    void SpeedButton1Click(); // the period chooser
    void BtnLookClick();      // the number search
    void btnExcelClick();
    void btnGetFirstInscripClick();
    bool protectedRow() const;
    void Listedesproformas1Click();
    // The rows shown, with the author's name inserted as "Utilisateur" after the time.
    fb::ResultSet rowsWithAuthors() const;

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    std::optional<listquery::Filter> extraFilter() const override;
    std::optional<QColor> textColour(int row, int column) const override;
    void showEvent(QShowEvent* event) override;

private:
    FrmProforma(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, QString>> users);
    void deleteProforma();

    std::shared_ptr<QHash<qint64, QString>> m_users;
    bool m_started = false;
};

// A new pro-forma: its number (unique), date, customer, price per day, days and tax rate, with
// the amounts worked out.
class FrmAjoutProforma : public EditDialog {
    Q_OBJECT
public:
    FrmAjoutProforma(AppContext& ctx, ListWindow* list, QWidget* parent = nullptr);

    QDateEdit* DtpPro;
    QLineEdit *EdNoPro, *EdIdCl, *EdNom, *EdNote;
    NumEdit *PbTarif, *PbJour, *PBTva;
    QLabel* LMontant;
    QPushButton *BitBtn2, *BitBtn3;
    QToolButton* Btnlook;

    void BtnlookClick();

protected:
    std::vector<Mandatory> mandatoryFields() const override;
    bool validate() override;
    void insertRecord() override;
    void updateRecord() override {}
    void afterSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void amountsChanged();
    struct Amounts {
        Money ht, tax, ttc;
    };
    Amounts amounts() const;

    ListWindow* m_list;
    qint64 m_key = 0;
    bool m_pickerOffered = false;
};
