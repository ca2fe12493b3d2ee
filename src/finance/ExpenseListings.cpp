/*
 * Lays out the printed lists of expenses, expenses by family and pro-formas, and runs the query
 * behind the second. Each builder stacks bands on a 190 mm wide page: a title with the period,
 * column titles, one detail band for the rows, a summary with totals and a page footer. A report
 * holds only a pointer to its result set, so the rows must outlive it. Fields find their values by
 * column name, so the names here must match those of the query.
 */
#include "ExpenseListings.h"

using namespace report;

namespace {

// Shared by the amount fields of the rows, so that amounts look the same in the three listings.
const QString Mask = QStringLiteral("### ### ### ##0.00");
const double Width = 190; // A4 less the two 10 mm margins
const QColor Silver(192, 192, 192);

Font tahoma(double points, bool bold = false, bool underline = false)
{
    return font(QStringLiteral("Tahoma"), points, bold, underline);
}

// A title centred on the band, and the period below it.
void addTitle(Report& r, double height, const QString& text, const Font& titleFont, double periodY,
              const QString& periodName, const QString& period)
{
    Band& title = r.addBand(Band::Type::Title, height);
    // The title fills the space down to periodY, where the 4.5 mm period line begins, so height
    // must be at least periodY + 4.5. With 6.6 the period ends at 11.1 in a band of 11.6; with 10
    // it ends at 14.5 in a band of 17.7.
    title.add(label(text, QRectF(0, 0.5, Width, periodY - 0.5), titleFont, Qt::AlignCenter));
    Item p = label(period, QRectF(0, periodY, Width, 4.5), tahoma(10), Qt::AlignCenter);
    // The name is a parameter because its spelling differs between the reports: "QRLPeriode" and
    // "QrlPeriode".
    p.name = periodName;
    title.add(p);
}

} // namespace

std::unique_ptr<Report> FrmRptListingDepense(const fb::ResultSet& expenses, const QString& period)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("liste  de dépenses");
    r->data = &expenses;
    addTitle(*r, 11.6, QStringLiteral("Liste des dépenses"), tahoma(14, true, true), 6.6, QStringLiteral("QRLPeriode"),
             period);

    // These positions are set apart from those of the detail fields below; moving a column means
    // changing both.
    addGreyTitles(*r, {{"N° ", 0.8}, {"Date", 10.1}, {"Tiers", 29.6}, {"Libellé", 86.3}, {"Montant", 171.2}},
                  tahoma(10, true));

    Band& detail = r->addBand(Band::Type::Detail, 6.4);
    // Rows have no bottom line of their own: the top line of the next row, or that of the summary,
    // closes them.
    detail.frameTop = detail.frameLeft = detail.frameRight = true;
    const Font row = tahoma(9);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    detail.add(field(QStringLiteral("ID_DEPENSE"), QRectF(0.8, 1.2, 9, 4), row, topLeft));
    detail.add(field(QStringLiteral("DATE_DEPENSE"), QRectF(10.3, 1.2, 19, 4), row, topLeft));
    // The widths keep the columns apart: NOM_T ends at 76.6 before NATURE at 86.8, which ends at
    // 163.3 before the amount at 170.9.
    for (const auto& [column, x, w] : {std::tuple{"NOM_T", 29.6, 47.0}, std::tuple{"NATURE", 86.8, 76.5}}) {
        Item text = field(QString::fromLatin1(column), QRectF(x, 1.2, w, 4), row, topLeft);
        text.stretch = true; // long names and labels go on over more lines
        detail.add(text);
    }
    detail.add(field(QStringLiteral("MONTANT"), QRectF(170.9, 1.2, 15.6, 4), row, Qt::AlignRight | Qt::AlignTop, Mask));

    Band& summary = r->addBand(Band::Type::Summary, 5.8);
    summary.frameTop = true;
    const Font bold = tahoma(10, true);
    // The count is taken now, while the report is built, so the result set must already be
    // complete.
    summary.add(countLabel(expenses.rowCount(), QStringLiteral(" Dépense(s)"), QRectF(0.8, 1, 0, 4.4), bold));
    summary.add(label(QStringLiteral("Total :"), QRectF(150.3, 1, 0, 4.4), bold));
    // Wider than the amounts above it, as a sum has more digits, and ending at 186.8, close to
    // their right edge of 186.5.
    summary.add(columnTotal(QStringLiteral("MONTANT"), QRectF(161.7, 1, 25.1, 4.4), bold));

    addPageFooter(*r, 7.4, 1.5, 91.3, 100.3, 164.0, tahoma(9), Qt::gray, Silver);
    return r;
}

