#include "core/FrmAccueil.h"
#include "core/Windows.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A Distant workstation reaching the year's database through the private Firebird server.
class TstDistant : public QObject {
    Q_OBJECT

    PrivateServer server;
    QTemporaryDir localHome; // the database file, as a Local workstation made it
    QString dbFile;

    void writeDistantSettings(const QString& home)
    {
        QFile f(home + "/Paramètres.INI");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[PARAM]\r\nSERVER=1\r\nIP_Adr=127.0.0.1\r\nDbPath=" + server.connectionString(dbFile).toUtf8() +
                "\r\n");
    }

private slots:
    void initTestCase()
    {
        server = privateServer();
        QVERIFY2(server.port > 0, "the private Firebird server is not running (scripts/fbserver.sh start)");
        MessageSpy spy;
        auto ctx = startIn(localHome.path());
        QVERIFY(ctx->Data.isConnected());
        dbFile = ctx->rt.DbPath;
        ctx->Data.detach(); // the server opens the file on its own
    }

    void startsReadsAndWritesThroughTheServer()
    {
        QTemporaryDir home;
        writeDistantSettings(home.path());
        qputenv("ROULIX_DB_USER", server.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", server.password.toUtf8());
        MessageSpy spy;
        {
            FrmAccueil main(home.path() + "/");
            qunsetenv("ROULIX_DB_USER");
            qunsetenv("ROULIX_DB_PASSWORD");
            QVERIFY(main.startup().connected);
            QVERIFY(!main.startup().databaseCreated);
            QCOMPARE(main.LPoste->text(), QStringLiteral("Client "));
            QCOMPARE(main.LAnnee->text(), QString::number(QDate::currentDate().year()));
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QCOMPARE(main.context().QHome.value(0, "NOM").toString(), QStringLiteral("ORVANEL"));

            AppContext& ctx = main.context();
            ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :NOM)",
                             {{"ID", ctx.Data.nextValue("GENERATOR_ID_WILAYA")}, {"NOM", QStringLiteral("TLEMCEN")}});
            QVERIFY(ctx.CommitChanges());

            // The financial year is changed on the workstation that holds the databases only.
            bool yearWindowOpened = false;
            windows::registerOpener("FrmChangeYear", [&](AppContext&, QWidget*) { yearWindowOpened = true; });
            main.CmbUtilisateur->setEditText("MANAGER");
            main.EdMotPass->clear();
            main.BitBtn3->click();
            QVERIFY(main.isLoggedIn());
            main.ChangerLanne1->trigger();
            QVERIFY(!yearWindowOpened);
            windows::registerOpener("FrmChangeYear", {});

            // A second workstation sees the committed row.
            fb::Database other;
            other.attach({server.connectionString(dbFile), server.user, server.password});
            fb::ResultSet rs = other.select("SELECT ID_WILAYA, WILAYA FROM WILAYA");
            QCOMPARE(rs.rowCount(), 1);
            QCOMPARE(rs.value(0, "ID_WILAYA").toInt(), 1);
            QCOMPARE(rs.value(0, "WILAYA").toString(), QStringLiteral("TLEMCEN"));
        }
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QVERIFY(QDir(home.path() + "/Data").entryList(QDir::Files).isEmpty()); // nothing made locally
    }

    void refusedWithoutTheAccount()
    {
        QTemporaryDir home;
        writeDistantSettings(home.path());
        qputenv("ROULIX_DB_USER", server.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", "not-the-password");
        MessageSpy spy;
        FrmAccueil wrong(home.path() + "/");
        qunsetenv("ROULIX_DB_USER");
        qunsetenv("ROULIX_DB_PASSWORD");
        QVERIFY(!wrong.startup().connected);
        FrmAccueil none(home.path() + "/"); // no installation settings at all
        QVERIFY(!none.startup().connected);
        const QString message = "Connexion Impossible à la base...\n----------------------------------\n"
                                "Vérifier votre installation !";
        QCOMPARE(spy.shown.size(), size_t(2));
        for (const QString& t : spy.texts()) {
            QVERIFY2(t.startsWith(message + "\n\n"), qPrintable(t));
            QVERIFY(!t.contains("not-the-password"));
        }
    }
};

QTEST_MAIN(TstDistant)
#include "tst_distant.moc"
