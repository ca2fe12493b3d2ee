// Times the work a clerk waits for on a large agency: reading the customer list, searching it,
// and laying out its printed listing; and reading an oversized settings file. Run: build/bench/roulix_bench [customers]
#include "core/AppContext.h"
#include "core/Startup.h"
#include "platform/IniFile.h"
#include "platform/fb/ResultModel.h"
#include "platform/report/Pages.h"
#include "reference/FrmRptListClient.h"
#include "reference/ListQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Wall-clock time of one call in milliseconds: nanoseconds divided by 1e6, so 2,500,000 ns gives
// 2.5. Whatever `f` returns is dropped, so results leave through captured variables.
template <class F> double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because Qt chooses its platform plugin there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ROULIX_PACE", "0");
    QApplication app(argc, argv);
    // atoi turns text that is not a number into 0, and the insert loop then adds no customer.
    const int customers = argc > 1 ? std::atoi(argv[1]) : 5000;

    // Declared before `ctx`, so it is destroyed after it: the folder is removed only once the
    // context is gone.
    QTemporaryDir dir;
    AppContext ctx;
    ctx.rt.AppDir = dir.path() + QLatin1Char('/');
    StartUp(ctx);
    // The customers below all carry ID_WILAYA 1, so this town goes in first.
    ctx.Data.execute(QStringLiteral("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')"));
    // The single commit falls inside the timing, so the figure covers it along with every insert.
    const double insert = timed([&] {
        for (int i = 1; i <= customers; ++i)
            ctx.Data.execute(QStringLiteral("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER, "
                                            "ID_WILAYA, DATE_C_CLIENT) VALUES (:ID, :NOM, 'RUE DES OLIVIERS', 1, 1, "
                                            "CURRENT_DATE)"),
                             {{QStringLiteral("ID"), i}, {QStringLiteral("NOM"), QStringLiteral("CLIENT %1").arg(i)}});
        ctx.Data.commit();
    });

    fb::ResultModel model;
    fb::ResultSet rows;
    // `rows` lives outside the lambda because the printed listing below is laid out from it
    // without reading again.
    const double list = timed([&] {
        rows = ctx.Data.select(QStringLiteral("SELECT *  FROM CLIENT\nORDER BY CLIENT.ID_CLIENT DESC"));
        model.setResult(rows);
    });
    // Built outside the timing. Its condition and its params belong together: the params fill the
    // placeholders of the condition.
    const auto filter = listquery::prefixSearch({QStringLiteral("NOM_CLIENT")}, QStringLiteral("client 12"), 60);
    const double search = timed([&] {
        ctx.Data.select(
            listquery::withCondition(QStringLiteral("SELECT *  FROM CLIENT ORDER BY ID_CLIENT DESC"), filter.condition),
            filter.params);
    });
    int pages = 0;
    const double listing = timed([&] {
        auto report = FrmRptListClient(rows);
        report::PageGenerator generator(*report);
        generator.runToEnd();
        pages = generator.pageCount();
    });
    // A settings file grown far past any real one: read in one pass.
    {
        // The enclosing block ends before the timed read, so QFile's destructor has closed and
        // flushed the file by then.
        QFile f(dir.filePath(QStringLiteral("big.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("[Param]\r\n");
        for (int i = 0; i < 100000; ++i)
            f.write("Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n");
    }
    // The unnamed scope ends with the lambda, so the time covers both building and destroying the
    // IniFile.
    const double settings = timed([&] { IniFile ini(dir.filePath(QStringLiteral("big.ini"))); });
    std::printf("%d customers\n", customers);
    std::printf("insert, one statement each: %9.1f ms\n", insert);
    std::printf("list read into the grid:    %9.1f ms\n", list);
    std::printf("search by name prefix:      %9.1f ms\n", search);
    std::printf("listing laid out (%d pages): %9.1f ms\n", pages, listing);
    std::printf("settings of 100000 keys read: %7.1f ms\n", settings);
    return 0;
}
