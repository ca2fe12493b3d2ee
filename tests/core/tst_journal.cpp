// The journal of changes: what a change records (old and new values, the program's user), the
// chain verified and then broken by the database's owner outside the program, found at its row,
// and the workstations' role unable to change or delete a row.
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include "admin/FrmJournal.h"
#include "admin/Register.h"
#include "core/Windows.h"
#include "reference/FrmClient.h"

#include "core/Journal.h"
#include "core/JournalSealer.h"
#include "core/Login.h"
#include "core/Schema.h"
#include "platform/fb/Database.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QToolButton>
#include <QtTest>

namespace {

// The table's journal rows, what waits moved in first (and db's transaction committed).
fb::ResultSet journalOf(fb::Database& db, const char* table)
{
    journal::seal(db);
    return db.select("SELECT ID_JOURNAL, CLE, ACTION, CHANGEMENTS, UTILISATEUR, POSTE FROM JOURNAL WHERE TABLE_NOM = "
                     ":T ORDER BY ID_JOURNAL",
                     {{"T", QString::fromLatin1(table)}});
}

// Statements run by isql-fb on the embedded file as its owner, the program's triggers left as
// they are unless the statements change them.
bool isql(const QString& file, const QString& statements)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("s.sql");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(statements.toUtf8());
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("isql-fb", {"-q", "-ch", "UTF8", "-i", script, file});
    const bool ok = p.waitForFinished(30000) && p.exitCode() == 0;
    if (!ok) qWarning("%s", p.readAll().constData());
    return ok;
}

} // namespace

