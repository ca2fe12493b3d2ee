#pragma once

#include "platform/fb/Database.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

// Rewriting of a list window's query text: the text is the only state of its filter and sort.
namespace listquery {

// `baseSql` restricted by `condition`: the condition goes before the ORDER BY (joined with AND
// when the query already has a WHERE).
QString withCondition(const QString& baseSql, const QString& condition);

// Sorting by a clicked column: the clause after the first "ORDER BY " becomes `field`, or
// `field` + " DESCENDING" when it already was exactly `field`. A query without "ORDER BY " is
// returned unchanged.
QString sortedBy(const QString& sql, const QString& field);

// Rows whose fields begin with the typed text, whatever the case and the accents of either
// ("élo" and "ELO" find "ÉLODIE" and an older "élodie"). The text is a bound parameter matched
// literally: quotes, "%" and "_" find themselves. A text longer than `maxLength` characters
// (the widest searched column; 0 when unknown) cannot begin any of them: it finds nothing.
struct Filter {
    QString condition;
    fb::Params params;
};
Filter prefixSearch(const QStringList& fields, const QString& typed, int maxLength = 0);

// The conditions that are present, joined with AND (none present: none).
std::optional<Filter> allOf(std::initializer_list<std::optional<Filter>> filters);

} // namespace listquery
