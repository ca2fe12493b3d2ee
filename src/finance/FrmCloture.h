#pragma once

#include "Closing.h"
#include "core/AppContext.h"

#include <QDialog>

#include <functional>

class NumEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Clôture de caisse": the logged-in user's day — what the drawer should hold, the cash counted
// (a total, or by notes and coins), the difference and its reason — closed, printed and written
// to a workbook; the closings of the month below, one reopened by MANAGER with a reason.
class FrmCloture : public QDialog {
    Q_OBJECT
public:
    explicit FrmCloture(AppContext& ctx, QWidget* parent = nullptr);

    QDateEdit* EdJour;
    QLabel *LAttendu, *LEcart;
    QTableWidget* GrdBillets; // pieces and their count
    NumEdit* PbCompte;
    QLineEdit* EdMotif;
    QTableWidget* GrdClotures;
    QPushButton *BtnCloturer, *BtnRouvrir, *BtnImprimer, *BtnClasseur, *BtnFermer;

    void reload();

private:
    void countChanged();
    void showDifference();
    void closeClick();
    void reopenClick();
    void printClick();
    void workbookClick();
    // Runs a write, commits it and reads the day again; a refusal is said and nothing is kept.
    void written(const std::function<void()>& write);
    std::vector<int> counts() const;
    // The closing chosen below, or else the day's own closing in force; null when none.
    const closing::Closing* chosen() const;

    AppContext& m_ctx;
    closing::Expected m_expected;
    std::vector<closing::Closing> m_closings;
    bool m_filling = false;
};
