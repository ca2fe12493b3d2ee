#include "Workbook.h"

#include <xlsxwriter.h>

namespace xlsx {

bool writeRows(const QString& path, const QString& sheet, const fb::ResultSet& rows)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book) return false;
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.left(31).toUtf8().constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "dd/mm/yyyy");
    lxw_format* hour = workbook_add_format(book);
    format_set_num_format(hour, "hh:mm");
    for (size_t c = 0; c < rows.columns.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), rows.columns[c].name.toUtf8().constData(), bold);
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (size_t c = 0; c < rows.columns.size(); ++c) {
            const fb::Value& v = rows.rows[r][c];
            const lxw_col_t col = lxw_col_t(c);
            if (v.isNull()) continue;
            switch (v.kind()) {
            case fb::Value::Kind::Int:
                worksheet_write_number(ws, row, col, double(v.toInt()), nullptr);
                break;
            case fb::Value::Kind::Decimal:
            case fb::Value::Kind::Double:
                worksheet_write_number(ws, row, col, v.toDouble(), amount);
                break;
            case fb::Value::Kind::Date: {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, day);
                break;
            }
            case fb::Value::Kind::Time: {
                const QTime t = v.toTime();
                lxw_datetime dt{0, 0, 0, t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(ws, row, col, &dt, hour);
                break;
            }
            default:
                worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
                break;
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace xlsx
