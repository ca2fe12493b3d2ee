#pragma once

#include "../fb/Database.h"

#include <QString>
#include <vector>

// Export of rows to a spreadsheet file (.xlsx): a header text merged across the columns (when
// given), the column names in a yellow title row (Tahoma 9 bold, thin borders), then one row per
// record with thin borders, every other row banded; widths fitted to the contents. Numbers stay
// numbers (amounts with two decimals), dates stay dates, texts stay texts (never formulas).
namespace xlsx {

// Writes `rows` to a new workbook at `path` (replacing it only once complete), on one sheet named
// `sheet`. False when the file cannot be written (nothing half-written is left).
bool writeRows(const QString& path, const QString& sheet, const fb::ResultSet& rows, const QString& header = {});

// The same with several sheets, each its rows under its header, in the order given.
struct Sheet {
    QString name;
    const fb::ResultSet* rows;
    QString header;
};
bool writeSheets(const QString& path, const std::vector<Sheet>& sheets);

} // namespace xlsx
