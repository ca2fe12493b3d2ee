#pragma once

#include "Value.h"

#include <QByteArray>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace fb {

// Rows held compactly: the values of the rows one after the other in blocks of bytes, a kind byte
// followed by the value's own bytes (integers at their width, texts as UTF-8 at their length). A
// value becomes a Value only when it is read, so a large list takes little more memory than its
// data, and only the cells shown are ever turned into text. Blocks are filled and never moved, so
// a growing set copies nothing.
class Rows {
public:
    Rows() = default;
    Rows(const Rows& other);
    Rows(Rows&& other) noexcept;
    Rows& operator=(const Rows& other);
    Rows& operator=(Rows&& other) noexcept;

    // One row, read in place.
    class Row {
    public:
        Value operator[](size_t column) const;
        Value at(size_t column) const; // throws std::out_of_range
        size_t size() const;
        std::vector<Value> values() const;
        operator std::vector<Value>() const { return values(); }

    private:
        friend class Rows;
        Row(const Rows* rows, size_t index) : m_rows(rows), m_index(index) {}
        const Rows* m_rows;
        size_t m_index;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;
        Row operator*() const { return Row(m_rows, m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const const_iterator& o) const { return m_index != o.m_index; }

    private:
        friend class Rows;
        const_iterator(const Rows* rows, size_t index) : m_rows(rows), m_index(index) {}
        const Rows* m_rows;
        size_t m_index;
    };

    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    void clear();
    void reserve(size_t rows) { m_rows.reserve(rows); }
    Row operator[](size_t row) const { return Row(this, row); }
    Row at(size_t row) const; // throws std::out_of_range
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    void push_back(const std::vector<Value>& row);
    void push_back(std::initializer_list<Value> row) { push_back(std::vector<Value>(row)); }
    // A row of another set, copied as it is held.
    void appendFrom(const Rows& other, size_t row);
    // Every row of another set at the end; a set of some size hands its blocks over, nothing
    // copied (a small one is copied, so that slices of a few rows do not each keep a block).
    void append(Rows&& other);

    // A row written value by value, in its columns' order (the database's fetch writes this way).
    void beginRow() { m_rows.push_back({m_free, 0}); }
    void addNull();
    void addInt(qint64 v);
    void addDecimal(qint64 mantissa, int scale);
    void addDouble(double v);
    void addText(const char* utf8, size_t length);
    void addText(const QString& s);
    void addDate(qint64 julianDay);
    void addTime(int msecsSinceMidnight);
    void addTimestamp(qint64 julianDay, int msecsSinceMidnight);
    void addBlob(const QByteArray& bytes);
    void addBool(bool v);
    void add(const Value& v);

private:
    struct Span {
        char* begin;
        size_t size;
    };
    const char* field(size_t row, size_t column) const; // nullptr past the row's last value
    char* room(size_t n);                               // n more bytes for the row being written
    void put(const void* p, size_t n);
    void putTag(unsigned char tag) { *room(1) = char(tag); }
    void putLength(size_t n);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;  // next byte to write in the last block
    char* m_limit = nullptr; // end of the last block
    std::vector<Span> m_rows;
};

} // namespace fb
