/*
 * Holds free functions that keep no state between calls: numbers spelled in French, text padding
 * and comparison, the program's version and caption, a network check and some file housekeeping.
 * AmountInWords() rounds an amount and leaves its whole part to NumberToWords(), and AppCaption()
 * builds on VersionString(); the others stand alone. The network check reads Linux's routing
 * tables under /proc, so a system without those files is reported as not connected.
 */
#include "Helpers.h"

#include "platform/Formats.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

// Works from right to left, one group of three digits per turn, putting each new piece in front of
// `r`; `g` is the rank of the group. For 2180 the first turn gives "Cent Quatre-Vingts", then
// "Mille" goes in front, and the second turn adds "Deux": "Deux Mille Cent Quatre-Vingts".
QString NumberToWords(qint64 number)
{
    static const char* const units[] = {"",     "Un",  "Deux", "Trois", "Quatre", "Cinq",     "Six",    "Sept", "Huit",
                                        "Neuf", "Dix", "Onze", "Douze", "Treize", "Quatorze", "Quinze", "Seize"};
    static const char* const tens[] = {"",          "",         "Vingt", "Trente",      "Quarante",
                                       "Cinquante", "Soixante", "",      "Quatre-Vingt"};
    // Beyond the milliard, the long scale: every amount a money column holds has its words.
    static const char* const scales[] = {"", "Mille", "Million", "Milliard", "Billion", "Billiard", "Trillion"};

    // Zero would skip the loop and yield no word at all.
    if (number == 0) return QStringLiteral(" zéro");
    const bool negative = number < 0;
    // Negates as unsigned, because the lowest qint64 has no positive counterpart in its own type.
    quint64 n = negative ? quint64(0) - quint64(number) : quint64(number);
    int g = 0;
    QString r;
    while (n != 0) {
        int u = int(n % 10);
        n /= 10;
        int t = int(n % 10);
        n /= 10;
        // 17 is written as 10 + 7, 71 as 60 + 11, 90 as 80 + 10.
        if (t == 1 || t == 7 || t == 9) {
            --t;
            u += 10;
        }
        QString p;
        if (t > 1) {
            p = QLatin1Char(' ') + QLatin1String(tens[t]);
            // 21 is "Vingt et Un" and 71 "Soixante et Onze", but 81 and 91 take no "et".
            if (t < 8 && (u == 1 || u == 11)) p += QStringLiteral(" et");
        }
        // The table of units stops at sixteen, so 97, held here as 80 + 17, becomes "Quatre-Vingt
        // Dix Sept".
        if (u > 16) {
            p += QStringLiteral(" Dix");
            u -= 10;
        }
        if (u > 0) p += QLatin1Char(' ') + QLatin1String(units[u]);
        // "Vingt" and "Cent" take their "s" at the end of the number, and before "Millions" and
        // "Milliards" (nouns), never before "Mille": quatre-vingts millions, deux cent mille.
        const bool last = r.isEmpty() || g >= 2;
        if (last && t == 8 && u == 0) p += QLatin1Char('s');
        const bool noTensOrUnits = t == 0 && u == 0;
        r = p + r;

        const int h = int(n % 10);
        n /= 10;
        if (h > 0) {
            p = h > 1 ? QLatin1Char(' ') + QLatin1String(units[h]) : QString();
            p += QStringLiteral(" Cent");
            if (last && noTensOrUnits && h > 1) p += QLatin1Char('s');
            r = p + r;
        }
        if (n > 0) {
            ++g;
            const quint64 m = n % 1000;
            // The plural "s" goes in before the scale's name because text is added from the right:
            // "s", then " Million" in front of it.
            if (m > 1 && g > 1) r = QLatin1Char('s') + r;
            // A group of zeros gets no scale name: 1000000 reads "Un Million", with no "Mille".
            if (m > 0) r = QLatin1Char(' ') + QLatin1String(scales[g]) + r;
            if (m == 1 && g == 1) n -= 1; // "Mille", never "Un Mille"
        }
    }
    r = r.trimmed();
    return negative ? QStringLiteral("moins ") + r : r;
}

