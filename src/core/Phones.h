#pragma once

// Telephone numbers as the customers give them, written to the international form that
// WhatsApp and SMS gateways take, and the WhatsApp click-to-chat link with its message.

#include <QString>
#include <QUrl>

class QWidget;

namespace phones {

// "+213550123456" from "0550 12 34 56", "00213 550..." or "+33 6 12 ..."; a local number is
// Algerian (+213). Empty, with the French reason in `why`, when it cannot be a number.
QString international(const QString& typed, QString* why = nullptr);

// https://wa.me/<digits>?text=<the message, encoded>; invalid when the number is refused.
QUrl whatsappLink(const QString& typed, const QString& text, QString* why = nullptr);

// Opens WhatsApp in the desktop's browser on the customer's mobile (the phone when no mobile is
// given) with `text` written; a number that cannot be one is said to the clerk instead. Gives
// whether it opened.
bool openWhatsApp(QWidget* parent, const QString& mobile, const QString& phone, const QString& text);

} // namespace phones
