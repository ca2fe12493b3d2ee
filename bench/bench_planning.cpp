// Times the reservation planning of a large fleet: 300 vehicles and 20 000 bookings, fifteen days
// built (query, placement, grid), beside the one query alone. Run: build/bench/roulix_bench_planning
#include "core/AppContext.h"
#include "core/Startup.h"
#include "rentals/FrmReservation.h"
#include "rentals/Reservations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
template <class F> double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Takes a copy, so sorting leaves the caller's runs in their order. `v` must not be empty. Five
// values give index 2, the middle one; an even count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ROULIX_PACE", "0");
    QApplication app(argc, argv);
    const int vehicles = 300, bookings = 20000;

    QTemporaryDir dir;
    AppContext ctx;
    // The path comes without a trailing slash, and StartUp must find the folder already set.
    ctx.rt.AppDir = dir.path() + QLatin1Char('/');
    StartUp(ctx);
    auto& db = ctx.Data;
    db.execute(QStringLiteral("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')"));
    // Exactly 500 customers, numbered from 1, to match the `1 + b % 500` that the bookings use.
    for (int c = 1; c <= 500; ++c)
        db.execute(QStringLiteral("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER, ID_WILAYA) "
                                  "VALUES (:ID, :NOM, 'RUE DES OLIVIERS', 1, 1)"),
                   {{QStringLiteral("ID"), c}, {QStringLiteral("NOM"), QStringLiteral("CLIENT NUMERO %1").arg(c)}});
    // MARQUE repeats over 17 values (0 to 16) while MODEL is different for each vehicle.
    for (int v = 1; v <= vehicles; ++v)
        db.execute(QStringLiteral("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, TARIF, CACHER) VALUES (:ID, "
                                  ":MARQUE, :MODEL, 2500, 0)"),
                   {{QStringLiteral("ID"), v},
                    {QStringLiteral("MARQUE"), QStringLiteral("MARQUE %1").arg(v % 17)},
                    {QStringLiteral("MODEL"), QStringLiteral("MODELE %1").arg(v)}});
    // Bookings spread over two years around today, three days each.
    const QDate today = QDate::currentDate();
    for (int b = 1; b <= bookings; ++b) {
        // Offsets run from -365 to 364 days: b = 1 gives 37 - 365 = -328, and b = 20 gives 740 %
        // 730 - 365 = -355. As 37 and 730 share no factor, every day is used once before any
        // repeats, which makes about 27 departures a day.
        const QDate from = today.addDays((b * 37) % 730 - 365);
        // Numbers are padded to five digits, so 7 becomes 00007. The remainders plus 1 stay within
        // the customers and vehicles inserted above: booking 300 falls on vehicle 1, booking 301
        // on vehicle 2.
        db.execute(QStringLiteral("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, "
                                  "DATE_DEPART, DATE_RETOUR, NBRE_JOUR, TARIF, AVANCE, ID_USER) VALUES (:ID, :NO, :C, "
                                  ":V, :D, :R, 3, 2500, 0, 1)"),
                   {{QStringLiteral("ID"), b},
                    {QStringLiteral("NO"), QStringLiteral("%1").arg(b, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("C"), 1 + b % 500},
                    {QStringLiteral("V"), 1 + b % vehicles},
                    {QStringLiteral("D"), from},
                    {QStringLiteral("R"), from.addDays(3)}});
    }
    // One commit for all the inserts, done before any measure starts.
    db.commit();

    // Created and shown once, outside the timings: the runs below measure a rebuild of an open
    // window, not its opening.
    FrmReservation planning(ctx);
    planning.resize(1280, 800);
    planning.show();
    std::vector<double> query, built;
    size_t shown = 0;
    for (int i = 0; i < 5; ++i) {
        // Days - 1 because the first day counts too: fifteen days end at today + 14. `shown` is
        // overwritten by each run and keeps the last count.
        query.push_back(timed(
            [&] { shown = reservations::bookingsBetween(db, today, today.addDays(FrmReservation::Days - 1)).size(); }));
        // Follows the query in the same pass, so a slow moment of the machine tends to weigh on
        // both series.
        built.push_back(timed([&] {
            planning.build();
            planning.StGrid->repaint();
        }));
    }
    std::printf("%d vehicles, %d bookings, %zu on the fifteen days shown\n", vehicles, bookings, shown);
    // The median keeps one slow run from skewing the figure, and the minimum shows the best case.
    // Dereferencing min_element needs a non-empty vector, which the five passes guarantee.
    std::printf("the one query alone:          %8.1f ms (median of 5, min %.1f)\n", median(query),
                *std::min_element(query.begin(), query.end()));
    std::printf("planning built and painted:   %8.1f ms (median of 5, min %.1f)\n", median(built),
                *std::min_element(built.begin(), built.end()));
    return 0;
}
