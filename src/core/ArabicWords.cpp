#include "ArabicWords.h"

#include <QStringList>
#include <array>
#include <cstdlib>

namespace arabic {

namespace {

const std::array<const char*, 20> Units = {"",         "واحد",    "اثنان",    "ثلاثة",      "أربعة",
                                           "خمسة",     "ستة",     "سبعة",     "ثمانية",     "تسعة",
                                           "عشرة",     "أحد عشر", "اثنا عشر", "ثلاثة عشر",  "أربعة عشر",
                                           "خمسة عشر", "ستة عشر", "سبعة عشر", "ثمانية عشر", "تسعة عشر"};
const std::array<const char*, 10> Tens = {"",      "",     "عشرون", "ثلاثون", "أربعون",
                                          "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const std::array<const char*, 10> Hundreds = {"",        "مائة",   "مائتان",  "ثلاثمائة", "أربعمائة",
                                              "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// 1 to 999; empty for 0.
QString belowThousand(int n)
{
    QStringList parts;
    if (n >= 100) parts << u(Hundreds[size_t(n / 100)]);
    const int rest = n % 100;
    if (rest > 0 && rest < 20) {
        parts << u(Units[size_t(rest)]);
    } else if (rest >= 20) {
        // The unit comes before the ten: "خمسة وعشرون".
        if (rest % 10) parts << u(Units[size_t(rest % 10)]);
        parts << u(Tens[size_t(rest / 10)]);
    }
    return parts.join(QStringLiteral(" و"));
}

struct Scale {
    qint64 size;
    const char *one, *two, *few, *many; // 1, 2, 3-10, 11-99 (accusative singular)
};
const std::array<Scale, 3> Scales = {{{1000000000, "مليار", "ملياران", "مليارات", "مليارا"},
                                      {1000000, "مليون", "مليونان", "ملايين", "مليونا"},
                                      {1000, "ألف", "ألفان", "آلاف", "ألفا"}}};

// `count` thousands (or millions...) said: the count, then the scale's word in the form the count
// asks for.
QString counted(int count, const Scale& s)
{
    if (count == 1) return u(s.one);
    if (count == 2) return u(s.two);
    const int lastTwo = count % 100;
    QString words = belowThousand(count);
    // A dual hundred counting a noun is in construct: "مائتا ألف".
    if (lastTwo == 0 && words.endsWith(u("مائتان"))) words.chop(1);
    if (lastTwo >= 3 && lastTwo <= 10) return words + QLatin1Char(' ') + u(s.few);
    if (lastTwo >= 11) return words + QLatin1Char(' ') + u(s.many);
    return words + QLatin1Char(' ') + u(s.one);
}

} // namespace

QString numberInWords(qint64 n)
{
    // The size of the most negative number is one past the largest: said from its unsigned value.
    quint64 left = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    if (left == 0) return u("صفر");
    QStringList parts;
    // Beyond the billions, the billions are counted in thousands of billions and so on.
    const quint64 billions = left / 1000000000ULL;
    left %= 1000000000ULL;
    if (billions > 0) {
        if (billions < 1000) {
            parts << counted(int(billions), Scales[0]);
        } else {
            parts << numberInWords(qint64(billions)) + QLatin1Char(' ') + u(Scales[0].one);
        }
    }
    for (size_t i = 1; i < Scales.size(); ++i) {
        const int count = int(left / quint64(Scales[i].size));
        left %= quint64(Scales[i].size);
        if (count > 0) parts << counted(count, Scales[i]);
    }
    if (left > 0) parts << belowThousand(int(left));
    return parts.join(QStringLiteral(" و"));
}

QString amountInWords(Money amount)
{
    const Money rounded = amount.rounded(2);
    const qint64 centimes = std::abs(rounded.units() % Money::Scale) / (Money::Scale / 100);
    QString text = u("فقط ") + numberInWords(rounded.wholePart()) + u(" دينار جزائري");
    if (centimes > 0) text += u(" و") + numberInWords(centimes) + u(" سنتيم");
    return text + u(" لا غير");
}

} // namespace arabic
