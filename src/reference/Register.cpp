/*
 * Ties each window name to an opener that builds the window on the stack and runs it with exec().
 * The opener returns once the window is closed, and the window is destroyed with it.
 */
#include "Register.h"

#include "FrmClient.h"
#include "FrmVehicule.h"
#include "FrmWilaya.h"
#include "core/Windows.h"

void registerReferenceWindows()
{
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
