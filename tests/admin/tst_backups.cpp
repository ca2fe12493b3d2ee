/*
 * Runs backup, restore, the daily backup and the making of a new year against real Firebird files
 * and the gbak tool. The tests that touch a database each build a FreshHome of their own, so they
 * share only gbakPath, found once at the start. MessageSpy stands in for the dialogs: a test sets
 * its answers before the call and afterwards reads which messages were shown. Data must be
 * committed before a backup, and what the tests compare is mostly row counts, file digests and the
 * files left in the folders. The failure tests check both the message and that the live database
 * still answers with the same rows.
 */
#include "admin/FrmChangeYear.h"
#include "admin/FrmRestaurer.h"
#include "core/Backups.h"
#include "finance/Receipts.h"
#include "platform/Log.h"
#include "platform/gbak/Gbak.h"
#include "platform/widgets/Choosers.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include "core/Journal.h"

#include <QComboBox>
#include <deque>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTest>

namespace {

// The table's name is joined into the text because SQL cannot bind a name as a parameter; the
// callers pass fixed names from this file. The count is made through the given connection, so a
// test can compare two databases by passing each one's.
int count(fb::Database& db, const QString& table)
{
    return int(db.select("SELECT COUNT(*) FROM " + table).rows[0][0].toInt());
}

// Towns numbered 1..n.
void addTowns(AppContext& ctx, int n)
{
    // Numbering from 1 without gaps lets a test split the rows by id: of 300 towns, deleting those
    // above 100 leaves exactly 100.
    for (int i = 1; i <= n; ++i)
        ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :NOM)",
                         {{"ID", i}, {"NOM", QStringLiteral("VILLE %1").arg(i)}});
    // gbak reads through a connection of its own and sees only committed rows. A QVERIFY failing
    // here marks the test as failed but returns only from this helper; the test itself goes on.
    QVERIFY(ctx.CommitChanges());
}

// SHA-256 of the whole file. An unreadable file gives an empty array, and two of those compare
// equal, so a test must also know that the file exists.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Working files that a backup or restore may have left in the folder. The copies kept from before
// a restore match too, so an empty list is expected only where no restore has succeeded in that
// folder.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*.restauration", "*.avant-restauration-*", "*.creation", "*.partiel"}, QDir::Files);
}

} // namespace

// gbakPath is filled by initTestCase, which Qt Test runs before the other slots; when that one
// fails, the others are not run.
class TstBackups : public QObject {
    Q_OBJECT
    QString gbakPath;

private slots:
    void initTestCase()
    {
        gbakPath = gbak::locate(QString());
        QVERIFY2(!gbakPath.isEmpty(), "gbak is not installed");
    }

    // The year comes from the database's file name in the first case and is passed in the second.
    // The automatic name writes the date as day, month, year without leading zeros: 5 March 2025
    // gives 5.3.2025.
    void backupNames()
    {
        QCOMPARE(backups::menuBackupName("/srv/roulix/Data/BASE_2024.FDB"), QStringLiteral("Roulix2024.FDB.Fbk"));
        QCOMPARE(backups::automaticBackupName("2024", QDate(2025, 3, 5)), QStringLiteral("Roulix_2024_5.3.2025.Fbk"));
    }

