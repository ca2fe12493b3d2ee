#pragma once

#include "platform/report/Report.h"

#include <memory>

// The customer listing: the customers of the given rows (the list as it stands), their count at
// the end, page numbers and the printing date at the foot of each page.
std::unique_ptr<report::Report> FrmRptListClient(const fb::ResultSet& customers);
