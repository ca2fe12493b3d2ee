#include "ListQuery.h"

namespace listquery {

namespace {
const QString OrderBy = QStringLiteral("ORDER BY ");

// Where `word` stands in the statement itself, not inside a subquery or a quoted text (a column
// computed by a subquery has a WHERE of its own); -1 when it does not.
int topLevel(const QString& sql, const QString& word)
{
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (depth == 0 && sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}
} // namespace

QString withCondition(const QString& baseSql, const QString& condition)
{
    const int order = topLevel(baseSql, OrderBy);
    QString head = (order < 0 ? baseSql : baseSql.left(order)).trimmed();
    const QString tail = order < 0 ? QString() : baseSql.mid(order).trimmed();
    const bool hasWhere = topLevel(head, QStringLiteral(" WHERE ")) >= 0;
    head += (hasWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) + condition + QLatin1Char(')');
    return tail.isEmpty() ? head : head + QLatin1Char(' ') + tail;
}

QString sortedBy(const QString& sql, const QString& field)
{
    const int order = topLevel(sql, OrderBy);
    if (order < 0) return sql;
    const QString current = sql.mid(order + OrderBy.size(), 60).trimmed().toUpper();
    const QString clause = current == field.toUpper() ? field + QStringLiteral(" DESCENDING") : field;
    // The text before the clause loses its trailing blanks so that repeated clicks keep it stable.
    QString head = sql.left(order);
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head + QStringLiteral(" ORDER BY ") + clause;
}

Filter prefixSearch(const QStringList& fields, const QString& typed, int maxLength)
{
    Filter f;
    if (maxLength > 0 && typed.size() > maxLength) {
        f.condition = QStringLiteral("1 = 0");
        return f;
    }
    // The collation ignores accents and the Arabic short vowels, not the tatweel (a stretch of the
    // line between letters): neither a typed one nor a stored one is a letter of the name. The
    // customers' name index reads the name the same way.
    QString searched = typed;
    searched.remove(QChar(0x0640));
    QStringList parts;
    for (int n = 0; n < fields.size(); ++n) {
        const QString name = QStringLiteral("SEARCH%1").arg(n);
        parts << QStringLiteral("REPLACE(%1, '%2', '') COLLATE UNICODE_CI_AI STARTING WITH :%3")
                     .arg(fields[n], QString(QChar(0x0640)), name);
        f.params.emplace_back(name, searched);
    }
    f.condition = parts.join(QStringLiteral(" OR "));
    return f;
}

std::optional<Filter> allOf(std::initializer_list<std::optional<Filter>> filters)
{
    std::optional<Filter> all;
    for (const std::optional<Filter>& f : filters) {
        if (!f) continue;
        if (!all) {
            all = f;
            continue;
        }
        // Parameters are appended in the same order as their conditions.
        all->condition += QStringLiteral(" AND ") + f->condition;
        all->params.insert(all->params.end(), f->params.begin(), f->params.end());
    }
    return all;
}

} // namespace listquery
