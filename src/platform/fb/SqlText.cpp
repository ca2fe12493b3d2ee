#include "SqlText.h"

namespace fb {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Length of the literal, quoted identifier or comment starting at i (0 when none starts there).
int skippable(const QString& s, int i)
{
    const int n = s.size();
    QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        int j = s.indexOf(QLatin1Char('\n'), i);
        return (j < 0 ? n : j) - i;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        int j = s.indexOf(QLatin1String("*/"), i + 2);
        return (j < 0 ? n : j + 2) - i;
    }
    return 0;
}

} // namespace

PositionalSql toPositional(const QString& sql)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        if (int k = skippable(sql, i)) {
            out.sql += QStringView(sql).mid(i, k);
            i += k;
            continue;
        }
        if (sql[i] == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        out.sql += sql[i++];
    }
    return out;
}

QStringList splitScript(const QString& script, QChar delimiter)
{
    QStringList out;
    QString current;
    const int n = script.size();
    int i = 0;
    auto flush = [&] {
        QString t = current.trimmed();
        if (!t.isEmpty()) out << t;
        current.clear();
    };
    while (i < n) {
        if (int k = skippable(script, i)) {
            current += QStringView(script).mid(i, k);
            i += k;
            continue;
        }
        if (script[i] == delimiter) {
            flush();
            ++i;
            continue;
        }
        current += script[i++];
    }
    flush();
    return out;
}

} // namespace fb
