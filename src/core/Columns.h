#pragma once

#include <QString>
#include <QStringList>

// The columns of the program's tables, named in its statements instead of "*". Statements are kept
// prepared for as long as the connection lasts, and a kept "*" goes on giving the columns of the
// moment it was prepared, whatever another workstation's upgrade has added to the table since.
namespace columns {

// "ID_CLIENT, NOM_CLIENT, ..." (each prefixed with "A." when `alias` is "A"), in the table's order.
// Throws std::invalid_argument for a table not listed here.
QString of(const QString& table, const QString& alias = {});
// The same but for `leaving` (a list that does not show them reads fewer bytes a row).
QString ofAllBut(const QString& table, const QStringList& leaving);
// The tables listed, for checking the lists against a database's own.
QStringList tables();

} // namespace columns
