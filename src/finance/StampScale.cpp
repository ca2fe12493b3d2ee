/*
 * Computes the stamp duty of a sum from dated scales, and moves those scales between the database,
 * memory and an editable table of texts. A scale is a set of bands in force from a day until a
 * later scale replaces it. readScales and writeScales handle the TIMBRE_BAREME table; rowsOf and
 * scalesOf convert to and from typed rows. The built-in scale serves when no other is given.
 */
#include "StampScale.h"

#include "platform/fb/Database.h"

#include <algorithm>
#include <optional>

namespace receipts {

// Below 300 the rate is zero and the minimum of 5 applies; from 300 on it is 1 %, above 30000 it
// is 1.5 %, above 100000 it is 2 %. The early date puts it in force for any later day.
StampScale defaultScale()
{
    return {QDate(1900, 1, 1),
            {{Money(), false, Money(), Money::fromInt(5)},
             {Money::fromInt(300), true, Money::fromInt(1), Money()},
             {Money::fromInt(30000), false, *Money::parse(QStringLiteral("1.5")), Money()},
             {Money::fromInt(100000), false, Money::fromInt(2), Money()}}};
}

// The band's rate applies to the whole sum, not slice by slice: 40000 at 1.5 % gives 600. Exactly
// 30000 is still in the 1 % band and gives 300, while 200 gives the minimum of 5.
Money stampDuty(const std::vector<StampScale>& scales, const QDate& day, Money base)
{
    if (base <= Money()) return Money();
    const StampScale fallback = defaultScale();
    // The first scale also serves a day earlier than all of them, so the list should come sorted
    // by date, as readScales() and scalesOf() return it.
    const StampScale* inForce = scales.empty() ? &fallback : &scales.front();
    for (const StampScale& s : scales)
        if (s.effective <= day && s.effective >= inForce->effective) inForce = &s;
    const StampBand* band = nullptr;
    for (const StampBand& b : inForce->bands) {
        const bool reached = b.fromIncluded ? base >= b.from : base > b.from;
        // Of the bands reached, the one with the highest threshold wins, so their order in the
        // scale does not matter.
        if (reached && (!band || b.from >= band->from)) band = &b;
    }
    // A sum below the lowest threshold bears no duty.
    if (!band) return Money();
    return std::max(base.percent(band->rate), band->minimum.rounded(2));
}

// The sort by date lets each row be compared with the last scale only. The result is never empty,
// since an empty table gives the default scale.
std::vector<StampScale> readScales(fb::Database& db)
{
    std::vector<StampScale> scales;
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT DATE_EFFET, SEUIL, INCLUS, TAUX, MINIMUM FROM "
                                                      "TIMBRE_BAREME ORDER BY DATE_EFFET, SEUIL"));
    for (const auto& row : rs.rows) {
        const QDate effective = row[0].toDate();
        if (scales.empty() || scales.back().effective != effective) scales.push_back({effective, {}});
        scales.back().bands.push_back({row[1].toMoney(), row[2].toInt() != 0, row[3].toMoney(), row[4].toMoney()});
    }
    if (scales.empty()) scales.push_back(defaultScale());
    return scales;
}

// Replaces the whole table. All checks come before the DELETE, so a refused list leaves the stored
// scales as they were. An empty list empties the table, and readScales() then returns the default
// scale. Nothing is committed here.
void writeScales(fb::Database& db, const std::vector<StampScale>& scales)
{
    for (size_t i = 0; i < scales.size(); ++i) {
        const StampScale& s = scales[i];
        if (!s.effective.isValid() || s.bands.empty())
            throw fb::FbError(QStringLiteral("Chaque barème du timbre doit avoir une date d'effet et au moins une "
                                             "tranche."));
        for (size_t j = 0; j < i; ++j)
            if (scales[j].effective == s.effective)
                throw fb::FbError(QStringLiteral("Deux barèmes du timbre prennent effet le même jour."));
        for (const StampBand& b : s.bands)
            if (b.rate < Money() || b.minimum < Money() || b.from < Money())
                throw fb::FbError(QStringLiteral("Un taux, un seuil ou un minimum du timbre est négatif."));
    }
    db.execute(QStringLiteral("DELETE FROM TIMBRE_BAREME"));
    for (const StampScale& s : scales)
        for (const StampBand& b : s.bands)
            db.execute(QStringLiteral("INSERT INTO TIMBRE_BAREME (DATE_EFFET, SEUIL, INCLUS, TAUX, MINIMUM) VALUES "
                                      "(:DATE_EFFET, :SEUIL, :INCLUS, :TAUX, :MINIMUM)"),
                       {{QStringLiteral("DATE_EFFET"), s.effective},
                        {QStringLiteral("SEUIL"), b.from},
                        {QStringLiteral("INCLUS"), b.fromIncluded ? 1 : 0},
                        {QStringLiteral("TAUX"), b.rate},
                        {QStringLiteral("MINIMUM"), b.minimum}});
}

