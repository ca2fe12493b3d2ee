#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// An SQL text with its named parameters (":NAME") turned into positional markers ("?").
// Colons inside string literals, quoted identifiers and comments are left alone; a name may
// occur several times, each occurrence is one position.
struct PositionalSql {
    QString sql;
    QStringList names; // one entry per "?" in order, upper-cased
};
PositionalSql toPositional(const QString& sql);

// Splits a script into statements at `delimiter` outside literals, quoted identifiers and
// comments; blank statements are dropped and each statement is trimmed.
QStringList splitScript(const QString& script, QChar delimiter = QLatin1Char(';'));

} // namespace fb
