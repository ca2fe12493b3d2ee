/*
 * Builds the layout of a customer listing, band by band, and hands it to the caller with the rows
 * attached but nothing drawn yet. The detail band names the columns of those rows, while the other
 * bands carry fixed texts, the count, the page number and the date. Positions and font sizes are
 * all in pixels.
 */
#include "FrmRptListClient.h"

using namespace report;

namespace {

// Sets the pixel flag so that the font size is in the same unit as the rectangles of the bands.
Font tahoma(double px, bool bold = false, bool underline = false)
{
    Font f = font(QStringLiteral("Tahoma"), px, bold, underline);
    f.pixels = true;
    return f;
}

} // namespace

std::unique_ptr<Report> FrmRptListClient(const fb::ResultSet& customers)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Liste de clients");
    r->units = Units::Pixels;
    // Only the address is kept: the caller's result set must outlive the report.
    r->data = &customers;

    Band& title = r->addBand(Band::Type::Title, 33);
    // The printable width: centred on the page.
    title.add(label(QStringLiteral("Liste des clients"), QRectF(0, 4, 718, 26), tahoma(19, true, true),
                    Qt::AlignHCenter | Qt::AlignVCenter));

    Band& header = r->addBand(Band::Type::ColumnHeader, 24);
    header.color = QColor(64, 64, 64);
    const Font headerFont = tahoma(13, true);
    // These positions are repeated, within a pixel, in the detail fields below (135 here, 134
    // there), so moving a column means changing both.
    const std::pair<const char*, double> titles[] = {
        {"N°", 5}, {"Date Créat.", 50}, {"Civilité", 135}, {"Nom / Rais. Soc.", 187}, {"Mobile", 408}};
    for (const auto& [t, x] : titles)
        header.add(
            label(QString::fromUtf8(t), QRectF(x, 4, 0, 0), headerFont, Qt::AlignLeft | Qt::AlignVCenter, Qt::white));

    Band& detail = r->addBand(Band::Type::Detail, 24);
    const Font detailFont = tahoma(12);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    detail.add(field(QStringLiteral("ID_CLIENT"), QRectF(5, 4, 40, 16), detailFont, topLeft));
    detail.add(field(QStringLiteral("DATE_C_CLIENT"), QRectF(50, 4, 80, 16), detailFont, topLeft));
    Item civility = field(QStringLiteral("STATUT"), QRectF(134, 4, 43, 16), detailFont, topLeft);
    civility.stretch = true;
    detail.add(civility);
    detail.add(field(QStringLiteral("NOM_CLIENT"), QRectF(186, 4, 218, 16), detailFont, topLeft));
    detail.add(field(QStringLiteral("MOB_CLIENT"), QRectF(407, 4, 169, 16), detailFont, topLeft));

    Band& summary = r->addBand(Band::Type::Summary, 22);
    // The count is read from the context when the item is evaluated, not while the report is being
    // built.
    summary.add(computed([](const Context& c) { return QString::number(c.count) + QStringLiteral(" Client(s)"); },
                         QRectF(5, 3, 0, 0), tahoma(13, true)));

    Band& footer = r->addBand(Band::Type::PageFooter, 28);
    footer.add(label(QStringLiteral("Page:"), QRectF(325, 6, 40, 16), tahoma(12), Qt::AlignCenter, Qt::gray));
    footer.add(systemData(Item::System::PageNumber, QRectF(378, 6, 0, 0), tahoma(12), Qt::gray));
    footer.add(systemData(Item::System::DateTime, QRectF(594, 6, 0, 0), tahoma(12), QColor(192, 192, 192)));
    return r;
}