// Gives one row per band, repeating the scale's date. The date format and the words Oui and Non
// must stay those that scalesOf() accepts.
std::vector<ScaleRow> rowsOf(const std::vector<StampScale>& scales)
{
    std::vector<ScaleRow> rows;
    for (const StampScale& s : scales)
        for (const StampBand& b : s.bands)
            rows.push_back({s.effective.toString(QStringLiteral("dd/MM/yyyy")), b.from.toPlainString(),
                            b.fromIncluded ? QStringLiteral("Oui") : QStringLiteral("Non"), b.rate.toPlainString(),
                            b.minimum.toPlainString()});
    return rows;
}

// All or nothing: the first bad row gives an empty list and a message. A table without any typed
// row also gives an empty list, but with the problem cleared, so the caller has to look at the
// problem to tell them apart.
std::vector<StampScale> scalesOf(const std::vector<ScaleRow>& rows, QString* problem)
{
    std::vector<StampScale> scales;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScaleRow& row = rows[i];
        // Blank rows are skipped but still counted, so the line number in a message matches the
        // row on screen.
        if (std::all_of(row.begin(), row.end(), [](const QString& t) { return t.trimmed().isEmpty(); })) continue;
        const QString where = QStringLiteral("Barème du timbre, ligne %1 : ").arg(i + 1);
        const QDate effective = QDate::fromString(row[0].trimmed(), QStringLiteral("dd/MM/yyyy"));
        // An empty minimum counts as 0; an empty rate or threshold gets no such default.
        const std::optional<Money> from = Money::parse(row[1].trimmed()), rate = Money::parse(row[3].trimmed()),
                                   minimum = Money::parse(row[4].trimmed().isEmpty() ? QStringLiteral("0") : row[4].trimmed());
        const QString included = row[2].trimmed().toLower();
        QString wrong;
        if (!effective.isValid())
            wrong = QStringLiteral("la date d'effet se tape jj/mm/aaaa.");
        else if (!from || *from < Money())
            wrong = QStringLiteral("le seuil doit être un montant positif.");
        else if (included != QLatin1String("oui") && included != QLatin1String("non"))
            wrong = QStringLiteral("« Inclus » vaut Oui ou Non.");
        else if (!rate || *rate < Money() || *rate > Money::fromInt(100))
            wrong = QStringLiteral("le taux est un pourcentage de 0 à 100.");
        else if (!minimum || *minimum < Money())
            wrong = QStringLiteral("le minimum doit être un montant positif.");
        if (!wrong.isEmpty()) {
            if (problem) *problem = where + wrong;
            return {};
        }
        // Rows of the same date join one scale even when they are not next to each other.
        auto it = std::find_if(scales.begin(), scales.end(), [&](const StampScale& s) { return s.effective == effective; });
        if (it == scales.end()) it = scales.insert(scales.end(), StampScale{effective, {}});
        // A threshold may occur only once per date, even if one row says Oui and the other Non.
        for (const StampBand& b : it->bands)
            if (b.from == *from) {
                if (problem) *problem = where + QStringLiteral("ce seuil est déjà donné pour cette date.");
                return {};
            }
        it->bands.push_back({*from, included == QLatin1String("oui"), *rate, *minimum});
    }
    // Sorted by date for stampDuty(), as the rows may be typed in any order.
    std::sort(scales.begin(), scales.end(), [](const StampScale& a, const StampScale& b) { return a.effective < b.effective; });
    if (problem) problem->clear();
    return scales;
}

} // namespace receipts
