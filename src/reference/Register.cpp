/*
 * Registers the functions that open the reference windows under string names, so a window can be
 * opened by name alone. Each opener builds its window on the stack and runs it with exec(), so it
 * returns once the window has closed, and the window is destroyed then.
 */
#include "Register.h"

#include "FrmClient.h"
#include "FrmHistorique.h"
#include "FrmVehicule.h"
#include "FrmWilaya.h"
#include "core/Windows.h"

void registerReferenceWindows()
{
    // A customer's record, from wherever the customer is named (the dashboard's best customers).
    windows::registerScopedOpener(QStringLiteral("FrmHistorique"),
                                  [](AppContext& ctx, QWidget* parent, const windows::Scope& scope) {
                                      // A negative key opens nothing; 0 is passed on like any
                                      // other.
                                      if (scope.customer < 0) return;
                                      FrmHistorique window(ctx, scope.customer, parent);
                                      window.exec();
                                  });
    windows::registerOpener(QStringLiteral("FrmWilaya"), [](AppContext& ctx, QWidget* parent) {
        FrmWilaya window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmVehicule"), [](AppContext& ctx, QWidget* parent) {
        FrmVehicule window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmClient"), [](AppContext& ctx, QWidget* parent) {
        FrmClient window(ctx, parent);
        window.exec();
    });
}
