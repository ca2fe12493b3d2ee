#pragma once

// Values into a statement's input message, fetched messages into rows. Values bind strictly: a
// text or a double is never converted into an exact number unless it reads exactly as one that
// fits the column, nor ever into a date or a time; exact numbers are checked against the column's
// range and decimals so that nothing is rounded or wrapped.

#include "Client.h"
#include "Database.h"
#include "SqlText.h"

#include <vector>

namespace fb {

// An input message: its layout and its bytes.
struct Message {
    Ref<Firebird::IMessageMetadata> meta;
    std::vector<unsigned char> buf;
};

// Each parameter in the form of its value; texts and bytes for a blob column are written into
// blobs of transaction `t`.
void buildInput(Status& st, Firebird::IAttachment* att, Firebird::ITransaction* t, Firebird::IStatement* stmt,
                const std::vector<const Value*>& vals, Message& msg);

// The value of each marker, in order; a marker without one is refused (or, for SQL a user typed,
// bound to null).
std::vector<const Value*> valuesOf(const PositionalSql& ps, const Params& params, bool typed);

// Where and how a column lies in the output message, read from the metadata once per statement.
struct Slot {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0, charset = 0;
    int scale = 0, subType = 0;
};

std::vector<Column> describe(Status& st, Firebird::IMessageMetadata* meta);
std::vector<Slot> slotsOf(Status& st, Firebird::IMessageMetadata* meta);
// Appends the column's value in the fetched message to the row being written (a blob is read
// through transaction `t`).
void decode(Status& st, Firebird::IAttachment* att, Firebird::ITransaction* t, const Slot& slot,
            const unsigned char* buf, const Column& col, Rows& rows);

// A statement's output: the buffer each row is fetched into, and how to read it.
struct Output {
    Ref<Firebird::IMessageMetadata> meta;
    std::vector<unsigned char> buf;
    std::vector<Column> columns;
    std::vector<Slot> layout;

    void describe(Status& st, Firebird::IStatement* stmt);
    // The row in `buf`, appended to `rows`.
    void addRow(Status& st, Firebird::IAttachment* att, Firebird::ITransaction* t, Rows& rows);
};

} // namespace fb
