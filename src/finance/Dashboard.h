#pragma once

#include "platform/Money.h"
#include "platform/fb/Database.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// The agency at a glance over a period: how much each vehicle was out, what the months brought in
// and cost, each vehicle's margin, the best customers, the fleet's age and mileage. Worked out from
// three statements (and the ten best customers' names); the window draws it, prints it and writes
// its workbook.
namespace dashboard {

// The period chooser: a month, a quarter or a year holding `day`, or the days given.
enum class Span { Month, Quarter, Year, Free };
struct Period {
    QDate from, to;
};
Period periodOf(Span span, const QDate& day);
// The period before (-1) or after (+1) of the same span; a free period moves by its own length.
Period moved(Span span, const Period& period, int step);

// Days on rent ÷ days available, in percent with one decimal; nothing when no day was available.
std::optional<double> percent(int rented, int available);

struct Month {
    QDate first;       // its first day (the period may start later)
    int rented = 0;    // vehicle-days on rent, the fleet together
    int available = 0; // vehicle-days the fleet could rent (out of service left out, up to today)
    Money revenue;     // contracts by their date, with tax
    Money receipts;    // sums received that month (payments and deposits kept, with stamp duty)
    Money expenses;    // all expenses of the month
    int contracts = 0;
};

struct Vehicle {
    qint64 id = 0;
    QString name, model, plate;
    int year = 0; // of first registration, 0 when not known
    Money km;
    std::vector<int> rented, available; // per month of the period, as Figures::months
    int rentedDays = 0, availableDays = 0;
    int contracts = 0; // by their date inside the period
    Money revenue, expenses;
    Money margin() const { return revenue - expenses; }
    QString caption() const;      // "RENAULT CLIO IV 12345-116-16"
    QString shortCaption() const; // "CLIO IV 12345", under a chart's bars
};

struct Customer {
    qint64 id = 0;
    QString name;
    int contracts = 0;
    Money revenue;
};

struct Figures {
    Period period;
    QDate today;
    std::vector<Month> months;
    std::vector<Vehicle> vehicles; // in the fleet's order; a hidden vehicle only when it worked
    std::vector<Customer> best;    // the ten best by revenue, the best first
    Money expensesWithoutVehicle;  // the expenses that name no vehicle
    Month total;                   // the months added up
};

// Reads and works out the figures of [from, to]. A day counts as available from the period's
// first day up to today (not beyond), unless the vehicle was out of service that day; a contract
// holds its vehicle from its departure for its days (one at least), a late one not returned up to
// today; a day counts once however many contracts hold it. Throws fb::FbError, MoneyOverflow.
Figures read(fb::Database& db, const Period& period, const QDate& today = QDate::currentDate());

// The statements read() runs, for the benchmark's floor (parameters F, L, L1 = L + 1 day).
const QString& vehiclesSql();
const QString& spansSql();
const QString& moneySql();

// The figures as tables, the workbook's sheets and what the tests compare: per month, per vehicle
// (with each month's utilisation), the best customers.
fb::ResultSet monthRows(const Figures& f);
fb::ResultSet vehicleRows(const Figures& f);
fb::ResultSet customerRows(const Figures& f);

} // namespace dashboard
