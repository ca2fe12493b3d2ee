/*
 * Drives the connection window as a user would, by setting its fields, pressing its buttons and
 * comparing the messages a spy collects. The window is tried on its own, from the main window's
 * menu action, and during a start whose database cannot be opened. Tests work in temporary program
 * folders, some holding a second database to switch to. A modal window blocks the code that opens
 * it, so its handler is registered before the action that makes it appear. Results are then read
 * from the running context, the settings and the database itself.
 */
#include "admin/FrmConnexion.h"
#include "admin/Register.h"
#include "core/FrmAccueil.h"
#include "core/Startup.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The settings of a Distant workstation whose server cannot be reached.
void writeUnreachableDistantSettings(const QString& home)
{
    QFile ini(home + "/Paramètres.INI");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[PARAM]\r\nSERVER=1\r\nIP_Adr=127.0.0.1\r\nDbPath=127.0.0.1/%1:/absent/Base_%2.FDB\r\n")
                  .arg(closedPort())
                  .arg(QDate::currentDate().year())
                  .toUtf8());
}

// Picks an entry as a user's click would. Qt emits activated only for user interaction, so
// changing the index from code has to be followed by the signal, or a slot listening to it would
// not run. The text must match an entry: findText gives -1 otherwise, which clears the selection.
void choose(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

} // namespace

