/*
 * Turns a typed telephone number into "+" and digits, and builds and opens a WhatsApp link from
 * it. international does all the checking: separators are dropped, the prefix decides between a
 * foreign and a local number, a local one gets 213, then the lengths are checked. A refusal
 * travels as an empty string, which whatsappLink turns into an invalid link and openWhatsApp into
 * a warning showing the reason.
 */
#include "Phones.h"

#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"

namespace phones {

namespace {
bool allDigits(const QString& s)
{
    // A lone "+" or "00" leaves no digits and is refused through this.
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
} // namespace

QString international(const QString& typed, QString* why)
{
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QString();
    };
    QString s;
    for (const QChar c : typed.trimmed())
        if (!c.isSpace() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') &&
            c != QLatin1Char('(') && c != QLatin1Char(')'))
            s += c;
    if (s.isEmpty()) return refuse(QStringLiteral("Aucun numéro de téléphone n'est donné."));
    QString digits;
    bool international = false;
    if (s.startsWith(QLatin1Char('+'))) {
        digits = s.mid(1);
        international = true;
    } else if (s.startsWith(QLatin1String("00"))) {
        digits = s.mid(2);
        international = true;
    } else {
        digits = s;
    }
    if (!allDigits(digits))
        return refuse(QStringLiteral("Le numéro « %1 » contient autre chose que des chiffres.").arg(typed.trimmed()));
    if (!international) {
        if (digits.size() == 12 && digits.startsWith(QLatin1String("213"))) {
            // Lengths are only sorted roughly here: "021 23 45 67" becomes 21321234567 and passes,
            // while "055012345" becomes 21355012345 and is refused further down, a mobile needing
            // 12 digits.
            international = true; // the country code without its "+"
        } else if (digits.startsWith(QLatin1Char('0')) && (digits.size() == 10 || digits.size() == 9)) {
            digits = QStringLiteral("213") + digits.mid(1); // mobile (05, 06, 07) or fixed line
        } else if (digits.size() == 9 && QStringLiteral("567").contains(digits.at(0))) {
            digits = QStringLiteral("213") + digits; // a mobile number without its 0
        } else {
            return refuse(QStringLiteral("Le numéro « %1 » n'est pas un numéro de téléphone : un numéro algérien "
                                         "s'écrit 0550 12 34 56 ou 021 23 45 67, un numéro étranger commence par + "
                                         "ou 00.")
                              .arg(typed.trimmed()));
        }
    }
    // The national 0 kept after the country code ("+213 0550 ...").
    if (digits.startsWith(QLatin1String("2130"))) digits.remove(3, 1);
    // No country code begins with 0, so "+0550..." stops here.
    if (digits.startsWith(QLatin1Char('0')))
        return refuse(
            QStringLiteral("Le numéro « %1 » n'a pas d'indicatif de pays après + ou 00.").arg(typed.trimmed()));
    // An Algerian mobile (5, 6, 7) has nine digits after 213, a fixed line eight.
    if (digits.startsWith(QLatin1String("213")) &&
        digits.size() != (digits.size() > 3 && QStringLiteral("567").contains(digits.at(3)) ? 12 : 11))
        return refuse(
            QStringLiteral("Le numéro algérien « %1 » n'a pas le bon nombre de chiffres.").arg(typed.trimmed()));
    // This bounds foreign numbers, Algerian ones having 11 or 12 digits by now; 15 is the
    // international maximum.
    if (digits.size() < 8 || digits.size() > 15)
        return refuse(QStringLiteral("Le numéro « %1 » n'a pas le bon nombre de chiffres.").arg(typed.trimmed()));
    // Clears what an earlier refusal may have left in the caller's string.
    if (why) why->clear();
    return QLatin1Char('+') + digits;
}

QUrl whatsappLink(const QString& typed, const QString& text, QString* why)
{
    const QString number = international(typed, why);
    if (number.isEmpty()) return {};
    // wa.me takes the number without its "+". The text is percent-encoded, otherwise an "&" or "#"
    // in it would end the message early.
    QString link = QStringLiteral("https://wa.me/") + number.mid(1);
    if (!text.isEmpty()) link += QStringLiteral("?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    return QUrl(link, QUrl::StrictMode);
}

bool openWhatsApp(QWidget* parent, const QString& mobile, const QString& phone, const QString& text)
{
    QString why;
    // The phone replaces only an empty mobile: a mobile that is filled in but refused gives the
    // warning, and the phone is not tried.
    const QUrl link = whatsappLink(mobile.trimmed().isEmpty() ? phone : mobile, text, &why);
    if (!link.isValid()) {
        messages::warning(parent, why);
        return false;
    }
    desktop::openUrl(link);
    return true;
}

} // namespace phones
