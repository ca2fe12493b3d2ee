#pragma once

#include "reference/ListWindow.h"

// The third parties the agency pays its expenses to; also the picker of the expense dialog
// ("Depense") and of the expense list ("Situation").
class FrmTiers : public ListWindow {
    Q_OBJECT
public:
    explicit FrmTiers(AppContext& ctx, QWidget* parent = nullptr);

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
    bool pick(const QString& mode) override;
};
