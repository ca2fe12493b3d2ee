#include "Register.h"

#include "FrmApropos.h"
#include "FrmParametre.h"
#include "FrmUtilisateur.h"
#include "core/Windows.h"

void registerAdminWindows()
{
    windows::registerOpener(QStringLiteral("FrmUtilisateur"), [](AppContext& ctx, QWidget* parent) {
        FrmUtilisateur window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmParametre"), [](AppContext& ctx, QWidget* parent) {
        FrmParametre window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmApropos"), [](AppContext&, QWidget* parent) {
        FrmApropos window(parent);
        window.exec();
    });
}
