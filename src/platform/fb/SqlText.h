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

// Splits a script into statements at the terminator (";" at first) outside literals, quoted
// identifiers and comments; pieces holding only comments or blanks are dropped and each statement
// is trimmed. A "SET TERM x ;" line (ended by the terminator in force) changes the terminator to
// x, of one character or several, for what follows.
QStringList splitScript(const QString& script, const QString& delimiter = QStringLiteral(";"));

} // namespace fb
