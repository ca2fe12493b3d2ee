#pragma once

#include "reference/ListWindow.h"

// The expense families every expense belongs to.
class FrmFamilleDepense : public ListWindow {
    Q_OBJECT
public:
    explicit FrmFamilleDepense(AppContext& ctx, QWidget* parent = nullptr);

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
};
