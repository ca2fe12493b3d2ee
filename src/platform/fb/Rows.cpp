/*
 * Packs the values of rows into byte blocks and decodes them again on demand. Writing starts with
 * beginRow; the add functions then put a kind byte and the value's bytes through put and room,
 * which extend the last row only. Reading starts at a row's first byte, steps over values with
 * skip up to the wanted column, and lets decode build a Value. A row lies whole within one block,
 * and m_free and m_limit bound the space left in the last block. The add functions, skip and
 * decode must agree on the layout of each kind.
 */
#include "Rows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace fb {

namespace {

// What follows a kind byte: integers at the smallest width that holds them, a decimal's
// mantissa then its scale, a text's or a blob's length (7 bits a byte) then its bytes.
enum Tag : unsigned char {
    TNull,
    TInt8,
    TInt16,
    TInt32,
    TInt64,
    TDecimal,
    TDouble,
    TText,
    TDate,
    TTime,
    TTimestamp,
    TBlob,
    TFalse,
    TTrue
};

// Values follow one another without padding, so p may not be aligned for T; memcpy copes with that
// where a cast pointer would not. Numbers are in the machine's own byte order, as put copied them.
template <class T> T load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads what putLength wrote, lowest 7 bits first, and leaves p on the first byte after the
// length. A set high bit means another byte follows: 300 is held as 0xAC 0x02 and read as 44 + (2
// << 7).
size_t lengthAt(const char*& p)
{
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return n;
    }
}

// The first byte after the value that begins at p.
const char* skip(const char* p)
{
    switch (static_cast<unsigned char>(*p++)) {
    case TInt8:
        return p + 1;
    case TInt16:
        return p + 2;
    case TInt32:
    case TDate:
    case TTime:
        return p + 4;
    case TInt64:
    case TDouble:
    case TTimestamp:
        return p + 8;
    // Eight bytes of mantissa, then one of scale.
    case TDecimal:
        return p + 9;
    case TText:
    case TBlob: {
        const size_t n = lengthAt(p);
        return p + n;
    }
    default: // null, booleans
        return p;
    }
}

QDate dayOf(const char* p)
{
    return QDate::fromJulianDay(load<qint32>(p));
}

QTime timeAt(const char* p)
{
    return QTime::fromMSecsSinceStartOfDay(load<qint32>(p));
}

Value decode(const char* p)
{
    switch (static_cast<unsigned char>(*p++)) {
    case TInt8:
        // Each integer width comes back as qint64, so the width that addInt chose does not show in
        // the Value.
        return qint64(load<qint8>(p));
    case TInt16:
        return qint64(load<qint16>(p));
    case TInt32:
        return qint64(load<qint32>(p));
    case TInt64:
        return load<qint64>(p);
    case TDecimal:
        return Decimal{load<qint64>(p), int(load<qint8>(p + 8))};
    case TDouble:
        return load<double>(p);
    case TText: {
        const size_t n = lengthAt(p);
        return QString::fromUtf8(p, qsizetype(n));
    }
    case TDate:
        return dayOf(p);
    case TTime:
        return timeAt(p);
    case TTimestamp:
        return QDateTime(dayOf(p), timeAt(p + 4));
    case TBlob: {
        const size_t n = lengthAt(p);
        return Value::blob(QByteArray(p, qsizetype(n)));
    }
    case TFalse:
        return false;
    case TTrue:
        return true;
    default:
        return {};
    }
}

} // namespace

// A column past the row's last value reads as NULL. The row index must be valid here; at() tests
// both and throws.
Value Rows::Row::operator[](size_t column) const
{
    const char* p = m_rows->field(m_index, column);
    return p ? decode(p) : Value();
}

Value Rows::Row::at(size_t column) const
{
    if (m_index >= m_rows->size()) throw std::out_of_range("row");
    const char* p = m_rows->field(m_index, column);
    if (!p) throw std::out_of_range("column");
    return decode(p);
}

// The number of values is not stored: it is found by stepping over each one, so the cost grows
// with the row.
size_t Rows::Row::size() const
{
    const Span& row = m_rows->m_rows[m_index];
    const char* p = row.begin;
    const char* end = p + row.size;
    size_t n = 0;
    for (; p < end; p = skip(p))
        ++n;
    return n;
}

