#pragma once

#include "../fb/Database.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPageLayout>
#include <QPen>
#include <QRectF>
#include <QString>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// A banded report: a title, page and column headers, one detail band per row of a data set,
// a summary and a page footer, each holding positioned items. Laid out into pages of simple
// drawing operations in millimetres, which the preview shows, the printer prints and PDF keeps.
namespace report {

enum class Units { Millimetres, Pixels }; // report pixels: 1/96 inch

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10; // points, or pixels when `pixels`
    bool pixels = false;
    bool bold = false, italic = false, underline = false;
};

// What an expression or a hook sees while the report is laid out.
struct Context {
    const fb::ResultSet* data = nullptr;
    int row = -1;      // current row of the data set
    int count = 0;     // detail bands printed so far (the report's COUNT)
    int page = 1;      // page being laid out
    QDateTime printed; // when the generation started
    // Text of a column of the current row, as the grids show it (empty when there is none).
    QString text(const QString& column) const;
    std::optional<fb::Value> value(const QString& column) const;

private:
    // Columns found by name, once per data set.
    mutable const fb::ResultSet* m_indexed = nullptr;
    mutable QHash<QString, int> m_columns;
};

struct Item {
    enum class Kind { Label, Field, Expression, Memo, Shape, Image, SysData };
    enum class Shape { Rectangle, HorizontalLine, VerticalLine, Ellipse };
    enum class System { PageNumber, Date, Time, DateTime };

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;    // in the report's units, from the band's top left corner
    QString text;   // label and memo text, or text before an expression/field
    QString column; // field
    QString mask;   // field display mask, e.g. "### ### ### ##0.00"
    std::function<QString(const Context&)> expression;
    Font font;
    QColor color = Qt::black;
    QColor background = Qt::transparent;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool stretch = false; // grows downwards to hold all its text
    bool autoSize = true; // a text without width takes the width it needs
    Shape shape = Shape::Rectangle;
    QColor penColor = Qt::black;
    double penWidth = 1; // in the report's units
    QColor brushColor = Qt::transparent;
    QByteArray image; // picture file bytes
    bool keepAspect = true;
    System system = System::PageNumber;
    bool visible = true;
};

// One band of each type, except the summary: several summary bands follow each other in order.
struct Band {
    enum class Type { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter };
    Type type = Type::Detail;
    double height = 0; // in the report's units
    QColor color = Qt::transparent;
    bool frameTop = false, frameBottom = false, frameLeft = false, frameRight = false;
    QColor frameColor = Qt::black;
    bool visible = true;
    std::vector<Item> items;
    // Runs before the band is laid out (for each row, for a detail band): may change items or
    // hide the band for this time by returning false.
    std::function<bool(Band&, const Context&)> beforePrint;

    Item& add(Item item);
    Item* item(const QString& name);
};

class Report {
public:
    QString title; // the print job's name
    Units units = Units::Millimetres;
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter};
    Font font;                   // the report's font, for items that name none
    bool firstPageHeader = true; // page header on the first page too
    bool lastPageFooter = true;  // page footer on the last page too
    bool printIfEmpty = true;    // title, headers and summary even without rows
    const fb::ResultSet* data = nullptr;
    std::deque<Band> bands;                   // a deque: references to bands stay valid as bands are added
    std::function<void(Report&)> beforePrint; // once, before the first page
    std::function<void(Report&)> afterPrint;  // once, after the last page

    Band& addBand(Band::Type type, double height);
    Band* band(Band::Type type);
    Item* item(const QString& name); // first item of that name in any band

    double toMm(double v) const { return units == Units::Pixels ? v * 25.4 / 96.0 : v; }
};

// One drawing operation of a laid-out page, in millimetres from the paper's top left corner.
struct Op {
    enum class Kind { Text, Rect, Line, Ellipse, Image } kind = Kind::Text;
    QRectF rect;
    QString text;
    Font font; // size in points
    QColor color;
    Qt::Alignment alignment;
    bool wordWrap = false;
    QColor penColor = Qt::transparent;
    double penWidth = 0; // mm
    QColor brushColor = Qt::transparent;
    QByteArray image;
    bool keepAspect = true;
};

struct Page {
    QSizeF paper; // mm
    std::vector<Op> ops;
};

// Building blocks of the layouts, in the report's units.
Font font(const QString& family, double points, bool bold = false, bool underline = false);
// A fixed text; a zero-width rectangle takes the width the text needs.
Item label(const QString& text, const QRectF& rect, const Font& font,
           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QColor& colour = Qt::black);
// The number of rows printed followed by its noun (" Dépense(s)"), named QRLNombre.
Item countLabel(int count, const QString& suffix, const QRectF& rect, const Font& font);
// A listing's column titles: white on a framed dark grey band, each at its left position.
Band& addGreyTitles(Report& r, std::initializer_list<std::pair<const char*, double>> titles, const Font& titleFont);
// A column of the current row, with a mask for numbers when given.
Item field(const QString& column, const QRectF& rect, const Font& font,
           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QString& mask = {});
// A text worked out when the band is laid out.
Item computed(std::function<QString(const Context&)> expression, const QRectF& rect, const Font& font,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The page number, the printing date and time...
Item systemData(Item::System system, const QRectF& rect, const Font& font, const QColor& colour = Qt::black);
// The usual page footer: "Page:" and the page number, then the printing date and time; one font,
// the word "Page:" and the number in `pageColour`, the date in `dateColour`.
Band& addPageFooter(Report& report, double height, double y, double pageX, double numberX, double dateX,
                    const Font& font, const QColor& pageColour, const QColor& dateColour);
// Exact sum of a money column over every row (null values count for nothing).
Money columnSum(const fb::ResultSet& rows, const QString& column);
// The exact sum of a money column of the report's data, in the display format "### ### ### ##0.00".
Item columnTotal(const QString& column, const QRectF& rect, const Font& font,
                 Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// Any rows printed as a plain table (landscape A4): the title, the column names repeated on every
// page, one line per row, the count and page numbers. The rows must outlive the report.
std::unique_ptr<Report> tableListing(const QString& title, const fb::ResultSet& rows);

// The installed font that stands for a family a layout names (Tahoma, Minion Pro, Engravers MT...).
QString familyFor(const QString& family);
// A QFont for an item font at its point size.
QFont qfont(const Font& f);
// The same, made once per distinct font and kept.
const QFont& cachedQFont(const Font& f);
// Width and line height in millimetres of a one-line text, as the layout measures it.
QSizeF textSizeMm(const QString& text, const Font& font);
// Whether a text fits a box (millimetres) whole: its width on one line, or its height wrapped.
bool textFits(const QString& text, const Font& font, const QSizeF& boxMm, bool wordWrap);
// Sets `font` smaller until the text fits the box whole (the layout does so for every text of a
// fixed width that does not stretch).
void fitToBox(const QString& text, Font& font, const QSizeF& boxMm, bool wordWrap);

} // namespace report
