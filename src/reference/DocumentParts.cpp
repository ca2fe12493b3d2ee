/*
 * Draws the shared pieces of printed documents and sends result sets to a spreadsheet file.
 * Company data is read by readCompany and handed to addLetterhead, which, like the other drawing
 * helpers, appends items to the band it is given. Each text is measured in its own font first, so
 * sizes follow the contents. For the spreadsheets, the one-sheet call wraps its rows and passes
 * them to the several-sheet call, which writes a dated file, clears out old ones and opens the new
 * one.
 */
#include "DocumentParts.h"

#include "core/Helpers.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"
#include "platform/xlsx/Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace documents {

// The refresh comes before the reads, which take whatever homeValue holds at that moment. A null
// logo leaves the array empty, which is what addLetterhead tests before drawing a picture.
Company readCompany(AppContext& ctx)
{
    ctx.refreshHome();
    auto text = [&](const char* column) { return ctx.homeValue(QString::fromLatin1(column)).toString().trimmed(); };
    Company c;
    c.name = text("NOM");
    c.address = text("ADRESSE");
    c.contacts = text("CORDONNEES");
    c.rc = text("RC");
    c.nif = text("NIF");
    c.art = text("ART");
    c.nis = text("NIS");
    c.town = text("VILLE");
    const fb::Value logo = ctx.homeValue(QStringLiteral("LOGO"));
    if (!logo.isNull()) c.logo = logo.toBytes();
    return c;
}

void addLetterhead(report::Band& band, const Company& company, const Letterhead& layout)
{
    if (!company.logo.isEmpty()) {
        report::Item logo;
        logo.kind = report::Item::Kind::Image;
        logo.name = QStringLiteral("QRImage1");
        logo.rect = layout.logo;
        logo.image = company.logo;
        band.add(logo);
    }
    // Width 0 lets left-aligned address and contacts lines be as wide as they need; centred or
    // right-aligned ones need the full column to align within. The name gets the full width in
    // both cases.
    const double width = layout.alignment == Qt::AlignLeft ? 0 : layout.width;
    text(band, layout.left, layout.nameTop, company.name, engravers(layout.nameSize), layout.width, layout.alignment);
    text(band, layout.left, layout.addressTop, company.address, tahoma(layout.lineSize), width, layout.alignment);
    text(band, layout.left, layout.contactsTop, company.contacts, tahoma(layout.lineSize), width, layout.alignment);
    if (layout.idTop < 0) return;
    const QString values[] = {company.rc, company.nif, company.art, company.nis};
    // Labels and values are paired by position, so idLabels must follow the order of `values`. The
    // shorter list ends the loop: two labels print RC and NIF only.
    for (size_t i = 0; i < layout.idLabels.size() && i < 4; ++i) {
        const auto& [label, x] = layout.idLabels[i];
        text(band, x, layout.idTop, label + QLatin1Char(' ') + values[i], tahoma(layout.idSize));
    }
}

report::Font tahoma(double points, bool bold, bool underline)
{
    return report::font(QStringLiteral("Tahoma"), points, bold, underline);
}

report::Font arial(double points, bool bold)
{
    return report::font(QStringLiteral("Arial"), points, bold);
}

report::Font engravers(double points)
{
    return report::font(QStringLiteral("Engravers MT"), points, true);
}

report::Item& text(report::Band& band, double x, double y, const QString& t, const report::Font& font, double width,
                   Qt::Alignment alignment, const QColor& colour)
{
    // An empty text is measured as "X", so its item keeps the height of one line.
    const double height = report::textSizeMm(t.isEmpty() ? QStringLiteral("X") : t, font).height();
    return band.add(report::label(t, QRectF(x, y, width, height), font, alignment | Qt::AlignTop, colour));
}

