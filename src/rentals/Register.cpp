/*
 * Fills the window registry with one opener per rental dialog, keyed by the dialog's name. Each
 * opener builds its dialog on the stack and runs it modally, so the dialog lives exactly as long
 * as the call and its state is gone once it closes.
 */
#include "Register.h"

#include "FrmSignature.h"

#include "FrmAmende.h"
#include "FrmDisponibles.h"
#include "FrmLocation.h"
#include "FrmReservation.h"
#include "core/Windows.h"

void registerRentalWindows()
{
    windows::registerOpener(QStringLiteral("FrmVerifierDocument"), [](AppContext& ctx, QWidget* parent) {
        FrmVerifierDocument window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmLocation"), [](AppContext& ctx, QWidget* parent) {
        FrmLocation window(ctx, parent);
        window.exec();
    });
    // The same name is registered a second time through the scoped variant, which also receives a
    // scope. startOn must come before exec, because exec does not return until the window is
    // closed.
    windows::registerScopedOpener(QStringLiteral("FrmLocation"),
                                  [](AppContext& ctx, QWidget* parent, const windows::Scope& scope) {
                                      FrmLocation window(ctx, parent);
                                      window.startOn(scope);
                                      window.exec();
                                  });
    windows::registerOpener(QStringLiteral("FrmDisponibles"), [](AppContext& ctx, QWidget* parent) {
        FrmDisponibles window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmAmende"), [](AppContext& ctx, QWidget* parent) {
        FrmAmende window(ctx, parent);
        window.exec();
    });
    windows::registerOpener(QStringLiteral("FrmReservation"), [](AppContext& ctx, QWidget* parent) {
        FrmReservation window(ctx, parent);
        window.exec();
    });
}
