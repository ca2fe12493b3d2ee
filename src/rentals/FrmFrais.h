#pragma once

#include "Charges.h"
#include "core/AppContext.h"

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// The charges of one contract after its return: the program proposes them from the return (fuel
// missing, new marks, a late return, extra kilometres), the clerk changes, adds or removes lines,
// and they are added to what the contract owes and to its invoice. A fine's line is shown, not
// changed here (the fine's window sets it).
class FrmFrais : public QDialog {
    Q_OBJECT
public:
    FrmFrais(AppContext& ctx, qint64 contract, QWidget* parent = nullptr);

    QLabel *LFaits, *LTotal;
    QDateTimeEdit* EdRendu; // when the car came back: the late return is worked from it
    QTableWidget* GrdFrais;
    QPushButton *BtnProposer, *BtnAjoutFrais, *BtnSupprFrais, *BtnEnregistrer, *BtnFermer;

    // The lines as the grid holds them; `problem` names the first one that does not read.
    std::vector<charges::Charge> lines(QString* problem) const;

private:
    void show(const std::vector<charges::Charge>& lines);
    void proposeClick();
    void saveClick();
    void showTotal();

    AppContext& m_ctx;
    qint64 m_contract;
    charges::ReturnFacts m_facts;
    charges::Rates m_rates;
    bool m_filling = false;
};
