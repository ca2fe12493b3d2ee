#include "Register.h"

#include "FrmLocation.h"
#include "core/Windows.h"

void registerRentalWindows()
{
    windows::registerOpener(QStringLiteral("FrmLocation"), [](AppContext& ctx, QWidget* parent) {
        FrmLocation window(ctx, parent);
        window.exec();
    });
}
