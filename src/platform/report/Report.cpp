#include "Report.h"

#include <QFontDatabase>
#include <QHash>

namespace report {

QString Context::text(const QString& column) const
{
    const fb::Value* v = value(column);
    return v ? v->toString() : QString();
}

const fb::Value* Context::value(const QString& column) const
{
    if (!data || row < 0 || row >= data->rowCount()) return nullptr;
    const int c = data->columnIndex(column);
    return c < 0 ? nullptr : &data->rows[size_t(row)][size_t(c)];
}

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

Item field(const QString& column, const QRectF& rect, const Font& font, Qt::Alignment alignment, const QString& mask)
{
    Item i = label(QString(), rect, font, alignment);
    i.kind = Item::Kind::Field;
    i.column = column;
    i.mask = mask;
    return i;
}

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
    return computed(
        [column](const Context& c) { return c.data ? columnSum(*c.data, column).toDisplayString() : QString(); }, rect,
        font, alignment);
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

QString familyFor(const QString& family)
{
    // Chosen once: the fonts the layouts name, and the installed fonts that stand for them.
    static const QHash<QString, QString> substitutes = [] {
        // Wine's Tahoma has Tahoma's metrics; Debian keeps it outside the system font folders.
        for (const char* f : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(f));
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
    return substitutes.value(family.toLower(), family);
}

QFont qfont(const Font& f)
{
    QFont q(familyFor(f.family));
    q.setPointSizeF(f.pixels ? f.size * 72.0 / 96.0 : f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setKerning(false);
    return q;
}

} // namespace report
