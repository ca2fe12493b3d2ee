#pragma once

#include "reference/ListWindow.h"

#include <QHash>
#include <memory>

class PeriodFrame;
class QAction;
class QComboBox;
class QMenu;
class QTimer;

// The year's money in (every contract at its amount with tax, on its date, paid or not; or, in the
// cash view, every sum received on the day it came in) and money out (the expenses), with the
// totals and the balance, over the year or a period; printed and exported to a spreadsheet.
class FrmCaisse : public ListWindow {
    Q_OBJECT
public:
    explicit FrmCaisse(AppContext& ctx, QWidget* parent = nullptr);

    QToolButton *btnExcel, *Imprimer;
    QComboBox* CmbVue; // by contract date, or "Encaissements" (the day the money came in)
    QLabel *LTotalV, *LTotalD, *LTotalC;
    PeriodFrame* period;
    QMenu* PopupMenu1;
    QAction *SituationCaisse1, *Fermer1;

    Money moneyIn() const { return m_in; }
    Money moneyOut() const { return m_out; }
    void SituationCaisse1Click(); // the balance printed
    void btnExcelClick();
    void runScope(); // the list and the three totals for the current scope
    // Before it is shown: the cash view (the sums received) over the period.
    void startOnReceipts(const QDate& from, const QDate& to);

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    void showEvent(QShowEvent* event) override;

private:
    FrmCaisse(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, QString>> users);
    void computeTotals();
    void setScopeQuery(bool readNow); // the list's query for the current scope
    bool cashView() const;

    std::shared_ptr<QHash<qint64, QString>> m_users;
    QTimer* m_pause;
    Money m_in, m_out;
    bool m_started = false;
};
