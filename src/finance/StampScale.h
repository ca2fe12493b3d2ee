#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace fb {
class Database;
}

// The stamp duty on cash payments, by scales with dates of effect, so that a new finance law is
// typed in (the settings' "Timbre" tab) rather than programmed.
namespace receipts {

// The stamp duty on a cash sum: the first band whose lower bound the sum reaches (or passes, when
// the bound is not included), searched from the highest; its rate in percent of the sum, and never
// less than its minimum. None on 0 or less, nor on another mode than cash.
struct StampBand {
    Money from;
    bool fromIncluded = true;
    Money rate;    // percent
    Money minimum; // the least duty in this band
};
// The bands in force from `effective` on, until the next scale's date.
struct StampScale {
    QDate effective;
    std::vector<StampBand> bands;
};
// The rule until a finance law changes it: 5.00 below 300.00, 1 % from 300.00, 1.5 % above
// 30 000.00, 2 % above 100 000.00.
StampScale defaultScale();
// The duty on `base` received in cash on `day`, by the scale in force that day (the latest whose
// date is on or before it; the earliest for a day before them all; the default with none).
Money stampDuty(const std::vector<StampScale>& scales, const QDate& day, Money base);
// The scales the agency typed (TIMBRE_BAREME), oldest first; the default when there are none.
std::vector<StampScale> readScales(fb::Database& db);
// Replaces the stored scales (in db's transaction, uncommitted). A scale without bands, two of one
// date or a band's rate below 0 is refused (fb::FbError with the reason in French).
void writeScales(fb::Database& db, const std::vector<StampScale>& scales);

// The scales as the settings' grid shows them, a band a row: date of effect (dd/MM/yyyy), lower
// bound, "Oui"/"Non" (the bound included), rate in percent, minimum.
using ScaleRow = std::array<QString, 5>;
std::vector<ScaleRow> rowsOf(const std::vector<StampScale>& scales);
// The scales of typed rows (blank rows left out); on a row that does not read, `problem` says
// which and why, in French, and nothing is given.
std::vector<StampScale> scalesOf(const std::vector<ScaleRow>& rows, QString* problem);

} // namespace receipts
