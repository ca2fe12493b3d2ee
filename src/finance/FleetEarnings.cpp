/*
 * Works out what each vehicle of the fleet earned and how long it was out over a period, as a
 * printed report or a workbook. run drives it all: it asks for the period, lets earnings match
 * contracts to vehicles in memory, and flattens the lines with asRows into a result set that ends
 * in a total row. The report finds its values by the column codes, so only the workbook gets the
 * rows renamed by titled. Nothing shows in the vehicle list until registerPrintEntries has been
 * called.
 */
#include "FleetEarnings.h"

#include "FrmPeriode.h"
#include "core/AppContext.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Messages.h"
#include "reference/DocumentParts.h"
#include "reference/FrmVehicule.h"

#include <QDateEdit>
#include <QHash>
#include <algorithm>

using namespace report;

namespace fleet {

namespace {

// The printed titles of the columns, also those of the workbook.
const std::pair<const char*, const char*> ColumnTitles[] = {
    {"VEHICULE", "Véhicule"}, {"MATRICULE", "Matricule"}, {"JOURS", "Jours loués"}, {"UTILISATION", "Utilisation %"},
    {"CONTRATS", "Contrats"}, {"RECETTE", "Recette TTC"}, {"KM_SUPP", "Km supp."}};

// A field missing from the table is shown under its own name.
QString titleOf(const char* field)
{
    for (const auto& [f, title] : ColumnTitles)
        if (qstrcmp(f, field) == 0) return QString::fromUtf8(title);
    return QString::fromLatin1(field);
}

} // namespace

// The day of return is not counted: 10 to 13 March is 3 days. A return on the day of departure
// still makes 1 day, as does a return date before it. 0 means that a date is missing, and callers
// use it to leave the contract out.
int contractDays(const QDate& departure, const QDate& ret)
{
    if (!departure.isValid() || !ret.isValid()) return 0;
    return std::max<qint64>(1, departure.daysTo(ret));
}

// Out on 28 March and back on 3 April makes 6 days, 28 March to 2 April: 4 of them fall in March
// and 2 in April. Periods that follow each other without a gap therefore share out a contract's
// days exactly.
int daysInside(const QDate& departure, const QDate& ret, const QDate& from, const QDate& to)
{
    const int total = contractDays(departure, ret);
    if (total == 0) return 0;
    // The rented days are departure .. departure + total - 1.
    const QDate last = departure.addDays(total - 1);
    const QDate start = std::max(departure, from), end = std::min(last, to);
    return start > end ? 0 : int(start.daysTo(end)) + 1;
}

// Counts the days in the union of the spans, both ends included. With 1-5, 3-4 and 4-8, the first
// gives 5 days, the second adds nothing, and the third adds only 6 to 8, so the result is 8. The
// spans are taken by value because they are sorted here.
int daysCovered(std::vector<std::pair<QDate, QDate>> spans)
{
    // Sorting by first day is what lets one date, reached, stand for everything counted so far.
    std::sort(spans.begin(), spans.end());
    int days = 0;
    QDate reached; // the last day counted so far
    for (const auto& [first, last] : spans) {
        const QDate start = reached.isValid() ? std::max(first, reached.addDays(1)) : first;
        // The span lies wholly within days already counted. Skipping it also keeps reached from
        // moving back, which would count later days twice.
        if (start > last) continue;
        days += int(start.daysTo(last)) + 1;
        reached = last;
    }
    return days;
}

std::vector<Line> earnings(fb::Database& db, const QDate& from, const QDate& to, const QDate& today)
{
    std::vector<Line> lines;
    // From a vehicle's ID to its position in lines.
    QHash<qint64, size_t> index;
    const fb::ResultSet fleet =
        db.select(QStringLiteral("SELECT ID_VEHICULE, MARQUE, MODEL, MATRICULE FROM VEHICULE ORDER BY ID_VEHICULE"));
    for (int r = 0; r < fleet.rowCount(); ++r) {
        Line l;
        l.vehicle = fleet.value(r, QStringLiteral("ID_VEHICULE")).toInt();
        // simplified drops the stray space left when the make or the model is empty.
        l.name = (fleet.value(r, QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
                  fleet.value(r, QStringLiteral("MODEL")).toString())
                     .simplified();
        l.plate = fleet.value(r, QStringLiteral("MATRICULE")).toString();
        // Taken before the push, so the size is the position the new line is about to get.
        index.insert(l.vehicle, lines.size());
        lines.push_back(l);
    }
    // Every contract that touches the period, and every one still out (a late one is out up to today).
    const fb::ResultSet contracts = db.select(
        QStringLiteral("SELECT ID_VEHICULE, DATE_DEPART, DATE_RETOUR, MONTANT_TTC, KM_PLUS, RESTITUER FROM LOCATION "
                       "WHERE DATE_DEPART <= :LAST AND (DATE_RETOUR >= :FIRST OR COALESCE(RESTITUER, 0) = 0)"),
        {{QStringLiteral("FIRST"), from}, {QStringLiteral("LAST"), to}});
    // Runs parallel to lines, by position, so lines must not be reordered until the days have been
    // counted.
    std::vector<std::vector<std::pair<QDate, QDate>>> out(lines.size()); // the days each vehicle was out
    for (int r = 0; r < contracts.rowCount(); ++r) {
        const auto it = index.constFind(contracts.value(r, QStringLiteral("ID_VEHICULE")).toInt());
        // The contract's vehicle is not in VEHICULE, so there is no line to credit.
        if (it == index.constEnd()) continue;
        Line& l = lines[*it];
        const QDate departure = contracts.value(r, QStringLiteral("DATE_DEPART")).toDate();
        const QDate ret = contracts.value(r, QStringLiteral("DATE_RETOUR")).toDate();
        // Extra kilometres are billed at the return: they count in the period that holds it.
        const fb::Value km = contracts.value(r, QStringLiteral("KM_PLUS"));
        // Done before the tests on days, on purpose: a car back on 1 April was last rented on 31
        // March, so it has no day in April, yet its extra kilometres belong to April.
        if (!km.isNull() && ret >= from && ret <= to) l.extraKm += km.toMoney();
        const bool late = contracts.value(r, QStringLiteral("RESTITUER")).toInt() != 1 && ret.isValid() && ret < today;
        // One day is added because contractDays leaves out the day of return: out since the 1st,
        // with today the 10th, the 11th is passed and 10 days are counted.
        const QDate outUntil = late ? today.addDays(1) : ret; // a late car is out today too
        const int total = contractDays(departure, outUntil);
        // A departure or return date is missing: the contract adds neither days nor money.
        if (total == 0) continue;
        const QDate first = std::max(departure, from), last = std::min(departure.addDays(total - 1), to);
        if (first > last) continue;
        out[*it].emplace_back(first, last);
        // Counted as soon as the car was out for one day of the period, even if that day is a late
        // one that brings no money.
        ++l.contracts;
        // The money is that of the days agreed, prorated over those inside the period.
        const int inside = daysInside(departure, ret, from, to);
        const fb::Value ttc = contracts.value(r, QStringLiteral("MONTANT_TTC"));
        // 600.00 agreed for 6 days, 2 of them inside, gives 600 * 2 / 6 = 200.00. The product
        // comes first so that only the division can lose precision. The divisor cannot be zero
        // here, since inside > 0 implies valid dates and at least one day.
        if (!ttc.isNull() && inside > 0)
            l.moneyIn += ((ttc.toMoney() * qint64(inside)) / Money::fromInt(contractDays(departure, ret))).rounded(2);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].days = daysCovered(std::move(out[i])); // a day counts once, however many contracts
    // Both ends count: 1 to 30 April is 30 days.
    const qint64 periodDays = from.daysTo(to) + 1;
    // 12 days out of 30 give 12 * 100 / 30 = 40.00. It cannot pass 100, as the days were cut to
    // the period and each is counted once. A reversed period gives 0 instead of a division by zero
    // or less.
    for (Line& l : lines)
        l.utilisation =
            periodDays > 0 ? (Money::fromInt(l.days) * qint64(100) / Money::fromInt(periodDays)).rounded(2) : Money();
    // The stable sort leaves vehicles with equal earnings in the order of the query, by ID.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.moneyIn > b.moneyIn; });
    return lines;
}

// The values pushed for each row must follow the order in which the columns are declared. The
// decimal columns have scale -2, the Firebird way of writing two decimals.
fb::ResultSet asRows(const std::vector<Line>& lines)
{
    fb::ResultSet rs;
    auto column = [&rs](const char* name, fb::Column::Type type, int scale = 0) {
        fb::Column c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.scale = scale;
        rs.columns.push_back(c);
    };
    column("VEHICULE", fb::Column::Type::Text);
    column("MATRICULE", fb::Column::Type::Text);
    column("JOURS", fb::Column::Type::Integer);
    column("UTILISATION", fb::Column::Type::Decimal, -2);
    column("CONTRATS", fb::Column::Type::Integer);
    column("RECETTE", fb::Column::Type::Decimal, -2);
    column("KM_SUPP", fb::Column::Type::Decimal, -2);
    Line total;
    total.name = QStringLiteral("Total");
    for (const Line& l : lines) {
        rs.rows.push_back({l.name, l.plate, l.days, l.utilisation, l.contracts, l.moneyIn, l.extraKm});
        total.days += l.days;
        total.contracts += l.contracts;
        total.moneyIn += l.moneyIn;
        total.extraKm += l.extraKm;
    }
    // Utilisation is left null in the total row, because percentages of single vehicles do not add
    // up to one of the fleet.
    rs.rows.push_back({total.name, QString(), total.days, fb::Value(), total.contracts, total.moneyIn, total.extraKm});
    return rs;
}

// Works on its own copy, so the caller's rows keep the codes the report needs.
fb::ResultSet titled(fb::ResultSet rows)
{
    for (fb::Column& c : rows.columns)
        for (const auto& [field, title] : ColumnTitles)
            if (c.name == QLatin1String(field)) c.name = QString::fromUtf8(title);
    return rows;
}

// There is no summary band: the totals are already the last row of asRows and print like a
// vehicle. rows must outlive the report, which only points to it.
std::unique_ptr<Report> FrmRptRendement(const fb::ResultSet& rows, const QString& period)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Rendement du parc");
    r->data = &rows;
    const double width = 190;
    Band& title = r->addBand(Band::Type::Title, 14);
    title.add(label(QStringLiteral("Rendement du parc"), QRectF(0, 0.5, width, 7),
                    font(QStringLiteral("Tahoma"), 14, true, true), Qt::AlignCenter));
    Item p = label(period, QRectF(0, 8, width, 4.5), font(QStringLiteral("Tahoma"), 10), Qt::AlignCenter);
    p.name = QStringLiteral("QRLPeriode");
    title.add(p);

    struct Col {
        const char* field;
        double x, w;
        bool number;
    };
    // Figures set at the right of their boxes, with a gap before the next box: two figures side
    // by side never read as one.
    const Col cols[] = {{"VEHICULE", 0.8, 48, false}, {"MATRICULE", 50, 26, false}, {"JOURS", 78, 18, true},
                        {"UTILISATION", 99, 22, true}, {"CONTRATS", 124, 15, true}, {"RECETTE", 142, 28, true},
                        {"KM_SUPP", 173, 16, true}};
    Band& header = r->addBand(Band::Type::ColumnHeader, 6.6);
    header.color = QColor(128, 128, 128);
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    Band& detail = r->addBand(Band::Type::Detail, 6);
    detail.frameBottom = true;
    const Font bold = font(QStringLiteral("Tahoma"), 9, true), plain = font(QStringLiteral("Tahoma"), 9);
    // One table places both the title and the value of a column, so the two cannot drift apart.
    for (const Col& c : cols) {
        const Qt::Alignment a = (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        header.add(label(titleOf(c.field), QRectF(c.x, 1.1, c.w, 4.4), bold, a, Qt::white));
        // The three decimal columns get the amount format; days and contracts are whole numbers
        // and print without one.
        const bool money = QLatin1String(c.field) == QLatin1String("RECETTE") ||
                           QLatin1String(c.field) == QLatin1String("UTILISATION") ||
                           QLatin1String(c.field) == QLatin1String("KM_SUPP");
        detail.add(field(QString::fromLatin1(c.field), QRectF(c.x, 1, c.w, 4), plain, a,
                         money ? QStringLiteral("### ### ### ##0.00") : QString()));
    }
    addPageFooter(*r, 7.4, 1.5, 91.3, 100.3, 164.0, plain, Qt::gray, QColor(192, 192, 192));
    return r;
}

namespace {

// The period asked with the period chooser; false when it was closed without one.
bool askPeriod(AppContext& ctx, QWidget* parent, QDate* from, QDate* to)
{
    FrmPeriode chooser(ctx, parent);
    const QDate today = QDate::currentDate();
    // Proposes the current month up to today.
    chooser.Date1->setDate(QDate(today.year(), today.month(), 1));
    chooser.Date2->setDate(today);
    // from and to are left untouched, so the caller must not use them after false.
    if (chooser.exec() != QDialog::Accepted) return false;
    *from = chooser.Date1->date();
    *to = chooser.Date2->date();
    // MIN returns one row even when LOCATION is empty, with a null value, so rows[0][0] exists and
    // the period becomes today alone. When the first departure is still to come, the end is moved
    // up to it.
    if (!chooser.periodOn()) {
        // The whole period: from the first contract to today.
        const fb::ResultSet first = ctx.Data.select(QStringLiteral("SELECT MIN(DATE_DEPART) FROM LOCATION"));
        *from = first.rows[0][0].isNull() ? today : first.rows[0][0].toDate();
        *to = std::max(today, *from);
    }
    // Dates chosen in the wrong order are exchanged, so earnings receives a period of at least one
    // day.
    if (*from > *to) std::swap(*from, *to);
    return true;
}

// Errors are handled here for both outputs. The period question is inside the try as well, because
// it may query the database.
void run(FrmVehicule& list, AppContext& ctx, bool workbook)
{
    QDate from, to;
    try {
        if (!askPeriod(ctx, &list, &from, &to)) return;
        const fb::ResultSet rows = asRows(earnings(ctx.Data, from, to, QDate::currentDate()));
        const QString period = QStringLiteral("( Du %1 Au %2 )").arg(formats::date(from), formats::date(to));
        if (workbook) {
            documents::exportToSpreadsheet(&list, ctx, titled(rows), QStringLiteral("Rendement"),
                                           QStringLiteral("Rendement du parc ") + period);
        } else {
            // The report points into rows, which stays alive in this scope during the preview
            // call.
            std::unique_ptr<Report> r = FrmRptRendement(rows, period);
            previewReport(*r, ctx.settings(), &list);
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(&list, e);
    } catch (const MoneyOverflow&) {
        messages::error(&list, MoneyOverflow::text());
    }
}

} // namespace

// Both entries run the same calculation; only the last argument of run, workbook or preview,
// differs.
void registerPrintEntries()
{
    FrmVehicule::addPrintEntry(QStringLiteral("Rendementduparc1"), QStringLiteral("Rendement du parc"),
                               [](FrmVehicule& list, AppContext& ctx) { run(list, ctx, false); });
    FrmVehicule::addPrintEntry(QStringLiteral("RendementExcel1"), QStringLiteral("Rendement du parc (Excel)"),
                               [](FrmVehicule& list, AppContext& ctx) { run(list, ctx, true); });
}

} // namespace fleet
