#include "core/Backups.h"
#include "core/DbErrors.h"
#include "core/FrmAccueil.h"
#include "core/Passwords.h"
#include "core/Windows.h"
#include "platform/Formats.h"
#include "platform/Log.h"
#include "platform/report/PrintChooser.h"
#include "platform/widgets/GradientBar.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace {

// A program folder whose year database exists, as after the first start.
struct PreparedHome {
    QTemporaryDir dir;
    QString path;
    PreparedHome()
    {
        MessageSpy spy;
        auto ctx = startIn(dir.path());
        ctx->Data.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT, PW) VALUES (2, 'manager', 'Actif', :H)",
                          {{"H", passwords::hash("x")}});
        ctx->Data.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT, PW) VALUES (3, 'BOB', 'Inactif', 'pw')");
        // A clear password written by an older release.
        ctx->Data.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT, PW) VALUES (4, 'ALI', 'Actif', 'secret1')");
        ctx->Data.commit();
        path = dir.path() + "/";
    }
};

void logIn(FrmAccueil& main, const QString& name, const QString& password)
{
    main.CmbUtilisateur->setEditText(name);
    main.EdMotPass->setText(password);
    QTest::mouseClick(main.BitBtn3, Qt::LeftButton);
}

QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

class TstAccueil : public QObject {
    Q_OBJECT

    PreparedHome home;

    bool adminItemsEnabled(FrmAccueil& m)
    {
        return m.Paramtres1->isEnabled() && m.Utilisateurs1->isEnabled() && m.Connexion1->isEnabled() &&
               m.RequteSQL1->isEnabled() && m.Restaurer1->isEnabled() && m.ChangerLanne1->isEnabled();
    }
    bool adminItemsDisabled(FrmAccueil& m)
    {
        return !m.Paramtres1->isEnabled() && !m.Utilisateurs1->isEnabled() && !m.Connexion1->isEnabled() &&
               !m.RequteSQL1->isEnabled() && !m.Restaurer1->isEnabled() && !m.ChangerLanne1->isEnabled();
    }

private slots:
    void managerLogsInOnAFreshDatabase()
    {
        MessageSpy spy;
        FrmAccueil main(home.path);
        main.resize(1100, 720);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(items(main.CmbUtilisateur), QStringList({"MANAGER", "manager", "ALI"}));
        QVERIFY(!main.Panelbare->isVisible());
        QVERIFY(!main.Fichier1->menuAction()->isVisible() && !main.Outils1->menuAction()->isVisible() &&
                !main.Caisse1->menuAction()->isVisible());
        QVERIFY(main.Aide1->menuAction()->isVisible());
        QCOMPARE(main.panelText(3), QStringLiteral("Déconnecté"));
        QTRY_VERIFY_WITH_TIMEOUT(main.panelText(5) != "Heure", 3000); // the clock runs before login
        saveScreenshot(main, "accueil-deconnecte");

        logIn(main, "MANAGER", "");
        // MANAGER without a password is asked to choose one ("Non" here: later).
        QCOMPARE(spy.texts(), QStringList{"Le compte MANAGER n'a pas de mot de passe : n'importe qui peut administrer "
                                          "ROULIX.\nEn choisir un maintenant ?"});
        spy.clear();
        QVERIFY(main.isLoggedIn());
        QVERIFY(main.Panelbare->isVisible());
        QVERIFY(!main.pnlPword->isVisible());
        QVERIFY(main.Fichier1->menuAction()->isVisible() && main.Outils1->menuAction()->isVisible() &&
                main.Caisse1->menuAction()->isVisible());
        QVERIFY(main.MonthCalendar1->isVisible() && main.Gradient1->isVisible());
        QCOMPARE(main.MonthCalendar1->selectedDate(), QDate::currentDate());
        QVERIFY(main.LPoste->isVisible());
        QCOMPARE(main.panelText(0), QStringLiteral("Agent :"));
        QCOMPARE(main.panelText(1), QStringLiteral("1"));
        QCOMPARE(main.panelText(2), QStringLiteral("MANAGER"));
        QCOMPARE(main.panelText(3), QStringLiteral("Connecté"));
        QCOMPARE(main.panelText(4), formats::date(QDate::currentDate()));
        QCOMPARE(main.panelText(6), main.context().rt.DbPath);
        QCOMPARE(main.context().rt.CurrentUserId, 1);
        QVERIFY(adminItemsEnabled(main));
        QVERIFY(main.EdMotPass->text().isEmpty());
        for (const char* b : {"BtnVehicule", "BtnClient", "BtnProforma", "BtnReservation", "BtnContrat", "BtnDepense",
                              "BtnBilan", "BtnDisponible", "btnClose"}) {
            auto* button = main.findChild<QToolButton*>(b);
            QVERIFY2(button && button->isVisible() && !button->icon().isNull(), b);
        }
        saveScreenshot(main, "accueil-connecte");
    }