class TstConnexion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAdminWindows(); }

    // An address is four numeric parts of at most 255, optionally followed by a slash and a port;
    // without one, 3050 is expected. Names are refused, even localhost. The 0 in the refused rows
    // is a filler, since the port is compared for valid rows alone.
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("port");
        QTest::newRow("address") << "192.168.1.10" << true << 3050;
        QTest::newRow("address and port") << "127.0.0.1/3051" << true << 3051;
        QTest::newRow("host name") << "serveur" << false << 0;
        QTest::newRow("localhost") << "localhost" << false << 0;
        QTest::newRow("part over 255") << "10.0.0.256" << false << 0;
        QTest::newRow("three parts") << "10.0.1" << false << 0;
        QTest::newRow("port too large") << "10.0.0.1/70000" << false << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, port);
        int found = 0;
        QCOMPARE(FrmConnexion::parseAddress(text, nullptr, &found), valid);
        if (valid) QCOMPARE(found, port);
    }

    void testerChecksTheAddressThenTheDatabase()
    {
        FreshHome home;
        home.ctx.rt.CurrentUser = "MANAGER"; // another year is MANAGER's to open
        MessageSpy spy;
        FrmConnexion w(home.ctx);
        w.show();
        QVERIFY(!w.btnOk->isEnabled());
        QVERIFY(!w.edAdrIP->isEnabled());
        choose(w.cmbServer, "Distant");
        QVERIFY(w.edAdrIP->isEnabled());
        // The port comes from the test helper at run time, so this address is well formed and gets
        // past the format check; what must fail is reaching it.
        const QString closed = QStringLiteral("127.0.0.1/%1").arg(closedPort());
        const std::pair<QString, QString> refusals[] = {
            {"", "L'adresse du serveur est manquante !"},
            {"  serveur ", "L'adresse indiquée est incorrecte !"},
            {closed, "Impossible d'atteindre l'adresse indiquée !"},
        };
        // Each address stops at a different stage: missing, badly formed, unreachable. Clearing
        // the spy first makes the comparison prove that one press gives exactly one message, and
        // OK must stay disabled after every refusal.
        for (const auto& [address, message] : refusals) {
            spy.clear();
            w.edAdrIP->setText(address);
            w.btnConnect->click();
            QCOMPARE(spy.texts(), QStringList{message});
            QVERIFY(!w.btnOk->isEnabled());
        }

        // Local: the trial connection to this workstation's own year.
        choose(w.cmbServer, "Local");
        spy.clear();
        w.btnConnect->click();
        QCOMPARE(spy.texts(), QStringList{"Roulix peut se connecter à cette base de données"});
        QVERIFY(w.btnOk->isEnabled());

        // OK to a database that does not exist: the current connection goes on working.
        w.CmbAnnee->setCurrentText("1999");
        spy.clear();
        w.btnOk->click();
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY(
            spy.texts().first().startsWith("Impossible de se connecter à la base de données :\rBase de données : "));
        QVERIFY(w.isVisible());
        // A query through the same context shows that the failed switch left the earlier
        // connection open.
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM HOME").rows[0][0].toInt(), 1);
    }

    // Before a login (a start that could not open its database) the window sets where the
    // database is, never the year: another year is MANAGER's, once logged in.
    void theYearWaitsForManager()
    {
        // A second program folder gets its own database from an ordinary start. The inner scope
        // ends its spy before the test's own one is created, so messages from that start are not
        // counted below.
        QTemporaryDir other;
        {
            MessageSpy quiet;
            auto ctx = startIn(other.path());
        }
        FreshHome home;
        MessageSpy spy;
        const QString year = home.ctx.rt.CurrentYear;
        FrmConnexion w(home.ctx);
        w.show();
        QVERIFY(!w.CmbAnnee->isEnabled());
        QCOMPARE(w.CmbAnnee->currentText(), year);
        w.CmbAnnee->setCurrentText("1999"); // set behind the window's back: still not taken
        w.edPath->setText(other.path() + "/Data/");
        w.btnConnect->click();
        QCOMPARE(spy.texts(), QStringList{"Roulix peut se connecter à cette base de données"});
        spy.clear();
        w.btnOk->click();
        QVERIFY2(spy.texts().size() == 1 && spy.texts()[0].startsWith("Vous êtes connecté à la base de données : "),
                 qPrintable(spy.texts().join(" | ")));
        QCOMPARE(home.ctx.rt.CurrentYear, year);
        // Only the folder may follow the window. With a current year of 2030, the path must begin
        // with the other folder and end in _2030.FDB, although the box says 1999.
        QVERIFY2(home.ctx.rt.DbPath.startsWith(other.path()) && home.ctx.rt.DbPath.endsWith("_" + year + ".FDB"),
                 qPrintable(home.ctx.rt.DbPath));
        // The settings are read again so that the check sees what was stored, not values held from
        // before the switch.
        home.ctx.rereadSettings();
        QVERIFY(!home.ctx.settings().readString("Param", "DbPath").contains("1999"));

        // A new window is built once the user is set, and its year box must be enabled from the
        // start.
        home.ctx.rt.CurrentUser = "MANAGER";
        FrmConnexion managers(home.ctx);
        QVERIFY(managers.CmbAnnee->isEnabled());
    }

    void okSwitchesTheMainWindowToTheOtherDatabase()
    {
        // Another program folder whose database has the account NADIA.
        QTemporaryDir other;
        QString otherYear;
        {
            MessageSpy spy;
            auto ctx = startIn(other.path());
            // NADIA marks the second database: finding that name later in the main window's user
            // list proves the list was reloaded from there. The commit makes the row visible to
            // other connections.
            ctx->Data.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (2, 'NADIA', 'Actif')");
            ctx->Data.commit();
            otherYear = ctx->rt.CurrentYear;
        }
        FreshHome home;
        MessageSpy spy;
        // The context releases its database first, because the main window opens the same program
        // folder with a context of its own.
        home.ctx.Data.detach();
        FrmAccueil main(home.home());
        main.show();
        QVERIFY(logInAsManager(main));
        spy.clear(); // the question about MANAGER's empty password
        // Triggering the menu action does not return until the window closes, so the whole
        // scenario runs inside this handler. The final reject closes a window that OK left open;
        // the test then fails on its checks instead of waiting forever.
        onNextModal<FrmConnexion>([&](FrmConnexion* w) {
            w->edPath->setText(other.path() + "/Data/");
            w->CmbAnnee->setCurrentText(otherYear);
            w->btnConnect->click();
            w->btnOk->click();
            if (w->isVisible()) w->reject();
        });
        main.Connexion1->trigger();
        // Two messages are expected in order: the trial's result, then the switch's confirmation.
        QVERIFY2(spy.texts().size() == 2 && spy.texts()[1].startsWith("Vous êtes connecté à la base de données : "),
                 qPrintable(spy.texts().join(" | ")));
        // The switch ends MANAGER's session, and a user has to log in again against the new
        // database.
        QVERIFY(!main.isLoggedIn());
        QVERIFY(main.CmbUtilisateur->findText("NADIA") >= 0);
        QVERIFY(main.context().rt.DbPath.startsWith(other.path()));
        QCOMPARE(main.panelText(6), main.context().rt.DbPath);
        main.context().rereadSettings();
        QCOMPARE(main.context().settings().readString("Param", "DbPath"), main.context().rt.DbPath);
    }

    void aFailedStartOpensTheConnectionWindow()
    {
        QTemporaryDir good;
        QString goodYear;
        {
            MessageSpy spy;
            // The year is taken from the working folder's own start, so the window can later name
            // a database that exists.
            goodYear = startIn(good.path())->rt.CurrentYear;
        }
        QTemporaryDir home;
        writeUnreachableDistantSettings(home.path());
        MessageSpy spy;
        bool shown = false;
        // The setting is put right in the window: the start goes on connected.
        onNextModal<FrmConnexion>([&](FrmConnexion* w) {
            shown = true;
            choose(w->cmbServer, "Local");
            w->edPath->setText(good.path() + "/Data/");
            w->CmbAnnee->setCurrentText(goodYear);
            w->btnConnect->click();
            w->btnOk->click();
            if (w->isVisible()) w->reject();
        });
        // This call returns only after the handler has closed the window, so the context it gives
        // back already reflects the corrected settings.
        auto ctx = startIn(home.path());
        QVERIFY(shown);
        QVERIFY(spy.texts().first().startsWith("Connexion Impossible à la base..."));
        QVERIFY(ctx->Data.isConnected());
        // The settings file said Distant; being local now shows that the choice made in the window
        // took effect.
        QVERIFY(ctx->rt.isLocal());
        QCOMPARE(ctx->Data.select("SELECT COUNT(*) FROM HOME").rows[0][0].toInt(), 1);
    }

    // Closed without a connection, the window is offered again until the user chooses to quit.
    void theWindowComesBackUntilTheUserQuits()
    {
        QTemporaryDir home;
        writeUnreachableDistantSettings(home.path());
        MessageSpy spy;
        // The answers are used in order, one for each time the question about quitting is asked.
        spy.answers = {false, true}; // "Non" the first time, "Oui" the second
        int shown = 0;
        // The handler is a named std::function because it has to register itself again. It serves
        // one window per registration: the first closing sets shown to 1, registers the second and
        // gets "Non"; the second sets it to 2, registers nothing and gets "Oui".
        std::function<void(FrmConnexion*)> close = [&](FrmConnexion* w) {
            ++shown;
            if (shown < 2) onNextModal<FrmConnexion>(close);
            w->reject();
        };
        onNextModal<FrmConnexion>(close);
        // The start runs within the constructor, so both windows have come and gone before the
        // next line, and the stop flag tells that the user chose to quit.
        FrmAccueil main(home.path() + "/");
        QCOMPARE(shown, 2);
        QVERIFY(main.startup().stop);
        QCOMPARE(spy.texts().count("ROULIX n'est connecté à aucune base de données.\nQuitter ROULIX ?"), 2);
    }
};

QTEST_MAIN(TstConnexion)
#include "tst_connexion.moc"
