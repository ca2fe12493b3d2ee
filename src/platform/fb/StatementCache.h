#pragma once

// The program's statements, prepared once and kept by their text, most recently used last (up to
// 64): a statement run again is spared its prepare, a round trip to a server. A reader takes its
// statement out for as long as its cursor is open and gives it back after, so that nothing (a
// select of the same text, a second reader, the limit, a change of schema) reuses or frees a
// statement under an open cursor.

#include "Client.h"

#include <QHash>
#include <QString>

#include <list>

namespace fb {

class StatementCache {
public:
    static constexpr int Kept = 64;

    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { forget(); }

    // Prepared afresh, owned by the caller.
    static Firebird::IStatement* prepare(Status& st, Firebird::IAttachment* att, Firebird::ITransaction* t,
                                         const QString& sql);
    // The kept statement of that text (prepared now if none): the cache keeps owning it.
    Firebird::IStatement* use(Status& st, Firebird::IAttachment* att, Firebird::ITransaction* t, const QString& sql);
    // The kept statement taken out (prepared now if none): the caller owns it.
    Firebird::IStatement* take(Status& st, Firebird::IAttachment* att, Firebird::ITransaction* t, const QString& sql);
    // A taken statement back, unless the schema changed since `epoch` or the text was kept again.
    void give(const QString& sql, Firebird::IStatement* stmt, quint64 epoch);
    // Released (a statement that failed is prepared again next time: its objects may have changed).
    void drop(const QString& sql);
    // All released, after a change of schema or with the attachment.
    void forget();
    // Counts forget(): a taken statement prepared before describes what may no longer hold.
    quint64 epoch() const { return m_epoch; }

private:
    void keep(const QString& sql, Firebird::IStatement* stmt);
    struct Entry {
        QString sql;
        Firebird::IStatement* stmt;
    };
    std::list<Entry> m_list;
    QHash<QString, std::list<Entry>::iterator> m_index;
    quint64 m_epoch = 0;
};

} // namespace fb
