/*
 * Ties each finance window's name to a function that builds and runs it, so that other code can
 * open a window by name without including its class. Every opener creates the window on the stack
 * and runs it with exec(), which returns when the user closes it; the window is then destroyed.
 * The context and the parent arrive at the moment of opening, so registering needs neither.
 */
#include "Register.h"

#include "FleetEarnings.h"
#include "FrmCaisse.h"
#include "FrmCloture.h"
#include "FrmDepense.h"
#include "FrmFamilleDepense.h"
#include "FrmProforma.h"
#include "FrmSoldesReportes.h"
#include "FrmTableauBord.h"
#include "FrmTiers.h"
#include "core/Windows.h"
#include "frmSql.h"

void registerFinanceWindows()
{
    fleet::registerPrintEntries();
    windows::registerOpener(QStringLiteral("FrmFamilleDepense"), [](AppContext& ctx, QWidget* parent) {
        FrmFamilleDepense window(ctx, parent);
        window.exec();
    });
    // This name is registered twice, here plain and below with a scope; the two openers must keep
    // the same name to stand for the same window.
    windows::registerOpener(QStringLiteral("FrmDepense"), [](AppContext& ctx, QWidget* parent) {
        FrmDepense window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmCaisse"), [](AppContext& ctx, QWidget* parent) {
        FrmCaisse window(ctx, parent);
        window.exec();
    });
    windows::registerScopedOpener(QStringLiteral("FrmDepense"),
                                  [](AppContext& ctx, QWidget* parent, const windows::Scope& scope) {
                                      FrmDepense window(ctx, parent);
                                      // The scope is set before exec(), which blocks until the
                                      // window closes; set after it, it would come too late to be
                                      // seen.
                                      window.startOn(scope);
                                      window.exec();
                                  });
    windows::registerScopedOpener(QStringLiteral("FrmCaisse"),
                                  [](AppContext& ctx, QWidget* parent, const windows::Scope& scope) {
                                      FrmCaisse window(ctx, parent);
                                      // Only the two dates of the scope are used here, where the
                                      // expense window receives the whole of it.
                                      window.startOnReceipts(scope.from, scope.to);
                                      window.exec();
                                  });
    windows::registerOpener(QStringLiteral("FrmTableauBord"), [](AppContext& ctx, QWidget* parent) {
        FrmTableauBord window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmCloture"), [](AppContext& ctx, QWidget* parent) {
        FrmCloture window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmSoldesReportes"), [](AppContext& ctx, QWidget* parent) {
        FrmSoldesReportes window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmProforma"), [](AppContext& ctx, QWidget* parent) {
        FrmProforma window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("frmSql"), [](AppContext& ctx, QWidget* parent) {
        frmSql window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmTiers"), [](AppContext& ctx, QWidget* parent) {
        FrmTiers window(ctx, parent);
        window.exec();
    });
}
