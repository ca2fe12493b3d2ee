#pragma once

#include "../Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <variant>

namespace fb {

// A scaled exact number as Firebird holds it: mantissa × 10^scale (scale <= 0).
struct Decimal {
    qint64 mantissa = 0;
    int scale = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// One value read from or bound to the database. Exact numerics stay exact: integers as
// qint64, scaled numerics as Decimal (convertible to Money without loss for up to four decimals).
class Value {
public:
    enum class Kind { Null, Int, Decimal, Double, Text, Date, Time, Timestamp, Blob, Bool };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_v(qint64(v)) {}
    Value(qint64 v) : m_v(v) {}
    Value(Money m) : m_v(Decimal{m.units(), -Money::Decimals}) {}
    Value(Decimal d) : m_v(d) {}
    Value(double v) : m_v(v) {}
    Value(const QString& s) : m_v(s) {}
    Value(const char* s) : m_v(QString::fromUtf8(s)) {}
    // An invalid date or time is no value: NULL.
    Value(const QDate& d)
    {
        if (d.isValid()) m_v = d;
    }
    Value(const QTime& t)
    {
        if (t.isValid()) m_v = t;
    }
    Value(const QDateTime& t)
    {
        if (t.isValid()) m_v = t;
    }
    Value(bool b) : m_v(b) {}
    static Value blob(const QByteArray& bytes)
    {
        Value v;
        v.m_v = BlobBytes{bytes};
        return v;
    }

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions; each throws FbError (French text) when the value does not convert exactly.
    qint64 toInt() const;
    Money toMoney() const;
    QDate toDate() const;
    QTime toTime() const;
    QByteArray toBytes() const;
    bool toBool() const;
    double toDouble() const;
    // Text as the user reads it: dates dd/MM/yyyy, amounts "### ### ### ##0.00", integers plain.
    QString toString() const;
    const QString* textPtr() const { return std::get_if<QString>(&m_v); }
    const Decimal* decimalPtr() const { return std::get_if<Decimal>(&m_v); }
    QVariant toVariant() const;

    bool operator==(const Value& o) const { return m_v == o.m_v; }

private:
    struct BlobBytes {
        QByteArray bytes;
        bool operator==(const BlobBytes&) const = default;
    };
    std::variant<std::monostate, qint64, Decimal, double, QString, QDate, QTime, QDateTime, BlobBytes, bool> m_v;
};

} // namespace fb
