#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

// An amount that does not fit the 64-bit fixed-point range: an error, never a wrapped value.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("amount out of range") {}
    // What the user reads.
    static QString text() { return QStringLiteral("Le montant dépasse la capacité du programme."); }
};

// Fixed-point amount with four decimals held in a 64-bit integer: every amount, rate, day
// and kilometre count goes through it, from the database to the screen, never through double.
// mantissa × 10^fromScale re-expressed at toScale (scales <= 0): empty when digits would be lost
// or the result does not fit in 64 bits.
std::optional<qint64> rescaleDecimal(qint64 mantissa, int fromScale, int toScale);

class Money {
public:
    static constexpr int Decimals = 4;
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static constexpr Money fromInt(qint64 whole) { return fromUnits(whole * Scale); }
    // mantissa × 10^scale (scale <= 0, as Firebird describes scaled numerics); empty when
    // the value has more than four decimals or does not fit.
    static std::optional<Money> fromDecimal(qint64 mantissa, int scale);
    // Parses "1234.5", "-12", "1 234.50" (blank-grouped thousands, "." decimals). Empty on
    // anything else, or when the text has more than four decimals.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 units() const { return m_units; }
    // Mantissa at the given scale (scale between -4 and 0); empty when precision would be lost.
    std::optional<qint64> toDecimal(int scale) const;

    // Rounded to `decimals` places, halves away from zero.
    Money rounded(int decimals) const;
    // this × rate / 100, rounded once to `decimals` places (halves away from zero), with no
    // rounding on the way: 19 % of 1 234.57 is 234.57 (234.5683).
    Money percent(Money rate, int decimals = 2) const;
    bool isZero() const { return m_units == 0; }

    // "1234.50": plain text with exactly `decimals` places (rounded), no grouping.
    QString toPlainString(int decimals = 2) const;
    // "1 234 567.89": the display format "### ### ### ##0.00".
    QString toDisplayString(int decimals = 2) const;
    // Whole part, truncated toward zero.
    qint64 wholePart() const { return m_units / Scale; }

    // Sums, differences and products throw MoneyOverflow rather than wrap.
    friend constexpr Money operator+(Money a, Money b)
    {
        qint64 r = 0;
        if (__builtin_add_overflow(a.m_units, b.m_units, &r)) throw MoneyOverflow();
        return fromUnits(r);
    }
    friend constexpr Money operator-(Money a, Money b)
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(a.m_units, b.m_units, &r)) throw MoneyOverflow();
        return fromUnits(r);
    }
    constexpr Money operator-() const { return Money() - *this; }
    friend constexpr Money operator*(Money a, qint64 k)
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(a.m_units, k, &r)) throw MoneyOverflow();
        return fromUnits(r);
    }
    // Product rounded to four decimals, halves away from zero.
    friend Money operator*(Money a, Money b);
    // Quotient rounded to four decimals, halves away from zero; division by zero gives zero.
    friend Money operator/(Money a, Money b);
    Money& operator+=(Money b) { return *this = *this + b; }
    Money& operator-=(Money b) { return *this = *this - b; }
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    qint64 m_units = 0;
};