// Moves x on by the measured width of each piece. With a piece 20 mm wide and a 1 mm space, the
// next starts at x + 21, or at x + 20 when the piece already ends with a space.
double sentence(report::Band& band, double x, double y, std::initializer_list<std::pair<QString, report::Font>> pieces)
{
    for (const auto& [t, font] : pieces) {
        text(band, x, y, t, font);
        // A word space after each piece that does not end with one.
        x += report::textSizeMm(t, font).width() +
             (t.endsWith(QLatin1Char(' ')) ? 0 : report::textSizeMm(QStringLiteral(" "), font).width());
    }
    return x;
}

void box(report::Band& band, const QRectF& rect, const QColor& fill, double pen)
{
    report::Item b;
    b.kind = report::Item::Kind::Shape;
    b.rect = rect;
    b.penWidth = pen;
    b.brushColor = fill;
    band.add(b);
}

void shadowBox(report::Band& band, const QRectF& rect, double dx, double dy)
{
    // The shadow is added first, so the white box added after it covers all but the offset edge.
    box(band, rect.translated(dx, dy), Qt::black);
    box(band, rect, Qt::white);
}

void hline(report::Band& band, double x, double y, double length, const QColor& colour, double pen)
{
    report::Item l;
    l.kind = report::Item::Kind::Shape;
    l.shape = report::Item::Shape::HorizontalLine;
    // Centred on y: a 0.2 pen at y = 10 covers 9.9 to 10.1.
    l.rect = QRectF(x, y - pen / 2, length, pen);
    l.penColor = colour;
    l.penWidth = pen;
    band.add(l);
}

void vline(report::Band& band, double x, double y, double length, double pen)
{
    report::Item l;
    l.kind = report::Item::Kind::Shape;
    l.shape = report::Item::Shape::VerticalLine;
    // Centred on x, as hline is on y.
    l.rect = QRectF(x - pen / 2, y, pen, length);
    l.penWidth = pen;
    band.add(l);
}

QString exportToSpreadsheet(QWidget* parent, AppContext& ctx, const fb::ResultSet& rows, const QString& name,
                            const QString& header)
{
    // `name` serves both the file and its single sheet. The sheet only points to `rows`, which
    // must live until the call returns.
    return exportToSpreadsheet(parent, ctx, name, {{name, &rows, header}});
}

QString exportToSpreadsheet(QWidget* parent, AppContext& ctx, const QString& name,
                            const std::vector<xlsx::Sheet>& sheets)
{
    QDir().mkpath(ctx.rt.TempDir);
    // The time, down to the millisecond, keeps repeated exports of one name apart. `name` goes
    // into the file name as it is, so it must hold no character a file name refuses.
    const QString path = QDir(ctx.rt.TempDir)
                             .filePath(name + QLatin1Char('-') +
                                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                                       QStringLiteral(".xlsx"));
    bool written = false;
    {
        // The inner block ends the busy cursor before a message can be shown.
        BusyCursor busy;
        written = xlsx::writeSheets(path, sheets);
    }
    if (!written) {
        messages::error(parent,
                        QStringLiteral("Le classeur n'a pas pu être écrit : ") + QDir::toNativeSeparators(path));
        return {};
    }
    keepFromOthers(path, ctx.rt.isLocal() ? QFileInfo(ctx.rt.DbPath).absoluteFilePath() : QString());
    // The workbooks of earlier days are copies of the data nobody looks at any more.
    removeOlderThan(ctx.rt.TempDir, {QStringLiteral("*.xlsx")}, 3);
    // A workbook nobody could open is still written: the user is told where it is and the path is
    // returned, so only a failed write gives an empty result.
    if (!desktop::openFile(path))
        messages::information(parent,
                              QStringLiteral("Aucun tableur n'a pu ouvrir le classeur. Il est enregistré ici :\n") +
                                  QDir::toNativeSeparators(path));
    return path;
}

QString cell(const fb::ResultSet& rs, const QString& column)
{
    const int c = rs.columnIndex(column);
    // Both tests come before the indexing: rows[0] needs a row, and a negative column cast to
    // size_t would become a huge index.
    if (rs.isEmpty() || c < 0) return {};
    return rs.rows[0][size_t(c)].toString();
}

} // namespace documents