// The left join keeps expenses that have no family, or one that is not in FAMILLEDEPENSE: they are
// summed too, in rows where FAMILLE is null. Without a period no date filter is applied, so
// undated expenses count as well.
fb::ResultSet expensesByFamily(fb::Database& db, const std::optional<std::pair<QDate, QDate>>& period)
{
    QString sql = QStringLiteral("SELECT A.ID_FAMILLEDEPENSE, B.DESIGN AS FAMILLE, SUM(A.MONTANT) AS TOTAL FROM "
                                 "DEPENSE A LEFT JOIN FAMILLEDEPENSE B ON A.ID_FAMILLEDEPENSE = B.ID_FAMILLEDEPENSE ");
    fb::Params params;
    if (period) {
        // BETWEEN includes both ends, so an expense dated on the first or last day is counted.
        // Undated expenses drop out, and a period given in reverse order matches nothing.
        sql += QStringLiteral(" WHERE (A.DATE_DEPENSE BETWEEN :DATE1 AND :DATE2) ");
        params = {{QStringLiteral("DATE1"), period->first}, {QStringLiteral("DATE2"), period->second}};
    }
    // The numbers are positions in the SELECT list, so its column order matters: 3 is TOTAL, and
    // 1, the family's code, settles ties. Families 1 and 2 with 500 each and family 3 with 900
    // come out as 3, 1, 2.
    sql += QStringLiteral("GROUP BY A.ID_FAMILLEDEPENSE, B.DESIGN ORDER BY 3 DESC, 1");
    return db.select(sql, params);
}

// Expects the columns produced by expensesByFamily and prints them in the order of the rows,
// without sorting again.
std::unique_ptr<Report> FrmRptDepensefamille(const fb::ResultSet& totals, const QString& period)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Liste des Articles");
    r->data = &totals;
    addTitle(*r, 17.7, QStringLiteral("Etat des dépenses par familles"), tahoma(16, false, true), 10,
             QStringLiteral("QrlPeriode"), period);

    Band& header = r->addBand(Band::Type::ColumnHeader, 6.4);
    header.color = QColor(200, 200, 200);
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    const Font bold = tahoma(10, true);
    const std::pair<const char*, double> titles[] = {{"Code", 0.8}, {"Famille", 12.2}, {"Total", 179.7}};
    for (const auto& [t, x] : titles)
        header.add(label(QString::fromUtf8(t), QRectF(x, 1, 0, 4.4), bold));

    Band& detail = r->addBand(Band::Type::Detail, 6.6);
    // Each row draws only its bottom line; the full frame of the header closes the first row at
    // the top.
    detail.frameBottom = true;
    const Font row = tahoma(10);
    detail.add(field(QStringLiteral("ID_FAMILLEDEPENSE"), QRectF(0.5, 1.1, 11, 4.4), row));
    detail.add(field(QStringLiteral("FAMILLE"), QRectF(12.2, 1.1, 68.5, 4.4), row));
    detail.add(
        field(QStringLiteral("TOTAL"), QRectF(159.8, 1.1, 28.6, 4.4), row, Qt::AlignRight | Qt::AlignVCenter, Mask));

    Band& summary = r->addBand(Band::Type::Summary, 7.7);
    // The frame around the grand total runs from 143.9 to 189.4, just inside the 190 mm width, and
    // holds the "Total :" label at 145.0 and the sum, which ends at 188.7. Moving one of the three
    // means checking the others.
    Item box;
    box.kind = Item::Kind::Shape;
    box.rect = QRectF(143.9, 0.8, 45.5, 6.2);
    box.penWidth = 0.2;
    summary.add(box);
    summary.add(label(QStringLiteral("Total :"), QRectF(145.0, 1.7, 0, 4.4), bold));
    summary.add(columnTotal(QStringLiteral("TOTAL"), QRectF(156.9, 1.7, 31.8, 4.4), bold));

    addPageFooter(*r, 9.0, 2, 91.0, 100.3, 156.6, row, Silver, Silver);
    return r;
}

