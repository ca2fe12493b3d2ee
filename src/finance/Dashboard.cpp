/*
 * Works out the activity of a rental fleet over a period, by month, by vehicle and by customer,
 * and turns it into tables. read loads the vehicles, then the contracts and spans out of service,
 * then the other money, and fills one Figures. Days are first marked on a calendar for each
 * vehicle and only then counted into months, so overlapping spans never count a day twice. The row
 * functions take a finished Figures and query nothing. periodOf and moved supply the calendar
 * periods and the steps between them.
 */
#include "Dashboard.h"

#include "FleetEarnings.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace dashboard {

namespace {

// Hidden vehicles are read as well, since they may have worked in the period; read drops the idle
// ones at the end.
const QString VehiclesSql = QStringLiteral(
    "SELECT ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, ANNEE, CACHER FROM VEHICULE ORDER BY ID_VEHICULE");

// One read of the contracts: those that held a vehicle inside the period (a late one not returned
// holds it still) and those dated in it (their money), S = 1 with DATED 1 for the latter; then the
// spans out of service (S = 2; AU empty while it still is).
const QString SpansSql = QStringLiteral(
    "SELECT 1 AS S, ID_VEHICULE, DATE_DEPART AS D1, DATE_RETOUR AS D2, COALESCE(RESTITUER, 0) AS R, "
    "IIF(DATE_LOCATION BETWEEN :F AND :L, 1, 0) AS DATED, ID_CLIENT AS K, MONTANT_TTC AS MONTANT, DATE_LOCATION AS D3 "
    "FROM LOCATION WHERE (DATE_DEPART <= :L AND (DATE_RETOUR >= :F OR COALESCE(RESTITUER, 0) = 0)) OR DATE_LOCATION "
    "BETWEEN :F AND :L UNION ALL SELECT 2, ID_VEHICULE, DU, AU, 0, 0, NULL, NULL, NULL FROM HORS_SERVICE WHERE DU <= "
    ":L AND (AU IS NULL OR AU >= :F)");

// The rest of the period's money: expenses by month (S = 2) and by vehicle (S = 6, K empty for
// those of none), sums received by month (S = 3).
const QString MoneySql = QStringLiteral(
    "SELECT 2 AS S, CAST(NULL AS INTEGER) AS K, EXTRACT(YEAR FROM DATE_DEPENSE) AS Y, EXTRACT(MONTH FROM "
    "DATE_DEPENSE) AS M, COUNT(*) AS N, CAST(SUM(MONTANT) AS NUMERIC(18, 2)) AS MONTANT FROM DEPENSE WHERE "
    "DATE_DEPENSE BETWEEN :F AND :L GROUP BY EXTRACT(YEAR FROM DATE_DEPENSE), EXTRACT(MONTH FROM DATE_DEPENSE) UNION "
    "ALL SELECT 6, ID_VEHICULE, NULL, NULL, COUNT(*), CAST(SUM(MONTANT) AS NUMERIC(18, 2)) FROM DEPENSE WHERE "
    "DATE_DEPENSE BETWEEN :F AND :L GROUP BY ID_VEHICULE UNION ALL SELECT 3, NULL, EXTRACT(YEAR FROM LE), "
    "EXTRACT(MONTH FROM LE), COUNT(*), CAST(SUM(MONTANT + TIMBRE) AS NUMERIC(18, 2)) FROM RECU WHERE GENRE IN (0, 3) "
    "AND LE >= :F AND LE < :L1 GROUP BY EXTRACT(YEAR FROM LE), EXTRACT(MONTH FROM LE)");

fb::Params params(const Period& p)
{
    // L1 is the day after the period. Receipts are compared with LE < :L1 so that one taken at any
    // hour of the last day still counts.
    return {{QStringLiteral("F"), p.from}, {QStringLiteral("L"), p.to}, {QStringLiteral("L1"), p.to.addDays(1)}};
}

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// The scale is negative for decimals, as in Firebird: -2 stands for two decimal places.
void column(fb::ResultSet& rs, const QString& name, fb::Column::Type type, int scale = 0)
{
    fb::Column c;
    c.name = name;
    c.type = type;
    c.scale = scale;
    rs.columns.push_back(c);
}

// Null rather than 0 when no day was available, which avoids a division by zero and keeps "nothing
// to rent" apart from "nothing rented". The product comes before the division: 7 days of 30 give
// 700 / 30, so 23.3.
fb::Value percentValue(int rented, int available)
{
    if (available <= 0) return fb::Value();
    return (Money::fromInt(rented) * qint64(100) / Money::fromInt(available)).rounded(1);
}

} // namespace

