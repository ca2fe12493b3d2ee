#pragma once

#include "platform/fb/Database.h"

#include <QString>
#include <QStringList>

// Rewriting of a list window's query text: the text is the only state of its filter and sort.
namespace listquery {

// `baseSql` restricted by `condition`: the condition goes before the ORDER BY (joined with AND
// when the query already has a WHERE).
QString withCondition(const QString& baseSql, const QString& condition);

// Sorting by a clicked column: the clause after the first "ORDER BY " becomes `field`, or
// `field` + " DESCENDING" when it already was exactly `field`. A query without "ORDER BY " is
// returned unchanged.
QString sortedBy(const QString& sql, const QString& field);

// Rows whose fields begin with the typed text in upper case (ASCII letters, as names are typed)
// and, when asked, with it in lower case too. The
// text is a bound parameter matched literally: quotes, "%" and "_" find themselves.
struct Filter {
    QString condition;
    fb::Params params;
};
Filter prefixSearch(const QStringList& fields, const QString& typed, bool alsoLowerCase);
// Rows whose fields begin with the text exactly as given.
Filter literalPrefix(const QStringList& fields, const QString& text);

} // namespace listquery
