#include "FrmRptListClient.h"

using namespace report;

namespace {

Item text(const QString& t, double x, double y, Font font, QColor colour = Qt::black)
{
    Item i;
    i.text = t;
    i.rect = QRectF(x, y, 0, 0);
    i.font = font;
    i.color = colour;
    return i;
}

Item field(const QString& column, double x, double width, Font font, bool stretch = false)
{
    Item i;
    i.kind = Item::Kind::Field;
    i.column = column;
    i.rect = QRectF(x, 4, width, 16);
    i.font = font;
    i.stretch = stretch;
    i.alignment = Qt::AlignLeft | Qt::AlignTop;
    return i;
}

Font tahoma(double px, bool bold = false, bool underline = false)
{
    Font f;
    f.family = QStringLiteral("Tahoma");
    f.size = px;
    f.pixels = true;
    f.bold = bold;
    f.underline = underline;
    return f;
}

} // namespace

std::unique_ptr<Report> FrmRptListClient(const fb::ResultSet& customers)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Liste de clients");
    r->units = Units::Pixels;
    r->data = &customers;

    Band& title = r->addBand(Band::Type::Title, 33);
    Item heading = text(QStringLiteral("Liste des clients"), 0, 4, tahoma(19, true, true));
    heading.rect = QRectF(0, 4, 718, 26); // the printable width: centred on the page
    heading.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    title.add(heading);

    Band& header = r->addBand(Band::Type::ColumnHeader, 24);
    header.color = QColor(64, 64, 64);
    const Font headerFont = tahoma(13, true);
    const std::pair<const char*, double> titles[] = {
        {"N°", 5}, {"Date Créat.", 50}, {"Civilité", 135}, {"Nom / Rais. Soc.", 187}, {"Mobile", 408}};
    for (const auto& [t, x] : titles)
        header.add(text(QString::fromUtf8(t), x, 4, headerFont, Qt::white));

    Band& detail = r->addBand(Band::Type::Detail, 24);
    const Font detailFont = tahoma(12);
    detail.add(field(QStringLiteral("ID_CLIENT"), 5, 40, detailFont));
    detail.add(field(QStringLiteral("DATE_C_CLIENT"), 50, 80, detailFont));
    detail.add(field(QStringLiteral("STATUT"), 134, 43, detailFont, true));
    detail.add(field(QStringLiteral("NOM_CLIENT"), 186, 218, detailFont));
    detail.add(field(QStringLiteral("MOB_CLIENT"), 407, 169, detailFont));

    Band& summary = r->addBand(Band::Type::Summary, 22);
    Item count;
    count.kind = Item::Kind::Expression;
    count.expression = [](const Context& c) { return QString::number(c.count) + QStringLiteral(" Client(s)"); };
    count.rect = QRectF(5, 3, 0, 0);
    count.font = tahoma(13, true);
    summary.add(count);

    Band& footer = r->addBand(Band::Type::PageFooter, 28);
    Item page = text(QStringLiteral("Page:"), 325, 6, tahoma(12), Qt::gray);
    page.rect = QRectF(325, 6, 40, 16);
    page.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    footer.add(page);
    Item number;
    number.kind = Item::Kind::SysData;
    number.system = Item::System::PageNumber;
    number.rect = QRectF(378, 6, 0, 0);
    number.font = tahoma(12);
    number.color = Qt::gray;
    footer.add(number);
    Item printed;
    printed.kind = Item::Kind::SysData;
    printed.system = Item::System::DateTime;
    printed.rect = QRectF(594, 6, 0, 0);
    printed.font = tahoma(12);
    printed.color = QColor(192, 192, 192);
    footer.add(printed);
    return r;
}
