/*
 * Gives the window registry a name and a function for each administration window and command, to
 * be called when that name is asked for. The window openers build their window on the stack and
 * run it with exec(), so it lives until the user closes it and is destroyed on return. Conditions
 * on who or where the user is are tested inside the openers, on the run-time values of that
 * moment.
 */
#include "Register.h"

#include "FrmApropos.h"
#include "FrmChangeYear.h"
#include "FrmConnexion.h"
#include "FrmJournal.h"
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
        // Tested at each opening because Server belongs to the values that windows may change
        // during the run. The return comes before the window is built, so a Distant workstation
        // constructs nothing.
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
    // The whole journal is the manager's to read; a record's history is anyone's who sees it.
    windows::registerOpener(QStringLiteral("FrmJournal"), [](AppContext& ctx, QWidget* parent) {
        if (!ctx.rt.isManager()) {
            messages::information(parent, QStringLiteral("Seul MANAGER peut consulter le journal des modifications."));
            return;
        }
        FrmJournal window(ctx, parent);
        window.exec();
    });
    // Shares its name with the plain opener above but is registered apart, for calls that carry a
    // scope. startOn must come before exec(), which returns only once the window is closed.
    windows::registerScopedOpener(QStringLiteral("FrmJournal"),
                                  [](AppContext& ctx, QWidget* parent, const windows::Scope& scope) {
                                      FrmJournal window(ctx, parent);
                                      window.startOn(scope);
                                      window.exec();
                                  });
    windows::registerOpener(QStringLiteral("VerifierJournal"), &verifyJournal);
    windows::registerOpener(QStringLiteral("FrmApropos"), [](AppContext&, QWidget* parent) {
        FrmApropos window(parent);
        window.exec();
    });
}
