#include "Register.h"

#include "FrmApropos.h"
#include "FrmChangeYear.h"
#include "FrmConnexion.h"
#include "FrmParametre.h"
#include "FrmRestaurer.h"
#include "FrmUtilisateur.h"
#include "core/AppContext.h"
#include "core/Backups.h"
#include "core/JournalSealer.h"
#include "core/Windows.h"
#include "platform/widgets/Messages.h"

void registerAdminWindows()
{
    // The journal of changes sealed behind the windows.
    windows::registerBackground(
        [](AppContext& ctx) -> std::unique_ptr<QObject> { return std::make_unique<journal::Sealer>(ctx); });
    windows::registerOpener(QStringLiteral("FrmUtilisateur"), [](AppContext& ctx, QWidget* parent) {
        FrmUtilisateur window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmParametre"), [](AppContext& ctx, QWidget* parent) {
        FrmParametre window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("Sauvegarder"), &backups::menuBackup);
    windows::registerOpener(QStringLiteral("FrmRestaurer"), [](AppContext& ctx, QWidget* parent) {
        if (!ctx.rt.isLocal()) {
            messages::information(parent, backups::restoreOnLocalOnly());
            return;
        }
        FrmRestaurer window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmConnexion"), [](AppContext& ctx, QWidget* parent) {
        FrmConnexion window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmChangeYear"), [](AppContext& ctx, QWidget* parent) {
        FrmChangeYear window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmApropos"), [](AppContext&, QWidget* parent) {
        FrmApropos window(parent);
        window.exec();
    });
}
