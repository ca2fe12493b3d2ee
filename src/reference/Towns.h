#pragma once

#include "core/AppContext.h"

#include <QHash>
#include <vector>

// The towns as the lookups read them: "SELECT * FROM WILAYA", in the order the database returns.
std::vector<std::pair<qint64, QString>> readTowns(AppContext& ctx);
QHash<qint64, QString> townNames(const std::vector<std::pair<qint64, QString>>& towns);
