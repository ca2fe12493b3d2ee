#include "Formats.h"

#include <QLocale>
#include <QRegularExpression>

namespace formats {

QString date(const QDate& d)
{
    return d.isValid() ? d.toString(QLatin1String(DateFormat)) : QString();
}

QString time(const QTime& t)
{
    return t.isValid() ? t.toString(QLatin1String(TimeFormat)) : QString();
}

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QDate> parseTypedDate(const QString& text, const QDate& today)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    const QString t = text.trimmed();
    auto m = separated.match(t);
    if (!m.hasMatch()) m = digits.match(t);
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) year += year <= today.year() % 100 ? today.year() / 100 * 100 : today.year() / 100 * 100 - 100;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString typedDateHint()
{
    return QStringLiteral("Tapez la date sous la forme jj/mm/aaaa (par exemple 15/03/1985, 15031985 ou 15/3/85).");
}

std::optional<double> parseNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString s = text.trimmed();
    if (!re.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(s, &ok);
    if (!ok) return std::nullopt;
    return v;
}

void applyToApplication()
{
    // French names for months and days in calendars and Qt's own dialogs; numbers and dates
    // are always formatted by this module, never through the locale.
    QLocale fr(QLocale::French, QLocale::France);
    fr.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(fr);
}

} // namespace formats
