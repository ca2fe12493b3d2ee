#include "Register.h"

#include "FrmFamilleDepense.h"
#include "core/Windows.h"

void registerFinanceWindows()
{
    windows::registerOpener(QStringLiteral("FrmFamilleDepense"), [](AppContext& ctx, QWidget* parent) {
        FrmFamilleDepense window(ctx, parent);
        window.exec();
    });
}
