/*
 * Does exact decimal arithmetic on integers counting ten-thousandths, so 12.5 is held as 125000
 * units. Products and quotients pass through a 128-bit value and divRound(), which rounds once and
 * brings the result back to 64 bits or throws. Conversions from scaled numbers and from text do
 * not round: they return empty instead. The text forms build on rounded(), with toDisplayString()
 * grouping what toPlainString() gives.
 */
#include "Money.h"

#include <limits>

namespace {

__extension__ typedef __int128 Wide;

// 10 to the power n: n may be at most 18, since 10^19 does not fit in 64 bits; zero or less gives
// 1.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a / b rounded half away from zero, over 128 bits so products of two amounts cannot overflow
// on the way; a result outside 64 bits throws.
qint64 divRound(Wide a, Wide b)
{
    if (b == 0) return 0;
    bool negative = (a < 0) != (b < 0);
    Wide ua = a < 0 ? -a : a;
    Wide ub = b < 0 ? -b : b;
    Wide q = ua / ub;
    // Works on magnitudes, so halves move away from zero on both sides: -25 / 10 gives 2 remainder
    // 5, then 3, then -3.
    if ((ua % ub) * 2 >= ub) ++q;
    if (negative) q = -q;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) throw MoneyOverflow();
    return static_cast<qint64>(q);
}

} // namespace

std::optional<qint64> rescaleDecimal(qint64 mantissa, int fromScale, int toScale)
{
    if (fromScale > 0 || toScale > 0 || fromScale < -18 || toScale < -18) return std::nullopt;
    if (fromScale >= toScale) {
        Wide v = static_cast<Wide>(mantissa) * pow10(fromScale - toScale);
        if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min()) return std::nullopt;
        return static_cast<qint64>(v);
    }
    const qint64 div = pow10(toScale - fromScale);
    // A remainder means digits would be lost: from scale -4 to -2 the divisor is 100, so 125000
    // becomes 1250 but 125050 is refused.
    if (mantissa % div != 0) return std::nullopt;
    return mantissa / div;
}

std::optional<Money> Money::fromDecimal(qint64 mantissa, int scale)
{
    if (auto units = rescaleDecimal(mantissa, scale, -Decimals)) return fromUnits(*units);
    return std::nullopt;
}

std::optional<qint64> Money::toDecimal(int scale) const
{
    return rescaleDecimal(m_units, -Decimals, scale);
}

std::optional<Money> Money::parse(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    if (s.isEmpty()) return std::nullopt;
    bool negative = false;
    int i = 0;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    Wide whole = 0;
    qint64 frac = 0;
    int fracDigits = 0;
    bool seenDigit = false, seenPoint = false;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            int d = c.unicode() - '0';
            if (seenPoint) {
                if (++fracDigits > Decimals) {
                    // Zeros past the fourth decimal change nothing and pass: 1.50000 is accepted,
                    // 1.50001 is not.
                    if (d != 0) return std::nullopt;
                    continue;
                }
                frac = frac * 10 + d;
            } else {
                whole = whole * 10 + d;
                // Checked at each digit, so a very long number stops here before it could overflow
                // even the 128-bit value.
                if (whole > std::numeric_limits<qint64>::max() / Scale) return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    // Pads to four decimals: 1234.5 has frac = 5, which becomes 5000, for 12345000 units.
    while (fracDigits < Decimals) {
        frac *= 10;
        ++fracDigits;
    }
    const Wide units = (whole * Scale + frac) * (negative ? -1 : 1);
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min()) return std::nullopt;
    return fromUnits(static_cast<qint64>(units));
}

Money Money::rounded(int decimals) const
{
    if (decimals >= Decimals) return *this;
    qint64 step = pow10(Decimals - decimals);
    return fromUnits(divRound(m_units, step) * step);
}

Money Money::percent(Money rate, int decimals) const
{
    decimals = qBound(0, decimals, Decimals);
    // units × rate.units / Scale / 100 is the result in units; rounded at `decimals` places.
    const qint64 step = pow10(Decimals - decimals);
    // 19 % of 1234.57: 12345700 × 190000 / 10^8 = 23456.83, rounded to 23457, times step 100 gives
    // 2345700 units, or 234.57.
    return fromUnits(divRound(static_cast<Wide>(m_units) * rate.m_units, Wide(Scale) * 100 * step) * step);
}

QString Money::toPlainString(int decimals) const
{
    decimals = qBound(0, decimals, Decimals);
    Money r = rounded(decimals);
    qint64 u = r.m_units;
    bool negative = u < 0;
    // Negating the lowest 64-bit value would overflow, so one is added before the negation and
    // given back after it, unsigned.
    quint64 a = negative ? static_cast<quint64>(-(u + 1)) + 1 : static_cast<quint64>(u);
    quint64 whole = a / Scale;
    quint64 frac = (a % Scale) / static_cast<quint64>(pow10(Decimals - decimals));
    QString out = QString::number(whole);
    if (decimals > 0) out += QLatin1Char('.') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    if (negative && (whole != 0 || frac != 0)) out.prepend(QLatin1Char('-'));
    return out;
}

QString Money::toDisplayString(int decimals) const
{
    QString plain = toPlainString(decimals);
    bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative) plain.remove(0, 1);
    int point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    QString rest = point < 0 ? QString() : plain.mid(point);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A blank goes where the digits left are a multiple of three: 1234567 gets one before 2
        // and one before 5.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QLatin1Char(' ');
        grouped += whole[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + rest;
}

Money operator*(Money a, Money b)
{
    // The raw product carries the scale twice: 15000 × 25000 / 10000 = 37500, so 1.5 × 2.5 is
    // 3.75.
    return Money::fromUnits(divRound(static_cast<Wide>(a.m_units) * b.m_units, Money::Scale));
}

Money operator/(Money a, Money b)
{
    return Money::fromUnits(divRound(static_cast<Wide>(a.m_units) * Money::Scale, b.m_units));
}
