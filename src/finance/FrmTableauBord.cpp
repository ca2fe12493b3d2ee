/*
 * Turns one period of figures into six charts and five key figures, puts the same charts on paper,
 * in a PNG or in a PDF, and the figures in a workbook. reload() reads the figures for the days in
 * DtDu and DtAu into m_figures and draw() rebuilds the charts from them; a new period, a change in
 * the followed tables or a return from an opened window leads back to reload(). The hover and
 * click handlers refer to the figures instead of copying them, so these must outlive the charts.
 * picture() draws a second set of charts for paper and files.
 */
#include "FrmTableauBord.h"

#include "core/AppContext.h"
#include "core/Changes.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"
#include "reference/DocumentParts.h"
#include "reference/FormParts.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <numeric>

using namespace dashboard;

namespace {

// What a click opens: the window and what it shows.
using Open = std::function<void(const QString&, const windows::Scope&)>;

// One decimal with a point, 62.5 being written as "62.5 %"; a dash when percent() gives no value,
// so that a missing rate is not read as zero.
QString percentText(int rented, int available)
{
    const std::optional<double> p = dashboard::percent(rented, available);
    return p ? QString::number(*p, 'f', 1) + QStringLiteral(" %") : QStringLiteral("—");
}

QString monthName(const QDate& first)
{
    return QLocale(QLocale::French).toString(first, QStringLiteral("MMMM yyyy"));
}

// Under the bars: shorter as the months are more (the whole name is in the bubble).
QStringList monthLabels(const Figures& f)
{
    // March 2024 reads "mars 2024" among up to 4 months, then takes a two-digit year up to 8, and
    // reads "03/24" beyond. The year stays in each form because a QBarCategoryAxis drops a
    // repeated name, which would shift the labels when the same month comes twice.
    const QString format = f.months.size() <= 4   ? QStringLiteral("MMM yyyy")
                           : f.months.size() <= 8 ? QStringLiteral("MMM yy")
                                                  : QStringLiteral("MM/yy");
    QStringList names;
    for (const Month& m : f.months)
        names << QLocale(QLocale::French).toString(m.first, format);
    return names;
}

// Amounts drawn in thousands of dinars (short axis labels); the bubbles give them whole.
double amount(Money m)
{
    // units() counts the smallest parts and Money::Scale how many make one: 1 250 000 dinars come
    // out as 1250. fleetAge() uses it for kilometres too, 84 500 km giving 84.5.
    return double(m.units()) / double(Money::Scale) / 1000.0;
}
const char* const Thousands = "milliers de DA";

// The figures under the mouse, in a bubble; an empty text takes it away. The chart under the
// mouse keeps it as its own hint too: the view asks its scene for the hint of what is under the
// mouse, and would otherwise take the bubble away.
void tip(const QString& text)
{
    // The mouse is usually over the view's viewport, so the loop climbs the parents until it meets
    // the QChartView. An empty text is set on the chart as well, which clears the hint left by the
    // previous bubble.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    QChartView* view = nullptr;
    for (QWidget* w = under; w && !view; w = w->parentWidget())
        view = qobject_cast<QChartView*>(w);
    if (view && view->chart()) view->chart()->setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text, under);
}

