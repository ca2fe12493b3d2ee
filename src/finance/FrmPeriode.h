#pragma once

#include "Periods.h"
#include "core/AppContext.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QRadioButton;

// Proposes a period: today, yesterday, this month, the financial year or the whole period. The
// caller sets Date1 and Date2, shows it, and reads them back with periodOn() whatever closed it.
class FrmPeriode : public QDialog {
    Q_OBJECT
public:
    FrmPeriode(AppContext& ctx, QWidget* parent = nullptr);

    // The day the choices count from (today; tests set another).
    void setToday(const QDate& today) { m_today = today; }
    bool periodOn() const;

    QDateEdit *Date1, *Date2;
    QRadioButton *RJour, *RHier, *RMois, *RAnnee, *RTotale;
    QPushButton *BitBtn1, *BitBtn2;

private:
    void chosen(periods::Choice choice);

    AppContext& m_ctx;
    QDate m_today = QDate::currentDate();
};
