#pragma once

#include "core/AppContext.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "Soldes reportés": what the previous year's contracts still owed and the deposits they still
// held when the year was changed, as they stand now; the counter window opens on one to receive
// the rest or give the deposit back.
class FrmSoldesReportes : public QDialog {
    Q_OBJECT
public:
    explicit FrmSoldesReportes(AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* GrdSoldes;
    QLabel* LTotal;
    QPushButton *BtnEncaisser, *BtnFermer;

    void reload();
    void openCounter(); // on the chosen row

private:
    AppContext& m_ctx;
    std::vector<qint64> m_keys;
};
