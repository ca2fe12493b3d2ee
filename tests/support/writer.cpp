// A stand-in for a workstation in the middle of its work, for the stop-signal tests: it attaches
// to the database it is given (through a server when ROULIX_DB_USER is set), writes a town
// without committing it, says "prêt", then keeps reading until a stop signal ends it the way the
// program ends.
#include "platform/StopSignals.h"
#include "platform/fb/Database.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    StopSignals::block();
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    fb::Database db;
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::stopRequested, &app, [&db] { StopSignals::endNow(&db); });
    try {
        db.attach({QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("ROULIX_DB_USER"),
                   qEnvironmentVariable("ROULIX_DB_PASSWORD")});
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (999, 'NON VALIDEE')");
    } catch (const fb::FbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("prêt\n");
    std::fflush(stdout);
    QTimer reading;
    QObject::connect(&reading, &QTimer::timeout, &app, [&db] {
        try {
            db.select("SELECT COUNT(*) FROM WILAYA");
        } catch (const fb::FbError&) {
        }
    });
    reading.start(100);
    return app.exec();
}