// Same layout as the expense listing, with three amounts per row, each with its own total.
std::unique_ptr<Report> FrmRptListeProforma(const fb::ResultSet& proformas, const QString& period)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Liste des proformas");
    r->data = &proformas;
    addTitle(*r, 11.6, QStringLiteral("Liste des proformas"), tahoma(14, true, true), 6.6, QStringLiteral("QRLPeriode"),
             period);

    addGreyTitles(*r,
                  {{"N° Prof.", 0.8},
                   {"Date", 17.5},
                   {"Utilisateur", 37.5},
                   {"Client", 66.0},
                   {"Total H.T", 132.0},
                   {"T.V.A", 155.0},
                   {"T.T.C", 179.0}},
                  tahoma(9, true));

    Band& detail = r->addBand(Band::Type::Detail, 6.0);
    detail.frameTop = detail.frameLeft = detail.frameRight = true;
    const Font row = tahoma(9);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    detail.add(field(QStringLiteral("NO_PROFORMA"), QRectF(0.8, 1.0, 16, 4), row, topLeft));
    detail.add(field(QStringLiteral("DATE_PRO"), QRectF(17.5, 1.0, 19, 4), row, topLeft));
    detail.add(field(QStringLiteral("Utilisateur"), QRectF(37.5, 1.0, 28, 4), row, topLeft));
    Item customer = field(QStringLiteral("NOM_CLIENT"), QRectF(66.0, 1.0, 56, 4), row, topLeft);
    // Only the customer's name may run over more lines; its box ends at 122, just before the first
    // amount at 122.5.
    customer.stretch = true;
    detail.add(customer);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    // Two millimetres between the figures of a row: side by side they never read as one.
    detail.add(field(QStringLiteral("MONTHT"), QRectF(122.5, 1.0, 20, 4), row, right, Mask));
    detail.add(field(QStringLiteral("MONTTVA"), QRectF(145.5, 1.0, 19, 4), row, right, Mask));
    detail.add(field(QStringLiteral("MONTTTC"), QRectF(167.5, 1.0, 21, 4), row, right, Mask));

    Band& summary = r->addBand(Band::Type::Summary, 5.8);
    summary.frameTop = true;
    const Font bold = tahoma(9, true);
    summary.add(countLabel(proformas.rowCount(), QStringLiteral(" Proforma(s)"), QRectF(0.8, 1, 0, 4.4), bold));
    summary.add(label(QStringLiteral("Total :"), QRectF(100.0, 1, 0, 4.4), bold));
    // The totals share the right edges of the columns above them, 142.5, 164.5 and 188.5, so the
    // figures line up. This first one is widened to the left only, by 4 mm.
    summary.add(columnTotal(QStringLiteral("MONTHT"), QRectF(118.5, 1, 24, 4.4), bold));
    summary.add(columnTotal(QStringLiteral("MONTTVA"), QRectF(145.5, 1, 19, 4.4), bold));
    summary.add(columnTotal(QStringLiteral("MONTTTC"), QRectF(167.5, 1, 21, 4.4), bold));

    addPageFooter(*r, 7.4, 1.5, 91.3, 100.3, 164.0, tahoma(9), Qt::gray, Silver);
    return r;
}
