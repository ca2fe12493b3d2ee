/*
 * Converts a database value to the type its reader asks for. Each conversion relies on kind(),
 * which is the index of the variant's current alternative, so Kind and the variant must list their
 * members in the same order. NULL gives the target's zero or empty value and not an error, so a
 * caller to whom the difference matters tests isNull() first. Kinds with no accepted conversion
 * leave the switch and reach notConvertible(), while toString() and toVariant() cover every kind.
 */
#include "Value.h"

#include "../Formats.h"
#include "FbError.h"

#include <algorithm>
#include <cmath>

namespace fb {

namespace {
// Builds its message with toString(), which must therefore never call this. Being noreturn, it
// lets the conversions end without a return.
[[noreturn]] void notConvertible(const Value& v, const char* target)
{
    throw FbError(
        QStringLiteral("La valeur « %1 » ne se convertit pas en %2.").arg(v.toString(), QLatin1String(target)));
}
} // namespace

qint64 Value::toInt() const
{
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Int:
        return std::get<qint64>(m_v);
    case Kind::Bool:
        return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Decimal: {
        auto m = toMoney();
        // 1200 at scale -2 is 12; 1250 has a fraction and is refused rather than rounded. A value
        // that does not fit Money fails inside toMoney(), with that conversion's wording.
        if (m.units() % Money::Scale == 0) return m.wholePart();
        break;
    }
    case Kind::Text: {
        bool ok = false;
        qint64 v = std::get<QString>(m_v).trimmed().toLongLong(&ok);
        // " 42 " gives 42; "4.5" and an empty text are refused.
        if (ok) return v;
        break;
    }
    default:
        break;
    }
    notConvertible(*this, "nombre entier");
}

Money Value::toMoney() const
{
    switch (kind()) {
    case Kind::Null:
        return Money();
    case Kind::Int:
        return Money::fromInt(std::get<qint64>(m_v));
    case Kind::Decimal: {
        const auto& d = std::get<Decimal>(m_v);
        if (auto m = Money::fromDecimal(d.mantissa, d.scale)) return *m;
        break;
    }
    case Kind::Text:
        if (auto m = Money::parse(std::get<QString>(m_v))) return *m;
        break;
    // Double lands here too: a binary fraction is not taken as an amount.
    default:
        break;
    }
    notConvertible(*this, "montant");
}

QDate Value::toDate() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Date:
        return std::get<QDate>(m_v);
    case Kind::Timestamp:
        // The time of day is dropped.
        return std::get<QDateTime>(m_v).date();
    case Kind::Text:
        if (auto d = formats::parseDate(std::get<QString>(m_v))) return *d;
        break;
    default:
        break;
    }
    notConvertible(*this, "date");
}

QTime Value::toTime() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Time:
        return std::get<QTime>(m_v);
    case Kind::Timestamp:
        return std::get<QDateTime>(m_v).time();
    // Text is refused here, unlike in toDate().
    default:
        break;
    }
    notConvertible(*this, "heure");
}

QByteArray Value::toBytes() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Blob:
        return std::get<BlobBytes>(m_v).bytes;
    case Kind::Text:
        return std::get<QString>(m_v).toUtf8();
    default:
        break;
    }
    notConvertible(*this, "données binaires");
}

bool Value::toBool() const
{
    if (kind() == Kind::Bool) return std::get<bool>(m_v);
    // NULL is false and the text "1" is true, but the text "true" is refused, with toInt()'s
    // message.
    return toInt() != 0;
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Int:
        return double(std::get<qint64>(m_v));
    case Kind::Double:
        return std::get<double>(m_v);
    case Kind::Decimal: {
        const auto& d = std::get<Decimal>(m_v);
        // 1250 at scale -2 gives 12.5. The result may be approximate, as many decimal fractions
        // have no exact double.
        return double(d.mantissa) * std::pow(10.0, d.scale);
    }
    default:
        break;
    }
    notConvertible(*this, "nombre");
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Int:
        return QString::number(std::get<qint64>(m_v));
    case Kind::Decimal: {
        const auto& d = std::get<Decimal>(m_v);
        // At least two decimals, more if the scale has them: scale -1 shows two, scale -3 three.
        if (auto m = Money::fromDecimal(d.mantissa, d.scale)) return m->toDisplayString(std::max(2, -d.scale));
        // More than four decimals: written out digit by digit, exactly.
        QString digits =
            QString::number(d.mantissa < 0 ? -d.mantissa : d.mantissa).rightJustified(-d.scale + 1, QLatin1Char('0'));
        // For -5 at scale -5, the padding gives "000005", cut into "0" and "00005": the result is
        // "-0.00005".
        QString s = digits.left(digits.size() + d.scale) + QLatin1Char('.') + digits.right(-d.scale);
        return d.mantissa < 0 ? QLatin1Char('-') + s : s;
    }
    case Kind::Double:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads 0.3.
        return QString::number(std::get<double>(m_v), 'g', 15);
    case Kind::Text:
        return std::get<QString>(m_v);
    case Kind::Date:
        return formats::date(std::get<QDate>(m_v));
    case Kind::Time:
        return formats::time(std::get<QTime>(m_v));
    case Kind::Timestamp: {
        const auto& t = std::get<QDateTime>(m_v);
        return formats::date(t.date()) + QLatin1Char(' ') + formats::time(t.time());
    }
    case Kind::Blob:
        return QStringLiteral("(BLOB)");
    case Kind::Bool:
        return std::get<bool>(m_v) ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    }
    return {};
}

// NULL gives an invalid QVariant; dates and times keep their own types instead of becoming text.
QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Int:
        return QVariant::fromValue(std::get<qint64>(m_v));
    case Kind::Decimal:
        return toDouble(); // for sorting in views only; amounts are read through toMoney()
    case Kind::Double:
        return std::get<double>(m_v);
    case Kind::Text:
        return std::get<QString>(m_v);
    case Kind::Date:
        return std::get<QDate>(m_v);
    case Kind::Time:
        return std::get<QTime>(m_v);
    case Kind::Timestamp:
        return std::get<QDateTime>(m_v);
    case Kind::Blob:
        return std::get<BlobBytes>(m_v).bytes;
    case Kind::Bool:
        return std::get<bool>(m_v);
    }
    return {};
}

} // namespace fb