// Decodes in a single pass, where operator[] called for each column would walk from the start of
// the row each time.
std::vector<Value> Rows::Row::values() const
{
    std::vector<Value> out;
    const Span& row = m_rows->m_rows[m_index];
    const char* p = row.begin;
    const char* end = p + row.size;
    for (; p < end; p = skip(p))
        out.push_back(decode(p));
    return out;
}

Rows::Rows(const Rows& other)
{
    *this = other;
}

Rows::Rows(Rows&& other) noexcept
{
    *this = std::move(other);
}

Rows& Rows::operator=(const Rows& other)
{
    // Without this test clear() would empty the source before it is copied.
    if (this == &other) return *this;
    clear();
    m_rows.reserve(other.size());
    for (size_t r = 0; r < other.size(); ++r)
        appendFrom(other, r);
    return *this;
}

Rows& Rows::operator=(Rows&& other) noexcept
{
    if (this == &other) return *this;
    // The spans point into heap blocks that change owner but not address, so they stay valid. The
    // source ends empty with null pointers, so a later write to it starts a block of its own.
    m_blocks = std::move(other.m_blocks);
    m_rows = std::move(other.m_rows);
    m_free = std::exchange(other.m_free, nullptr);
    m_limit = std::exchange(other.m_limit, nullptr);
    other.clear();
    return *this;
}

void Rows::clear()
{
    m_blocks.clear();
    m_rows.clear();
    m_free = m_limit = nullptr;
}

Rows::Row Rows::at(size_t row) const
{
    if (row >= size()) throw std::out_of_range("row");
    return Row(this, row);
}

const char* Rows::field(size_t row, size_t column) const
{
    const Span& span = m_rows[row];
    const char* p = span.begin;
    const char* end = p + span.size;
    // Values differ in length, so a column is reached only by stepping over those before it.
    for (size_t c = 0; c < column && p < end; ++c)
        p = skip(p);
    return p < end ? p : nullptr;
}

void Rows::push_back(const std::vector<Value>& row)
{
    beginRow();
    for (const Value& v : row)
        add(v);
}

void Rows::appendFrom(const Rows& other, size_t row)
{
    const Span& from = other.m_rows[row];
    beginRow();
    put(from.begin, from.size);
}

void Rows::append(Rows&& other)
{
    if (other.empty()) return;
    if (empty()) {
        *this = std::move(other);
        return;
    }
    size_t bytes = 0;
    for (const auto& b : other.m_rows)
        bytes += b.size;
    // The limit counts the rows' bytes, not the blocks' size: ten rows of 100 bytes make 1000 and
    // are copied, even out of a 64 KB block.
    if (bytes < 16 * 1024) {
        for (size_t r = 0; r < other.size(); ++r)
            appendFrom(other, r);
        other.clear();
        return;
    }
    // The spans can be taken as they are because their blocks change hands without moving. What
    // was free in this set's own last block stays unused.
    m_rows.insert(m_rows.end(), other.m_rows.begin(), other.m_rows.end());
    for (auto& b : other.m_blocks)
        m_blocks.push_back(std::move(b));
    // The rows written next go on in the other set's last block.
    m_free = other.m_free;
    m_limit = other.m_limit;
    other.clear();
}

// Gives the place for the next n bytes of the last row and counts them in. beginRow must have come
// first, as there has to be a row to extend.
char* Rows::room(size_t n)
{
    Span& row = m_rows.back();
    if (size_t(m_limit - m_free) < n) {
        // A new block; the row begun in the last one moves over whole.
        constexpr size_t BlockSize = 64 * 1024;
        // Twice the need lets a long row go on growing without moving at each value: 100 bytes
        // held and 40000 wanted give 80200, while a short row gets the usual 65536.
        const size_t size = std::max(BlockSize, 2 * (row.size + n));
        std::unique_ptr<char[]> block(new char[size]); // not zeroed: every byte is written before it is read
        if (row.size) std::memcpy(block.get(), row.begin, row.size);
        row.begin = block.get();
        m_free = block.get() + row.size;
        m_limit = block.get() + size;
        m_blocks.push_back(std::move(block));
    }
    char* p = m_free;
    m_free += n;
    row.size += n;
    return p;
}