    void passwordsAndRights()
    {
        MessageSpy spy;
        FrmAccueil main(home.path);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // Inactive: absent from the list and refused when typed with its password; noted.
        QTest::ignoreMessage(QtWarningMsg, "Connexion refusée pour l'utilisateur « BOB » (1 échec(s) de suite)");
        logIn(main, "BOB", "pw");
        QVERIFY(!main.isLoggedIn());
        QCOMPARE(spy.texts(), QStringList{"Mot de passe incorrect ! "});
        QVERIFY(main.EdMotPass->text().isEmpty());
        QCOMPARE(main.focusWidget(), main.EdMotPass);

        // Each account counts its own failures.
        spy.clear();
        QTest::ignoreMessage(QtWarningMsg, "Connexion refusée pour l'utilisateur « ALI » (1 échec(s) de suite)");
        logIn(main, "ALI", "secret");
        QVERIFY(!main.isLoggedIn());
        QCOMPARE(spy.texts(), QStringList{"Mot de passe incorrect ! "});
        QTest::qWait(1100); // ALI's wait

        // "manager" in lower case is an ordinary account.
        spy.clear();
        logIn(main, "manager", "x");
        QVERIFY(main.isLoggedIn());
        QVERIFY(adminItemsDisabled(main));
        QCOMPARE(main.context().rt.CurrentUserId, 2);

        // Change of user, then the older clear password: right once, then a hash.
        main.Identifiezvous1->trigger();
        QVERIFY(!main.isLoggedIn());
        QVERIFY(main.pnlPword->isVisible() && !main.Panelbare->isVisible());
        QVERIFY(!main.Fichier1->menuAction()->isVisible());
        QCOMPARE(main.panelText(1), QStringLiteral("Num"));
        QCOMPARE(main.panelText(2), QStringLiteral("Ident"));
        QCOMPARE(main.panelText(3), QStringLiteral("Déconnecté"));
        QCOMPARE(items(main.CmbUtilisateur), QStringList({"MANAGER", "manager", "ALI"}));
        logIn(main, "ALI", "secret1");
        QVERIFY(main.isLoggedIn());
        QCOMPARE(main.context().rt.CurrentUserId, 4);
        QCOMPARE(main.panelText(1), QStringLiteral("4"));
        const QString stored =
            main.context().Data.select("SELECT PW FROM USERS WHERE ID_USER = 4").rows[0][0].toString();
        QVERIFY(passwords::isHash(stored));
        QVERIFY(passwords::verify(stored, "secret1"));
        QCOMPARE(main.context().Data.select("SELECT COUNT(*) FROM USERS WHERE PW = 'secret1'").rows[0][0].toInt(), 0);

        main.Identifiezvous1->trigger();
        logIn(main, "ALI", "secret1"); // the hash now does the checking
        QVERIFY(main.isLoggedIn());
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // The wait after wrong passwords is kept with the account: it holds after a restart and
    // whatever the pace setting (the tests run with ROULIX_PACE=0). A password typed in the name
    // box never reaches the log.
    void theWaitAfterWrongPasswordsHolds()
    {
        QCOMPARE(qgetenv("ROULIX_PACE"), QByteArray("0"));
        QTemporaryDir logDir;
        QVERIFY(applog::start(logDir.path()));
        const auto stopLog = qScopeGuard([] { applog::stop(); });
        MessageSpy spy;
        {
            FrmAccueil main(home.path);
            main.show();
            for (int i = 0; i < 2; ++i) {
                logIn(main, "ALI", "faux");
                QTest::qWait(i == 0 ? 1100 : 0);
            }
            logIn(main, "ALIsecret1", "x"); // the password typed in the name box
        }
        QCOMPARE(spy.texts().count("Mot de passe incorrect ! "), 3);
        spy.clear();
        // Started again at once: ALI waits 2 s from the second failure, even with the right password.
        FrmAccueil again(home.path);
        again.show();
        logIn(again, "ALI", "secret1");
        QVERIFY(!again.isLoggedIn());
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY2(spy.texts().first().startsWith("Trop de mots de passe incorrects : réessayez dans "),
                 qPrintable(spy.texts().first()));
        // Another account is not held up.
        logIn(again, "manager", "x");
        QVERIFY(again.isLoggedIn());
        again.Identifiezvous1->trigger();
        QTest::qWait(2100);
        logIn(again, "ALI", "secret1");
        QVERIFY(again.isLoggedIn());
        QCOMPARE(again.context().Data.select("SELECT ECHECS FROM USERS WHERE IDENTIFIANT = 'ALI'").rows[0][0].toInt(),
                 0);
        QFile log(applog::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains("Connexion refusée pour l'utilisateur « ALI » (2 échec(s) de suite)"),
                 qPrintable(logged));
        QVERIFY2(!logged.contains("ALIsecret1"), qPrintable(logged));
        QVERIFY(logged.contains("Connexion refusée pour un nom qui n'est pas un utilisateur"));
    }

    void masterPassword()
    {
        qputenv("ROULIX_MASTER_PASSWORD_HASH", passwords::hash(QStringLiteral("maître-clé")).toLatin1());
        MessageSpy spy;
        FrmAccueil main(home.path);
        qunsetenv("ROULIX_MASTER_PASSWORD_HASH");
        main.show();
        logIn(main, "BOB", "maître-clé"); // whatever the account's state
        QVERIFY(main.isLoggedIn());
        QCOMPARE(main.context().rt.CurrentUserId, 3);
        main.Identifiezvous1->trigger();
        logIn(main, "INCONNU", "maître");
        QVERIFY(!main.isLoggedIn());
        QTest::qWait(1100); // names that are no account wait too (the master password is tried with them)
        logIn(main, "INCONNU", "maître-clé");
        QVERIFY(main.isLoggedIn());
        QCOMPARE(main.context().rt.CurrentUserId, 0);
        QCOMPARE(main.panelText(2), QStringLiteral("INCONNU"));
    }

    // A connection found gone shows in the status bar ("Connexion perdue") and asks to reconnect
    // or quit; reconnecting attaches again without restarting the program, and when it cannot,
    // the next window opened tries again.
    void aLostConnectionIsShownAndTakenAgain()
    {
        ReadingWindow window;
        const QStringList& read = window.read;
        MessageSpy spy;
        FrmAccueil main(home.path);
        main.show();
        logIn(main, "MANAGER", "");
        spy.clear();
        QCOMPARE(main.panelText(3), QStringLiteral("Connecté"));
        const QString users = main.context().Data.select("SELECT COUNT(*) FROM USERS").rows[0][0].toString();
        auto cutOff = [&] {
            fb::Database other;
            other.attach(main.context().connectParams(main.context().rt.DbPath));
            other.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
            other.commit();
            // The engine ends the other attachments by itself, a moment later.
            for (int i = 0; i < 100 && other.select("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                                    "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")
                                               .rows[0][0]
                                               .toInt() > 0;
                 ++i)
                QTest::qWait(20);
        };
        const QString question = "La connexion à la base de données est perdue.\n\nCe qui n'était pas encore "
                                 "enregistré ne l'a pas été. Reconnectez-vous pour continuer, ou quittez ROULIX.";

        // "Reconnecter" (the default): attached again at once.
        cutOff();
        QTest::mouseClick(main.BtnClient, Qt::LeftButton);
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(spy.shown[0].kind, messages::Kind::Confirmation);
        QVERIFY2(spy.texts().first().startsWith(question + "\n\n"), qPrintable(spy.texts().first()));
        QCOMPARE(main.panelText(3), QStringLiteral("Connecté"));
        QTest::mouseClick(main.BtnClient, Qt::LeftButton);
        QCOMPARE(read, (QStringList{"perdue", users}));

        // The database out of reach meanwhile (its folder gone, as a disk unplugged): the lost
        // state stays, and the next window attaches first. (Renaming the file would not do: the
        // engine may still hold it open under its old name for a moment.)
        spy.clear();
        cutOff();
        const QString file = main.context().rt.DbPath;
        main.context().rt.DbPath = QFileInfo(file).absolutePath() + "/absent/" + QFileInfo(file).fileName();
        QTest::mouseClick(main.BtnClient, Qt::LeftButton);
        QVERIFY2(spy.shown.size() == 2, qPrintable(spy.texts().join(" | ")));
        QVERIFY2(spy.texts().last().startsWith("La connexion à la base de données n'a pas pu être rétablie."),
                 qPrintable(spy.texts().last()));
        QCOMPARE(main.panelText(3), QStringLiteral("Connexion perdue"));
        main.context().rt.DbPath = file; // back
        QTest::mouseClick(main.BtnClient, Qt::LeftButton);
        QCOMPARE(read, (QStringList{"perdue", users, "perdue", users}));
        QCOMPARE(main.panelText(3), QStringLiteral("Connecté"));

        // A window left open after the loss (it does not go through the main window) attaches
        // again at its next action, instead of saying the database is not connected until closed.
        spy.clear();
        cutOff();
        main.context().rt.DbPath = QFileInfo(file).absolutePath() + "/absent/" + QFileInfo(file).fileName();
        QTest::mouseClick(main.BtnClient, Qt::LeftButton); // lost, and not taken again
        QVERIFY(!main.context().Data.isConnected());
        main.context().rt.DbPath = file;
        spy.clear();
        try {
            main.context().Data.select("SELECT COUNT(*) FROM USERS"); // the open window's next action
            QFAIL("a detached connection answered");
        } catch (const fb::FbError& e) {
            showDatabaseError(&main, e);
        }
        QCOMPARE(spy.texts(), QStringList{"La connexion à la base de données est rétablie : recommencez l'opération."});
        QVERIFY(main.context().Data.isConnected());
        QCOMPARE(main.panelText(3), QStringLiteral("Connecté"));
    }

    // A key for each tool-bar window, in its hint and its menu entry; none before the login.
    void toolBarKeys()
    {
        ReadingWindow window;
        MessageSpy spy;
        FrmAccueil main(home.path);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_F3);
        QVERIFY(window.read.isEmpty()); // nobody logged in
        logIn(main, "MANAGER", "");
        spy.clear();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_F3);
        QCOMPARE(window.read.size(), 1);
        QCOMPARE(main.BtnClient->toolTip(), QStringLiteral("Clients (F3)"));
        QCOMPARE(main.Client1->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(main.BtnBilan->toolTip(), QStringLiteral("Bilan (F8)"));
        QCOMPARE(main.BtnDisponible->toolTip(), QStringLiteral("Véhicules disponibles (F9)"));
        QCOMPARE(main.Disponibles1->shortcut(), QKeySequence(Qt::Key_F9));
    }

    void windowsOpenOneAtATime()
    {
        int opened = 0;
        bool buttonDisabledMeanwhile = false;
        FrmAccueil* mainPtr = nullptr;
        windows::registerOpener("FrmClient", [&](AppContext& ctx, QWidget* parent) {
            ++opened;
            buttonDisabledMeanwhile = !mainPtr->BtnClient->isEnabled();
            QCOMPARE(&ctx, &mainPtr->context());
            QCOMPARE(parent, mainPtr);
        });
        MessageSpy spy;
        FrmAccueil main(home.path);
        mainPtr = &main;
        main.show();
        main.Client1->trigger(); // logged out: nothing opens
        QCOMPARE(opened, 0);
        logIn(main, "MANAGER", "");
        QTest::mouseClick(main.BtnClient, Qt::LeftButton);
        QCOMPARE(opened, 1);
        QVERIFY(buttonDisabledMeanwhile);
        QVERIFY(main.BtnClient->isEnabled());
        main.Client1->trigger();
        QCOMPARE(opened, 2);
        windows::registerOpener("FrmClient", {});
    }

    void printerSetupIsRemembered()
    {
        MessageSpy spy;
        FrmAccueil main(home.path);
        main.show();
        logIn(main, "MANAGER", "");
        spy.clear(); // the question about MANAGER's empty password
        // The set-up is asked without pages; the paper source chosen is kept for every print.
        report::setPrinterHook([](QPrinter& printer, int minPage, int maxPage) {
            if (minPage != 0 || maxPage != 0) return false;
            printer.setPaperSource(QPrinter::Manual);
            return true;
        });
        main.ConfImprimante1->trigger();
        report::setPrinterHook({});
        QCOMPARE(main.context().settings().readInt("Impression", "Bac", -1), int(QPrinter::Manual));
        QPrinter next;
        report::applyPrinterSetup(next, main.context().settings());
        QCOMPARE(next.paperSource(), QPrinter::Manual);
        // A printer that is not installed here (any more) is not proposed.
        main.context().settings().writeString("Impression", "Imprimante", "Bureau d'en face");
        QPrinter other;
        const QString defaultName = other.printerName();
        report::applyPrinterSetup(other, main.context().settings());
        QCOMPARE(other.printerName(), defaultName);
        QVERIFY(spy.shown.empty());
    }

    void quitAsksFirst()
    {
        MessageSpy spy;
        FrmAccueil main(home.path);
        main.show();
        logIn(main, "MANAGER", "");
        spy.clear(); // the question about MANAGER's empty password
        spy.answers = {false};
        QTest::mouseClick(main.btnClose, Qt::LeftButton);
        QCOMPARE(spy.texts(), QStringList{"Voulez-vous quitter ROULIX ?"});
        QVERIFY(main.isVisible());
        main.Quitter1->trigger(); // the menu item quits the same way
        QVERIFY(main.isVisible());
        spy.answers = {true};
        QVERIFY(!main.close() || !main.isVisible());
        QVERIFY(!main.isVisible());
        // A Local workstation's quit leaves the day's backup in the program's Save folder.
        const QString backup =
            home.path + "/Save/" + backups::automaticBackupName(main.context().rt.CurrentYear, QDate::currentDate());
        QVERIFY2(QFileInfo(backup).size() > 0, qPrintable(backup));
    }
};

QTEST_MAIN(TstAccueil)
#include "tst_accueil.moc"