class TstJournal : public QObject {
    Q_OBJECT
private slots:
    void changeRecordedWithItsUser()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        journal::tellUser(db, "CAISSIER1", "poste-3");
        db.execute("UPDATE LOCATION SET TARIF = 2800, NBRE_JOUR = NBRE_JOUR WHERE ID_LOCATION = 1");
        db.execute("UPDATE LOCATION SET NBRE_JOUR = NBRE_JOUR WHERE ID_LOCATION = 2"); // nothing changes
        db.execute("DELETE FROM LOCATION WHERE ID_LOCATION = 2");
        QVERIFY(home.ctx.CommitChanges());
        const fb::ResultSet rs = journalOf(db, "LOCATION");
        QCOMPARE(rs.rowCount(), 4); // two inserts by the seed, the change, the deletion
        QCOMPARE(rs.value(2, "ACTION").toString(), QStringLiteral("U"));
        QCOMPARE(rs.value(2, "CLE").toString(), QStringLiteral("1"));
        const QString change = rs.value(2, "CHANGEMENTS").toString();
        QVERIFY2(change.startsWith("TARIF = 2500") && change.contains("-> 2800"), qPrintable(change));
        QVERIFY2(!change.contains("NBRE_JOUR"), qPrintable(change)); // only what changed
        QCOMPARE(rs.value(2, "UTILISATEUR").toString(), QStringLiteral("CAISSIER1"));
        QCOMPARE(rs.value(2, "POSTE").toString(), QStringLiteral("poste-3"));
        QCOMPARE(rs.value(3, "ACTION").toString(), QStringLiteral("D"));
        QVERIFY(rs.value(3, "CHANGEMENTS").toString().contains("NO_LOCATION = 0002"));
        // A password hash is noted changed, never written.
        db.execute("UPDATE USERS SET PW = 'secret-hash' WHERE ID_USER = 1");
        db.commit();
        const fb::ResultSet users = journalOf(db, "USERS");
        QVERIFY(users.value(users.rowCount() - 1, "CHANGEMENTS").toString().contains("PW = (modifié)"));
        for (int r = 0; r < users.rowCount(); ++r)
            QVERIFY(!users.value(r, "CHANGEMENTS").toString().contains("secret-hash"));
    }

    // The login names its user to the journal with the account's read; a wrong password's count
    // of failures is nobody's doing.
    // Every text of a record at its longest, changed to another at its longest: the row of the
    // journal holds both values of each whole, also for a table made wider than one string of the
    // trigger holds (a long column added later, its trigger remade as the upgrade does).
    void longestTextsJournaledWhole()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        // Two columns that together outgrow the string, and one wider than it alone.
        for (const char* column : {"NOTE_A VARCHAR(1500)", "NOTE_B VARCHAR(1500)", "NOTE_LONGUE VARCHAR(4000)"})
            db.execute(QStringLiteral("ALTER TABLE CLIENT ADD %1").arg(QLatin1String(column)));
        db.commit();
        journal::makeTriggers(db);
        db.commit();
        journal::seal(db);
        for (const char* table : {"CLIENT", "VEHICULE", "LOCATION"}) {
            const fb::ResultSet texts = db.select(
                "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS "
                "F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :T AND F.RDB$FIELD_TYPE "
                "IN (14, 37) AND RF.RDB$FIELD_NAME <> 'PW'",
                {{"T", QString::fromLatin1(table)}});
            QVERIFY(texts.rowCount() > 3);
            for (const char* letter : {"é", "ж"}) {
                QStringList sets;
                fb::Params params;
                for (int r = 0; r < texts.rowCount(); ++r) {
                    const QString column = texts.rows[r][0].toString();
                    const int width = texts.rows[r][1].toInt();
                    sets << QStringLiteral("%1 = :P%2").arg(column).arg(r);
                    params.emplace_back(QStringLiteral("P%1").arg(r), QString::fromUtf8(letter).repeated(width));
                }
                try {
                    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE 1 = 1").arg(table, sets.join(", ")), params);
                } catch (const fb::FbError& e) {
                    QFAIL(qPrintable(e.text()));
                }
                db.commit();
            }
            const bool pours = db.select("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N AND "
                                         "RDB$TRIGGER_SOURCE CONTAINING 'T = T || V'",
                                         {{"N", QStringLiteral("ROULIX_JRN_%1").arg(table)}})
                                   .rowCount() > 0;
            QCOMPARE(pours, QByteArray(table) == "CLIENT");
            const fb::ResultSet rs = journalOf(db, table);
            const QString last = rs.value(rs.rowCount() - 1, "CHANGEMENTS").toString();
            for (int r = 0; r < texts.rowCount(); ++r) {
                const int width = texts.rows[r][1].toInt();
                const QString line = QStringLiteral("%1 = %2 -> %3")
                                         .arg(texts.rows[r][0].toString(), QStringLiteral("é").repeated(width),
                                              QStringLiteral("ж").repeated(width));
                QVERIFY2(last.contains(line),
                         qPrintable(QStringLiteral("%1.%2").arg(table, texts.rows[r][0].toString())));
            }
        }
        QVERIFY(journal::verify(db).whole());
    }

    void loginNamesTheUser()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        QVERIFY(loginPace(home.ctx, "MANAGER").account);
        db.execute("UPDATE CLIENT SET ADRESSE_CLIENT = 'RUE DU PORT' WHERE ID_CLIENT = 1");
        db.commit();
        fb::ResultSet rs = journalOf(db, "CLIENT");
        QCOMPARE(rs.value(rs.rowCount() - 1, "UTILISATEUR").toString(), QStringLiteral("MANAGER"));
        QCOMPARE(rs.value(rs.rowCount() - 1, "POSTE").toString(), QSysInfo::machineHostName().left(60));
        loginPace(home.ctx, "MANAGER");
        noteLoginFailure(home.ctx, "MANAGER");
        rs = journalOf(db, "USERS");
        QVERIFY(rs.value(rs.rowCount() - 1, "CHANGEMENTS").toString().startsWith("ECHECS = "));
        QCOMPARE(rs.value(rs.rowCount() - 1, "UTILISATEUR").toString(), QString());
    }

    // A right-click on a customer of the list, "Historique des modifications": that customer's
    // rows alone, newest first, its change whole below the list. The whole journal: the manager's
    // only, filtered by a real drop-down, exported with each change whole, and verified.
    void journalWindows()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        AppContext& ctx = home.ctx;
        journal::tellUser(ctx.Data, "CAISSIER1", "poste-3");
        ctx.Data.execute("UPDATE CLIENT SET ADRESSE_CLIENT = 'RUE DU PORT' WHERE ID_CLIENT = 1");
        ctx.Data.execute("UPDATE VEHICULE SET KILOMETRAGE = 99000 WHERE ID_VEHICULE = 1");
        QVERIFY(ctx.CommitChanges());
        registerAdminWindows();
        ctx.rt.CurrentUser = "MANAGER";

        FrmClient list(ctx);
        list.show();
        QTRY_VERIFY(list.model->rowCount() > 0);
        const QPoint at = list.grid->visualRect(list.model->index(0, 1)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.grid->viewport(), &click);
        auto* menu = list.findChild<QMenu*>("RowMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QAction* history = menu->findChild<QAction*>("HistoriqueModifications1");
        if (!history)
            for (QAction* a : menu->actions())
                if (a->objectName() == "HistoriqueModifications1") history = a;
        QVERIFY(history);
        bool seen = false;
        QString title, detail;
        QStringList kinds, actions, changes, users;
        onNextModal<FrmJournal>([&](FrmJournal* w) {
            seen = true;
            title = w->windowTitle();
            kinds = columnTexts(*w, 1);
            actions = columnTexts(*w, 3);
            changes = columnTexts(*w, 4);
            users = columnTexts(*w, 5);
            detail = w->EdDetail->toPlainText();
            w->reject();
        });
        menu->hide();
        history->trigger();
        QVERIFY(seen);
        QVERIFY2(title.startsWith(QStringLiteral("Historique des modifications — Clients")), qPrintable(title));
        QCOMPARE(kinds, QStringList({"Clients", "Clients"})); // the change and the seed's insert
        QCOMPARE(actions, QStringList({"Modification", "Ajout"}));
        QVERIFY2(changes[0].contains("-> RUE DU PORT"), qPrintable(changes[0]));
        QCOMPARE(users[0], QStringLiteral("CAISSIER1"));
        QVERIFY2(detail.startsWith("ADRESSE_CLIENT = ") && detail.endsWith("-> RUE DU PORT"), qPrintable(detail));

        // The whole journal, through the main window's opener.
        MessageSpy spy;
        ctx.rt.CurrentUser = "CAISSIER1";
        QVERIFY(windows::open("FrmJournal", ctx, nullptr));
        QCOMPARE(spy.texts(), QStringList({"Seul MANAGER peut consulter le journal des modifications."}));
        spy.clear();
        ctx.rt.CurrentUser = "MANAGER";
        FrmJournal journal(ctx);
        journal.show();
        QTRY_VERIFY(journal.model->rowCount() > 2);
        chooseInList(journal.CmbTable, "Véhicules");
        QTRY_COMPARE(columnTexts(journal, 1), QStringList({"Véhicules", "Véhicules"}));
        QVERIFY(columnTexts(journal, 4)[0].contains("KILOMETRAGE"));
        const fb::ResultSet exported = journal.exportRows();
        QCOMPARE(exported.rowCount(), 2);
        QCOMPARE(exported.columns[5].name, QStringLiteral("Modifications"));
        QCOMPARE(exported.value(0, "Action").toString(), QStringLiteral("Modification"));
        QVERIFY(exported.value(1, "Modifications").toString().contains("\nMATRICULE = ")); // whole, line by line
        journal.BtnVerifier->click();
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY2(spy.texts()[0].startsWith("Le journal est intact : "), qPrintable(spy.texts()[0]));
        QCOMPARE(ctx.Data.select("SELECT COUNT(*) FROM JOURNAL WHERE RANG IS NULL").rows[0][0].toInt(), 0);
    }

    // Behind the windows: what a save wrote is sealed by the next round, on the sealer's own
    // thread and attachment, and the chain is whole.
    void sealedBehindTheWindows()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        auto unsealed = [&] {
            return db
                .select("SELECT (SELECT COUNT(*) FROM JOURNAL WHERE RANG IS NULL) + (SELECT COUNT(*) FROM "
                        "JOURNAL_ATTENTE) FROM RDB$DATABASE")
                .rows[0][0]
                .toInt();
        };
        QVERIFY(unsealed() > 0);
        journal::Sealer sealer(home.ctx, 1);
        QSignalSpy rounds(&sealer, &journal::Sealer::sealed);
        QTRY_VERIFY_WITH_TIMEOUT(rounds.count() > 0, 10000);
        QCOMPARE(unsealed(), 0);
        db.execute("UPDATE CLIENT SET ADRESSE_CLIENT = 'RUE DU PORT' WHERE ID_CLIENT = 1");
        db.commit();
        QTRY_VERIFY_WITH_TIMEOUT(unsealed() == 0, 10000);
        QVERIFY(journal::verify(db).whole());
    }

    // Sealed and whole; then the owner, outside the program, turns the guard off and alters (or
    // deletes) a sealed row: the chain breaks at that row (or at the next).
    void chainBrokenOutsideTheProgram_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("offset"); // from the altered row to the row the check names
        QTest::addColumn<QString>("why");
        QTest::newRow("altered") << "UPDATE JOURNAL SET CHANGEMENTS = 'TARIF = 1' WHERE ID_JOURNAL = %1" << 0
                                 << "modifiée en dehors du programme";
        QTest::newRow("deleted") << "DELETE FROM JOURNAL WHERE ID_JOURNAL = %1" << 1 << "manque";
    }
    void chainBrokenOutsideTheProgram()
    {
        QFETCH(QString, statement);
        QFETCH(int, offset);
        QFETCH(QString, why);
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        const int sealed = journal::seal(db);
        QVERIFY(sealed >= 4); // the seed's customer, vehicle and two contracts
        QCOMPARE(journal::seal(db), 0);
        journal::Check c = journal::verify(db);
        QVERIFY2(c.whole(), qPrintable(c.why));
        QCOMPARE(c.rows, qint64(sealed));
        // The third row of the chain.
        const qint64 target = db.select("SELECT ID_JOURNAL FROM JOURNAL WHERE RANG = 3").rows[0][0].toInt();
        const qint64 named =
            db.select("SELECT ID_JOURNAL FROM JOURNAL WHERE RANG = :R", {{"R", 3 + offset}}).rows[0][0].toInt();
        // The guard refuses it through the program's own connection.
        QVERIFY_THROWS_EXCEPTION(fb::FbError, db.execute(statement.arg(target)));
        db.rollback();
        db.detach();
        QVERIFY(isql(home.dbPath(), QStringLiteral("ALTER TRIGGER ROULIX_JOURNAL_GARDE INACTIVE;\n%1;\nCOMMIT;\nALTER "
                                                   "TRIGGER ROULIX_JOURNAL_GARDE ACTIVE;\nCOMMIT;\n")
                                        .arg(statement.arg(target))));
        db.attach({home.dbPath(), {}, {}});
        c = journal::verify(db);
        QCOMPARE(c.brokenAt, named);
        QVERIFY2(c.why.contains(why), qPrintable(c.why));
        QCOMPARE(c.rows, qint64(2));
    }

    // Through the server, with the workstations' role: the journal can be read, added to (by the
    // triggers) and sealed; a row can be neither changed nor deleted, nor a seal changed.
    void workstationRoleCannotChangeTheJournal()
    {
        const PrivateServer server = privateServer();
        QVERIFY2(server.port > 0, "the private Firebird server is not running");
        QTemporaryDir keep;
        QString file;
        {
            FreshHome home;
            QVERIFY(seedReturnedContracts(home.ctx));
            home.ctx.Data.detach();
            file = keep.path() + "/Base.FDB";
            QVERIFY(QFile::copy(home.dbPath(), file));
        }
        const QString user = QStringLiteral("JOURNAL_TEST_POSTE"), password = QStringLiteral("Poste-Journal-42");
        {
            fb::Database owner;
            owner.attach({server.connectionString(file), server.user, server.password});
            owner.execute(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(user, password));
            owner.commit();
            owner.execute(QStringLiteral("GRANT %1 TO USER %2").arg(agencyRole(), user));
            owner.commit();
        }
        fb::ConnectParams as{server.connectionString(file), user, password};
        as.role = agencyRole();
        fb::Database poste;
        poste.attach(as);
        journal::tellUser(poste, "CAISSIER2", "poste-7");
        poste.execute("UPDATE CLIENT SET ADRESSE_CLIENT = 'RUE DU PORT' WHERE ID_CLIENT = 1");
        poste.commit();
        // The waiting row can be neither read, changed nor deleted by the role, and nothing
        // reaches the journal but through the procedure that moves the waiting rows.
        for (const QString& sql :
             {QStringLiteral("SELECT COUNT(*) FROM JOURNAL_ATTENTE"), QStringLiteral("DELETE FROM JOURNAL_ATTENTE"),
              QStringLiteral("UPDATE JOURNAL_ATTENTE SET CLE = 'x'"),
              QStringLiteral("INSERT INTO JOURNAL (ID_JOURNAL, LE, TABLE_NOM, ACTION) VALUES (999999, "
                             "CURRENT_TIMESTAMP, 'CLIENT', 'I')")}) {
            QVERIFY_THROWS_EXCEPTION(fb::FbError,
                                     sql.startsWith("SELECT") ? void(poste.select(sql)) : void(poste.execute(sql)));
            poste.rollback();
        }
        QVERIFY(journal::seal(poste) > 0);
        QVERIFY(journal::verify(poste).whole());
        const fb::ResultSet mine = journalOf(poste, "CLIENT");
        QCOMPARE(mine.value(mine.rowCount() - 1, "UTILISATEUR").toString(), QStringLiteral("CAISSIER2"));
        const qint64 id = mine.value(mine.rowCount() - 1, "ID_JOURNAL").toInt();
        for (const QString& sql : {QStringLiteral("UPDATE JOURNAL SET CHANGEMENTS = 'rien' WHERE ID_JOURNAL = %1"),
                                   QStringLiteral("DELETE FROM JOURNAL WHERE ID_JOURNAL = %1"),
                                   QStringLiteral("UPDATE JOURNAL SET EMPREINTE = 'x' WHERE ID_JOURNAL = %1"),
                                   QStringLiteral("UPDATE JOURNAL SET RANG = NULL WHERE ID_JOURNAL = %1")}) {
            QVERIFY_THROWS_EXCEPTION(fb::FbError, poste.execute(sql.arg(id)));
            poste.rollback();
        }
        QVERIFY(journal::verify(poste).whole());
    }
};

QTEST_MAIN(TstJournal)
#include "tst_journal.moc"
