/*
 * Writes dates, times and amounts in fixed forms, reads typed ones back and puts Qt's own texts
 * into French. The parsers share one path: trim, match a pattern anchored at both ends, then let
 * QDate or the C locale judge the value; a refusal at either step gives an empty optional.
 * applyToApplication needs the application object to exist, since the translators become children
 * of qApp.
 */
#include "Formats.h"

#include <QBuffer>
#include <QImage>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// The few words of Qt's own dialogs that its French catalogue leaves in English (the file
// dialog's type column says "Folder").
class QtFrenchComplement : public QTranslator {
public:
    using QTranslator::QTranslator;
    // With no file loaded the base class would call itself empty, and installTranslator would then
    // not announce the language change.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char* = nullptr, int = -1) const override
    {
        // A null string means "not translated here": Qt goes on to the translator installed before
        // this one. A word absent from the table gives the same.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        static const QHash<QByteArray, QString> words{
            {"Folder", QStringLiteral("Dossier")},   {"File Folder", QStringLiteral("Dossier")},
            {"Drive", QStringLiteral("Lecteur")},    {"File", QStringLiteral("Fichier")},
            {"%1 File", QStringLiteral("Fichier %1")}, {"Shortcut", QStringLiteral("Raccourci")},
            {"Alias", QStringLiteral("Alias")}};
        return words.value(QByteArray(text));
    }
};

} // namespace

namespace formats {

QString date(const QDate& d)
{
    return d.isValid() ? d.toString(QLatin1String(DateFormat)) : QString();
}

QString time(const QTime& t)
{
    return t.isValid() ? t.toString(QLatin1String(TimeFormat)) : QString();
}

QString dinars(Money m)
{
    return m.toDisplayString() + QStringLiteral(" DA");
}

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // The pattern lets 31/02/2024 through; only QDate's own check refuses it.
    QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QDate> parseTypedDate(const QString& text, const QDate& today, TwoDigitYear rule)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    // Without separators, day and month need both digits: 150385 or 15031985, but not 15385.
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    const QString t = text.trimmed();
    auto m = separated.match(t);
    if (!m.hasMatch()) m = digits.match(t);
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        const int century = today.year() / 100 * 100;
        // In 2025, 25 gives 2025 and 26 gives 1926.
        if (rule == TwoDigitYear::Past) year += year <= today.year() % 100 ? century : century - 100;
        else {
            year += century;
            // In 2025, 85 becomes 2085, past 2075, so 1985; 75 stays 2075, as a tie of fifty years
            // goes to the future. In 2090, 10 becomes 2010, then 2110.
            if (year > today.year() + 50) year -= 100;
            else if (year <= today.year() - 50) year += 100;
        }
    }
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
    // Qt's own dialogs (files, print, colours) in French.
    auto* qtFrench = new QTranslator(qApp);
    if (qtFrench->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtFrench);
    // Installed last, so asked first: its few words win over the catalogue's.
    QCoreApplication::installTranslator(new QtFrenchComplement(qApp));

    // French names for months and days in calendars and Qt's own dialogs; numbers and dates
    // are always formatted by this module, never through the locale.
    QLocale fr(QLocale::French, QLocale::France);
    fr.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(fr);
}

QByteArray imageBytes(const QImage& image, const char* format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

} // namespace formats
