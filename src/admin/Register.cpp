#include "Register.h"

#include "FrmUtilisateur.h"
#include "core/Windows.h"

void registerAdminWindows()
{
    windows::registerOpener(QStringLiteral("FrmUtilisateur"), [](AppContext& ctx, QWidget* parent) {
        FrmUtilisateur window(ctx, parent);
        window.exec();
    });
}
