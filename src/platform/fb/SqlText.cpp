/*
 * Scans SQL text character by character, without parsing it, to replace its named parameters or
 * cut a script into statements. Both scans ask skippable() first at each position and copy what it
 * covers whole, so a colon or terminator inside a literal, quoted name or comment is not acted on.
 * Testing for the colon or terminator before skippable() would lose that.
 */
#include "SqlText.h"

#include <QRegularExpression>

namespace fb {

namespace {

// Digits are refused, so ":1" stays as it is in toPositional().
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
                // Both outer quotes count: 'it''s' gives 7.
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        int j = s.indexOf(QLatin1Char('\n'), i);
        // The newline is left out of the comment, so it still separates the words around it once
        // comments are removed.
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
            // For ":id" at i, j - i - 1 is 2: the name without its colon.
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        out.sql += sql[i++];
    }
    return out;
}

namespace {

// The text with its comments taken out (literals and quoted identifiers kept).
QString withoutComments(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size();) {
        if (int k = skippable(s, i)) {
            // skippable() returned more than 0, so a dash or slash here can only open a comment.
            const bool comment = s[i] == QLatin1Char('-') || s[i] == QLatin1Char('/');
            if (!comment) out += QStringView(s).mid(i, k);
            i += k;
            continue;
        }
        out += s[i++];
    }
    return out;
}

} // namespace

QStringList splitScript(const QString& script, const QString& delimiter)
{
    QStringList out;
    QString term = delimiter;
    QString current;
    const int n = script.size();
    int i = 0;
    auto flush = [&] {
        const QString t = current.trimmed();
        current.clear();
        // Used for the tests only; the statement kept below is t, with its comments.
        const QString bare = withoutComments(t).trimmed();
        if (bare.isEmpty()) return; // only comments or blanks
        // "SET TERM ^ ;" changes the terminator for what follows; it is no statement.
        const QStringList words = bare.split(QRegularExpression(QStringLiteral("\\s+")));
        // With ";" in force, "SET TERM ^ ;" arrives here as three words, and "^" becomes the
        // terminator.
        if (words.size() == 3 && words[0].compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0 &&
            words[1].compare(QLatin1String("TERM"), Qt::CaseInsensitive) == 0) {
            term = words[2];
            return;
        }
        out << t;
    };
    while (i < n) {
        if (int k = skippable(script, i)) {
            current += QStringView(script).mid(i, k);
            i += k;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(term)) {
            // A SET TERM ends at the terminator in force before it: "SET TERM ^ ;" ... "SET TERM ; ^".
            flush();
            i += int(term.size());
            continue;
        }
        current += script[i++];
    }
    // The last statement may have no terminator after it.
    flush();
    return out;
}

} // namespace fb
