/*
 * Connects the messages module to the program by registering three factories: the outbox window,
 * the e-mail dialog for a document, and the background sender.
 */
#include "Register.h"

#include "FrmEnvoiMail.h"
#include "FrmMessages.h"
#include "OutboxService.h"
#include "core/Mailing.h"
#include "core/Windows.h"

void registerMessagesWindows()
{
    windows::registerOpener(QStringLiteral("FrmMessages"), [](AppContext& ctx, QWidget* parent) {
        FrmMessages window(ctx, parent);
        window.exec();
    });
    mailing::registerOffer([](AppContext& ctx, const mailing::Document& document) -> mailing::Mailer {
        // The document is copied into the mailer, but ctx is held by reference and must outlive
        // it.
        return [&ctx, document](QWidget* parent, const QByteArray& pdf) {
            FrmEnvoiMail dialog(ctx, document, pdf, parent);
            dialog.exec();
        };
    });
    windows::registerBackground(
        [](AppContext& ctx) -> std::unique_ptr<QObject> { return std::make_unique<outbox::Service>(ctx); });
}
