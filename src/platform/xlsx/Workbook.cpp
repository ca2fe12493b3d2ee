/*
 * Writes query results to a spreadsheet file with libxlsxwriter, one worksheet for each result
 * set. writeRows() is the one-sheet case of writeSheets(), which opens the workbook, has
 * writeSheet() fill each sheet, then closes it and moves it into place. A sheet is filled from the
 * top: optional header, column titles, then the data with every second row shaded. Decimals are
 * counted over whole columns before any data is written, and column widths are gathered along the
 * way and set last.
 */
#include "Workbook.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace xlsx {

namespace {

// A format of the sheet: Tahoma, thin borders, the fill and the number format given.
lxw_format* cellFormat(lxw_workbook* book, const char* numbers, lxw_color_t fill)
{
    // The workbook owns its formats and frees them when it is closed, so nothing here deletes
    // them.
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, "Tahoma");
    format_set_font_size(f, 9);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_bg_color(f, fill);
    if (numbers) format_set_num_format(f, numbers);
    return f;
}

} // namespace

namespace {

void writeSheet(lxw_workbook* book, const QString& sheet, const fb::ResultSet& rows, const QString& header)
{
    // Excel allows at most 31 characters in a sheet name.
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.left(31).toUtf8().constData());
    const int columns = int(rows.columns.size());
    lxw_row_t first = 0;
    if (!header.isEmpty()) {
        lxw_format* h = workbook_add_format(book);
        format_set_font_name(h, "Tahoma");
        format_set_font_size(h, 11);
        format_set_bold(h);
        format_set_underline(h, LXW_UNDERLINE_SINGLE);
        format_set_align(h, LXW_ALIGN_CENTER);
        const QByteArray text = header.toUtf8();
        // The library refuses to merge a single cell, so a one-column sheet gets its header as a
        // plain string.
        if (columns > 1)
            worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(columns - 1), text.constData(), h);
        else
            worksheet_write_string(ws, 0, 0, text.constData(), h);
        // Moves the titles down one row; the data follows from first + 1.
        first = 1;
    }
    lxw_format* title = cellFormat(book, nullptr, 0xFFFF00);
    format_set_bold(title);
    // One set for each row colour, because in a spreadsheet the fill belongs to the cell's format
    // along with the number format.
    struct Formats {
        lxw_format *text, *day, *hour, *moment, *whole;
        std::map<int, lxw_format*> amounts; // by number of decimals
    };
    auto formats = [&](lxw_color_t fill) {
        return Formats{cellFormat(book, nullptr, fill), cellFormat(book, "dd/mm/yyyy", fill),
                       cellFormat(book, "hh:mm", fill), cellFormat(book, "dd/mm/yyyy hh:mm:ss", fill),
                       cellFormat(book, "0", fill), {}};
    };
    Formats plain = formats(0xFFFFFF), band = formats(0xE8E8FF);
    // Grouped thousands as each spreadsheet shows them to its user (a blank in the format would be
    // a literal character), with the column's own decimals: two for amounts, more where kept.
    auto amount = [&](Formats& f, int decimals) {
        // Made on first use and kept for each number of decimals, so that a long column shares one
        // format instead of adding one per cell. Being a reference into the map, `made` also
        // stores the new format there.
        lxw_format*& made = f.amounts[decimals];
        if (!made) {
            const QByteArray mask =
                decimals > 0 ? "#,##0." + QByteArray(decimals, '0') : QByteArrayLiteral("#,##0");
            // The set's own text format tells which of the two fills it has; 3 decimals give the
            // mask "#,##0.000".
            made = cellFormat(book, mask.constData(), f.text == plain.text ? 0xFFFFFF : 0xE8E8FF);
        }
        return made;
    };
    std::vector<int> widths(size_t(columns), 8);
    for (int c = 0; c < columns; ++c) {
        const QString& name = rows.columns[size_t(c)].name;
        worksheet_write_string(ws, first, lxw_col_t(c), name.toUtf8().constData(), title);
        widths[size_t(c)] = std::max(widths[size_t(c)], int(name.size()) + 2);
    }
    // Each exact column shows two decimals, or as many as its values need to stay whole.
    std::vector<int> decimalsOf(size_t(columns), 2);
    for (const auto& values : rows.rows)
        for (int c = 0; c < columns; ++c) {
            const fb::Value v = values[size_t(c)]; // rows hand out their values decoded, as temporaries
            if (const fb::Decimal* d = v.decimalPtr()) {
                // Trailing zeros are dropped as long as more decimals remain than the column
                // already shows. With mantissa 12500 and scale -4 (1.2500), needed goes 4, 3, 2
                // and the column stays at two; 12345 at the same scale (1.2345) raises it to four.
                // A zero mantissa also runs down to the column's count, so the loop ends.
                int needed = -d->scale;
                for (qint64 m = d->mantissa; needed > decimalsOf[size_t(c)] && m % 10 == 0; m /= 10)
                    --needed;
                decimalsOf[size_t(c)] = std::max(decimalsOf[size_t(c)], needed);
            }
        }
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        // Rows count from 0: under a header the titles are on row 1 and the first record on row 2.
        const lxw_row_t row = lxw_row_t(first + 1 + r);
        Formats& f = r % 2 == 1 ? band : plain;
        for (int c = 0; c < columns; ++c) {
            const fb::Value& v = rows.rows[r][size_t(c)];
            const lxw_col_t col = lxw_col_t(c);
            int width = 10;
            switch (v.kind()) {
            case fb::Value::Kind::Null:
                // A blank cell is written only for its format, so that borders and shading run on
                // through nulls.
                worksheet_write_blank(ws, row, col, f.text);
                break;
            case fb::Value::Kind::Int: {
                const qint64 n = v.toInt();
                const QString text = QString::number(n);
                // A spreadsheet's numbers hold integers exactly up to 2^53: beyond, the digits
                // are kept as text rather than rounded.
                constexpr qint64 exact = qint64(1) << 53;
                // 9007199254740993, which is 2^53 + 1, would come out as 9007199254740992 if
                // written as a double.
                if (n > exact || n < -exact)
                    worksheet_write_string(ws, row, col, text.toUtf8().constData(), f.text);
                else
                    worksheet_write_number(ws, row, col, double(n), f.whole);
                width = int(text.size()) + 2;
                break;
            }
            case fb::Value::Kind::Decimal: {
                // Amounts as numbers: a spreadsheet user sums them.
                const int decimals = decimalsOf[size_t(c)];
                // The decimals come from the whole column, not from this value, so the figures
                // line up under one another.
                worksheet_write_number(ws, row, col, v.toDouble(), amount(f, decimals));
                width = int(v.toString().size()) + 2;
                break;
            }
            case fb::Value::Kind::Double:
                worksheet_write_number(ws, row, col, v.toDouble(), f.text);
                width = int(v.toString().size()) + 2;
                break;
            case fb::Value::Kind::Bool:
                worksheet_write_boolean(ws, row, col, v.toBool() ? 1 : 0, f.text);
                break;
            case fb::Value::Kind::Timestamp: {
                const QDateTime t = v.toVariant().toDateTime();
                // The library's seconds are a double, so the milliseconds go in as a fraction: 5 s
                // 250 ms is 5.25.
                lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
                worksheet_write_datetime(ws, row, col, &dt, f.moment);
                width = 20;
                break;
            }
            case fb::Value::Kind::Date: {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, f.day);
                width = 12;
                break;
            }
            case fb::Value::Kind::Time: {
                const QTime t = v.toTime();
                // With year, month and day at zero the library stores only the fraction of a day:
                // 06:00 is 0.25.
                lxw_datetime dt{0, 0, 0, t.hour(), t.minute(), double(t.second())};
                worksheet_write_datetime(ws, row, col, &dt, f.hour);
                break;
            }
            default: {
                // Always text: a name beginning with "=" is never a formula.
                const QString text = v.toString();
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), f.text);
                width = int(text.size()) + 2;
                break;
            }
            }
            // Data widens a column to 60 characters at most, so one long text doesn't stretch it;
            // a longer title keeps its full width.
            widths[size_t(c)] = std::max(widths[size_t(c)], std::min(width, 60));
        }
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], nullptr);
}

} // namespace

bool writeRows(const QString& path, const QString& sheet, const fb::ResultSet& rows, const QString& header)
{
    // The sheet holds only a pointer to the rows, which is enough because they outlive this call.
    return writeSheets(path, {{sheet, &rows, header}});
}

// The rows of every sheet must be non-null and stay alive until this returns. The result is true
// only once the finished file bears its final name.
bool writeSheets(const QString& path, const std::vector<Sheet>& sheets)
{
    // Written beside under another name, put in place only when complete: never half a file.
    const QString partial = path + QStringLiteral(".partiel");
    QFile::remove(partial);
    lxw_workbook* book = workbook_new(partial.toUtf8().constData());
    if (!book) return false;
    for (const Sheet& sheet : sheets)
        writeSheet(book, sheet.name, *sheet.rows, sheet.header);
    // The library assembles the file on closing, so errors such as a full disk or a folder that
    // can't be written to show up here. The workbook is freed even when this fails.
    if (workbook_close(book) != LXW_NO_ERROR) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename doesn't overwrite, so an earlier file of that name has to go first. It is
    // removed only after the new one has been written completely; a failed close leaves it
    // untouched.
    QFile::remove(path);
    return QFile::rename(partial, path);
}

} // namespace xlsx