void Rows::put(const void* p, size_t n)
{
    // An empty text or blob has no bytes to copy, and its pointer need not be valid for memcpy.
    if (n) std::memcpy(room(n), p, n);
}

void Rows::putLength(size_t n)
{
    // The body runs at least once, so a length of 0 is written as one zero byte, which lengthAt
    // needs to find.
    do {
        unsigned char b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        putTag(b);
    } while (n);
}

void Rows::addNull()
{
    putTag(TNull);
}

void Rows::addInt(qint64 v)
{
    // A width fits when narrowing leaves the value unchanged: 200 becomes -56 as qint8, so it is
    // held as qint16, three bytes with its kind.
    if (v == qint8(v)) {
        const qint8 x = qint8(v);
        putTag(TInt8);
        put(&x, sizeof x);
    } else if (v == qint16(v)) {
        const qint16 x = qint16(v);
        putTag(TInt16);
        put(&x, sizeof x);
    } else if (v == qint32(v)) {
        const qint32 x = qint32(v);
        putTag(TInt32);
        put(&x, sizeof x);
    } else {
        putTag(TInt64);
        put(&v, sizeof v);
    }
}

void Rows::addDecimal(qint64 mantissa, int scale)
{
    // The scale is held in one signed byte, so it must lie between -128 and 127.
    const qint8 s = qint8(scale);
    putTag(TDecimal);
    put(&mantissa, sizeof mantissa);
    put(&s, sizeof s);
}

void Rows::addDouble(double v)
{
    putTag(TDouble);
    put(&v, sizeof v);
}

void Rows::addText(const char* utf8, size_t length)
{
    putTag(TText);
    // The length counts UTF-8 bytes, not characters: "é" takes four bytes in all, the kind, a
    // length of 2 and its two bytes.
    putLength(length);
    put(utf8, length);
}

void Rows::addText(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    addText(utf8.constData(), size_t(utf8.size()));
}

void Rows::addDate(qint64 julianDay)
{
    const qint32 d = qint32(julianDay);
    putTag(TDate);
    put(&d, sizeof d);
}

void Rows::addTime(int msecsSinceMidnight)
{
    const qint32 t = msecsSinceMidnight;
    putTag(TTime);
    put(&t, sizeof t);
}

void Rows::addTimestamp(qint64 julianDay, int msecsSinceMidnight)
{
    // The day goes first and the time after it, since decode looks for the time 4 bytes past the
    // day.
    const qint32 d = qint32(julianDay), t = msecsSinceMidnight;
    putTag(TTimestamp);
    put(&d, sizeof d);
    put(&t, sizeof t);
}

void Rows::addBlob(const QByteArray& bytes)
{
    putTag(TBlob);
    putLength(size_t(bytes.size()));
    put(bytes.constData(), size_t(bytes.size()));
}

void Rows::addBool(bool v)
{
    // The kind byte is the whole value, so skip has nothing more to step over.
    putTag(v ? TTrue : TFalse);
}

void Rows::add(const Value& v)
{
    // The kind is tested first, so decimalPtr() and textPtr() are not null in the branches that
    // read through them.
    switch (v.kind()) {
    case Value::Kind::Null:
        return addNull();
    case Value::Kind::Int:
        return addInt(v.toInt());
    case Value::Kind::Decimal:
        return addDecimal(v.decimalPtr()->mantissa, v.decimalPtr()->scale);
    case Value::Kind::Double:
        return addDouble(v.toDouble());
    case Value::Kind::Text:
        return addText(*v.textPtr());
    case Value::Kind::Date:
        return addDate(v.toDate().toJulianDay());
    case Value::Kind::Time:
        return addTime(v.toTime().msecsSinceStartOfDay());
    case Value::Kind::Timestamp:
        return addTimestamp(v.toDate().toJulianDay(), v.toTime().msecsSinceStartOfDay());
    case Value::Kind::Blob:
        return addBlob(v.toBytes());
    case Value::Kind::Bool:
        return addBool(v.toBool());
    }
}

} // namespace fb
