#include "Register.h"

#include "FrmWilaya.h"
#include "core/Windows.h"

void registerReferenceWindows()
{
    windows::registerOpener(QStringLiteral("FrmWilaya"), [](AppContext& ctx, QWidget* parent) {
        FrmWilaya window(ctx, parent);
        window.exec();
    });
}
