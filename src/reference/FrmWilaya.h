#pragma once

#include "ListWindow.h"

// The towns a customer's address refers to.
class FrmWilaya : public ListWindow {
    Q_OBJECT
public:
    explicit FrmWilaya(AppContext& ctx, QWidget* parent = nullptr);

protected:
    std::unique_ptr<QDialog> createDialog(bool adding) override;
};