QString AmountInWords(Money amount)
{
    // Rounds before splitting, so that a carry reaches the dinars: 12.996 becomes 13.00 and reads
    // "Treize Dinars .".
    const Money cents2 = amount.rounded(2);
    // The remainder is the fractional part, and Scale / 100 units make one cent. A remainder has
    // the sign of the amount in C++, hence the abs.
    const qint64 cents = std::abs(cents2.units() % Money::Scale) / (Money::Scale / 100);
    const QString words = NumberToWords(cents2.wholePart());
    if (cents == 0) return words + QStringLiteral(" Dinars .");
    return words + QStringLiteral(" Dinars et ") + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0')) +
           QStringLiteral(" Cts.");
}

bool IsNumber(const QString& text)
{
    if (text.trimmed() == QLatin1String(".")) return false;
    return formats::parseNumber(text).has_value();
}

QString PadLeft(const QString& text, const QString& fill, qint16 width)
{
    // PadLeft("99", "0", 4) gives "0099"; a text already at or over the width comes back uncut.
    const int missing = width - int(text.size());
    if (missing <= 0) return text;
    return fill.repeated(missing) + text;
}

QString VersionString()
{
    return QStringLiteral(ROULIX_VERSION);
}

QString AppCaption()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(" v. ") +
           VersionString();
}

bool IsInternetConnected()
{
    // IPv4: a default route (destination 0) that is up (flag 1) through a gateway (flag 2).
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        QTextStream in(&v4);
        // Skips the line of column headings.
        in.readLine();
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            if (f.size() < 4 || f[0].trimmed() == QLatin1String("lo")) continue;
            bool ok = false;
            // Field 0 is the interface, 1 the destination and 3 the flags, written in hexadecimal.
            const uint flags = f[3].toUInt(&ok, 16);
            if (f[1] == QLatin1String("00000000") && ok && (flags & 0x3) == 0x3) return true;
        }
    }
    // IPv6: a default route (::/0) on an interface other than the loopback.
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        QTextStream in(&v6);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().simplified().split(QLatin1Char(' '));
            if (f.size() < 10 || f[9] == QLatin1String("lo")) continue;
            // Field 0 is the destination, 1 the prefix length, 4 the next hop and 9 the interface.
            // A next hop of zeros means no gateway, so such a route does not count.
            if (f[0] == QString(32, QLatin1Char('0')) && f[1] == QLatin1String("00") &&
                f[4] != QString(32, QLatin1Char('0')))
                return true;
        }
    }
    return false;
}

bool sameName(const QString& a, const QString& b)
{
    // Decomposition splits "é" into "e" and a combining accent, which the loop drops: "Béjaïa" and
    // "BEJAIA" both become "bejaia".
    auto folded = [](const QString& s) {
        QString out;
        for (const QChar c : s.trimmed().normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing) out += c;
        return out.toCaseFolded();
    };
    return folded(a) == folded(b);
}

void keepFromOthers(const QString& path, const QString& reference)
{
    // The new set replaces the old one whole, which is what takes away the rights of others. A
    // group-readable reference grants the group writing as well as reading.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (!reference.isEmpty() && (QFile::permissions(reference) & QFile::ReadGroup))
        p |= QFile::ReadGroup | QFile::WriteGroup;
    QFile::setPermissions(path, p);
}

void removeOlderThan(const QString& folder, const QStringList& patterns, int days)
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    QDir dir(folder);
    // The list is complete before the first removal, and holds files only, so subfolders are left
    // alone.
    for (const QFileInfo& f : dir.entryInfoList(patterns, QDir::Files))
        if (f.lastModified() < limit) dir.remove(f.fileName());
}
