#pragma once

#include "core/AppContext.h"
#include "platform/report/Report.h"
#include "platform/xlsx/Workbook.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Pieces of the agency's printed documents: the company letterhead and the small drawing helpers
// the layouts are written with. Positions in millimetres from the band's top left corner.
namespace documents {

// The company profile as the documents print it; every field empty when the profile row is missing.
struct Company {
    QString name, address, contacts, rc, nif, art, nis, town;
    QByteArray logo; // picture file bytes (BMP, PNG or JPEG), drawn from memory
};
Company readCompany(AppContext& ctx);

// Where a document puts the letterhead: the logo box, the text column and its alignment, the
// lines' tops and sizes, and the identifiers' row (none when idTop < 0).
struct Letterhead {
    QRectF logo;
    double left = 31.8, width = 156.9;
    Qt::Alignment alignment = Qt::AlignLeft;
    double nameTop = 1.1, nameSize = 16;
    double addressTop = 9.3, contactsTop = 15.1, lineSize = 10;
    double idTop = -1, idSize = 8;
    std::vector<std::pair<QString, double>> idLabels; // label and left, for RC, NIF, ART, NIS
};
void addLetterhead(report::Band& band, const Company& company, const Letterhead& layout);

report::Font tahoma(double points, bool bold = false, bool underline = false);
report::Font arial(double points, bool bold = false);
report::Font engravers(double points); // bold

// A text whose top left corner is at (x, y), as wide as it needs, or `width` wide with `alignment`.
report::Item& text(report::Band& band, double x, double y, const QString& text, const report::Font& font,
                   double width = 0, Qt::Alignment alignment = Qt::AlignLeft, const QColor& colour = Qt::black);
// The pieces of one line set one after the other from (x, y), each as wide as its text: a long
// figure pushes what follows instead of running into it; a piece that does not end with a space
// is followed by one. Gives the x after the last piece.
double sentence(report::Band& band, double x, double y, std::initializer_list<std::pair<QString, report::Font>> pieces);
// A framed rectangle (optionally filled).
void box(report::Band& band, const QRectF& rect, const QColor& fill = Qt::transparent, double pen = 0.2);
// A box with a black shadow offset by (dx, dy).
void shadowBox(report::Band& band, const QRectF& rect, double dx, double dy);
void hline(report::Band& band, double x, double y, double length, const QColor& colour = Qt::black, double pen = 0.2);
void vline(report::Band& band, double x, double y, double length, double pen = 0.2);
// 3 screen pixels, the thickness of the letterhead rules.
constexpr double ThickRule = 3 * 25.4 / 96;

// Writes the rows to a new workbook in the program's temporary folder and opens it with the
// desktop's spreadsheet program; when none opens it, tells the user where the file is. A failure
// to write is said. Returns the file's path (empty on failure).
QString exportToSpreadsheet(QWidget* parent, AppContext& ctx, const fb::ResultSet& rows, const QString& name,
                            const QString& header);
// The same with several sheets in one workbook (`name` names its file).
QString exportToSpreadsheet(QWidget* parent, AppContext& ctx, const QString& name,
                            const std::vector<xlsx::Sheet>& sheets);

// A column's text in a one-row result (the record printed); empty when there is no row or column.
QString cell(const fb::ResultSet& rs, const QString& column);

} // namespace documents
