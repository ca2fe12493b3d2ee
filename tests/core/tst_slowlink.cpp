#include "reference/FrmClient.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

// A workstation on a slow link to the server (a delaying proxy between them): its lists show their
// first rows at once and read the rest behind them.
class TstSlowLink : public QObject {
    Q_OBJECT

    PrivateServer server;
    static constexpr int Customers = 3000;

    // The keys of the list, in its order.
    static QList<qint64> keys(const ListWindow& w)
    {
        QList<qint64> out;
        const fb::ResultSet& rs = w.model->result();
        const int c = rs.columnIndex("ID_CLIENT");
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.rows[size_t(r)][size_t(c)].toInt();
        return out;
    }

    // Statements of other attachments reading customers with a cursor open (running, or
    // waiting between two fetches).
    int openCustomerCursors(fb::Database& monitor)
    {
        return int(monitor
                       .select("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                               "AND MON$STATE IN (1, 2) AND MON$SQL_TEXT CONTAINING 'FROM CLIENT'")
                       .rows[0][0]
                       .toInt());
    }

    // A home whose year file the server opens, with `Customers` customers, and its context
    // attached through `link` (or straight to the server when none).
    void seed(FreshHome& home)
    {
        home.ctx.Data.runTyped(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = 1; BEGIN WHILE (I <= %1) DO BEGIN INSERT INTO CLIENT "
                           "(ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER, ID_WILAYA) VALUES (:I, IIF(MOD(:I, 3) = "
                           "0, 'BENALI ', 'KACI ') || :I, 'RUE ' || :I, 1, 1); I = I + 1; END END")
                .arg(Customers),
            fb::TypedSql::Any, nullptr);
        QVERIFY(home.ctx.CommitChanges());
        home.ctx.Data.detach(); // the server opens the file on its own
    }

    void attach(FreshHome& home, const SlowLink* link)
    {
        const QString path = home.dbPath();
        home.ctx.Data.attach({link ? link->connectionString(path) : server.connectionString(path), server.user,
                              server.password});
    }

private slots:
    void initTestCase()
    {
        server = privateServer();
        QVERIFY2(server.port > 0, "the private Firebird server is not running (scripts/fbserver.sh start)");
    }

    // The first rows show while the rest is still coming; the count says so, then gives them all.
    void firstRowsBeforeTheLast()
    {
        FreshHome home;
        seed(home);
        SlowLink link(server.port, 10);
        QVERIFY(link.port > 0);
        attach(home, &link);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.reading());
        QVERIFY2(w.model->rowCount() > 0 && w.model->rowCount() < Customers, qPrintable(QString::number(w.model->rowCount())));
        QVERIFY(w.panelText(1).contains("lecture en cours"));
        QCOMPARE(w.grid->currentIndex().row(), 0); // the first row is there to work on
        QTRY_VERIFY_WITH_TIMEOUT(!w.reading(), 30000);
        QCOMPARE(w.model->rowCount(), Customers);
        QCOMPARE(w.panelText(1), QString("%1 Client(s)").arg(Customers));

        // Read again (another workstation's change) with the clerk far down the list: the
        // window does not wait for the whole list, and the clerk's row comes back once read.
        w.grid->selectRow(2500);
        const qint64 clerks = keys(w).at(2500);
        w.refreshKeepingPlace();
        QVERIFY(w.reading());
        QTRY_VERIFY_WITH_TIMEOUT(!w.reading(), 30000);
        QCOMPARE(w.grid->currentIndex().row(), 2500);
        QCOMPARE(keys(w).at(w.grid->currentIndex().row()), clerks);
        QVERIFY(spy.texts().isEmpty());
    }

    // Closed before its last row, the list leaves no cursor open on the server.
    void closingMidwayLeavesNoStatement()
    {
        FreshHome home;
        seed(home);
        SlowLink link(server.port, 10);
        attach(home, &link);
        fb::Database monitor;
        monitor.attach({server.connectionString(home.dbPath()), server.user, server.password});
        MessageSpy spy;
        auto w = std::make_unique<FrmClient>(home.ctx);
        w->show();
        QVERIFY(w->reading());
        QCOMPARE(openCustomerCursors(monitor), 1); // its cursor, waiting for the next fetch
        w->reject();
        QVERIFY(!w->reading());
        QCOMPARE(openCustomerCursors(monitor), 0);
        w.reset();
        QCOMPARE(openCustomerCursors(monitor), 0);
    }

    // A search and a sort through the slow link give the rows a direct connection gives.
    void searchAndSortAsDirect()
    {
        FreshHome home;
        seed(home);
        SlowLink link(server.port, 10);
        MessageSpy spy;
        QList<qint64> through[2];
        for (int direct = 0; direct < 2; ++direct) {
            attach(home, direct ? nullptr : &link);
            FrmClient w(home.ctx);
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::mouseClick(w.searchBox, Qt::LeftButton);
            QTest::keyClicks(w.searchBox, "BEN");
            w.titleClick(1); // by name
            QTRY_VERIFY_WITH_TIMEOUT(!w.reading(), 30000);
            through[direct] = keys(w);
            w.reject();
        }
        QCOMPARE(through[0].size(), Customers / 3);
        QCOMPARE(through[0], through[1]);
        QVERIFY(through[0].first() != Customers - Customers % 3); // sorted by name, not by key
    }
};

QTEST_MAIN(TstSlowLink)
#include "tst_slowlink.moc"
