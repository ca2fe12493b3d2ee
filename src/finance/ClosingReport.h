#pragma once

#include "Closing.h"
#include "platform/fb/Database.h"
#include "platform/report/Report.h"
#include "reference/DocumentParts.h"

#include <memory>

// The printed closing of a user's day: the letterhead, the day's cash movements, what the drawer
// should hold, what was counted (by notes and coins when so counted), the difference and its
// reason, and a reopening when there was one.
namespace closing {

struct ClosingPrint {
    Closing closing;
    Expected expected;
    fb::ResultSet movements; // movements()
};
std::unique_ptr<report::Report> FrmRptCloture(const ClosingPrint& p, const documents::Company& company);

} // namespace closing
