#pragma once

#include <QDialog>

class AppContext;
class QProgressBar;
class QPushButton;

// The restore of a backup over the year's database, after a warning. OK chooses the backup file
// and restores it; the window closes afterwards whatever the outcome.
class FrmRestaurer : public QDialog {
    Q_OBJECT
public:
    FrmRestaurer(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton *BtnOk, *BtnCancel;
    QProgressBar* Pbar;

    void BtnOkClick();

private:
    AppContext& m_ctx;
};