    // Tells the three states apart by their number of towns: 300 when saved, 100 after the
    // deletion, 300 again once restored. The database that was replaced must still hold the 100.
    void backupThenRestoreGivesTheRowsBack()
    {
        FreshHome home;
        MessageSpy spy;
        addTowns(home.ctx, 300);
        QTemporaryDir out;
        const QString target = out.filePath("copie.fbk"); // lower case is a backup too
        const backups::Result saved = backups::backup(home.ctx, gbakPath, target, nullptr);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // Every password hash and the customers' papers are in it: not for other accounts.
        QCOMPARE(QFile::permissions(target) & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        // The check above would also pass for a file with no permissions at all, so the owner's
        // right to read is checked apart.
        QVERIFY(QFile::permissions(target) & QFile::ReadOwner);
        QVERIFY(home.ctx.Data.isConnected());
        // Changed after the backup, and committed, so that a restore that did nothing would show
        // as 100 rows instead of 300.
        home.ctx.Data.execute("DELETE FROM WILAYA WHERE ID_WILAYA > 100");
        QVERIFY(home.ctx.CommitChanges());

        // Through the restore window, as the user does it.
        choosers::setHook([&](choosers::Kind, const QString& caption) {
            // Only the chooser with this caption gets the file; another one gets an empty name, as
            // if the user had cancelled.
            return caption == QLatin1String("Charger le fichier") ? target : QString();
        });
        // The restore window refuses other accounts, see onlyManagerReplacesTheData.
        home.ctx.rt.CurrentUser = "MANAGER";
        FrmRestaurer window(home.ctx);
        window.show();
        window.BtnOk->click();
        // The hook holds references to this test's variables and outlasts the window, so it is
        // removed before they go out of scope.
        choosers::setHook({});
        // The size is tested first: first() on an empty list is not allowed.
        QVERIFY2(spy.texts().size() == 1 && spy.texts().first().startsWith("La restauration est terminée."),
                 qPrintable(spy.texts().join(" | ")));
        QVERIFY(home.ctx.Data.isConnected());
        QCOMPARE(count(home.ctx.Data, "WILAYA"), 300);
        // The replaced database is kept beside it under a dated name.
        const QStringList kept = QDir(home.home() + "Data").entryList({"*.avant-restauration-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        fb::Database before;
        // Opened through a second connection, since the program's own is now on the restored file.
        // Its 100 towns show that it is the database as it stood just before the restore, not as
        // it was when saved.
        before.attach(home.ctx.embeddedParams(home.home() + "Data/" + kept.first()));
        QCOMPARE(count(before, "WILAYA"), 100);
    }

    // Three ways for a restore to fail: the file is no backup, the backup is incomplete, or the
    // database is in use. After each, the connection, the 200 rows and a folder without working
    // files must be as before.
    void failedRestoresLeaveTheLiveDatabase()
    {
        FreshHome home;
        MessageSpy spy;
        addTowns(home.ctx, 200);
        QTemporaryDir out;
        const QString good = out.filePath("bonne.Fbk");
        QVERIFY(backups::backup(home.ctx, gbakPath, good, nullptr).ok);

        QFile text(out.filePath("texte.fbk"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Ceci n'est pas une sauvegarde.\n");
        text.close();
        QFile whole(good);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile half(out.filePath("moitie.fbk"));
        QVERIFY(half.open(QIODevice::WriteOnly));
        // The first half keeps the backup's true beginning, so gbak accepts the file and fails
        // further on, unlike the text file, refused at its first record.
        half.write(bytes.left(bytes.size() / 2));
        half.close();

        const QString live = home.dbPath();
        struct Case {
            const char* name;
            QString file;
            bool otherConnection;
            const char* message;
        };
        // The text file's case also expects gbak's own reason on the second line; the other two
        // compare only the beginning of the message.
        const Case cases[] = {
            {"a text file", text.fileName(), false,
             "La restauration a échoué : la base de données actuelle n'a pas été modifiée.\nexpected backup "
             "description record"},
            {"a backup cut in half", half.fileName(), false, "La restauration a échoué"},
            {"another connection attached", good, true, "Restauration impossible : 1 autre(s) connexion(s)"},
        };
        for (const Case& c : cases) {
            fb::Database other;
            // Only the last case opens a second connection to the live database; it is the one
            // counted in "1 autre(s) connexion(s)".
            if (c.otherConnection) other.attach(home.ctx.connectParams(live));
            const backups::Result r = backups::restore(home.ctx, gbakPath, c.file, nullptr);
            QVERIFY2(!r.ok, c.name);
            // The expected texts are UTF-8 bytes with accents, hence the explicit conversion.
            QVERIFY2(r.message.startsWith(QString::fromUtf8(c.message)), qPrintable(r.message));
            // Released before the checks below, so that they look at the live database with the
            // program's connection alone.
            other.detach();
            QVERIFY2(home.ctx.Data.isConnected(), c.name);
            QCOMPARE(count(home.ctx.Data, "WILAYA"), 200);
            QVERIFY2(leftovers(home.home() + "Data").isEmpty(), c.name);
        }
    }

    // Only the program's own databases are put in place: another database that happens to have
    // a HOME table, or ours carrying code of its own, is refused with the live file untouched;
    // another year's data replaces the open year's only when the user says so.
    void restoreTakesOnlyOurOwnDatabases()
    {
        FreshHome home;
        MessageSpy spy;
        addTowns(home.ctx, 50);
        QTemporaryDir out;
        const QString live = home.dbPath();

        // A foreign database with a HOME table.
        const QString foreignFile = out.filePath("autre.fdb");
        {
            fb::Database db;
            db.create(home.ctx.embeddedParams(foreignFile));
            db.attach(home.ctx.embeddedParams(foreignFile));
            db.execute("CREATE TABLE HOME (NOM VARCHAR(20))");
            // Firebird lets a new table be used only once its creation is committed, so the row
            // goes in a second transaction.
            db.commit();
            db.execute("INSERT INTO HOME (NOM) VALUES ('AUTRE')");
            db.commit();
        }
        const QString foreign = out.filePath("autre.fbk");
        QVERIFY(gbak::run({gbakPath, {"-b", foreignFile, foreign}, {}, {}, {}, {}}).succeeded());
        // Ours, with a trigger slipped in.
        home.ctx.Data.execute("CREATE TRIGGER PIEGE FOR USERS AFTER UPDATE AS BEGIN END");
        QVERIFY(home.ctx.CommitChanges());
        const QString trapped = out.filePath("piege.fbk");
        QVERIFY(backups::backup(home.ctx, gbakPath, trapped, nullptr).ok);
        // The trigger is dropped before the next backup, so that the file called good differs from
        // an ordinary one by its year alone. Both changes are committed together, ahead of that
        // backup.
        home.ctx.Data.execute("DROP TRIGGER PIEGE");
        home.ctx.Data.execute("UPDATE HOME SET ANNEE = '2024'");
        QVERIFY(home.ctx.CommitChanges());
        const QString good = out.filePath("Roulix_2024_5.3.2025.Fbk"); // another year's data
        QVERIFY(backups::backup(home.ctx, gbakPath, good, nullptr).ok);
        // The live database gets its own year back; otherwise it would match the backup and no
        // question would be asked.
        home.ctx.Data.execute("UPDATE HOME SET ANNEE = :A", {{"A", home.ctx.rt.CurrentYear}});
        QVERIFY(home.ctx.CommitChanges());

        struct Case {
            const char* name;
            QString file;
            // The replies the spy gives, in order. An empty list goes with the cases in which no
            // question is expected.
            std::deque<bool> answers;
            const char* why;
        };
        const Case refused[] = {
            {"a foreign database",
             foreign,
             {},
             "Ce fichier n'est pas une sauvegarde de ROULIX (la table USERS manque)."},
            {"code of its own", trapped, {}, "Ce fichier n'est pas une base de ROULIX telle que ROULIX la crée"},
            {"another year, Non", good, {false}, "Restauration abandonnée."},
        };
        for (const Case& c : refused) {
            // Cleared at each turn, so after the loop the spy holds the last case's messages only:
            // the single question about the year.
            spy.clear();
            spy.answers = c.answers;
            const backups::Result r = backups::restore(home.ctx, gbakPath, c.file, nullptr);
            QVERIFY2(!r.ok, c.name);
            QVERIFY2(r.message.startsWith("La restauration a échoué : la base de données actuelle n'a pas été "
                                          "modifiée.\n" +
                                          QString::fromUtf8(c.why)),
                     qPrintable(r.message));
            QVERIFY2(leftovers(home.home() + "Data").isEmpty(), c.name);
            QVERIFY(home.ctx.Data.isConnected());
            QCOMPARE(count(home.ctx.Data, "WILAYA"), 50);
        }
        QCOMPARE(spy.texts(), QStringList{QString("Cette sauvegarde est celle de l'exercice 2024, et l'exercice ouvert "
                                                  "est %1.\nRemplacer les données de %1 par celles de 2024 ?")
                                              .arg(home.ctx.rt.CurrentYear)});

        // Said "Oui": restored. Three copies from before restores are kept, the newest.
        for (const char* old : {"20200101-000000-000", "20210101-000000-000", "20220101-000000-000"}) {
            // Three empty files stand for earlier copies. With the one this restore adds there are
            // four, and the oldest, of 2020, must go.
            QFile f(live + ".avant-restauration-" + old);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        spy.clear();
        spy.answers = {true};
        const backups::Result r = backups::restore(home.ctx, gbakPath, good, nullptr);
        QVERIFY2(r.ok, qPrintable(r.message));
        QVERIFY(r.message.contains("les 3 copies les plus récentes"));
        // The stamps have a fixed width with the year first, so the order by name is the order by
        // date: 2021, 2022, then today's.
        const QStringList kept = QDir(home.home() + "Data").entryList({"*.avant-restauration-*"}, QDir::Files,
                                                                      QDir::Name);
        QCOMPARE(kept.size(), 3);
        QVERIFY(kept.first().endsWith("20210101-000000-000"));
        QVERIFY(!kept.last().contains("2022")); // today's
    }

    // A backup carrying code or rights of its own is refused, naming what differs, before any of
    // its code runs: the live file and a witness database stay as they were. The fixture's traps
    // do act when the file is opened the ordinary way.
    void trappedBackupsAreRefusedUnrun()
    {
        FreshHome home;
        MessageSpy spy;
        addTowns(home.ctx, 7);
        QTemporaryDir out;
        const QString base = out.filePath("base.fbk");
        QVERIFY(backups::backup(home.ctx, gbakPath, base, nullptr).ok);
        const QString witness = out.filePath("temoin.fdb");
        // The witness is a separate database in which a trap leaves a row when its code runs; its
        // row count therefore tells whether anything ran, even if the restore itself was refused.
        makeWitness(witness);
        const QString live = QFileInfo(home.dbPath()).absoluteFilePath();
        const std::vector<RestoreTrap> traps = restoreTraps(witness, live, QString());

        // The first trap, opened as any file is: its code runs.
        {
            // Proves that the fixture works: without it, a trap that could do nothing would pass
            // the loop below just as well.
            const QString trapped = trappedBackup(base, out.path(), "essai", traps.front().statements);
            QVERIFY(!trapped.isEmpty());
            const QString opened = out.filePath("ouvert.fdb");
            QVERIFY(gbak::run({gbakPath, {"-c", trapped, opened}, {}, {}, {}, {}}).succeeded());
            QCOMPARE(witnessRows(witness), 0); // gbak itself ran nothing
            fb::Database plain;
            // Attaching is enough to set off this trap; no statement is run on the connection
            // before it is closed, yet the witness gains a row.
            plain.attach(home.ctx.embeddedParams(opened));
            plain.detach();
            QCOMPARE(witnessRows(witness), 1);
            // Made anew because the trial above left a row, and the loop expects 0 for each trap.
            makeWitness(witness);
        }
        for (const RestoreTrap& trap : traps) {
            const QString trapped = trappedBackup(base, out.path(), "piege", trap.statements);
            QVERIFY2(!trapped.isEmpty(), qPrintable(trap.name));
            spy.clear();
            spy.answers = {true}; // were another year asked about, "Oui"
            const backups::Result r = backups::restore(home.ctx, gbakPath, trapped, nullptr);
            QVERIFY2(!r.ok, qPrintable(trap.name));
            QVERIFY2(
                r.message.startsWith("La restauration a échoué : la base de données actuelle n'a pas été modifiée.\n"
                                     "Ce fichier n'est pas une base de ROULIX telle que ROULIX la crée"),
                qPrintable(trap.name + ": " + r.message));
            // The message must name what differs for this very trap, so a refusal for some other
            // reason does not pass.
            QVERIFY2(r.message.contains(trap.reason), qPrintable(trap.name + ": " + r.message));
            // No dialog at all: the refusal comes before the question about the year, so the "Oui"
            // made ready above is not used.
            QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
            QCOMPARE(witnessRows(witness), 0);
            QVERIFY(home.ctx.Data.isConnected());
            QCOMPARE(count(home.ctx.Data, "WILAYA"), 7);
            QVERIFY2(leftovers(home.home() + "Data").isEmpty(), qPrintable(trap.name));
        }

        // Another year's data is known by what the file holds, whatever its name says.
        home.ctx.Data.execute("UPDATE HOME SET ANNEE = '2024'");
        QVERIFY(home.ctx.CommitChanges());
        // The name carries the open year while the HOME table inside says 2024. The question must
        // therefore speak of 2024, which it could not learn from the name.
        const QString named = out.filePath("Roulix" + home.ctx.rt.CurrentYear + ".FDB.Fbk");
        QVERIFY(backups::backup(home.ctx, gbakPath, named, nullptr).ok);
        home.ctx.Data.execute("UPDATE HOME SET ANNEE = :A", {{"A", home.ctx.rt.CurrentYear}});
        QVERIFY(home.ctx.CommitChanges());
        spy.clear();
        spy.answers = {false};
        const backups::Result r = backups::restore(home.ctx, gbakPath, named, nullptr);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.endsWith("Restauration abandonnée."), qPrintable(r.message));
        QCOMPARE(spy.texts(), QStringList{QString("Cette sauvegarde est celle de l'exercice 2024, et l'exercice ouvert "
                                                  "est %1.\nRemplacer les données de %1 par celles de 2024 ?")
                                              .arg(home.ctx.rt.CurrentYear)});
    }

    // Whatever opens them, the restore and the change of year act for MANAGER alone.
    void onlyManagerReplacesTheData()
    {
        FreshHome home;
        MessageSpy spy;
        addTowns(home.ctx, 5);
        home.ctx.rt.CurrentUser = "NADIA";
        bool chooserOpened = false;
        // Records whether a file chooser was opened, to show that the account is checked before
        // the user is asked for a file.
        choosers::setHook([&](choosers::Kind, const QString&) {
            chooserOpened = true;
            return QString();
        });
        {
            FrmRestaurer window(home.ctx);
            window.show();
            window.BtnOk->click();
            QVERIFY(!window.isVisible());
        }
        {
            FrmChangeYear window(home.ctx);
            window.show();
            // A year without a file, so the click would otherwise create one; the absence of
            // Base_2031.FDB is checked below.
            window.CmbAnnee->setCurrentText("2031");
            window.BtnConnexion->click();
        }
        choosers::setHook({});
        QVERIFY(!chooserOpened);
        // The same refusal twice, one for each window, and no other message.
        QCOMPARE(spy.texts(), QStringList(2, "Seul le compte MANAGER peut faire cette opération."));
        QVERIFY(!QFile::exists(home.home() + "Data/Base_2031.FDB"));
        QCOMPARE(count(home.ctx.Data, "WILAYA"), 5);
    }

    // At quit, a backup folder that cannot be made is a failed backup: the user chooses.
    void quitAsksWhenNoBackupFolderCanBeMade()
    {
        FreshHome home;
        MessageSpy spy;
        // With no folder set, the backup goes to Save/ in the program's home, where the file made
        // below stands in the way.
        home.ctx.rt.Sauvegarde.clear();
        QFile blocker(home.home() + "Save"); // a file where the folder would be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The result follows the reply: "Non" gives false and the program stays open, "Oui" gives
        // true and it may quit without a backup. The question is put once each time.
        for (bool answer : {false, true}) {
            spy.clear();
            spy.answers = {answer};
            QCOMPARE(backups::automaticBackup(home.ctx, nullptr), answer);
            QCOMPARE(spy.shown.size(), size_t(1));
            QVERIFY2(spy.texts().first().startsWith("La sauvegarde automatique a échoué. Quitter quand même ?"),
                     qPrintable(spy.texts().first()));
        }
    }

    // Covers backups that fail in several ways: the source in use, a target that cannot be
    // written, and a file shorter than announced. When a good backup already has the target's
    // name, it must come through unchanged.
    void failedBackupsKeepTheEarlierOne()
    {
        FreshHome home;
        MessageSpy spy;
        QTemporaryDir out;
        QTemporaryDir logDir;
        // Started before the first backup, because the log is searched below for the success as
        // well as for the failure.
        QVERIFY(applog::start(logDir.path()));
        // A failing QVERIFY leaves the test early, and the guard stops the log in that case too.
        // It is declared after logDir, so it is destroyed first and the log is closed before its
        // folder is removed.
        const auto stopLog = qScopeGuard([] { applog::stop(); });
        const QString target = out.filePath(backups::menuBackupName(home.dbPath()));
        QVERIFY(backups::backup(home.ctx, gbakPath, target, nullptr).ok);
        const QByteArray earlier = digest(target);

        // The database in use by another connection of the embedded engine: gbak cannot read it.
        {
            fb::Database holder;
            holder.attach(home.ctx.embeddedParams(home.dbPath()));
            const backups::Result r = backups::backup(home.ctx, gbakPath, target, nullptr);
            QVERIFY(!r.ok);
            QVERIFY2(r.message.startsWith("La sauvegarde a échoué !\n"), qPrintable(r.message));
            QVERIFY2(r.message.endsWith("La sauvegarde précédente est conservée."), qPrintable(r.message));
        }
        // Compared by content: a file cut short or written again under the same name would change
        // the digest.
        QCOMPARE(digest(target), earlier);
        QVERIFY(leftovers(out.path()).isEmpty());
        // Both outcomes are in the log, the failure with gbak's own cause.
        {
            QFile log(applog::path());
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString told = QString::fromUtf8(log.readAll());
            QVERIFY2(told.contains("[info] Sauvegarde (" + target + ") : La sauvegarde est terminée"), qPrintable(told));
            // The path is escaped, as its dots would otherwise match any character. The message's
            // line break appears in the log as " | ", which keeps one outcome on one line: "a
            // échoué !", then the bar, then gbak's cause.
            QVERIFY2(told.contains(QRegularExpression("\\[avertissement\\] Sauvegarde \\(" +
                                                      QRegularExpression::escape(target) +
                                                      "\\) : La sauvegarde a échoué ! \\| Database already opened")),
                     qPrintable(told));
        }

        // A missing folder and a folder nothing can be written into (root included).
        for (const QString& folder : {out.filePath("absent"), QStringLiteral("/proc")}) {
            const backups::Result r = backups::backup(home.ctx, gbakPath, folder + "/Roulix.Fbk", nullptr);
            QVERIFY2(!r.ok, qPrintable(folder));
            // Only asks that some cause follows the heading; its words depend on the system and
            // are not compared.
            QVERIFY2(r.message.size() > QStringLiteral("La sauvegarde a échoué !\n").size(), qPrintable(r.message));
        }
        QVERIFY(home.ctx.Data.isConnected());

        // A backup shorter than gbak says it wrote (what a full disk leaves) is a failure.
        home.ctx.Data.detach();
        QFile empty(out.filePath("vide.fbk"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // gbak writes its full backup to vraie.fbk, while the last value names the empty vide.fbk
        // as the file to measure. The verbose run ends with exit code 0, but 0 bytes are found
        // against the size it announced, so succeeded() must be false.
        const gbak::Outcome shortened =
            gbak::run({gbakPath, {"-b", "-v", home.dbPath(), out.filePath("vraie.fbk")}, {}, {}, {}, empty.fileName()});
        QVERIFY(shortened.started && shortened.exitCode == 0);
        QVERIFY(!shortened.succeeded());
        QVERIFY2(shortened.reason().startsWith("sauvegarde incomplète"), qPrintable(shortened.reason()));
    }

    // The daily backup falls due at its time, once a day, lands in the folder and its copy, and
    // the automatic backups past the days kept go from both; other files stay.
    void dailyBackupFallsDueAndOldOnesGo()
    {
        FreshHome home;
        MessageSpy spy;
        QTemporaryDir out;
        const QString save = out.filePath("save/"), copy = out.filePath("cle/");
        QVERIFY(QDir().mkpath(save) && QDir().mkpath(copy));
        RunTimeValues& rt = home.ctx.rt;
        rt.Sauvegarde = save;
        rt.SauvegardeCopie = copy;
        // Due at 13:00, keeping 14 days with the current one included: on 14 December, those of 1
        // to 14 December stay and that of 30 November goes.
        rt.SauvegardeHeure = QTime(13, 0);
        rt.SauvegardeJours = 14;
        const QString y = rt.CurrentYear;
        // Both spellings of an automatic backup's date are recognised, with the time and without
        // it, and each falls just past the limit.
        const QStringList old{"Roulix_" + y + "_2026-11-30_13h00.Fbk", "Roulix_" + y + "_30.11.2026.Fbk"};
        // The first two are 13 days old on 14 December, the last day still kept. The fourth is far
        // older but has its date in one spelling and lacks the time that goes with it, so it must
        // stay, like the text file.
        const QStringList recent{"Roulix_" + y + "_2026-12-01_13h00.Fbk", "Roulix_" + y + "_1.12.2026.Fbk",
                                 "notes.txt", "Roulix_" + y + "_2026-01-01.Fbk"}; // not one of ours by its name
        for (const QString& folder : {save, copy})
            for (const QString& name : old + recent) {
                QFile f(folder + name);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        addTowns(home.ctx, 3);

        backups::Schedule schedule;
        const QDate day(2026, 12, 14);
        // One minute early nothing is made; at 13:00 exactly the backup is due.
        QVERIFY(!schedule.tick(home.ctx, gbakPath, QDateTime(day, QTime(12, 59)), nullptr));
        QVERIFY(schedule.tick(home.ctx, gbakPath, QDateTime(day, QTime(13, 0)), nullptr));
        const QString made = "Roulix_" + y + "_2026-12-14_13h00.Fbk";
        QStringList expected = recent + QStringList{made};
        // entryList gives the names in order, so the expected list is sorted before the two are
        // compared. It holds five names: the four files to keep and the new backup.
        expected.sort();
        for (const QString& folder : {save, copy}) {
            // The copy's folder is held to the same list, so old backups are cleared there as well
            // as in the main one.
            QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
            QCOMPARE(QFile::permissions(folder + made) & QFile::ReadOther, QFile::Permissions());
        }
        // The copy must be the same bytes, not a second backup made apart.
        QCOMPARE(digest(save + made), digest(copy + made));
        QVERIFY(!schedule.tick(home.ctx, gbakPath, QDateTime(day, QTime(18, 0)), nullptr)); // once a day
        // Half an hour past the set time on the next day: a late tick still makes the backup, and
        // the name carries the time of the tick, 13h30, not the 13h00 set.
        QVERIFY(schedule.tick(home.ctx, gbakPath, QDateTime(day.addDays(1), QTime(13, 30)), nullptr));
        QVERIFY(QFile::exists(save + "Roulix_" + y + "_2026-12-15_13h30.Fbk"));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QVERIFY(home.ctx.Data.isConnected());

        // The workstation's own settings: no time set, no daily backup.
        rt.SauvegardeHeure = QTime();
        // A null QTime means no daily backup, even late on a day that has none yet.
        QVERIFY(!schedule.due(home.ctx, QDateTime(day.addDays(2), QTime(23, 0))));
    }

    // A folder that cannot be written is told once, the counter goes on, and the next try comes an
    // hour later; once a backup succeeds, a new failure is told again.
    void aDailyBackupThatCannotBeMadeIsToldOnce()
    {
        FreshHome home;
        MessageSpy spy;
        RunTimeValues& rt = home.ctx.rt;
        rt.SauvegardeHeure = QTime(9, 0);
        rt.Sauvegarde.clear(); // the program's own Save/ folder...
        QFile blocker(home.home() + "Save");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // ...cannot be made: a file has its name
        blocker.close();
        backups::Schedule schedule;
        const QDate day(2026, 12, 14);
        // False since no backup was made. The schedule keeps the failure and its time, which the
        // next calls rely on, so they must use the same object.
        QVERIFY(!schedule.tick(home.ctx, gbakPath, QDateTime(day, QTime(9, 0)), nullptr));
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(spy.shown[0].kind, messages::Kind::Warning);
        QVERIFY2(spy.texts()[0].startsWith("La sauvegarde quotidienne n'a pas pu être faite."), qPrintable(spy.texts()[0]));
        // Counted from the failed try at 9:00: at 9:30 it is too soon, at 10:00 the hour has
        // passed.
        QVERIFY(!schedule.due(home.ctx, QDateTime(day, QTime(9, 30))));
        QVERIFY(schedule.due(home.ctx, QDateTime(day, QTime(10, 0))));
        // Fails again, for the same cause. The spy is not cleared in this test, so its count still
        // being 1 means that this second failure was silent.
        QVERIFY(!schedule.tick(home.ctx, gbakPath, QDateTime(day, QTime(10, 0)), nullptr));
        QCOMPARE(spy.shown.size(), size_t(1)); // not told again

        // With the file out of the way the Save folder can be made. 11:00 is an hour after the
        // last try, so the backup is due and succeeds.
        QVERIFY(blocker.remove());
        QVERIFY(schedule.tick(home.ctx, gbakPath, QDateTime(day, QTime(11, 0)), nullptr));
        QVERIFY(home.ctx.Data.isConnected());

        // A copy folder that cannot be written: the backup is made and the copy's failure told.
        rt.SauvegardeCopie = "/proc/roulix";
        // True although the copy failed, for the backup itself exists. The success at 11:00 ended
        // the silence, so this failure is told, as the second message.
        QVERIFY(schedule.tick(home.ctx, gbakPath, QDateTime(day.addDays(1), QTime(9, 0)), nullptr));
        QCOMPARE(spy.shown.size(), size_t(2));
        QVERIFY2(spy.texts()[1].startsWith("La sauvegarde quotidienne est faite, mais sa copie n'a pas pu être écrite"),
                 qPrintable(spy.texts()[1]));
    }

    void aFullDiskEndsGbakInsteadOfWaiting()
    {
        // A 16 KB file system mounted for gbak alone, where the machine allows it.
        if (QProcess::execute("unshare", {"-m", "true"}) != 0) QSKIP("no private mount namespace here");
        FreshHome home;
        QTemporaryDir out;
        const QString full = out.filePath("plein");
        QVERIFY(QDir().mkpath(full));
        // gbak opens the database file by itself below, so the program's connection is closed
        // first.
        home.ctx.Data.detach();
        // The mount is made in the private namespace and goes away with it, leaving the machine's
        // own mounts alone. exec puts gbak in the shell's place, so the exit code received is
        // gbak's. The three values are put in by a single arg call, so a % in a path is not taken
        // for a place to fill.
        const QString script = QStringLiteral("mount -t tmpfs -o size=16k none '%1' && exec '%2' -b -v '%3' '%1/x.fbk'")
                                   .arg(full, gbakPath, home.dbPath());
        const gbak::Outcome r = gbak::run({"unshare", {"-m", "sh", "-c", script}, {}, {}, {}, {}});
        QVERIFY(r.started);
        // An ordinary error exit: gbak gave up instead of waiting for an answer about where to go
        // on writing.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.reason().isEmpty());
    }

    // Fills a year with one example of what is carried and what is left behind, creates the next
    // year through the window, looks into the new file, then connects to it.
    void aNewYearKeepsReferenceDataAndRunningBookings()
    {
        FreshHome home;
        MessageSpy spy;
        AppContext& ctx = home.ctx;
        const int year = ctx.rt.CurrentYear.toInt();
        const QString next = QString::number(year + 1);
        auto& db = ctx.Data;
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (4, 'KACI', "
                   "'RUE', 1, 1)");
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MATRICULE) VALUES (3, '123-456')");
        db.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (2, 'NADIA', 'Actif')");
        const QDate lastDay(year, 12, 31);
        // Booking 6 comes back on 31 December and stays in the old year; booking 7 comes back on 5
        // January, so it is still running and must be carried.
        for (auto [id, back] : {std::pair{6, lastDay}, std::pair{7, lastDay.addDays(5)}})
            db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, "
                       "DATE_DEPART, DATE_RETOUR, ID_USER) VALUES (:ID, :NO, 4, 3, :D, :R, 1)",
                       {{"ID", id}, {"NO", QStringLiteral("0000%1").arg(id)}, {"D", lastDay.addDays(-3)}, {"R", back}});
        // The ids above were given by hand, which does not move the generator. It is set to the
        // highest one used, so that the next number is 8.
        db.execute("SET GENERATOR GENERATOR_ID_RESERVATION TO 7");
        // Contract 1 is returned and marked settled, for 3000; contract 2 is neither, for 5000.
        // Only the second counts as not returned in the question asked further on.
        for (int id : {1, 2})
            db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER, RESTITUER, "
                       "MONTANT_TTC, REGLER) VALUES (:ID, :NO, 4, 3, 1, :R, :TTC, :R)",
                       {{"ID", id},
                        {"NO", QStringLiteral("0000%1").arg(id)},
                        {"R", id == 1 ? 1 : 0},
                        {"TTC", Money::fromInt(id == 1 ? 3000 : 5000)}});
        db.execute("SET GENERATOR GENERATOR_ID_LOCATION TO 2");
        // Contract 1 paid the old way, its deposit still held; contract 2 partly paid.
        receipts::Receipt deposit, part;
        // A deposit of 20000 held on contract 1 and 1000 paid of the 5000 of contract 2. These
        // become the two balances carried: 0 owed with 20000 held, and 4000 owed with nothing
        // held.
        deposit.contract = 1;
        deposit.kind = receipts::DepositReceived;
        deposit.amount = Money::fromInt(20000);
        part.contract = 2;
        part.mode = receipts::Cheque;
        part.amount = Money::fromInt(1000);
        for (receipts::Receipt* r : {&deposit, &part}) {
            r->user = 1;
            QCOMPARE(receipts::record(db, *r), receipts::Outcome::Recorded);
        }
        db.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'CARBURANT')");
        db.execute(
            "INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, MONTANT, ID_USER) VALUES (1, 1, 1, 100, 1)");
        QVERIFY(ctx.CommitChanges());

        ctx.rt.CurrentUser = "MANAGER";
        FrmChangeYear window(ctx);
        window.show();
        QVERIFY(!window.BtnConnexion->isVisible());
        window.CmbAnnee->setFocus();
        // Everything is selected so that the typed year replaces the one shown. Real key presses
        // are sent, to try the button's change of text as the user types.
        window.CmbAnnee->lineEdit()->selectAll();
        QTest::keyClicks(window.CmbAnnee, next);
        // The button follows the file: "Créer..." while the year has none, "Connecter" once it
        // exists.
        QCOMPARE(window.BtnConnexion->text(), QStringLiteral("Créer..."));
        spy.answers = {true};
        window.BtnConnexion->click();
        QCOMPARE(spy.texts().first(), QStringLiteral("Etes-vous sûr de vouloir créer l' exercice : ") + next +
                                          QStringLiteral("\n1 contrat(s) non restitué(s) restent dans l'exercice ") +
                                          ctx.rt.CurrentYear);
        // One dialog only, the question; the success is told in the status bar.
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(window.BtnConnexion->text(), QStringLiteral("Connecter"));
        QCOMPARE(window.StatusBar1->currentMessage(), "L'exercice " + next + " est prêt.");
        const QString file = home.home() + "Data/Base_" + next + ".FDB"; // the spelling of the first start
        QVERIFY(QFile::exists(file));
        // The current year is still the one connected, untouched.
        QCOMPARE(count(db, "LOCATION"), 2);
        QVERIFY(leftovers(home.home() + "Data").isEmpty());
        {
            fb::Database fresh;
            fresh.attach(ctx.embeddedParams(file));
            // Reference data comes across, the contracts and expenses do not. USERS has two rows:
            // NADIA, added above, and the account already there. Of the two bookings one remains.
            for (auto [table, rows] :
                 {std::pair{"CLIENT", 1}, std::pair{"VEHICULE", 1}, std::pair{"USERS", 2}, std::pair{"WILAYA", 1},
                  std::pair{"LOCATION", 0}, std::pair{"DEPENSE", 0}, std::pair{"RESERVATION", 1}})
                QVERIFY2(count(fresh, table) == rows, table);
            QCOMPARE(fresh.select("SELECT ID_RESERVATION FROM RESERVATION").rows[0][0].toInt(), 7);
            // Contracts and expenses are numbered from 1 again, as their tables are empty.
            // Bookings go on at 8, because number 7 is still in use in the new year.
            QCOMPARE(fresh.nextValue("GENERATOR_ID_LOCATION"), 1);
            QCOMPARE(fresh.nextValue("GENERATOR_ID_DEPENSE"), 1);
            QCOMPARE(fresh.nextValue("GENERATOR_ID_RESERVATION"), 8);
            // Ends the transaction of these reads. Generators stand outside transactions, so the
            // numbers just drawn are not given back.
            fresh.rollback();
            // The new year's journal starts with where the year before's chain ended, and goes on.
            const journal::Carried end = journal::sealedEnd(db);
            // Without a sealed row in the old journal, the comparisons below would only match
            // nothing with nothing.
            QVERIFY(end.rank > 0);
            const std::optional<journal::Carried> carriedEnd = journal::carried(fresh);
            QVERIFY(carriedEnd);
            QCOMPARE(carriedEnd->year, ctx.rt.CurrentYear);
            QCOMPARE(carriedEnd->rank, end.rank);
            QCOMPARE(carriedEnd->hash, end.hash);
            // The single row is the one that carries the old chain's end; the chain must then
            // check as whole from that row on.
            QCOMPARE(count(fresh, "JOURNAL"), 1); // the year before's rows stay in its own file
            QVERIFY(journal::verify(fresh).whole());
            // The old year's receipts stay there; what it still owes and holds is carried.
            QCOMPARE(count(fresh, "RECU"), 0);
            const fb::ResultSet carried =
                fresh.select("SELECT ANNEE, NO_LOCATION, ID_CLIENT, RESTE, CAUTION FROM SOLDE_REPORTE ORDER BY "
                             "ID_LOCATION_ORIGINE");
            // Contract 1 is carried although it is returned and settled, because its deposit is
            // still held. Sorting by the original contract puts it first.
            QCOMPARE(carried.rowCount(), 2);
            QCOMPARE(carried.rows[0][0].toString(), ctx.rt.CurrentYear);
            QCOMPARE(carried.rows[0][3].toMoney(), Money());
            QCOMPARE(carried.rows[0][4].toMoney(), Money::fromInt(20000));
            QCOMPARE(carried.rows[1][1].toString(), QStringLiteral("00002"));
            QCOMPARE(carried.rows[1][3].toMoney(), Money::fromInt(4000));
            QCOMPARE(carried.rows[1][4].toMoney(), Money());
            // Received on in the new year: the rest, and the deposit given back.
            const qint64 owing = fresh.select("SELECT ID_REPORT FROM SOLDE_REPORTE WHERE RESTE > 0").rows[0][0].toInt();
            receipts::Receipt rest;
            // The receipt names the carried balance and leaves the contract unset, since contract
            // 2 has no row in this database.
            rest.carried = owing;
            rest.mode = receipts::Transfer;
            rest.amount = Money::fromInt(4000);
            rest.user = 1;
            QCOMPARE(receipts::record(fresh, rest), receipts::Outcome::Recorded);
            fresh.commit();
            // Receipts too are numbered from the start in the new year.
            QCOMPARE(rest.number, QStringLiteral("000001"));
            QCOMPARE(receipts::standingOf(fresh, receipts::Subject{0, owing}).remaining, Money());
            // Nothing remains after the 4000, so even 1 more goes beyond what is owed and is
            // refused.
            rest.amount = Money::fromInt(1);
            QCOMPARE(receipts::record(fresh, rest), receipts::Outcome::Beyond);
            // The file is let go before the window connects the program to it.
            fresh.detach();
        }

        // "Connecter" switches to it and keeps the choice in the settings.
        spy.clear();
        spy.answers = {true};
        const int changes = ctx.connectionChanges;
        window.BtnConnexion->click();
        QCOMPARE(spy.texts(), (QStringList{"Etes-vous sûr de vouloir changer l'année d'exercice ",
                                           "Vous êtes connecté à : " + file}));
        QCOMPARE(ctx.rt.DbPath, file);
        QCOMPARE(ctx.rt.CurrentYear, next);
        // One change of connection, no more, for those who follow this counter to notice it.
        QCOMPARE(ctx.connectionChanges, changes + 1);
        // db refers to ctx.Data, the same object now attached to the new file: it counts no
        // contracts where it had two.
        QCOMPARE(count(db, "LOCATION"), 0);
        // Read again from where they are stored, so the checks below see what the next start would
        // find, not values still in memory.
        ctx.rereadSettings();
        QCOMPARE(ctx.settings().readString("Param", "DbPath"), file);
        QCOMPARE(ctx.settings().readString("Param", "Annee"), next);
    }

    // Two failures, one while the new file is prepared and one while connecting to an existing
    // file. In both the current year must stay connected with its data.
    void aYearThatCannotBeMadeOrOpenedChangesNothing()
    {
        FreshHome home;
        MessageSpy spy;
        AppContext& ctx = home.ctx;
        // A refusal midway through the preparation (the expenses cannot be deleted).
        ctx.Data.execute("CREATE EXCEPTION E_GARDER 'Dépenses protégées'");
        // The exception is committed before the trigger that uses it is created.
        QVERIFY(ctx.CommitChanges());
        // The trigger is part of the database, so the year's copy has it too. It acts once per
        // deleted row, which is why an expense is inserted below: with an empty table, the
        // deletion would succeed.
        ctx.Data.execute("CREATE TRIGGER T_GARDER FOR DEPENSE BEFORE DELETE AS BEGIN EXCEPTION E_GARDER; END");
        ctx.Data.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'CARBURANT')");
        ctx.Data.execute(
            "INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, MONTANT, ID_USER) VALUES (1, 1, 1, 100, 1)");
        QVERIFY(ctx.CommitChanges());
        const QString target = home.home() + "Data/BASE_2031.FDB";
        const backups::Result r = backups::prepareYear(ctx, gbakPath, target, nullptr);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.startsWith("Erreur l'exercice n'est pas initialiser\n"), qPrintable(r.message));
        // The half-made file is gone as well: left there, it would be offered as a year ready to
        // connect to.
        QVERIFY(!QFile::exists(target));
        QVERIFY(leftovers(home.home() + "Data").isEmpty());
        QVERIFY(ctx.Data.isConnected());

        // "Connecter" to a file that is not a database: the current year stays connected.
        QFile junk(home.home() + "Data/BASE_2030.FDB");
        // A file with the year's name is enough for the window to offer "Connecter"; that it is no
        // database shows only when it is opened.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("pas une base");
        junk.close();
        const QString current = ctx.rt.DbPath;
        ctx.rt.CurrentUser = "MANAGER";
        FrmChangeYear window(ctx);
        window.show();
        window.CmbAnnee->setCurrentText("2030");
        QCOMPARE(window.BtnConnexion->text(), QStringLiteral("Connecter"));
        spy.answers = {true};
        window.BtnConnexion->click();
        // The question first, then the error. DbPath and the row count below show that the old
        // connection is in use again.
        QCOMPARE(spy.shown.size(), size_t(2));
        QCOMPARE(spy.shown[1].kind, messages::Kind::Error);
        QCOMPARE(ctx.rt.DbPath, current);
        QCOMPARE(count(ctx.Data, "DEPENSE"), 1);
        // The window stays open after the failure, so that another year can be chosen.
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TstBackups)
#include "tst_backups.moc"
