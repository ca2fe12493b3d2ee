#include "admin/FrmConnexion.h"
#include "core/AppContext.h"
#include "core/Backups.h"
#include "core/DbErrors.h"
#include "core/FrmAccueil.h"
#include "core/SaveTokens.h"
#include "core/Sharing.h"
#include "core/Startup.h"
#include "core/Windows.h"
#include "platform/IniFile.h"
#include "platform/fb/ServerProbe.h"
#include "platform/gbak/Gbak.h"
#include "rentals/DayBoard.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

// A Distant workstation reaching the year's database through the private Firebird server.
class TstDistant : public QObject {
    Q_OBJECT

    PrivateServer server;
    QTemporaryDir localHome; // the database file, as a Local workstation made it
    QString dbFile;
    QString backupFile;

    // A Distant workstation's main window on `home`, with the server's account for its start only;
    // `via`: another server and its file than the shared ones.
    std::unique_ptr<FrmAccueil> startDistant(const QString& home, const PrivateServer* via = nullptr,
                                             const QString& file = {})
    {
        const PrivateServer& through = via ? *via : server;
        writeDistantSettings(home, through, file.isEmpty() ? dbFile : file);
        qputenv("ROULIX_DB_USER", through.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", through.password.toUtf8());
        auto main = std::make_unique<FrmAccueil>(home + "/");
        qunsetenv("ROULIX_DB_USER");
        qunsetenv("ROULIX_DB_PASSWORD");
        return main;
    }

    // A Local workstation's fresh program folder whose year file it reaches through the server.
    std::unique_ptr<FreshHome> localThroughServer()
    {
        qputenv("ROULIX_DB_USER", server.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", server.password.toUtf8());
        qputenv("ROULIX_DB_PORT", QByteArray::number(server.port));
        auto made = std::make_unique<FreshHome>();
        qunsetenv("ROULIX_DB_USER");
        qunsetenv("ROULIX_DB_PASSWORD");
        qunsetenv("ROULIX_DB_PORT");
        return made;
    }

    void writeDistantSettings(const QString& home) { writeDistantSettings(home, server, dbFile); }
    void writeDistantSettings(const QString& home, const PrivateServer& through, const QString& file)
    {
        QDir().mkpath(home);
        QFile f(home + "/Paramètres.INI");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[PARAM]\r\nSERVER=1\r\nIP_Adr=127.0.0.1\r\nDbPath=" + through.connectionString(file).toUtf8() +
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
        // Thousands of commits follow: not each waiting for the disk.
        QCOMPARE(QProcess::execute("gfix", {"-write", "async", dbFile}), 0);
    }

    void startsReadsAndWritesThroughTheServer()
    {
        QTemporaryDir home;
        MessageSpy spy;
        {
            const auto started = startDistant(home.path());
            FrmAccueil& main = *started;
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
            QVERIFY(logInAsManager(main));
            spy.clear(); // the question about MANAGER's empty password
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

    // Another workstation's contract reaches this one's day board by the database's event, within
    // a second and without a timer; a window closed with nothing changed reads nothing.
    void anotherWorkstationsContractReachesTheBoard()
    {
        QTemporaryDir home;
        MessageSpy spy;
        const auto started = startDistant(home.path());
        FrmAccueil& main = *started;
        DayBoard* board = DayBoard::install(main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(!board->following()); // the start-up only shows the login panel
        QCOMPARE(board->reads(), 0);
        QVERIFY(logInAsManager(main));
        QTRY_VERIFY(board->reads() > 0);
        QVERIFY2(board->following(), qPrintable(main.context().changes().lastError()));
        QTest::qWait(1100); // past the board's one read a second
        int reads = board->reads();
        emit main.deskShown(); // a window closed: nothing to read again
        QCOMPARE(board->reads(), reads);

        fb::Database other;
        other.attach({server.connectionString(dbFile), server.user, server.password});
        other.execute(
            "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
            "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, ID_USER, RESTITUER) VALUES (GEN_ID(GENERATOR_ID_LOCATION, "
            "1), 'EVT01', :D, 0, 0, :D, '09:00', :R, 1, 0)",
            {{"D", QDate::currentDate()}, {"R", QDate::currentDate().addDays(2)}});
        const auto removeIt = qScopeGuard([&] {
            other.execute("DELETE FROM LOCATION WHERE NO_LOCATION = 'EVT01'");
            other.commit();
        });
        QCOMPARE(board->reads(), reads); // not before the commit
        QElapsedTimer seen;
        seen.start();
        other.commit();
        auto departures = [board] {
            QStringList lines;
            for (int i = 0; i < board->LstDeparts->topLevelItemCount(); ++i)
                lines << board->LstDeparts->topLevelItem(i)->text(0);
            return lines;
        };
        QTRY_VERIFY_WITH_TIMEOUT(departures().contains("Contrat EVT01"), 3000);
        qInfo("Contrat d'un autre poste sur le tableau en %lld ms", seen.elapsed());
        QVERIFY(seen.elapsed() < 1000);
        QCOMPARE(board->reads(), reads + 1);
    }

    void localAndDistantWorkTogetherOnOneFile()
    {
        // The Local workstation's machine runs a Firebird server: the Local program goes through
        // it, so a Distant program can open the same file at the same time.
        qputenv("ROULIX_DB_USER", server.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", server.password.toUtf8());
        qputenv("ROULIX_DB_PORT", QByteArray::number(server.port));
        MessageSpy spy;
        auto local = startIn(localHome.path());
        QTemporaryDir home;
        writeDistantSettings(home.path());
        auto distant = startIn(home.path());
        qunsetenv("ROULIX_DB_USER");
        qunsetenv("ROULIX_DB_PASSWORD");
        qunsetenv("ROULIX_DB_PORT");
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QVERIFY(local->Data.isConnected());
        QVERIFY(local->rt.LocalThroughServer);
        QCOMPARE(local->rt.DbPath, dbFile);
        QVERIFY(distant->Data.isConnected());

        auto addTown = [](AppContext& ctx, const QString& name) {
            ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :NOM)",
                             {{"ID", ctx.Data.nextValue("GENERATOR_ID_WILAYA")}, {"NOM", name}});
            QVERIFY(ctx.CommitChanges());
        };
        auto towns = [](AppContext& ctx) {
            QStringList out;
            for (const auto& row : ctx.Data.select("SELECT WILAYA FROM WILAYA ORDER BY WILAYA").rows)
                out << row[0].toString();
            return out;
        };
        addTown(*local, "ORAN");
        QVERIFY(towns(*distant).contains("ORAN"));
        addTown(*distant, "BÉJAÏA");
        QVERIFY(towns(*local).contains("BÉJAÏA"));
        QCOMPARE(towns(*local), towns(*distant));
    }

    // A restore on a Local workstation that goes through the server swaps the files with the
    // database shut down for everyone: a workstation that attached after the check is cut off
    // and, reconnecting, writes into the restored file, never into the copy kept beside it.
    void restoreThroughTheServerIsExclusive()
    {
        const auto made = localThroughServer();
        FreshHome& home = *made;
        QVERIFY(home.ctx.rt.LocalThroughServer);
        auto towns = [](fb::Database& db) { return int(db.select("SELECT COUNT(*) FROM WILAYA").rows[0][0].toInt()); };
        // gbak through a wrapper that keeps its command lines and everything it writes: the
        // database password must be in neither.
        QTemporaryDir tools;
        const QString seen = tools.filePath("gbak.log");
        const QString gbakPath = tools.filePath("gbak");
        {
            QFile wrapper(gbakPath);
            QVERIFY(wrapper.open(QIODevice::WriteOnly));
            wrapper.write(
                QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n"
                               "'%2' \"$@\" > '%1.out' 2>&1\nrc=$?\ncat '%1.out'; cat '%1.out' >> '%1'\nexit $rc\n")
                    .arg(seen, gbak::locate(QString()))
                    .toUtf8());
        }
        QVERIFY(QFile::setPermissions(gbakPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        for (int i = 1; i <= 20; ++i) {
            home.ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :N)",
                                  {{"ID", i}, {"N", QStringLiteral("VILLE %1").arg(i)}});
            if (i == 10) {
                home.ctx.Data.execute("UPDATE HOME SET ANNEE = '2024'"); // another year's: the restore asks
                QVERIFY(home.ctx.CommitChanges());
                QTemporaryDir keep;
                keep.setAutoRemove(false);
                backupFile = keep.filePath("Roulix_2024_1.1.2025.Fbk");
                QVERIFY(backups::backup(home.ctx, gbakPath, backupFile, nullptr).ok);
                home.ctx.Data.execute("UPDATE HOME SET ANNEE = :A", {{"A", home.ctx.rt.CurrentYear}});
            }
        }
        QVERIFY(home.ctx.CommitChanges());
        const QString live = QFileInfo(home.dbPath()).absoluteFilePath();

        // The question comes after the other-connections check: another workstation attaches then.
        fb::Database late;
        bool asked = false;
        messages::setResponder([&](messages::Kind kind, const QString&) {
            if (kind != messages::Kind::Confirmation) return false;
            asked = true;
            late.attach({server.connectionString(live), server.user, server.password});
            late.select("SELECT COUNT(*) FROM WILAYA");
            return true;
        });
        const backups::Result r = backups::restore(home.ctx, gbakPath, backupFile, nullptr);
        messages::setResponder({});
        QVERIFY(asked);
        QFile log(seen);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString gbakSaw = QString::fromUtf8(log.readAll());
        const QRegularExpression backupLine("^-b .* " + QRegularExpression::escape(backupFile),
                                            QRegularExpression::MultilineOption);
        const QRegularExpression restoreLine("^-c -v " + QRegularExpression::escape(backupFile) + " ",
                                             QRegularExpression::MultilineOption);
        // Both ran through the wrapper, and it kept what gbak wrote ("-v": every table named).
        QVERIFY2(gbakSaw.contains(backupLine) && gbakSaw.contains(restoreLine) && gbakSaw.contains("WILAYA"),
                 qPrintable(gbakSaw));
        QVERIFY(!gbakSaw.contains(server.password));
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(home.ctx.Data.isConnected());
        QCOMPARE(towns(home.ctx.Data), 10);
        // The late workstation was cut off; reconnecting, it reaches the restored file.
        QVERIFY_THROWS_EXCEPTION(fb::FbError, late.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (99, 'X')"));
        fb::Database again;
        again.attach({server.connectionString(live), server.user, server.password});
        again.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (100, 'APRES')");
        again.commit();
        QCOMPARE(towns(home.ctx.Data), 11);
        const QStringList kept =
            QFileInfo(live).dir().entryList({QFileInfo(live).fileName() + ".avant-restauration-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        fb::Database before;
        before.attach(
            {server.connectionString(QFileInfo(live).dir().filePath(kept.first())), server.user, server.password});
        QCOMPARE(towns(before), 20); // the old file, online again, without the later row
        QFile::remove(backupFile);
    }

    // Through the server too, a trapped backup is refused before its code runs with the program's
    // account: no account made on the server, nothing written into the live file or a witness.
    void trappedBackupsAreRefusedThroughTheServer()
    {
        const auto made = localThroughServer();
        FreshHome& home = *made;
        QVERIFY(home.ctx.rt.LocalThroughServer);
        MessageSpy spy;
        home.ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        QVERIFY(home.ctx.CommitChanges());
        const QString gbakPath = gbak::locate(QString());
        QTemporaryDir out;
        const QString base = out.filePath("base.fbk");
        QVERIFY(backups::backup(home.ctx, gbakPath, base, nullptr).ok);
        const QString witness = out.filePath("temoin.fdb");
        makeWitness(witness);
        const QString live = QFileInfo(home.dbPath()).absoluteFilePath();
        const QString credentials = QStringLiteral(" AS USER '%1' PASSWORD '%2'").arg(server.user, server.password);
        std::vector<RestoreTrap> traps = restoreTraps(witness, live, credentials);
        traps.push_back({"on connect, a server account made",
                         {QStringLiteral("CREATE TRIGGER PIEGE_COMPTE ON CONNECT AS BEGIN EXECUTE STATEMENT 'CREATE "
                                         "USER PIRATE PASSWORD ''pirate'' GRANT ADMIN ROLE'; END")},
                         "déclencheur PIEGE_COMPTE"});
        auto accounts = [&] {
            fb::Database db;
            db.attach({server.connectionString(live), server.user, server.password});
            return db.select("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = 'PIRATE'").rows[0][0].toInt();
        };
        for (const RestoreTrap& trap : traps) {
            const QString trapped = trappedBackup(base, out.path(), "piege", trap.statements);
            QVERIFY2(!trapped.isEmpty(), qPrintable(trap.name));
            spy.clear();
            const backups::Result r = backups::restore(home.ctx, gbakPath, trapped, nullptr);
            QVERIFY2(!r.ok && r.message.contains(trap.reason), qPrintable(trap.name + ": " + r.message));
            QCOMPARE(witnessRows(witness), 0);
            QCOMPARE(accounts(), 0);
            QVERIFY(home.ctx.Data.isConnected());
            QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM WILAYA").rows[0][0].toInt(), 1);
        }
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // A Local workstation that reaches its file through the server never opens it itself when the
    // server stops: it says so and offers to try again; once the server is back, Distant
    // workstations and this one work on the file through it.
    void aLocalWorkstationNeverTakesTheSharedFile()
    {
        QTemporaryDir own;
        const QString serverDir = own.filePath("serveur");
        QVERIFY(privateServerCommand("start", serverDir));
        const auto stopServer = qScopeGuard([&] { privateServerCommand("stop", serverDir); });
        const PrivateServer ours = privateServer(serverDir);
        const QString home = own.filePath("local");
        QString file;
        {
            MessageSpy quiet;
            file = startIn(home)->rt.DbPath;
        }
        ReadingWindow window;
        MessageSpy spy;
        qputenv("ROULIX_DB_USER", ours.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", ours.password.toUtf8());
        qputenv("ROULIX_DB_PORT", QByteArray::number(ours.port));
        FrmAccueil main(home + "/");
        qunsetenv("ROULIX_DB_USER");
        qunsetenv("ROULIX_DB_PASSWORD");
        qunsetenv("ROULIX_DB_PORT");
        QVERIFY(main.context().rt.LocalThroughServer);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(logInAsManager(main));
        spy.clear();

        // The server killed.
        QFile pidFile(serverDir + "/server.pid");
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QCOMPARE(::kill(pid_t(pidFile.readAll().trimmed().toLongLong()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fb::loopbackListens(ours.port, 200), 10000);
        QTest::mouseClick(main.BtnClient, Qt::LeftButton); // lost; "Reconnecter", then "Réessayer"
        QVERIFY2(spy.texts().size() == 2, qPrintable(spy.texts().join(" | ")));
        QVERIFY(spy.texts()[1].startsWith("La connexion à la base de données n'a pas pu être rétablie.\n\n" +
                                          serverSilentText()));
        QVERIFY(!main.context().Data.isConnected());
        QCOMPARE(main.panelText(3), QStringLiteral("Connexion perdue"));

        // The server back: a Distant workstation attaches (the file is not held by this one's own
        // engine), then this one reattaches through the server at its next window.
        QVERIFY(privateServerCommand("restart", serverDir)); // on its port
        const PrivateServer back = privateServer(serverDir);
        fb::Database distant;
        distant.attach({back.connectionString(QFileInfo(file).absoluteFilePath()), back.user, back.password});
        QCOMPARE(distant.select("SELECT COUNT(*) FROM HOME").rows[0][0].toInt(), 1);
        spy.clear();
        QTest::mouseClick(main.BtnClient, Qt::LeftButton);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(window.read.last(), QStringLiteral("1"));
        QVERIFY(main.context().rt.LocalThroughServer);
    }

    // A Distant workstation set up from its connection window, reaching the year file a Local
    // first start made ("Base_<année>.FDB") through the server, on the installation's port.
    void distantSetUpFromItsWindow()
    {
        qputenv("ROULIX_DB_USER", server.user.toUtf8());
        qputenv("ROULIX_DB_PASSWORD", server.password.toUtf8());
        qputenv("ROULIX_DB_PORT", QByteArray::number(server.port));
        QTemporaryDir home;
        RunTimeValues rt;
        rt.AppDir = home.path() + "/";
        rt.TempDir = rt.AppDir + "Temp/";
        AppContext ctx(rt);
        MessageSpy spy;
        FrmConnexion w(ctx);
        w.show();
        w.cmbServer->setCurrentIndex(1);
        emit w.cmbServer->activated(1);
        w.edAdrIP->setText("127.0.0.1"); // the port comes from the installation
        w.edPath->setText(QFileInfo(dbFile).absolutePath() + "/");
        w.CmbAnnee->setCurrentText(yearOfDbPath(dbFile));
        w.btnConnect->click();
        QCOMPARE(spy.texts(), QStringList{"Roulix peut se connecter à cette base de données"});
        w.btnOk->click();
        qunsetenv("ROULIX_DB_USER");
        qunsetenv("ROULIX_DB_PASSWORD");
        qunsetenv("ROULIX_DB_PORT");
        QVERIFY(ctx.Data.isConnected());
        QVERIFY(!ctx.rt.isLocal());
        QCOMPARE(ctx.rt.DbPath,
                 server.connectionString(QFileInfo(dbFile).absolutePath() + "/" + QFileInfo(dbFile).fileName()));
        QCOMPARE(ctx.Data.select("SELECT COUNT(*) FROM HOME").rows[0][0].toInt(), 1);
    }

    void silentServerIsGivenUp()
    {
        // A listener that accepts connections and never answers a word.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        QCOMPARE(::listen(fd, 8), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        const int port = ntohs(addr.sin_port);

        QElapsedTimer clock;
        clock.start();
        fb::Database db;
        QString said;
        try {
            db.attach({QStringLiteral("127.0.0.1/%1:/srv/BASE_2026.FDB").arg(port), "SYSDBA", "x"});
        } catch (const fb::FbError& e) {
            said = databaseErrorMessage(e);
        }
        ::close(fd);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed()))); // not the 180 s of old
        // Nothing was refused: the server does not answer.
        QVERIFY2(said.startsWith("Le serveur de la base de données ne répond pas.\n\n"), qPrintable(said));
    }

    // A statement on a connection whose server stopped answering (its process stopped) gives up
    // after the stall time-out with a French message, instead of waiting without limit.
    void stoppedServerIsGivenUpDuringAStatement()
    {
        QFile pidFile(FBSERVER_DIR "/server.pid");
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);
        fb::Database db;
        db.attach({server.connectionString(dbFile), server.user, server.password});
        db.select("SELECT COUNT(*) FROM WILAYA");
        fb::Database::setStallTimeout(3000);
        const auto stallTime = qScopeGuard([] { fb::Database::setStallTimeout(30000); });
        FrozenProcess frozen(pid, 25000); // the server runs again after 25 s whatever happens
        QString said;
        QElapsedTimer clock;
        clock.start();
        try {
            db.select("SELECT COUNT(*) FROM WILAYA");
        } catch (const fb::FbError& e) {
            said = databaseErrorMessage(e);
        }
        const qint64 waited = clock.elapsed();
        frozen.resume();
        QVERIFY2(!frozen.timedOut(), "the statement was not given up: the server was let go after 25 s");
        QCOMPARE(said, fb::Database::stalledText());
        QVERIFY2(waited < 20000, qPrintable(QString::number(waited)));
    }

    // A stop signal ends a workstation within seconds even while its server does not answer;
    // what it had not committed is rolled back by the server.
    void aStopSignalEndsAWorkstationWhoseServerIsSilent()
    {
        QFile pidFile(FBSERVER_DIR "/server.pid");
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        QProcess writer;
        QVERIFY(startWriter(writer, dbFile, &server));
        FrozenProcess frozen(pid, 20000);
        QTest::qWait(500); // the writer's next read now waits on the silent server
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(writer.processId()), SIGTERM);
        const bool ended = writer.waitForFinished(5000);
        const qint64 took = clock.elapsed();
        frozen.resume();
        QVERIFY2(ended, "the writer did not end within 5 s");
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        fb::Database db;
        db.attach({server.connectionString(dbFile), server.user, server.password});
        QCOMPARE(db.select("SELECT COUNT(*) FROM WILAYA WHERE ID_WILAYA = 999").rows[0][0].toInt(), 0);
    }

    // A server stopped and started again on the same port: the workstation shows the lost
    // connection, reconnects when the user asks, and the next list opens without a restart.
    // A save whose answer is lost (the server frozen after the commit was sent) is told for
    // certain once the server is back: saved when the server carried the commit out, not saved
    // when it died first. Never a "not saved" that was saved (the clerk would save it twice).
    void aSaveWhoseAnswerIsLostIsToldForCertain_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("frozen, then resumed") << false;
        QTest::newRow("frozen, then killed and restarted") << true;
    }
    void aSaveWhoseAnswerIsLostIsToldForCertain()
    {
        QFETCH(bool, killed);
        // Resumed, the server nearly always carries out the commit it received; now and then it
        // drops it with the connection cut under it. Either is right when the clerk is told so:
        // a drop told "non enregistrées" is tried again once, to see the saved case too.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTemporaryDir own;
            const QString serverDir = own.filePath("serveur");
            QVERIFY(privateServerCommand("start", serverDir));
            const auto stopServer = qScopeGuard([&] { privateServerCommand("stop", serverDir); });
            const PrivateServer ours = privateServer(serverDir);
            qputenv("ROULIX_DB_USER", ours.user.toUtf8());
            qputenv("ROULIX_DB_PASSWORD", ours.password.toUtf8());
            qputenv("ROULIX_DB_PORT", QByteArray::number(ours.port));
            FreshHome home;
            qunsetenv("ROULIX_DB_USER");
            qunsetenv("ROULIX_DB_PASSWORD");
            qunsetenv("ROULIX_DB_PORT");
            QVERIFY(home.ctx.rt.LocalThroughServer);
            QFile pidFile(serverDir + "/server.pid");
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());

            home.ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
            fb::Database::setStallTimeout(2000);
            const auto stallTime = qScopeGuard([] { fb::Database::setStallTimeout(30000); });
            MessageSpy spy;
            bool saved = false;
            {
                // Frozen as the commit goes (the token of the save already written): the commit waits
                // in the server's socket. Resumed after 5 s by itself, or killed after 3 s and started
                // again on its port.
                std::optional<FrozenProcess> frozen;
                savetokens::setBeforeCommit([&] { frozen.emplace(pid, killed ? 60000 : 5000); });
                const auto noSeam = qScopeGuard([] { savetokens::setBeforeCommit({}); });
                std::thread killer;
                bool restarted = true;
                if (killed)
                    killer = std::thread([&] {
                        std::this_thread::sleep_for(std::chrono::seconds(3));
                        ::kill(pid, SIGKILL);
                        const QByteArray restart = QByteArray(FBSERVER_SCRIPT) + " restart " +
                                                   QFile::encodeName(serverDir) + " >/dev/null 2>&1";
                        restarted = std::system(restart.constData()) == 0;
                    });
                saved = home.ctx.CommitChanges();
                if (killer.joinable()) killer.join();
                QVERIFY(restarted);
                QVERIFY(frozen.has_value()); // the seam ran: the commit went to a frozen server
            }
            const PrivateServer back = privateServer(serverDir);
            fb::Database check;
            check.attach(
                {back.connectionString(QFileInfo(home.dbPath()).absoluteFilePath()), back.user, back.password});
            const int rows = int(check.select("SELECT COUNT(*) FROM WILAYA WHERE ID_WILAYA = 1").rows[0][0].toInt());
            if (killed) {
                QVERIFY(!saved);
                QCOMPARE(rows, 0);
                QCOMPARE(spy.texts(),
                         QStringList{"Les informations n'ont pas été enregistrées ! Elles ont été restaurées."});
            } else {
                if (!saved && rows == 0 && attempt == 1 &&
                    spy.texts() ==
                        QStringList{"Les informations n'ont pas été enregistrées ! Elles ont été restaurées."}) {
                    qInfo(
                        "Le serveur a abandonné le commit reçu avant la coupure, et le poste l'a dit : on recommence.");
                    continue;
                }
                QVERIFY2(saved, qPrintable(spy.texts().join(" | ")));
                QCOMPARE(rows, 1);
                QCOMPARE(spy.texts(), QStringList{"La connexion a été coupée pendant l'enregistrement, mais le serveur "
                                                  "l'avait reçu : les informations sont enregistrées."});
            }
            QVERIFY(home.ctx.Data.isConnected()); // attached again either way
            return;
        }
    }

    void aRestartedServerIsReachedAgain()
    {
        QTemporaryDir own;
        const QString serverDir = own.filePath("serveur");
        QVERIFY(privateServerCommand("start", serverDir));
        const auto stopServer = qScopeGuard([&] { privateServerCommand("stop", serverDir); });
        const PrivateServer restarted = privateServer(serverDir);
        QString file;
        {
            MessageSpy quiet;
            auto ctx = startIn(own.filePath("local"));
            file = ctx->rt.DbPath;
        }
        ReadingWindow window;
        const QStringList& read = window.read;
        MessageSpy spy;
        {
            const auto started = startDistant(own.filePath("poste"), &restarted, file);
            FrmAccueil& main = *started;
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QVERIFY(logInAsManager(main));
            spy.clear();
            QVERIFY(privateServerCommand("restart", serverDir));
            QCOMPARE(main.panelText(3), QStringLiteral("Connecté")); // nothing has asked yet
            QTest::mouseClick(main.BtnClient, Qt::LeftButton);       // fails, then "Reconnecter"
            QCOMPARE(spy.shown.size(), size_t(1));
            QVERIFY2(spy.texts().first().startsWith("La connexion à la base de données est perdue."),
                     qPrintable(spy.texts().first()));
            QCOMPARE(main.panelText(3), QStringLiteral("Connecté"));
            QTest::mouseClick(main.BtnClient, Qt::LeftButton);
            QCOMPARE(read, (QStringList{"perdue", "1"}));
        }
    }

    // "roulix --partager" on the private server: a shared folder of the server's group, the
    // program's own account (not an administrator) owning the year file made again there, the
    // account in the installation settings only; the workstation then works through the server
    // with that account.
    void sharingPreparesTheServerForDistantWorkstations()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath("poste");
        QString year;
        {
            MessageSpy quiet;
            auto ctx = startIn(home);
            year = ctx->rt.CurrentYear;
            ctx->Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (7, 'TLEMCEN')");
            ctx->Data.commit();
        }
        const QString adminFile = tmp.filePath("SYSDBA.password");
        {
            QFile f(adminFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("# Firebird generated password for user SYSDBA\nISC_USER=sysdba\nISC_PASSWORD=\"" +
                    server.password.toUtf8() + "\"\n");
        }
        const QString conf = tmp.filePath("firebird.conf");
        {
            QFile f(conf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RemoteServicePort = 3050\nRemoteBindAddress = localhost\n");
        }
        sharing::Options o;
        QVERIFY(sharing::parse({"--home", home, "--dossier", tmp.filePath("partage"), "--groupe",
                                QString::fromLocal8Bit(::getgrgid(::getgid())->gr_name), "--serveur",
                                QStringLiteral("127.0.0.1/%1").arg(server.port), "--sysdba", adminFile, "--conf", conf,
                                "--reseau"},
                               &o)
                    .isEmpty());
        QString said, failed;
        QTextStream out(&said), err(&failed);
        const int status = sharing::run(o, out, err);
        QVERIFY2(status == 0 && failed.isEmpty(), qPrintable(said + failed));
        QVERIFY(!said.contains(server.password));

        // The folder: the group reads and writes, new files take its group; nobody else enters.
        const QString sharedFile = tmp.filePath("partage/Base_" + year + ".FDB");
        QVERIFY(QFile::exists(sharedFile));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(tmp.filePath("partage")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), int(S_ISGID | S_IRWXU | S_IRWXG));
        // The account: in the installation file only, for its owner only.
        QCOMPARE(QFile::permissions(home + "/Installation.INI") & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        IniFile install(home + "/Installation.INI");
        QCOMPARE(install.readString("Base", "DbUser"), QStringLiteral("ROULIX"));
        const QString password = install.readString("Base", "DbPassword");
        QVERIFY(password.size() >= 20);
        QFile settings(home + "/Paramètres.INI");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString settingsText = QString::fromUtf8(settings.readAll());
        QVERIFY(!settingsText.contains(password));
        QVERIFY2(settingsText.contains("DbPath=" + sharedFile), qPrintable(settingsText));
        // The server: listening beyond this machine only because it was asked.
        QFile c(conf);
        QVERIFY(c.open(QIODevice::ReadOnly));
        const QString confText = QString::fromUtf8(c.readAll());
        QVERIFY(!confText.contains(QRegularExpression("^\\s*RemoteBindAddress", QRegularExpression::MultilineOption)));
        // The events' port fixed, the next after the server's.
        QVERIFY2(confText.contains(QRegularExpression(QStringLiteral("^RemoteAuxPort = %1\\b").arg(server.port + 1),
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(confText));

        // Through the server as ROULIX: the owner of the file, not an administrator, the data there.
        fb::Database db;
        db.attach({server.connectionString(sharedFile), "ROULIX", password});
        QCOMPARE(db.select("SELECT TRIM(MON$OWNER) FROM MON$DATABASE").rows[0][0].toString(), QStringLiteral("ROULIX"));
        QCOMPARE(db.select("SELECT WILAYA FROM WILAYA WHERE ID_WILAYA = 7").rows[0][0].toString(),
                 QStringLiteral("TLEMCEN"));
        QCOMPARE(
            db.select("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = 'ROULIX' AND SEC$ADMIN").rows[0][0].toInt(),
            0);
        QVERIFY_THROWS_EXCEPTION(fb::FbError, {
            db.execute("CREATE USER INTRUS PASSWORD 'x'");
            db.commit(); // accounts are made at commit
        });
        db.rollback();
        db.detach();

        // The workstations' account: in a file of its own for the Distant workstations, the
        // agency's rows through the role, and nothing on the structure, the server or the rights.
        const QString workstationFile = home + "/Installation-poste.INI";
        QCOMPARE(QFile::permissions(workstationFile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        IniFile forWorkstations(workstationFile);
        QCOMPARE(forWorkstations.readString("Base", "DbUser"), QStringLiteral("ROULIX_POSTE"));
        const QString workstationPassword = forWorkstations.readString("Base", "DbPassword");
        QVERIFY(workstationPassword.size() >= 20 && workstationPassword != password);
        QVERIFY2(said.contains(workstationFile) && !said.contains(workstationPassword), qPrintable(said));
        {
            fb::ConnectParams as{server.connectionString(sharedFile), "ROULIX_POSTE", workstationPassword};
            as.role = "ROULIX_AGENCE";
            fb::Database poste;
            poste.attach(as);
            QCOMPARE(poste.select("SELECT WILAYA FROM WILAYA WHERE ID_WILAYA = 7").rows[0][0].toString(),
                     QStringLiteral("TLEMCEN"));
            poste.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, 'ORAN')",
                          {{"ID", poste.nextValue("GENERATOR_ID_WILAYA") + 100}});
            poste.commit();
            for (const char* forbidden : {"ALTER TABLE WILAYA ADD PIEGE INTEGER", "DROP TABLE WILAYA",
                                          "GRANT SELECT ON USERS TO PUBLIC", "GRANT RDB$ADMIN TO ROULIX_POSTE",
                                          "GRANT ROULIX_AGENCE TO PUBLIC", "CREATE USER PIRATE PASSWORD 'x'"}) {
                bool refused = false;
                try {
                    poste.execute(QString::fromLatin1(forbidden));
                    poste.commit();
                } catch (const fb::FbError&) {
                    refused = true;
                    poste.rollback();
                }
                QVERIFY2(refused, forbidden);
            }
            QVERIFY_THROWS_EXCEPTION(fb::FbError,
                                     fb::Database::create({server.connectionString(tmp.filePath("partage/"
                                                                                                "autre.fdb")),
                                                           "ROULIX_POSTE", workstationPassword}));
            QVERIFY_THROWS_EXCEPTION(fb::FbError,
                                     fb::Database::create({server.connectionString(tmp.filePath("ailleurs.fdb")),
                                                           "ROULIX_POSTE", workstationPassword}));
        }
        // DROP DATABASE through Firebird's own tool, as anyone holding the account could.
        {
            QProcess isql;
            isql.start("isql-fb", {"-q", "-user", "ROULIX_POSTE", "-password", workstationPassword, "-role",
                                   "ROULIX_AGENCE", server.connectionString(sharedFile)});
            QVERIFY(isql.waitForStarted());
            isql.write("DROP DATABASE;\n");
            isql.closeWriteChannel();
            QVERIFY(isql.waitForFinished(30000));
            QVERIFY(QFile::exists(sharedFile));
            fb::Database still;
            still.attach({server.connectionString(sharedFile), "ROULIX", password});
            QCOMPARE(still.select("SELECT COUNT(*) FROM WILAYA").rows[0][0].toInt(), 2);
        }
        // A Distant workstation works with it.
        {
            QTemporaryDir distantHome;
            writeDistantSettings(distantHome.path(), server, sharedFile);
            qputenv("ROULIX_DB_USER", "ROULIX_POSTE");
            qputenv("ROULIX_DB_PASSWORD", workstationPassword.toUtf8());
            MessageSpy distantSpy;
            FrmAccueil distant(distantHome.path() + "/");
            qunsetenv("ROULIX_DB_USER");
            qunsetenv("ROULIX_DB_PASSWORD");
            QVERIFY2(distant.startup().connected, qPrintable(distantSpy.texts().join(" | ")));
            distant.show();
            QVERIFY(logInAsManager(distant));
            AppContext& c = distant.context();
            c.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, 'BLIDA')",
                           {{"ID", c.Data.nextValue("GENERATOR_ID_WILAYA") + 200}});
            QVERIFY(c.CommitChanges());
        }

        // The workstation starts on the shared file through the server, with that account.
        qputenv("ROULIX_DB_PORT", QByteArray::number(server.port));
        MessageSpy spy;
        FrmAccueil main(home + "/");
        qunsetenv("ROULIX_DB_PORT");
        QVERIFY2(main.startup().connected, qPrintable(spy.texts().join(" | ")));
        QVERIFY(main.context().rt.LocalThroughServer);
        QCOMPARE(main.context().rt.DbUser, QStringLiteral("ROULIX"));
        QCOMPARE(main.context().Data.select("SELECT CURRENT_USER FROM RDB$DATABASE").rows[0][0].toString().trimmed(),
                 QStringLiteral("ROULIX"));
        QVERIFY(main.context().rt.ServerOnly); // set by the sharing
        main.show();
        QVERIFY(logInAsManager(main));
    }

    // Sharing with the server stopped says so in French and makes nothing.
    void sharingWithTheServerStoppedMakesNothing()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath("poste");
        {
            MessageSpy quiet;
            startIn(home);
        }
        const int closed = closedPort();
        sharing::Options o;
        QVERIFY(sharing::parse({"--home", home, "--dossier", tmp.filePath("partage"), "--serveur",
                                QStringLiteral("127.0.0.1/%1").arg(closed)},
                               &o)
                    .isEmpty());
        QString said, failed;
        QTextStream out(&said), err(&failed);
        QCOMPARE(sharing::run(o, out, err), 1);
        QVERIFY2(failed.startsWith(
                     QStringLiteral("Le serveur Firebird ne répond pas sur 127.0.0.1/%1 : démarrez-le").arg(closed)),
                 qPrintable(failed));
        QVERIFY(!QFileInfo::exists(tmp.filePath("partage")));
        QVERIFY(!QFileInfo::exists(home + "/Installation.INI"));
    }

    void idleWorkstationLetsOldVersionsGo()
    {
        QTemporaryDir home;
        MessageSpy spy;
        const auto started = startDistant(home.path());
        FrmAccueil& main = *started;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(logInAsManager(main));
        spy.clear(); // the question about MANAGER's empty password
        QVERIFY(!main.context().Data.inTransaction());

        // Meanwhile another workstation changes one row many times.
        fb::Database other;
        other.attach({server.connectionString(dbFile), server.user, server.password});
        other.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'X')");
        other.commit();
        for (int i = 0; i < 20000; ++i) {
            other.execute("UPDATE FAMILLEDEPENSE SET DESIGN = :D WHERE ID_FAMILLEDEPENSE = 1",
                          {{"D", QString::number(i)}});
            other.commit();
        }
        other.select("SELECT * FROM FAMILLEDEPENSE"); // reading the row collects what nobody needs
        other.detach();

        QProcess stat;
        stat.start("fbstat", {"-r", "-t", "FAMILLEDEPENSE", server.connectionString(dbFile), "-user", server.user,
                              "-password", server.password});
        QVERIFY(stat.waitForFinished(60000));
        const QString out = QString::fromUtf8(stat.readAllStandardOutput());
        const auto m = QRegularExpression("max versions: (\\d+)").match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        QVERIFY2(m.captured(1).toInt() < 100, qPrintable(m.captured(0)));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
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
