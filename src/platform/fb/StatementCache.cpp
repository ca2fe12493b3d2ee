/*
 * Keeps prepared statements in a list ordered by use, with a hash from each text to its list
 * position. List iterators stay valid while other entries move or go, which the hash relies on.
 * Both hold the same texts between calls, and removing an entry either releases its statement or
 * hands it to the caller.
 */
#include "StatementCache.h"

using namespace Firebird;

namespace fb {

IStatement* StatementCache::prepare(Status& st, IAttachment* att, ITransaction* t, const QString& sql)
{
    return att->prepare(&st, t, 0, sql.toUtf8().constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
}

IStatement* StatementCache::use(Status& st, IAttachment* att, ITransaction* t, const QString& sql)
{
    if (const auto it = m_index.find(sql); it != m_index.end()) {
        m_list.splice(m_list.end(), m_list, it.value()); // most recently used
        return m_list.back().stmt;
    }
    IStatement* stmt = prepare(st, att, t, sql);
    keep(sql, stmt);
    return stmt;
}

IStatement* StatementCache::take(Status& st, IAttachment* att, ITransaction* t, const QString& sql)
{
    if (const auto it = m_index.find(sql); it != m_index.end()) {
        IStatement* stmt = it.value()->stmt;
        m_list.erase(it.value());
        m_index.erase(it);
        return stmt;
    }
    return prepare(st, att, t, sql);
}

void StatementCache::give(const QString& sql, IStatement* stmt, quint64 epoch)
{
    // The epoch differs after a forget(). The text is found again when use() kept it meanwhile,
    // and the index holds one entry per text.
    if (epoch != m_epoch || m_index.contains(sql)) {
        stmt->release();
        return;
    }
    keep(sql, stmt);
}

void StatementCache::keep(const QString& sql, IStatement* stmt)
{
    // The front is the least recently used.
    if (int(m_list.size()) >= Kept) drop(m_list.front().sql);
    m_list.push_back({sql, stmt});
    m_index.insert(sql, std::prev(m_list.end()));
}

void StatementCache::drop(const QString& sql)
{
    // sql may be the entry's own string, passed by keep(), so it must not be read after the erase
    // below.
    const auto it = m_index.find(sql);
    if (it == m_index.end()) return;
    it.value()->stmt->release();
    m_list.erase(it.value());
    m_index.erase(it);
}

void StatementCache::forget()
{
    for (Entry& k : m_list)
        k.stmt->release();
    m_list.clear();
    m_index.clear();
    ++m_epoch;
}

} // namespace fb
