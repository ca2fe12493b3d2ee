#pragma once

// A printed document handed to the customer by e-mail: the window that prints it says what it
// is; the messages subsystem, registered at start, offers the preview a way to send it. Without
// it nothing is offered.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

class AppContext;
class QWidget;

namespace mailing {

struct Document {
    QString title;   // "Contrat", "Facture"...: the subject's {document}
    QString article; // "le contrat", "la facture"...: the text's {document_article}
    QString number;
    qint64 customer = 0; // whose address is proposed (0: none)
    QDate from, to;      // the period it covers (invalid: none)
    QString amount;      // as printed, without "DA" (empty: none)
};

// Given the PDF of the pages laid out, lets the clerk send it (the preview calls it).
using Mailer = std::function<void(QWidget* parent, const QByteArray& pdf)>;
using Offer = std::function<Mailer(AppContext&, const Document&)>;
void registerOffer(Offer offer);
// Empty when nothing is registered.
Mailer mailerFor(AppContext& ctx, const Document& document);

} // namespace mailing
