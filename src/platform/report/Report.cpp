/*
 * Builds the bands and items of a report, reads column values for them and picks the fonts they
 * are drawn with. The item helpers start from label() and then change the kind, so a field or an
 * expression carries only a column name or a function, and its value is found later through a
 * Context. tableListing joins these pieces into a complete report over any result set. A font goes
 * from its family name through familyFor to qfont, and cachedQFont keeps the result.
 */
#include "Report.h"

#include <map>
#include <tuple>

#include <QFontDatabase>
#include <QHash>

namespace report {

QString Context::text(const QString& column) const
{
    const std::optional<fb::Value> v = value(column);
    return v ? v->toString() : QString();
}

std::optional<fb::Value> Context::value(const QString& column) const
{
    // A fresh context has row -1, so asking for a column before the first row gives no value
    // instead of a bad index.
    if (!data || row < 0 || row >= data->rowCount()) return std::nullopt;
    // The cache is tied to the address of the result set: its columns must not change while a
    // context is reading it.
    if (m_indexed != data) {
        m_indexed = data;
        m_columns.clear();
    }
    auto it = m_columns.constFind(column);
    // A negative index is stored as well, so an unknown column is searched for once and not again
    // on each row.
    if (it == m_columns.constEnd()) it = m_columns.insert(column, data->columnIndex(column));
    const int c = *it;
    if (c < 0) return std::nullopt;
    return data->rows[size_t(row)][size_t(c)];
}

// Items sit in a vector, so the returned reference holds only until the next add() on this band.
Item& Band::add(Item item)
{
    items.push_back(std::move(item));
    return items.back();
}

Item* Band::item(const QString& name)
{
    for (auto& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

Band& Report::addBand(Band::Type type, double height)
{
    Band b;
    b.type = type;
    b.height = height;
    bands.push_back(std::move(b));
    return bands.back();
}

// Gives the first band of the type; with several summary bands, the later ones must be reached
// through `bands`.
Band* Report::band(Band::Type type)
{
    for (auto& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

Item* Report::item(const QString& name)
{
    for (auto& b : bands)
        if (Item* i = b.item(name)) return i;
    return nullptr;
}

Font font(const QString& family, double points, bool bold, bool underline)
{
    Font f;
    f.family = family;
    f.size = points;
    f.bold = bold;
    f.underline = underline;
    return f;
}

Item label(const QString& text, const QRectF& rect, const Font& font, Qt::Alignment alignment, const QColor& colour)
{
    Item i;
    i.text = text;
    i.rect = rect;
    i.font = font;
    i.alignment = alignment;
    i.color = colour;
    return i;
}

Band& addGreyTitles(Report& r, std::initializer_list<std::pair<const char*, double>> titles, const Font& titleFont)
{
    Band& header = r.addBand(Band::Type::ColumnHeader, 6.6);
    header.color = QColor(128, 128, 128);
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    for (const auto& [t, x] : titles)
        header.add(label(QString::fromUtf8(t), QRectF(x, 1.1, 0, 4.4), titleFont, Qt::AlignLeft | Qt::AlignVCenter,
                         Qt::white));
    return header;
}

Item countLabel(int count, const QString& suffix, const QRectF& rect, const Font& font)
{
    Item i = label(QString::number(count) + suffix, rect, font);
    // The fixed name lets Report::item find this label again, for instance to change its text.
    i.name = QStringLiteral("QRLNombre");
    return i;
}

Item field(const QString& column, const QRectF& rect, const Font& font, Qt::Alignment alignment, const QString& mask)
{
    Item i = label(QString(), rect, font, alignment);
    i.kind = Item::Kind::Field;
    i.column = column;
    i.mask = mask;
    return i;
}

// The function is kept in the item and called later, so whatever it captures must still be alive
// by then.
Item computed(std::function<QString(const Context&)> expression, const QRectF& rect, const Font& font,
              Qt::Alignment alignment)
{
    Item i = label(QString(), rect, font, alignment);
    i.kind = Item::Kind::Expression;
    i.expression = std::move(expression);
    return i;
}

Item systemData(Item::System system, const QRectF& rect, const Font& font, const QColor& colour)
{
    Item i = label(QString(), rect, font, Qt::AlignLeft | Qt::AlignVCenter, colour);
    i.kind = Item::Kind::SysData;
    i.system = system;
    return i;
}

Band& addPageFooter(Report& report, double height, double y, double pageX, double numberX, double dateX,
                    const Font& font, const QColor& pageColour, const QColor& dateColour)
{
    Band& footer = report.addBand(Band::Type::PageFooter, height);
    footer.add(
        label(QStringLiteral("Page:"), QRectF(pageX, y, 0, 0), font, Qt::AlignLeft | Qt::AlignVCenter, pageColour));
    footer.add(systemData(Item::System::PageNumber, QRectF(numberX, y, 0, 0), font, pageColour));
    footer.add(systemData(Item::System::DateTime, QRectF(dateX, y, 0, 0), font, dateColour));
    return footer;
}

Item columnTotal(const QString& column, const QRectF& rect, const Font& font, Qt::Alignment alignment)
{
    // The column name is captured by copy because the sum is made when the expression is called.
    // It covers the whole data set, whatever the current row, and is empty without data.
    return computed(
        [column](const Context& c) { return c.data ? columnSum(*c.data, column).toDisplayString() : QString(); }, rect,
        font, alignment);
}

std::unique_ptr<Report> tableListing(const QString& title, const fb::ResultSet& rows)
{
    auto r = std::make_unique<Report>();
    r->title = title;
    r->layout.setOrientation(QPageLayout::Landscape);
    r->data = &rows;
    // Landscape A4 is 297 mm wide; less the report's default margins of 10 mm on each side, 277
    // remain.
    const double width = 277;
    const Font plain = font(QStringLiteral("Arial"), 8), bold = font(QStringLiteral("Arial"), 8, true);
    Band& head = r->addBand(Band::Type::Title, 9);
    head.add(label(title, QRectF(0, 0, width, 7), font(QStringLiteral("Arial"), 12, true), Qt::AlignCenter));
    // At least 1, so that a result set without columns does not divide by zero.
    const int n = std::max<int>(1, int(rows.columns.size()));
    const double w = width / n;
    Band& header = r->addBand(Band::Type::ColumnHeader, 5.5);
    header.color = QColor(220, 220, 220);
    header.frameTop = header.frameBottom = true;
    Band& detail = r->addBand(Band::Type::Detail, 5);
    for (int c = 0; c < int(rows.columns.size()); ++c) {
        const fb::Column& col = rows.columns[size_t(c)];
        const bool number = col.type == fb::Column::Type::Integer || col.type == fb::Column::Type::Decimal ||
                            col.type == fb::Column::Type::Double;
        const Qt::Alignment a = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // Half a millimetre is left free on each side. With 4 columns w is 69.25, so column 1
        // starts at 69.75 and ends at 138, before the next one's text at 138.5.
        header.add(label(col.name, QRectF(c * w + 0.5, 0.5, w - 1, 4.5), bold, a));
        detail.add(field(col.name, QRectF(c * w + 0.5, 0.5, w - 1, 4), plain, a));
    }
    Band& summary = r->addBand(Band::Type::Summary, 6);
    summary.frameTop = true;
    // Counts the detail bands printed, not the rows of the set, so it has to be an expression read
    // at layout time.
    summary.add(computed([](const Context& c) { return QString::number(c.count) + QStringLiteral(" Records"); },
                         QRectF(0, 1, 0, 0), bold));
    addPageFooter(*r, 6, 1.5, 128, 138, 240, font(QStringLiteral("Arial"), 8), Qt::gray, QColor(192, 192, 192));
    return r;
}

Money columnSum(const fb::ResultSet& rows, const QString& column)
{
    Money total;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const fb::Value v = rows.value(r, column);
        if (!v.isNull()) total += v.toMoney();
    }
    return total;
}

// The first call fills the table and asks the font database, so a QGuiApplication must exist by
// then.
QString familyFor(const QString& family)
{
    // Chosen once: the fonts the layouts name, and the installed fonts that stand for them.
    static const QHash<QString, QString> substitutes = [] {
        // Wine's Tahoma has Tahoma's metrics; Debian keeps it outside the system font folders.
        for (const char* f : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(f));
        // Tested after the two files are loaded, since loading them may be what makes Tahoma
        // available.
        const bool tahoma = QFontDatabase::families().contains(QStringLiteral("Tahoma"));
        return QHash<QString, QString>{
            {QStringLiteral("tahoma"), tahoma ? QStringLiteral("Tahoma") : QStringLiteral("DejaVu Sans")},
            {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
            {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
            {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
            {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
            {QStringLiteral("calibri"), QStringLiteral("Carlito")},
            {QStringLiteral("cambria"), QStringLiteral("Caladea")},
            {QStringLiteral("minion pro"), QStringLiteral("Liberation Serif")},
            {QStringLiteral("engravers mt"), QStringLiteral("Liberation Serif")},
        };
    }();
    // The keys are in lower case, so the case of the asked name does not matter; a family outside
    // the table comes back unchanged.
    return substitutes.value(family.toLower(), family);
}

QFont qfont(const Font& f)
{
    QFont q(familyFor(f.family));
    // Report pixels are 1/96 inch and points 1/72, so 16 pixels become 16 * 72 / 96 = 12 points.
    q.setPointSizeF(f.pixels ? f.size * 72.0 / 96.0 : f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setKerning(false);
    return q;
}

const QFont& cachedQFont(const Font& f)
{
    using Key = std::tuple<QString, double, bool, bool, bool, bool>;
    static std::map<Key, QFont> fonts; // nodes stay put: callers keep the address
    // The key must hold every Font member that qfont reads; with one left out, two different fonts
    // would share the first one's entry.
    Key key{f.family, f.size, f.pixels, f.bold, f.italic, f.underline};
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.emplace(std::move(key), qfont(f)).first;
    return it->second;
}

} // namespace report
