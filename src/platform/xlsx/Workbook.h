#pragma once

#include "../fb/Database.h"

#include <QString>

// Export of rows to a spreadsheet file (.xlsx): a bold title row with the column names, then one
// row per record; numbers stay numbers (amounts with two decimals), dates stay dates.
namespace xlsx {

// Writes `rows` to a new workbook at `path` (replacing it), on one sheet named `sheet`.
// False when the file cannot be written.
bool writeRows(const QString& path, const QString& sheet, const fb::ResultSet& rows);

} // namespace xlsx
