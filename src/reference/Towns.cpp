/*
 * Reads the town table into pairs of id and name, in row order, and turns such a list into a hash
 * for finding a name by its id.
 */
#include "Towns.h"

std::vector<std::pair<qint64, QString>> readTowns(AppContext& ctx)
{
    std::vector<std::pair<qint64, QString>> out;
    const fb::ResultSet rs = ctx.Data.select(QStringLiteral("SELECT ID_WILAYA, WILAYA FROM WILAYA"));
    for (int r = 0; r < rs.rowCount(); ++r)
        out.emplace_back(rs.value(r, QStringLiteral("ID_WILAYA")).toInt(),
                         rs.value(r, QStringLiteral("WILAYA")).toString());
    return out;
}

QHash<qint64, QString> townNames(const std::vector<std::pair<qint64, QString>>& towns)
{
    QHash<qint64, QString> h;
    // insert() replaces an existing entry, so a repeated id would keep its last name.
    for (const auto& [k, name] : towns)
        h.insert(k, name);
    return h;
}
