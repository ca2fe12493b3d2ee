#pragma once

#include "core/Windows.h"
#include "reference/ListWindow.h"

class PeriodFrame;
class QComboBox;
class QPlainTextEdit;

// The journal of changes read: newest first, filtered by record kind, user and period, the
// current row's changes whole below the list, exported to a workbook, and its chain verified.
// Opened on one record (a list's right-click), it is that record's "Historique des
// modifications".
class FrmJournal : public ListWindow {
    Q_OBJECT
public:
    explicit FrmJournal(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox *CmbTable, *CmbUtilisateur;
    PeriodFrame* period;
    QPlainTextEdit* EdDetail;
    QToolButton *btnExcel, *BtnVerifier;

    // Before it is shown: one record's history.
    void startOn(const windows::Scope& scope);
    void btnExcelClick();
    void BtnVerifierClick();
    // The rows the filters give, with each change whole, as the workbook holds them.
    fb::ResultSet exportRows();

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    std::optional<listquery::Filter> extraFilter() const override;
    void currentChanged() override;

private:
    QStringList m_tables; // one record's history: its tables and key
    QString m_key;
};

// The journal's whole-chain check said to the user (sealing first what waits to be sealed).
void verifyJournal(AppContext& ctx, QWidget* parent);