// The calendar month, quarter or year that holds the day, both ends included. A free span has no
// calendar shape, so it gives the single day.
Period periodOf(Span span, const QDate& day)
{
    switch (span) {
    case Span::Month:
        // The day before the next month's first, which gives the right end for 28 to 31 days.
        return {firstOfMonth(day), firstOfMonth(day).addMonths(1).addDays(-1)};
    case Span::Quarter: {
        // The integer division finds the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so July.
        const QDate first(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
        return {first, first.addMonths(3).addDays(-1)};
    }
    case Span::Year:
        return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
    case Span::Free:
        break;
    }
    return {day, day};
}

// Steps a period forwards, or backwards when step is negative. Calendar spans go through periodOf
// again, so the result is a whole month, quarter or year even if the period given was not.
Period moved(Span span, const Period& period, int step)
{
    switch (span) {
    case Span::Month:
        return periodOf(span, period.from.addMonths(step));
    case Span::Quarter:
        return periodOf(span, period.from.addMonths(3 * step));
    case Span::Year:
        return periodOf(span, period.from.addYears(step));
    case Span::Free:
        break;
    }
    // A free period moves by its own length, both ends counted: 10 to 16 March is 7 days, so one
    // step gives 17 to 23 March, with no gap and no overlap.
    const qint64 days = period.from.daysTo(period.to) + 1;
    return {period.from.addDays(days * step), period.to.addDays(days * step)};
}

// The same rounded figure as in the tables, as a plain number; empty when no day was available.
std::optional<double> percent(int rented, int available)
{
    const fb::Value v = percentValue(rented, available);
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

QString Vehicle::caption() const
{
    // simplified removes the stray space left when the name or the plate is empty.
    return (name + QLatin1Char(' ') + plate).simplified();
}

QString Vehicle::shortCaption() const
{
    // The plate's first group tells the agency's cars apart; the whole plate is in the bubble.
    const QString number = plate.section(QRegularExpression(QStringLiteral("[- ]")), 0, 0);
    // A plate such as 12345-116-16 gives 12345, and the model is cut to 12 characters.
    return (model.left(12) + QLatin1Char(' ') + number).simplified();
}

const QString& vehiclesSql()
{
    return VehiclesSql;
}
const QString& spansSql()
{
    return SpansSql;
}
const QString& moneySql()
{
    return MoneySql;
}

// The order of the steps matters: the vehicles come first because the later rows are matched to
// them by id, the days are all marked before they are counted, and the totals come last, once idle
// hidden vehicles are taken out.
Figures read(fb::Database& db, const Period& period, const QDate& today)
{
    Figures f;
    // A period given backwards is turned round, so everything below can rely on from <= to.
    f.period = period.from <= period.to ? period : Period{period.to, period.from};
    f.today = today;
    const QDate from = f.period.from, to = f.period.to;
    // Every calendar month the period touches gets an entry, even without any activity, so the
    // months have no holes and can be found by arithmetic.
    for (QDate m = firstOfMonth(from); m <= to; m = m.addMonths(1)) {
        Month month;
        month.first = m;
        f.months.push_back(month);
    }
    // Place of a month in f.months, or -1 outside the period. For a period starting in November
    // 2023, January 2024 gives 1 * 12 + 1 - 11 = 2.
    auto monthIndex = [&](int year, int month) -> int {
        const QDate first = firstOfMonth(from);
        const int i = (year - first.year()) * 12 + month - first.month();
        return i >= 0 && i < int(f.months.size()) ? i : -1;
    };

    // The days looked at: the period up to today. Day i is from + i.
    const QDate last = std::min(to, today);
    // Zero for a period that lies wholly after today: no day is then marked or counted, while the
    // money is still read.
    const int days = last < from ? 0 : int(from.daysTo(last)) + 1;

    const fb::ResultSet fleet = db.select(VehiclesSql);
    // Vehicle id to its place in f.vehicles. It holds as long as that list is only added to, so it
    // must not be used after the list is replaced near the end.
    QHash<qint64, size_t> index;
    std::vector<bool> hidden;
    for (int r = 0; r < fleet.rowCount(); ++r) {
        Vehicle v;
        v.id = fleet.value(r, QStringLiteral("ID_VEHICULE")).toInt();
        v.name = (fleet.value(r, QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
                  fleet.value(r, QStringLiteral("MODEL")).toString())
                     .simplified();
        v.plate = fleet.value(r, QStringLiteral("MATRICULE")).toString().trimmed();
        v.model = fleet.value(r, QStringLiteral("MODEL")).toString().simplified();
        const fb::Value year = fleet.value(r, QStringLiteral("ANNEE"));
        v.year = year.isNull() ? 0 : int(year.toInt());
        const fb::Value km = fleet.value(r, QStringLiteral("KILOMETRAGE"));
        v.km = km.isNull() ? Money() : km.toMoney();
        v.rented.assign(f.months.size(), 0);
        v.available.assign(f.months.size(), 0);
        index.insert(v.id, f.vehicles.size());
        f.vehicles.push_back(std::move(v));
        // Runs in step with f.vehicles: same place, same vehicle.
        hidden.push_back(fleet.value(r, QStringLiteral("CACHER")).toInt() == 1);
    }

    // Each vehicle's days: 0 available, 1 on rent, 2 out of service.
    std::vector<std::vector<char>> state(f.vehicles.size(), std::vector<char>(size_t(days), 0));
    // Marks a span, both ends included, cut to the days looked at; a span wholly outside them
    // makes the loop run zero times. Out of service overwrites whatever is there, while rent is
    // written only on a free day, so two contracts over the same day count it once.
    auto mark = [&](size_t v, const QDate& first, const QDate& lastDay, char what) {
        const QDate a = std::max(first, from), b = std::min(lastDay, last);
        for (qint64 i = from.daysTo(a), end = from.daysTo(b); i <= end; ++i)
            if (what == 2 || state[v][size_t(i)] == 0) state[v][size_t(i)] = what;
    };
    // Read by position (S, ID_VEHICULE, D1, D2, R, DATED, K, MONTANT, D3).
    const fb::ResultSet spans = db.select(SpansSql, params(f.period));
    QHash<qint64, Customer> customers;
    // Out of service first: a day out of service is never a day on rent.
    for (int pass : {2, 1})
        for (int r = 0; r < spans.rowCount(); ++r) {
            const auto row = spans.rows[size_t(r)];
            if (row[0].toInt() != pass) continue;
            const fb::Value vehicleKey = row[1];
            // An empty or unknown vehicle gives the end iterator. The contract's money still
            // counts for its month and customer, but not for a vehicle.
            const auto it = vehicleKey.isNull() ? index.constEnd() : index.constFind(vehicleKey.toInt());
            // Money goes by the contract's date and days by the time the vehicle was out. A
            // contract dated in March for a departure in April gives its revenue to March and its
            // days to April; with DATED 0 only the days count.
            if (pass == 1 && row[5].toInt() == 1) {
                // Its money, in the month of its date, its vehicle's and its customer's.
                const fb::Value ttc = row[7];
                const Money amount = ttc.isNull() ? Money() : ttc.toMoney();
                const QDate dated = row[8].toDate();
                if (const int m = monthIndex(dated.year(), dated.month()); m >= 0) {
                    f.months[size_t(m)].revenue += amount;
                    ++f.months[size_t(m)].contracts;
                }
                if (it != index.constEnd()) {
                    f.vehicles[*it].revenue += amount;
                    ++f.vehicles[*it].contracts;
                }
                // Contracts without a customer are gathered under -1, as if they were one
                // customer.
                const qint64 customer = row[6].isNull() ? -1 : row[6].toInt();
                Customer& c = customers[customer];
                c.id = customer;
                c.revenue += amount;
                ++c.contracts;
            }
            // Past this point only the days are left to mark, and they need a vehicle of the
            // fleet.
            if (it == index.constEnd()) continue;
            const QDate d1 = row[2].toDate();
            const fb::Value d2v = row[3];
            const QDate d2 = d2v.isNull() ? QDate() : d2v.toDate();
            if (!d1.isValid()) continue;
            if (pass == 2) {
                // A span still open runs to the last day looked at; a closed one includes its end
                // day.
                mark(*it, d1, d2.isValid() ? d2 : last, 2);
                continue;
            }
            // A contract not returned and past its return is out up to today.
            const bool late = row[4].toInt() != 1 && d2.isValid() && d2 < today;
            // For a late contract tomorrow stands in as the return, so that today is among the
            // days held.
            const int held = fleet::contractDays(d1, late ? today.addDays(1) : d2);
            if (held == 0) continue;
            // The departure day is the first of the days held: 3 days from 10 May mark the 10th,
            // 11th and 12th.
            mark(*it, d1, d1.addDays(held - 1), 1);
        }
    // The ten best customers (between equals, the first made), then their names.
    for (const Customer& c : customers)
        f.best.push_back(c);
    // The hash gives its customers in no fixed order. Settling equal revenues by id makes the cut
    // at ten come out the same each time; the names, not read yet, only reorder those kept later
    // on.
    std::sort(f.best.begin(), f.best.end(), [](const Customer& a, const Customer& b) {
        return a.revenue != b.revenue ? b.revenue < a.revenue : a.id < b.id;
    });
    if (f.best.size() > 10) f.best.resize(10);
    // Without a customer the list would be empty, and IN () is not valid SQL.
    if (!f.best.empty()) {
        QStringList keys;
        fb::Params p;
        for (size_t i = 0; i < f.best.size(); ++i) {
            // One parameter for each customer, :C0 to :C9 at most; the key and the parameter must
            // carry the same number.
            keys << QStringLiteral(":C%1").arg(i);
            p.emplace_back(QStringLiteral("C%1").arg(i), f.best[i].id);
        }
        const fb::ResultSet names = db.select(
            QStringLiteral("SELECT ID_CLIENT, NOM_CLIENT FROM CLIENT WHERE ID_CLIENT IN (%1)").arg(keys.join(u',')), p);
        QHash<qint64, QString> nameOf;
        for (int r = 0; r < names.rowCount(); ++r)
            nameOf.insert(names.rows[size_t(r)][0].toInt(), names.rows[size_t(r)][1].toString().trimmed());
        for (Customer& c : f.best)
            c.name = nameOf.value(c.id);
    }
    // Worked out once here rather than again for each vehicle. These days all lie in the period,
    // so the index is never -1 and is used below without a check.
    auto monthOfDay = std::vector<int>(size_t(days)); // the month of each day looked at
    for (int i = 0; i < days; ++i) {
        const QDate d = from.addDays(i);
        monthOfDay[size_t(i)] = monthIndex(d.year(), d.month());
    }
    for (size_t v = 0; v < f.vehicles.size(); ++v) {
        Vehicle& veh = f.vehicles[v];
        for (int i = 0; i < days; ++i) {
            const char s = state[v][size_t(i)];
            // A day out of service is neither rented nor available, so it does not lower the rate.
            // In a month of 31 days with 6 out of service and 10 on rent, 25 are available and the
            // rate is 40 %.
            if (s == 2) continue;
            const size_t m = size_t(monthOfDay[size_t(i)]);
            // A rented day is also an available one, which keeps rented at or below available.
            ++veh.available[m];
            if (s == 1) ++veh.rented[m];
        }
    }

    // By position: S, K, Y, M, N, MONTANT.
    const fb::ResultSet money = db.select(MoneySql, params(f.period));
    for (int r = 0; r < money.rowCount(); ++r) {
        const auto row = money.rows[size_t(r)];
        const int s = int(row[0].toInt());
        const fb::Value k = row[1];
        const Money amount = row[5].isNull() ? Money() : row[5].toMoney();
        // These are the same expenses as S = 2, grouped by vehicle instead of by month. Adding the
        // two together would count them twice.
        if (s == 6) {
            const auto it = k.isNull() ? index.constEnd() : index.constFind(k.toInt());
            if (it != index.constEnd())
                f.vehicles[*it].expenses += amount;
            else
                f.expensesWithoutVehicle += amount; // none named, or one no longer in the fleet
            continue;
        }
        const int m = monthIndex(int(row[2].toInt()), int(row[3].toInt()));
        if (m < 0) continue;
        if (s == 2)
            f.months[size_t(m)].expenses += amount;
        else if (s == 3)
            f.months[size_t(m)].receipts += amount;
    }
    // The best first; between equals, by name.
    std::stable_sort(f.best.begin(), f.best.end(), [](const Customer& a, const Customer& b) {
        return a.revenue != b.revenue ? b.revenue < a.revenue : a.name < b.name;
    });

    // Adds up each vehicle's days over the months and each month's days over the vehicles. Hidden
    // vehicles are still included here, which is why the next step has to subtract.
    for (size_t v = 0; v < f.vehicles.size(); ++v) {
        Vehicle& veh = f.vehicles[v];
        for (size_t m = 0; m < f.months.size(); ++m) {
            veh.rentedDays += veh.rented[m];
            veh.availableDays += veh.available[m];
            f.months[m].rented += veh.rented[m];
            f.months[m].available += veh.available[m];
        }
    }
    // A hidden vehicle (sold, kept for its history) counts only where it worked.
    std::vector<Vehicle> kept;
    for (size_t v = 0; v < f.vehicles.size(); ++v) {
        const Vehicle& veh = f.vehicles[v];
        // Rented days, revenue, expenses and contracts must all be nil. Such a vehicle added only
        // available days to the months, so these alone are taken back: left in, an idle hidden car
        // would add 31 days to a full March and lower the fleet's rate.
        if (hidden[v] && veh.rentedDays == 0 && veh.revenue.isZero() && veh.expenses.isZero() && veh.contracts == 0) {
            for (size_t m = 0; m < f.months.size(); ++m)
                f.months[m].available -= veh.available[m];
            continue;
        }
        kept.push_back(veh);
    }
    f.vehicles = std::move(kept);
    // Summed after the hidden vehicles' days are taken back, so the totals agree with the months
    // shown.
    for (const Month& m : f.months) {
        f.total.rented += m.rented;
        f.total.available += m.available;
        f.total.revenue += m.revenue;
        f.total.receipts += m.receipts;
        f.total.expenses += m.expenses;
        f.total.contracts += m.contracts;
    }
    f.total.first = from;
    return f;
}

fb::ResultSet monthRows(const Figures& f)
{
    fb::ResultSet rs;
    using T = fb::Column::Type;
    column(rs, QStringLiteral("Mois"), T::Text);
    column(rs, QStringLiteral("Contrats"), T::Integer);
    column(rs, QStringLiteral("Chiffre d'affaires TTC"), T::Decimal, -2);
    column(rs, QStringLiteral("Encaissements"), T::Decimal, -2);
    column(rs, QStringLiteral("Dépenses"), T::Decimal, -2);
    column(rs, QStringLiteral("Solde"), T::Decimal, -2);
    column(rs, QStringLiteral("Solde encaissé"), T::Decimal, -2);
    column(rs, QStringLiteral("Jours loués"), T::Integer);
    column(rs, QStringLiteral("Jours disponibles"), T::Integer);
    column(rs, QStringLiteral("Utilisation %"), T::Decimal, -1);
    // The cells follow the order of the columns above, and both must change together. The first
    // balance sets expenses against the contracts' revenue, the second against the sums received.
    auto add = [&rs](const QString& name, const Month& m) {
        rs.rows.push_back({name, m.contracts, m.revenue, m.receipts, m.expenses, m.revenue - m.expenses,
                           m.receipts - m.expenses, m.rented, m.available, percentValue(m.rented, m.available)});
    };
    for (const Month& m : f.months)
        add(m.first.toString(QStringLiteral("MM/yyyy")), m);
    // The total's rate is worked out from the summed days, not averaged over the months: 10 of 20
    // and 30 of 100 give 40 of 120, so 33.3 % and not 40 %.
    add(QStringLiteral("Total"), f.total);
    return rs;
}

// One row for each vehicle kept, with fixed columns followed by one rate for each month, so the
// width of the table depends on the period.
fb::ResultSet vehicleRows(const Figures& f)
{
    fb::ResultSet rs;
    using T = fb::Column::Type;
    column(rs, QStringLiteral("Véhicule"), T::Text);
    column(rs, QStringLiteral("Matricule"), T::Text);
    column(rs, QStringLiteral("Année"), T::Integer);
    column(rs, QStringLiteral("Kilométrage"), T::Decimal, -2);
    column(rs, QStringLiteral("Contrats"), T::Integer);
    column(rs, QStringLiteral("Jours loués"), T::Integer);
    column(rs, QStringLiteral("Jours disponibles"), T::Integer);
    column(rs, QStringLiteral("Utilisation %"), T::Decimal, -1);
    column(rs, QStringLiteral("Recette TTC"), T::Decimal, -2);
    column(rs, QStringLiteral("Dépenses"), T::Decimal, -2);
    column(rs, QStringLiteral("Marge"), T::Decimal, -2);
    for (const Month& m : f.months)
        column(rs, QStringLiteral("Utilisation % ") + m.first.toString(QStringLiteral("MM/yyyy")), T::Decimal, -1);
    for (const Vehicle& v : f.vehicles) {
        // A year of 0 means none was recorded and is left empty in the table.
        std::vector<fb::Value> row{
            v.name,       v.plate,         v.year ? fb::Value(v.year) : fb::Value(),    v.km,      v.contracts,
            v.rentedDays, v.availableDays, percentValue(v.rentedDays, v.availableDays), v.revenue, v.expenses,
            v.margin()};
        // Goes through the months in the same order as the column loop above, so each rate falls
        // under its own month.
        for (size_t m = 0; m < f.months.size(); ++m)
            row.push_back(percentValue(v.rented[m], v.available[m]));
        rs.rows.push_back(row);
    }
    return rs;
}

// At most ten rows, in the order read left them; a customer whose name was not found has an empty
// one.
fb::ResultSet customerRows(const Figures& f)
{
    fb::ResultSet rs;
    using T = fb::Column::Type;
    column(rs, QStringLiteral("Client"), T::Text);
    column(rs, QStringLiteral("Contrats"), T::Integer);
    column(rs, QStringLiteral("Chiffre d'affaires TTC"), T::Decimal, -2);
    for (const Customer& c : f.best)
        rs.rows.push_back({c.name, c.contracts, c.revenue});
    return rs;
}

} // namespace dashboard