// A new chart on the view, the old one (and its series) let go.
QChart* fresh(QChartView* view, const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont f = chart->titleFont();
    f.setBold(true);
    chart->setTitleFont(f);
    // picture() renders the charts as soon as they are drawn; with animation on, it would catch
    // the bars part-way.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // setChart() gives the old chart back to the caller, so it is noted first and deleted after.
    // Its series and bar sets go with it, and their connections too, since the handlers have them
    // as context.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

// The axis starts at zero unless low goes below it, and its top is at least low + 1, so a period
// without money (0 and 0) gets an axis from 0 to 1 instead of an empty one. The label format is
// chosen after applyNiceNumbers(), which may widen the range; under 10 the labels need a decimal,
// or neighbouring ones could read alike.
QValueAxis* valueAxis(QChart* chart, Qt::Alignment where, const QString& title, double low, double high)
{
    auto* axis = new QValueAxis;
    axis->setRange(std::min(0.0, low), std::max(high, low + 1));
    axis->applyNiceNumbers();
    axis->setLabelFormat(axis->max() - axis->min() < 10 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    axis->setTitleText(title);
    chart->addAxis(axis, where);
    return axis;
}

// Labels at 85 % of the usual size but no smaller than 7 points: 10 gives 8.5, and 8 gives 7
// instead of 6.8.
QBarCategoryAxis* categoryAxis(QChart* chart, Qt::Alignment where, const QStringList& names)
{
    auto* axis = new QBarCategoryAxis;
    axis->append(names);
    QFont small = axis->labelsFont();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    axis->setLabelsFont(small);
    chart->addAxis(axis, where);
    return axis;
}

// A straight line across the categories at `value` (horizontal, or vertical on a chart whose
// categories run upwards).
void averageLine(QChart* chart, QAbstractAxis* categories, QAbstractAxis* values, double value, int count,
                 bool vertical, const QString& name)
{
    // Category i is centred on i and reaches half a unit to either side, so 12 months run from
    // -0.5 to 11.5 and the line crosses them from edge to edge.
    auto* line = new QLineSeries;
    line->setName(name);
    if (vertical) {
        line->append(value, -0.5);
        line->append(value, count - 0.5);
    } else {
        line->append(-0.5, value);
        line->append(count - 0.5, value);
    }
    QPen pen(QColor(200, 40, 40));
    pen.setWidthF(2);
    pen.setStyle(Qt::DashLine);
    line->setPen(pen);
    // Added to the chart before its axes are attached, as attachAxis() works on a series the chart
    // already has.
    chart->addSeries(line);
    line->attachAxis(categories);
    line->attachAxis(values);
    QObject::connect(line, &QLineSeries::hovered, line,
                     [name](const QPointF&, bool on) { tip(on ? name : QString()); });
}

QBarSet* barSet(const QString& name, const QColor& colour)
{
    auto* set = new QBarSet(name);
    set->setColor(colour);
    set->setBorderColor(colour.darker(120));
    return set;
}

const QColor Blue(60, 120, 200), Green(70, 160, 90), Red(210, 80, 60), Orange(240, 170, 40);

// A large fleet shows its ten lowest and ten highest (the workbook has them all): the title says so.
constexpr size_t Ends = 10;
QString keepEnds(std::vector<size_t>& order, const QString& title)
{
    if (order.size() <= 2 * Ends) return title;
    const size_t all = order.size();
    // Cuts the middle out of the caller's list itself: of 45 entries, positions 0 to 9 and 35 to
    // 44 remain. Callers therefore draw from the list after this call and index their handlers
    // with it.
    order.erase(order.begin() + Ends, order.end() - Ends);
    return title + QStringLiteral(" (les %1 premiers et les %1 derniers sur %2)").arg(Ends).arg(all);
}

// Bars of percentages (0 to 100) over their categories, with the period's average across them
// as a line: upright bars, or lying ones with their categories upwards.
void percentBars(QChart* chart, QAbstractBarSeries* series, QBarSet* set, const QStringList& names, const Figures& f,
                 const QString& averageName)
{
    // The series' own type tells which way the bars run, and that decides the sides of the two
    // axes and the direction of the average line.
    const bool lying = qobject_cast<QHorizontalBarSeries*>(series) != nullptr;
    series->append(set);
    chart->addSeries(series);
    QAbstractAxis* categories = categoryAxis(chart, lying ? Qt::AlignLeft : Qt::AlignBottom, names);
    auto* values = valueAxis(chart, lying ? Qt::AlignBottom : Qt::AlignLeft, QStringLiteral("%"), 0, 100);
    values->setRange(0, 100);
    series->attachAxis(categories);
    series->attachAxis(values);
    // From the period's total days, not from the mean of the bars: 40 days rented of 120 available
    // put the line at 33.3 even if two bars read 30 and 50. Without a rate for the period there is
    // no line.
    const std::optional<double> average = dashboard::percent(f.total.rented, f.total.available);
    if (average && !names.isEmpty())
        averageLine(chart, categories, values, *average, int(names.size()), lying,
                    averageName + percentText(f.total.rented, f.total.available));
}

// Bar number i stands for f.vehicles[order[i]], so the handlers keep a copy of `order`, taken
// after it is sorted and cut.
void utilisationByVehicle(QChartView* view, const Figures& f, const Open& open)
{
    // The best at the top: a horizontal bar chart lays its first category at the bottom.
    std::vector<size_t> order(f.vehicles.size());
    std::iota(order.begin(), order.end(), 0);
    auto rate = [&f](size_t i) {
        // A vehicle without a rate ranks as 0 and gets a bar of no length; the bubble still shows
        // a dash for it.
        return dashboard::percent(f.vehicles[i].rentedDays, f.vehicles[i].availableDays).value_or(0);
    };
    // Stable, so vehicles with equal rates keep their order in f.vehicles from one drawing to the
    // next.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rate(a) < rate(b); });
    QChart* chart = fresh(view, keepEnds(order, QStringLiteral("Utilisation par véhicule")));
    auto* set = barSet(QStringLiteral("Utilisation %"), Blue);
    QStringList names;
    for (size_t i : order) {
        set->append(rate(i));
        names << f.vehicles[i].shortCaption();
    }
    percentBars(chart, new QHorizontalBarSeries, set, names, f, QStringLiteral("Moyenne du parc : "));
    QObject::connect(set, &QBarSet::hovered, set, [&f, order](bool on, int index) {
        if (!on) return tip({});
        const Vehicle& v = f.vehicles[order[size_t(index)]];
        QString text = v.caption() + QStringLiteral("\n") + percentText(v.rentedDays, v.availableDays) +
                       QStringLiteral(" — %1 jour(s) loué(s) sur %2").arg(v.rentedDays).arg(v.availableDays);
        // The month-by-month lines come when the period holds more than one month; for a single
        // month they would repeat the line above.
        for (size_t m = 0; m < f.months.size() && f.months.size() > 1; ++m)
            text += QStringLiteral("\n") + monthName(f.months[m].first) + QStringLiteral(" : ") +
                    percentText(v.rented[m], v.available[m]);
        tip(text);
    });
    QObject::connect(set, &QBarSet::clicked, set, [&f, order, open](int index) {
        // The scope is filled as vehicle, customer, first and last day; the -1 leaves the customer
        // open.
        open(QStringLiteral("FrmLocation"), {f.vehicles[order[size_t(index)]].id, -1, f.period.from, f.period.to});
    });
}

// Bars follow f.months, so a bar's number is the month's own and no separate order is needed.
// There is no click here, unlike on the other five charts.
void utilisationByMonth(QChartView* view, const Figures& f)
{
    QChart* chart = fresh(view, QStringLiteral("Utilisation du parc par mois"));
    auto* set = barSet(QStringLiteral("Utilisation %"), Blue);
    const QStringList names = monthLabels(f);
    for (const Month& m : f.months)
        set->append(dashboard::percent(m.rented, m.available).value_or(0));
    percentBars(chart, new QBarSeries, set, names, f, QStringLiteral("Moyenne de la période : "));
    QObject::connect(set, &QBarSet::hovered, set, [&f](bool on, int index) {
        if (!on) return tip({});
        const Month& m = f.months[size_t(index)];
        tip(monthName(m.first) + QStringLiteral("\n") + percentText(m.rented, m.available) +
            QStringLiteral(" — %1 jour(s)-véhicule loué(s) sur %2").arg(m.rented).arg(m.available));
    });
}

// The month's days cut to the period. For 10 January to 20 March, the January bar opens 10 to 31
// January and the March bar 1 to 20 March. One month on and one day back gives the last day
// whatever the month's length.
windows::Scope monthScope(const Figures& f, size_t m)
{
    const QDate first = std::max(f.months[m].first, f.period.from);
    const QDate last = std::min(f.months[m].first.addMonths(1).addDays(-1), f.period.to);
    return {-1, -1, first, last};
}

// Three bars a month from a table of members, then a balance line over them. low and high gather
// the extremes of both as they are filled, so the value axis is made after the last one.
void moneyByMonth(QChartView* view, const Figures& f, const Open& open)
{
    QChart* chart = fresh(view, QStringLiteral("Recettes et dépenses par mois"));
    struct Part {
        const char* name;
        Money Month::*value;
        QColor colour;
        const char* window;
    };
    // A set's name, the Month member it draws, its colour and the window a click opens; a further
    // line here adds a whole set with its handlers.
    const Part parts[] = {{"Chiffre d'affaires", &Month::revenue, Blue, "FrmLocation"},
                          {"Encaissements", &Month::receipts, Green, "FrmCaisse"},
                          {"Dépenses", &Month::expenses, Red, "FrmDepense"}};
    auto* series = new QBarSeries;
    double low = 0, high = 0;
    for (const Part& part : parts) {
        auto* set = barSet(QString::fromUtf8(part.name), part.colour);
        for (const Month& m : f.months) {
            const double v = amount(m.*part.value);
            set->append(v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        series->append(set);
        // Copied for the handlers, which run long after this table has gone.
        const QString name = QString::fromUtf8(part.name);
        const Money Month::*value = part.value;
        QObject::connect(set, &QBarSet::hovered, set, [&f, name, value](bool on, int index) {
            if (on)
                tip(monthName(f.months[size_t(index)].first) + QStringLiteral("\n") + name + QStringLiteral(" : ") +
                    formats::dinars(f.months[size_t(index)].*value));
        });
        const QString window = QString::fromLatin1(part.window);
        QObject::connect(set, &QBarSet::clicked, set,
                         [&f, window, open](int index) { open(window, monthScope(f, size_t(index))); });
    }
    chart->addSeries(series);
    const QStringList names = monthLabels(f);
    auto* balance = new QLineSeries;
    balance->setName(QStringLiteral("Solde"));
    for (size_t i = 0; i < f.months.size(); ++i) {
        // Revenue less expenses, which may fall below zero and pull the axis down with it. Point i
        // sits at x = i, the centre of month i's group of bars.
        const double v = amount(f.months[i].revenue - f.months[i].expenses);
        balance->append(double(i), v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    QPen pen(Orange.darker(130));
    pen.setWidthF(2.5);
    balance->setPen(pen);
    balance->setPointsVisible(true);
    chart->addSeries(balance);
    QAbstractAxis* x = categoryAxis(chart, Qt::AlignBottom, names);
    QAbstractAxis* y = valueAxis(chart, Qt::AlignLeft, QString::fromUtf8(Thousands), low, high);
    series->attachAxis(x);
    series->attachAxis(y);
    balance->attachAxis(x);
    balance->attachAxis(y);
    QObject::connect(balance, &QLineSeries::hovered, balance, [&f](const QPointF& p, bool on) {
        // The mouse may touch the line between two points: x = 2.6 takes month 3, the nearest. The
        // bounds are checked because the rounding may land outside the months.
        const int i = int(std::lround(p.x()));
        if (!on || i < 0 || i >= int(f.months.size())) return tip({});
        const Month& m = f.months[size_t(i)];
        tip(monthName(m.first) + QStringLiteral("\nSolde (chiffre d'affaires − dépenses) : ") +
            formats::dinars(m.revenue - m.expenses) + QStringLiteral("\nSolde encaissé : ") +
            formats::dinars(m.receipts - m.expenses));
    });
}

// Ordered by margin, lowest first and so at the bottom, as in utilisationByVehicle(). Margins may
// be negative, which is why low is followed as well as high.
void marginByVehicle(QChartView* view, const Figures& f, const Open& open)
{
    std::vector<size_t> order(f.vehicles.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&f](size_t a, size_t b) { return f.vehicles[a].margin() < f.vehicles[b].margin(); });
    QChart* chart = fresh(view, keepEnds(order, QStringLiteral("Marge par véhicule")));
    auto* revenue = barSet(QStringLiteral("Recette"), Blue);
    auto* expenses = barSet(QStringLiteral("Dépenses"), Red);
    auto* margin = barSet(QStringLiteral("Marge"), Green);
    QStringList names;
    double low = 0, high = 0;
    for (size_t i : order) {
        const Vehicle& v = f.vehicles[i];
        // One bar goes to each of the three sets per vehicle, so a bar's number means the same
        // vehicle in all three.
        for (auto [set, value] : {std::pair{revenue, v.revenue}, {expenses, v.expenses}, {margin, v.margin()}}) {
            set->append(amount(value));
            low = std::min(low, amount(value));
            high = std::max(high, amount(value));
        }
        names << v.shortCaption();
    }
    auto* series = new QHorizontalBarSeries;
    for (QBarSet* set : {revenue, expenses, margin})
        series->append(set);
    chart->addSeries(series);
    QAbstractAxis* y = categoryAxis(chart, Qt::AlignLeft, names);
    QAbstractAxis* x = valueAxis(chart, Qt::AlignBottom, QString::fromUtf8(Thousands), low, high);
    series->attachAxis(y);
    series->attachAxis(x);
    for (QBarSet* set : {revenue, expenses, margin}) {
        QObject::connect(set, &QBarSet::hovered, set, [&f, order](bool on, int index) {
            if (!on) return tip({});
            const Vehicle& v = f.vehicles[order[size_t(index)]];
            tip(v.caption() + QStringLiteral("\nRecette : ") + formats::dinars(v.revenue) +
                QStringLiteral("\nDépenses : ") + formats::dinars(v.expenses) + QStringLiteral("\nMarge : ") +
                formats::dinars(v.margin()));
        });
        const QString window = set == expenses ? QStringLiteral("FrmDepense") : QStringLiteral("FrmLocation");
        QObject::connect(set, &QBarSet::clicked, set, [&f, order, open, window](int index) {
            open(window, {f.vehicles[order[size_t(index)]].id, -1, f.period.from, f.period.to});
        });
    }
}

// Filled from the last of f.best to the first, as the first bar lies at the bottom. The way back
// from a bar is count - 1 - index: with 10 customers, bar 9 at the top is f.best[0].
void bestCustomers(QChartView* view, const Figures& f, const Open& open)
{
    QChart* chart = fresh(view, QStringLiteral("Les meilleurs clients"));
    auto* set = barSet(QStringLiteral("Chiffre d'affaires TTC"), Blue);
    QStringList names;
    double high = 0;
    for (auto it = f.best.rbegin(); it != f.best.rend(); ++it) {
        set->append(amount(it->revenue));
        high = std::max(high, amount(it->revenue));
        // Cut to 28 characters so that a long name does not squeeze the bars; the bubble gives it
        // whole.
        names << (it->name.isEmpty() ? QStringLiteral("(sans nom)") : it->name.left(28));
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    chart->addSeries(series);
    chart->legend()->hide();
    QAbstractAxis* y = categoryAxis(chart, Qt::AlignLeft, names);
    QAbstractAxis* x = valueAxis(chart, Qt::AlignBottom, QString::fromUtf8(Thousands), 0, high);
    series->attachAxis(y);
    series->attachAxis(x);
    const int count = int(f.best.size());
    QObject::connect(set, &QBarSet::hovered, set, [&f, count](bool on, int index) {
        if (!on) return tip({});
        const Customer& c = f.best[size_t(count - 1 - index)];
        tip(c.name + QStringLiteral("\n%1 contrat(s) — ").arg(c.contracts) + formats::dinars(c.revenue));
    });
    QObject::connect(set, &QBarSet::clicked, set, [&f, count, open](int index) {
        open(QStringLiteral("FrmHistorique"), {-1, f.best[size_t(count - 1 - index)].id, f.period.from, f.period.to});
    });
}

// One point per vehicle of known year, age across and kilometres up. `shown` holds the vehicle's
// index for each point, since those without a year are left out and the two numberings drift
// apart.
void fleetAge(QChartView* view, const Figures& f, const Open& open)
{
    int unknown = 0;
    auto* points = new QScatterSeries;
    points->setName(QStringLiteral("Véhicules"));
    points->setMarkerSize(11);
    points->setColor(Blue);
    std::vector<size_t> shown;
    double oldest = 1, most = 1;
    for (size_t i = 0; i < f.vehicles.size(); ++i) {
        const Vehicle& v = f.vehicles[i];
        if (v.year <= 0) {
            ++unknown;
            continue;
        }
        // Calendar years alone: a vehicle of 2019 is 5 in 2024. A year later than today's counts
        // as 0 instead of a negative age.
        const double age = std::max(0, f.today.year() - v.year);
        points->append(age, amount(v.km)); // thousands of km
        shown.push_back(i);
        oldest = std::max(oldest, age);
        most = std::max(most, amount(v.km));
    }
    QString title = QStringLiteral("Âge et kilométrage du parc");
    if (unknown > 0) title += QStringLiteral(" (%1 sans année)").arg(unknown);
    QChart* chart = fresh(view, title);
    chart->addSeries(points);
    chart->legend()->hide();
    // Room past the farthest points, so their markers are not cut by the edge; oldest and most
    // start at 1, so an empty chart still has axes.
    auto* x = valueAxis(chart, Qt::AlignBottom, QStringLiteral("Âge (ans)"), 0, oldest + 1);
    auto* y = valueAxis(chart, Qt::AlignLeft, QStringLiteral("Kilométrage (milliers de km)"), 0, most * 1.1);
    points->attachAxis(x);
    points->attachAxis(y);
    // The signal gives a position and not a number, hence the search. Kilometres are divided by 10
    // to weigh against years: a point 2 years off is nearer than one 30 (thousand km) off, which
    // counts as 3. On a tie the first point wins; null when there are no points.
    auto vehicleAt = [&f, shown, points](const QPointF& p) -> const Vehicle* {
        // The nearest point is the one under the mouse.
        const QList<QPointF> all = points->points();
        const QPointF* best = nullptr;
        size_t index = 0;
        for (int i = 0; i < all.size(); ++i)
            if (!best || std::hypot(all[i].x() - p.x(), (all[i].y() - p.y()) / 10) <
                             std::hypot(best->x() - p.x(), (best->y() - p.y()) / 10)) {
                best = &all[i];
                index = size_t(i);
            }
        return best ? &f.vehicles[shown[index]] : nullptr;
    };
    QObject::connect(points, &QScatterSeries::hovered, points, [&f, vehicleAt](const QPointF& p, bool on) {
        const Vehicle* v = on ? vehicleAt(p) : nullptr;
        if (!v) return tip({});
        tip(v->caption() +
            QStringLiteral("\n%1 (%2 an(s)) — ").arg(v->year).arg(std::max(0, f.today.year() - v->year)) +
            v->km.toDisplayString(0) + QStringLiteral(" km"));
    });
    QObject::connect(points, &QScatterSeries::clicked, points, [&f, vehicleAt, open](const QPointF& p) {
        if (const Vehicle* v = vehicleAt(p))
            open(QStringLiteral("FrmLocation"), {v->id, -1, f.period.from, f.period.to});
    });
}

// The window and picture() each have a set of their own. Both are filled in this order of fields,
// and as the types are alike a swapped pair would still compile.
struct Views {
    QChartView *utilisation, *months, *money, *margin, *customers, *fleet;
};

Views makeViews(QWidget* parent)
{
    auto view = [parent](const char* name) {
        auto* v = new QChartView(parent);
        v->setObjectName(QString::fromLatin1(name));
        v->setRenderHint(QPainter::Antialiasing);
        v->setMinimumSize(300, 220);
        v->setMouseTracking(true); // the bubbles follow the mouse without a button held
        v->viewport()->setMouseTracking(true);
        return v;
    };
    return {view("ChUtilisation"), view("ChMois"),    view("ChArgent"),
            view("ChMarge"),       view("ChClients"), view("ChParc")};
}

QGridLayout* grid(const Views& v)
{
    auto* g = new QGridLayout;
    g->setSpacing(4);
    g->addWidget(v.utilisation, 0, 0);
    g->addWidget(v.months, 0, 1);
    g->addWidget(v.money, 0, 2);
    g->addWidget(v.margin, 1, 0);
    g->addWidget(v.customers, 1, 1);
    g->addWidget(v.fleet, 1, 2);
    return g;
}

// The handlers keep a reference to `f`, so it must live as long as the charts; both callers pass
// m_figures. `open` is copied into the handlers.
void drawAll(const Views& v, const Figures& f, const Open& open)
{
    utilisationByVehicle(v.utilisation, f, open);
    utilisationByMonth(v.months, f);
    moneyByMonth(v.money, f, open);
    marginByVehicle(v.margin, f, open);
    bestCustomers(v.customers, f, open);
    fleetAge(v.fleet, f, open);
}

QLabel* figure(QWidget* parent, const char* name, QHBoxLayout* row, const QString& caption)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(0);
    auto* title = new QLabel(caption, parent);
    title->setStyleSheet(QStringLiteral("color: #555;"));
    auto* value = new QLabel(parent);
    value->setObjectName(QString::fromLatin1(name));
    QFont f = value->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    value->setFont(f);
    value->setStyleSheet(QStringLiteral("color: #1d3f73;"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setBuddy(value);
    box->addWidget(title);
    box->addWidget(value);
    row->addLayout(box);
    row->addSpacing(18);
    return value;
}

} // namespace

FrmTableauBord::FrmTableauBord(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmTableauBord"));
    setWindowTitle(QStringLiteral("Tableau de bord"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // As large as it was drawn for, within the screen (a 1024 × 768 screen takes it whole).
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // On a screen with 1366 × 728 free it opens at 1200 × 688: the 16 and 40 taken off leave room
    // for the frame and title bar.
    resize(screen ? QSize(1200, 780).boundedTo(screen->availableGeometry().size() - QSize(16, 40)) : QSize(1200, 780));

    CmbPeriode = new QComboBox(this);
    CmbPeriode->setObjectName(QStringLiteral("CmbPeriode"));
    // In the order of Span: the index is cast to a Span and back, so the two lists must change
    // together.
    CmbPeriode->addItems({QStringLiteral("Mois"), QStringLiteral("Trimestre"), QStringLiteral("Année"),
                          QStringLiteral("Période libre")});
    auto* periodLabel = new QLabel(QStringLiteral("&Période"), this);
    periodLabel->setBuddy(CmbPeriode);
    DtDu = namedDatePicker(this, QStringLiteral("DtDu"));
    DtAu = namedDatePicker(this, QStringLiteral("DtAu"));
    auto* fromLabel = new QLabel(QStringLiteral("Du"), this);
    fromLabel->setBuddy(DtDu);
    auto* toLabel = new QLabel(QStringLiteral("Au"), this);
    toLabel->setBuddy(DtAu);
    auto arrow = [this](const char* name, Qt::ArrowType type, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        return b;
    };
    BtnPrecedent = arrow("BtnPrecedent", Qt::LeftArrow, QStringLiteral("Période précédente"));
    BtnSuivant = arrow("BtnSuivant", Qt::RightArrow, QStringLiteral("Période suivante"));
    auto* top = new QHBoxLayout;
    top->addWidget(periodLabel);
    top->addWidget(CmbPeriode);
    top->addWidget(BtnPrecedent);
    top->addWidget(fromLabel);
    top->addWidget(DtDu);
    top->addWidget(toLabel);
    top->addWidget(DtAu);
    top->addWidget(BtnSuivant);
    top->addStretch(1);
    auto* keyFigures = new QHBoxLayout;
    LUtilisation = figure(this, "LUtilisation", keyFigures, QStringLiteral("Utilisation du parc"));
    LChiffre = figure(this, "LChiffre", keyFigures, QStringLiteral("Chiffre d'affaires TTC"));
    LEncaisse = figure(this, "LEncaisse", keyFigures, QStringLiteral("Encaissements"));
    LDepenses = figure(this, "LDepenses", keyFigures, QStringLiteral("Dépenses"));
    LSolde = figure(this, "LSolde", keyFigures, QStringLiteral("Solde"));
    keyFigures->addStretch(1);

    const Views views = makeViews(this);
    ChUtilisation = views.utilisation;
    ChMois = views.months;
    ChArgent = views.money;
    ChMarge = views.margin;
    ChClients = views.customers;
    ChParc = views.fleet;

    BtnImprimer =
        dialogButton(this, QStringLiteral("BtnImprimer"), QStringLiteral("&Imprimer"), QStyle::SP_DialogSaveButton);
    BtnImage = dialogButton(this, QStringLiteral("BtnImage"), QStringLiteral("I&mage"), QStyle::SP_FileIcon);
    BtnPdf = dialogButton(this, QStringLiteral("BtnPdf"), QStringLiteral("P&DF"), QStyle::SP_FileIcon);
    BtnClasseur = dialogButton(this, QStringLiteral("BtnClasseur"), QStringLiteral("&Classeur"), QStyle::SP_FileIcon);
    BtnFermer =
        dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("&Fermer"), QStyle::SP_DialogCloseButton);
    BtnImprimer->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BtnImprimer->setToolTip(QStringLiteral("Aperçu et impression sur une page A4 paysage"));
    BtnImage->setToolTip(QStringLiteral("Enregistrer les graphiques en image PNG"));
    BtnPdf->setToolTip(QStringLiteral("Enregistrer la page en PDF"));
    BtnClasseur->setToolTip(QStringLiteral("Les chiffres dans un classeur"));
    // Enter in a date chooses the date, it does not print nor close.
    for (QPushButton* b : {BtnImprimer, BtnImage, BtnPdf, BtnClasseur, BtnFermer})
        b->setAutoDefault(false);
    auto* foot = new QHBoxLayout;
    foot->addWidget(BtnImprimer);
    foot->addWidget(BtnImage);
    foot->addWidget(BtnPdf);
    foot->addWidget(BtnClasseur);
    foot->addStretch(1);
    foot->addWidget(BtnFermer);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(keyFigures);
    v->addLayout(grid(views), 1);
    v->addLayout(foot);

    opener = [this](const QString& window, const windows::Scope& scope) {
        if (!windows::openScoped(window, m_ctx, this, scope)) return;
        reload(); // what the list changed shows at once, events or not
    };
    connect(CmbPeriode, &QComboBox::currentIndexChanged, this, &FrmTableauBord::periodChosen);
    connect(DtDu, &QDateEdit::dateChanged, this, &FrmTableauBord::datesEdited);
    connect(DtAu, &QDateEdit::dateChanged, this, &FrmTableauBord::datesEdited);
    connect(BtnPrecedent, &QToolButton::clicked, this, [this] { step(-1); });
    connect(BtnSuivant, &QToolButton::clicked, this, [this] { step(1); });
    connect(BtnImprimer, &QPushButton::clicked, this, &FrmTableauBord::BtnImprimerClick);
    connect(BtnImage, &QPushButton::clicked, this, &FrmTableauBord::BtnImageClick);
    connect(BtnPdf, &QPushButton::clicked, this, &FrmTableauBord::BtnPdfClick);
    connect(BtnClasseur, &QPushButton::clicked, this, &FrmTableauBord::BtnClasseurClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    followChanges(this, m_ctx,
                  {QStringLiteral("LOCATION"), QStringLiteral("VEHICULE"), QStringLiteral("CLIENT"),
                   QStringLiteral("DEPENSE"), QStringLiteral("RECU")},
                  [this] { reload(); });

    // The month under way, to begin with: read when the window is shown, unless another period
    // was asked for before.
    setPeriod(Span::Month, periodOf(Span::Month, QDate::currentDate()));
}

// The three setters would otherwise set off their slots: after DtDu alone is moved, datesEdited()
// would read a mixed period of new start and old end. The flag holds the slots off, and the caller
// decides whether to reload.
void FrmTableauBord::setPeriod(Span span, const Period& period)
{
    m_setting = true;
    CmbPeriode->setCurrentIndex(int(span));
    DtDu->setDate(period.from);
    DtAu->setDate(period.to);
    m_setting = false;
}

void FrmTableauBord::showPeriod(Span span, const Period& period)
{
    setPeriod(span, period);
    reload();
}

// m_reads counts successful reads. A period read before the window is shown is not read twice,
// while a first read that failed is tried again at the next showing.
void FrmTableauBord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_reads == 0) reload();
}

void FrmTableauBord::periodChosen()
{
    if (m_setting) return;
    const auto span = Span(CmbPeriode->currentIndex());
    if (span == Span::Free) return; // the days as they stand, to be changed
    // Starts from the day in DtDu, so a change from month to year stays around the days on view
    // and does not jump to today.
    showPeriod(span, periodOf(span, DtDu->date()));
}

void FrmTableauBord::datesEdited()
{
    if (m_setting) return;
    // A day typed in a month, quarter or year chooses the one that holds it.
    const auto span = Span(CmbPeriode->currentIndex());
    if (span != Span::Free) {
        // The day is taken from the field that was edited; the other still shows the old period.
        // sender() tells which, and so this must stay a directly connected slot.
        const QDate day = sender() == DtAu ? DtAu->date() : DtDu->date();
        showPeriod(span, periodOf(span, day));
        return;
    }
    reload();
}

void FrmTableauBord::step(int direction)
{
    const auto span = Span(CmbPeriode->currentIndex());
    showPeriod(span, moved(span, {DtDu->date(), DtAu->date()}, direction));
}

void FrmTableauBord::reload()
{
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    BusyCursor busy;
    try {
        // When read() throws, the assignment does not happen: the figures and charts of the last
        // good read stay, although the date fields already show the new days. m_reads is raised
        // after success alone, as showEvent() expects.
        m_figures = dashboard::read(m_ctx.Data, {DtDu->date(), DtAu->date()}, today);
        ++m_reads;
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    } catch (const MoneyOverflow&) {
        messages::error(this, MoneyOverflow::text());
        return;
    }
    draw();
}

void FrmTableauBord::draw()
{
    const Figures& f = m_figures;
    LUtilisation->setText(percentText(f.total.rented, f.total.available));
    LChiffre->setText(formats::dinars(f.total.revenue));
    LEncaisse->setText(formats::dinars(f.total.receipts));
    LDepenses->setText(formats::dinars(f.total.expenses));
    // The balance is revenue less expenses, as on the chart's line; the one on money received goes
    // in the hint.
    LSolde->setText(formats::dinars(f.total.revenue - f.total.expenses));
    LSolde->setToolTip(QStringLiteral("Chiffre d'affaires − dépenses ; encaissé − dépenses : ") +
                       formats::dinars(f.total.receipts - f.total.expenses));
    // opener is looked up at the moment of a click and not copied, so a new one applies to charts
    // already drawn, and an empty one makes clicks do nothing.
    const Open open = [this](const QString& window, const windows::Scope& scope) {
        if (opener) opener(window, scope);
    };
    drawAll({ChUtilisation, ChMois, ChArgent, ChMarge, ChClients, ChParc}, m_figures, open);
}

// From the period of the figures and not from the date fields, which may have moved on when a read
// failed.
QString FrmTableauBord::periodText() const
{
    return QStringLiteral("( Du %1 Au %2 )")
        .arg(formats::date(m_figures.period.from), formats::date(m_figures.period.to));
}

QString FrmTableauBord::summaryText() const
{
    return QStringLiteral("Utilisation %1 — Chiffre d'affaires %2 — Encaissements %3 — Dépenses %4 — Solde %5")
        .arg(LUtilisation->text(), LChiffre->text(), LEncaisse->text(), LDepenses->text(), LSolde->text());
}

QImage FrmTableauBord::picture(const QSize& size) const
{
    // Charts of their own, laid out at the picture's size (the window's may be any size).
    QWidget page;
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.setStyleSheet(QStringLiteral("background: white;"));
    const Views views = makeViews(&page);
    auto* layout = grid(views);
    layout->setContentsMargins(0, 0, 0, 0);
    page.setLayout(layout);
    drawAll(views, m_figures, [](const QString&, const windows::Scope&) {});
    // The size must be set before the layout is activated, as this is what gives the six views
    // their places; the page is not shown, so the layout is worked out here, ahead of render().
    page.resize(size);
    page.ensurePolished();
    layout->activate();
    // Twice the pixels at a ratio of 2: a page of 1200 × 800 gives 2400 × 1600 pixels, while
    // drawing still counts in 1200 × 800, so the print is finer without smaller text. A new QImage
    // holds undefined pixels, hence the fill.
    QImage image(size * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    page.render(&image);
    return image;
}

bool FrmTableauBord::writePicture(const QString& path) const
{
    return picture().save(path, "PNG");
}

namespace {

std::unique_ptr<report::Report> dashboardPage(const QImage& charts, const QString& period, const QString& figures)
{
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Tableau de bord");
    r->layout =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 8, 10, 8), QPageLayout::Millimeter);
    // A4 lying is 297 by 210 mm. Less 10 on either side leaves 277 across; less 8 above and below
    // leaves 194, which the band of 192 fits. The picture ends at 18.5 + 172 = 190.5, inside the
    // band, so the dashboard stays on one page.
    const double width = 277;
    report::Band& title = r->addBand(report::Band::Type::Title, 192);
    title.add(report::label(QStringLiteral("Tableau de bord"), QRectF(0, 0, width, 7),
                            report::font(QStringLiteral("Tahoma"), 14, true, true), Qt::AlignCenter));
    title.add(
        report::label(period, QRectF(0, 7.5, width, 4.5), report::font(QStringLiteral("Tahoma"), 10), Qt::AlignCenter));
    title.add(report::label(figures, QRectF(0, 12.5, width, 4.5), report::font(QStringLiteral("Tahoma"), 9, true),
                            Qt::AlignCenter));
    const QByteArray png = formats::imageBytes(charts);
    report::Item image;
    image.kind = report::Item::Kind::Image;
    image.rect = QRectF(0, 18.5, width, 172);
    image.image = png;
    title.add(image);
    return r;
}

} // namespace

// The same page as the preview, laid out by the generator to its end before its pages are written.
bool FrmTableauBord::writePdf(const QString& path)
{
    const QImage charts = picture();
    std::unique_ptr<report::Report> r = dashboardPage(charts, periodText(), summaryText());
    report::PageGenerator pages(*r);
    pages.runToEnd();
    return report::writePdf(pages.pages(), r->layout, path, r->title);
}

void FrmTableauBord::BtnImprimerClick()
{
    std::unique_ptr<report::Report> r = dashboardPage(picture(), periodText(), summaryText());
    previewReport(*r, m_ctx.settings(), this);
}

// Shared by the image and the PDF. An empty path means the choice was cancelled, and nothing is
// written. `write` answers false on failure, and the message then ends with the path in the
// system's own form.
void FrmTableauBord::saveAs(const QString& caption, const QString& name, const QString& filter, const QString& failed,
                            const std::function<bool(const QString&)>& write)
{
    const QString path = choosers::saveFile(this, caption, name, filter);
    if (path.isEmpty()) return;
    BusyCursor busy;
    if (!write(path)) messages::error(this, failed + QDir::toNativeSeparators(path));
}

void FrmTableauBord::BtnImageClick()
{
    saveAs(QStringLiteral("Enregistrer l'image"), QStringLiteral("tableau-de-bord.png"),
           QStringLiteral("Image PNG (*.png)"), QStringLiteral("L'image n'a pas pu être écrite : "),
           [this](const QString& path) { return writePicture(path); });
}

void FrmTableauBord::BtnPdfClick()
{
    saveAs(QStringLiteral("Enregistrer en PDF"), QStringLiteral("tableau-de-bord.pdf"), QStringLiteral("PDF (*.pdf)"),
           QStringLiteral("Le PDF n'a pas pu être écrit : "), [this](const QString& path) { return writePdf(path); });
}

void FrmTableauBord::BtnClasseurClick()
{
    // The export takes their addresses, so the three sets must live until it returns. They are
    // made from m_figures, the figures on view, without a new read.
    const fb::ResultSet months = monthRows(m_figures), vehicles = vehicleRows(m_figures),
                        customers = customerRows(m_figures);
    const QString header = QStringLiteral("Tableau de bord ") + periodText();
    documents::exportToSpreadsheet(this, m_ctx, QStringLiteral("TableauDeBord"),
                                   {{QStringLiteral("Mois"), &months, header},
                                    {QStringLiteral("Véhicules"), &vehicles, header},
                                    {QStringLiteral("Clients"), &customers, header}});
}
