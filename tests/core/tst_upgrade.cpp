/*
 * Builds databases as earlier releases left them, by replaying the base script and a chosen number
 * of upgrade groups, then has the program bring them up to date and checks what they hold. The
 * upgrade is reached in three ways: by calling UpgradeSchema directly, by a whole start-up through
 * startIn, and by restoring a gbak backup. Small helpers read the columns from the system tables
 * and the rows as text, so that a dump taken before a step can be compared with one taken after.
 * An old file must be committed and detached before the program's own context attaches to it.
 */
#include "core/Backups.h"
#include "core/Columns.h"
#include "core/DatabaseSetup.h"
#include "core/Passwords.h"
#include "core/Schema.h"
#include "core/Startup.h"
#include "platform/fb/SqlText.h"
#include "platform/gbak/Gbak.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

namespace {

// A database written by an earlier release: the base script, then the first `groupsDone`
// upgrade groups, then `extra` statements; committed and detached.
void makeOldDatabase(const QString& path, size_t groupsDone, const QStringList& extra)
{
    fb::Database::create({path, {}, {}});
    fb::Database db;
    db.attach({path, {}, {}});
    // The script is cut up because execute is given one statement at a time.
    for (const QString& s : fb::splitScript(BaseSchemaScript()))
        db.execute(s);
    // Firebird makes new tables usable by later data statements once the transaction that created
    // them is committed, so the base schema is committed before anything builds on it.
    db.commit();
    // groupsDone must not exceed UpgradeGroups().size(), as the index is not checked. With 6,
    // groups 0 to 5 are run; with 0, the file stays at the base script.
    for (size_t g = 0; g < groupsDone; ++g)
        for (const UpgradeStep& step : UpgradeGroups()[g]) {
            // A step without SQL text is carried out by the program's own code and is passed over
            // here, so even a file built with all groups still lacks what those steps do.
            if (step.sql) db.execute(QString::fromUtf8(step.sql));
            db.commit();
        }
    // These run last, so they may name columns that the chosen groups have added.
    for (const QString& s : extra)
        db.execute(s);
    db.commit();
}

// Every row of every user table and every column of the schema, as text.
QStringList dump(fb::Database& db)
{
    QStringList out;
    // Columns are listed as TABLE.COLUMN ahead of the rows, so an added or dropped column changes
    // the dump even when its table is empty. TRIM removes the blanks that pad names in the system
    // tables.
    fb::ResultSet cols = db.select("SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) "
                                   "FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    for (const auto& r : cols.rows)
        out << r[0].toString();
    // Rows are read from these five tables; other tables, such as WILAYA, appear in the dump
    // through their column names alone.
    for (const char* table : {"HOME", "USERS", "VEHICULE", "LOCATION", "CLIENT"}) {
        fb::ResultSet rs = db.select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        for (const auto& row : rs.rows) {
            QStringList cells;
            // Null gets its own mark so that it differs from an empty string: a row holding 1,
            // null and X becomes "1|<null>|X" after the table name.
            for (const auto& v : row.values())
                cells << (v.isNull() ? "<null>" : v.toString());
            out << QLatin1String(table) + ": " + cells.join('|');
        }
    }
    return out;
}

// Names come in field position order. A table that does not exist gives an empty list, not an
// error, and the name must be in capitals, as the system tables store it.
QStringList columnsOf(fb::Database& db, const QString& table)
{
    QStringList out;
    fb::ResultSet rs = db.select("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                 "ORDER BY RDB$FIELD_POSITION",
                                 {{"T", table}});
    for (const auto& r : rs.rows)
        out << r[0].toString();
    return out;
}

// The columns the program names for each table are the table's own, in a fresh file as in one
// brought up to date: an upgrade that adds a column must add it to the program's list too.
void checkNamedColumns(fb::Database& db)
{
    for (const QString& table : columns::tables()) {
        QStringList named = columns::of(table).split(QStringLiteral(", "));
        QStringList actual = columnsOf(db, table);
        // Only the set of names matters here: a column added by an upgrade may stand elsewhere in
        // the table than in the program's list.
        named.sort();
        actual.sort();
        // On a mismatch QCOMPARE returns from this helper only, so callers must ask
        // QTest::currentTestFailed() before going on.
        QCOMPARE(named, actual);
    }
}

// Keys were SMALLINT: see keysWidenPast32767.
void widenKeysBody()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("BASE_2026.FDB");
    // Every statement of every group: the widening is a step of the program's own, not run here.
    makeOldDatabase(path, UpgradeGroups().size(),
                    {"INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (1, 'MANAGER', 'Actif')",
                     "INSERT INTO HOME (NOM, ANNEE) VALUES ('ORVANEL', '2026')",
                     "INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER, ID_WILAYA) VALUES "
                     "(32767, 'KACI', 'RUE', 1, 32767)",
                     "INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL) VALUES (32767, 'RENAULT', 'CLIO')",
                     "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER) VALUES "
                     "(32767, '32767', 32767, 32767, 1)",
                     "SET GENERATOR GENERATOR_ID_CLIENT TO 32767"});
    MessageSpy spy;
    AppContext ctx;
    ctx.Data.attach({path, {}, {}});
    // Tries a key of 40000, above the SMALLINT limit of 32767. Both outcomes roll back, so the
    // trial row never reaches the dump taken next.
    auto refusedBefore = [&ctx] {
        try {
            ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES "
                             "(40000, 'X', 'RUE', 1)");
        } catch (const fb::FbError&) {
            ctx.Data.rollback();
            return true;
        }
        ctx.Data.rollback();
        return false;
    };
    QVERIFY(refusedBefore()); // the fault itself
    const QStringList before = dump(ctx.Data);
    UpgradeSchema(ctx);
    QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    // The dump holds column names and values but no types, so it must stay the same although the
    // key columns have become wider.
    QCOMPARE(dump(ctx.Data), before);
    // GEN_ID with a step of 0 reads the generator without moving it on.
    QCOMPARE(ctx.Data.select("SELECT GEN_ID(GENERATOR_ID_CLIENT, 0) FROM RDB$DATABASE").rows[0][0].toInt(), 32767);

    // Set one short of the wanted key: the next value is 39999 + 1 = 40000.
    ctx.Data.execute("SET GENERATOR GENERATOR_ID_CLIENT TO 39999");
    const qint64 key = ctx.Data.nextValue("GENERATOR_ID_CLIENT");
    QCOMPARE(key, 40000);
    // The user and wilaya columns take 40000 too, so columns that refer to a key must be widened
    // along with the key itself.
    ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER, ID_WILAYA) VALUES (:ID, "
                     "'BENALI', 'RUE', 40000, 40000)",
                     {{"ID", key}});
    ctx.Data.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL) VALUES (40000, 'PEUGEOT', '208')");
    ctx.Data.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER) VALUES "
                     "(40000, '40000', 40000, 40000, 40000)");
    QVERIFY(ctx.CommitChanges());
    // The join matches only if both tables kept 40000 whole; the older rental still leads to KACI
    // through 32767.
    QCOMPARE(ctx.Data.select("SELECT NOM_CLIENT FROM CLIENT C JOIN LOCATION L ON L.ID_CLIENT = C.ID_CLIENT "
                             "WHERE L.ID_VEHICULE = 40000")
                 .rows[0][0]
                 .toString(),
             QStringLiteral("BENALI"));
    // The outcome is kept in a flag so that the rollback comes before QVERIFY, which leaves the
    // function on failure.
    bool doubleRefused = false;
    try {
        ctx.Data.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE) VALUES (40000, 'DOUBLE')");
    } catch (const fb::FbError&) {
        doubleRefused = true;
    }
    ctx.Data.rollback();
    QVERIFY(doubleRefused);
    // A second run finds the keys wide and changes nothing.
    const QStringList widened = dump(ctx.Data);
    UpgradeSchema(ctx);
    QCOMPARE(dump(ctx.Data), widened);
}

} // namespace

// QtTest runs each private slot as a separate test. Each builds its own old database in a
// temporary folder, so no slot depends on another having run.
class TstUpgrade : public QObject {
    Q_OBJECT

private slots:
    void oldDatabaseTakesTheDefaultsOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("BASE_2019.FDB");
        // An older release: kilometre columns exist, payment and state columns do not yet.
        makeOldDatabase(
            path, 6,
            {"INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (1, 'MANAGER', 'Actif')",
             "INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT, PW) VALUES (2, 'KARIM', 'Actif', 'k@rim 2019')",
             "INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT, PW) VALUES (3, 'NORA', 'Inactif', 'nora')",
             "INSERT INTO HOME (NOM, ANNEE) VALUES ('AGENCE', '2019')",
             "INSERT INTO VEHICULE (ID_VEHICULE, MODEL, KILOMETRAGE, DATE_F_ASSUR, CONTROLE) "
             "VALUES (1, 'Clio', 45210.50, DATE '2019-06-30', DATE '2019-03-01')",
             "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, NBRE_JOUR, TARIF, "
             "MONTANT_HT, KM_DEPART, KM_ARRIVEE, KM_AUTORISE, ID_USER) "
             "VALUES (1, '0001', 1, 1, 3, 4000, 12000.00, 100, 1000, 200, 1)",
             "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, NBRE_JOUR, TARIF, "
             "MONTANT_HT, KM_DEPART, KM_ARRIVEE, KM_AUTORISE, ID_USER) "
             "VALUES (2, '0002', 1, 1, 2, 3500.50, 7001.00, 0, 300, 250, 1)"});

        MessageSpy spy;
        AppContext ctx;
        ctx.Data.attach({path, {}, {}});
        UpgradeSchema(ctx);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));

        // The order by key fixes which rental is row 0 and which is row 1 in the comparisons
        // below.
        fb::ResultSet loc = ctx.Data.select("SELECT * FROM LOCATION ORDER BY ID_LOCATION");
        QCOMPARE(loc.rowCount(), 2);
        // The amounts are compared as text, with thousands set apart by a space. TOTAL_KMAUTORISE
        // is days times the daily allowance: 3 x 200 = 600 and 2 x 250 = 500. KM_PLUS is
        // KM_ARRIVEE less that total: 1000 - 600 = 400 and 300 - 500 = -200, so it may be
        // negative. With tax and stamp at zero, MONTANT_TTC equals MONTANT_HT.
        const struct {
            const char* column;
            const char* first;
            const char* second;
        } expected[] = {
            {"MODE", "1", "1"},
            {"RESTITUER", "1", "1"},
            {"REGLER", "1", "1"},
            {"TVA", "0.00", "0.00"},
            {"MONTANT_TVA", "0.00", "0.00"},
            {"TIMBRE", "0.00", "0.00"},
            {"SUPPLIMENT", "0.00", "0.00"},
            {"PRIXKM_PLUS", "0.00", "0.00"},
            {"MONTANT_TTC", "12 000.00", "7 001.00"},
            {"TOTAL_KMAUTORISE", "600.00", "500.00"},
            {"KM_PLUS", "400.00", "-200.00"},
        };
        for (const auto& e : expected) {
            QCOMPARE(loc.value(0, e.column).toString(), QString(e.first));
            QCOMPARE(loc.value(1, e.column).toString(), QString(e.second));
        }
        fb::ResultSet veh = ctx.Data.select("SELECT * FROM VEHICULE");
        QCOMPARE(veh.value(0, "CACHER").toInt(), 0);
        QCOMPARE(veh.value(0, "ETAT").toString(), QStringLiteral("Libre"));
        // The chain reading starts from the vehicle's KILOMETRAGE.
        QCOMPARE(veh.value(0, "CHAINE").toMoney(), Money::parse("45210.50").value());
        // Alerts fall 15 days before the due date: 30 June gives 15 June, and 1 March 2019 gives
        // 14 February.
        QCOMPARE(veh.value(0, "ALERT_ASSURANCE").toDate(), QDate(2019, 6, 15));
        QCOMPARE(veh.value(0, "ALERT_CONTROLE").toDate(), QDate(2019, 2, 14));
        fb::ResultSet home = ctx.Data.select("SELECT ALERT_CHAINE, NOM_PHOTO FROM HOME");
        QCOMPARE(home.value(0, "ALERT_CHAINE").toMoney(), Money::fromInt(5000));
        QCOMPARE(home.value(0, "NOM_PHOTO").toString(), QStringLiteral("LOGO"));
        // No password stays readable, even of users who never log in again.
        fb::ResultSet users = ctx.Data.select("SELECT ID_USER, PW FROM USERS ORDER BY ID_USER");
        // MANAGER was inserted without a password, and null stays null; the other two, one of them
        // inactive, must still verify with their old passwords.
        QVERIFY(users.value(0, "PW").isNull());
        QVERIFY(passwords::verify(users.value(1, "PW").toString(), "k@rim 2019"));
        QVERIFY(passwords::verify(users.value(2, "PW").toString(), "nora"));

        // The user changes the chain alert; a second upgrade changes nothing at all.
        ctx.Data.execute("UPDATE HOME SET ALERT_CHAINE = 3000");
        QVERIFY(ctx.CommitChanges());
        const QStringList before = dump(ctx.Data);
        UpgradeSchema(ctx);
        QCOMPARE(dump(ctx.Data), before);
        QVERIFY(spy.shown.empty());
        // A default applied a second time would have put 5000 back.
        QCOMPARE(ctx.Data.select("SELECT ALERT_CHAINE FROM HOME").rows[0][0].toMoney(), Money::fromInt(3000));

        // The database records the groups it went through; one it lacks is run at the next start.
        QCOMPARE(ctx.Data.select("SELECT GEN_ID(ROULIX_SCHEMA_GROUPS, 0) FROM RDB$DATABASE").rows[0][0].toInt(),
                 qint64(UpgradeGroups().size()));
        // The index is removed and the recorded count set one short, so the last group counts as
        // not yet done and running it must bring the index back. Both changes are committed before
        // the upgrade looks at the file.
        ctx.Data.execute("DROP INDEX INDEX_LOCATION_NO_DESC");
        ctx.Data.execute(
            QStringLiteral("ALTER SEQUENCE ROULIX_SCHEMA_GROUPS RESTART WITH %1").arg(UpgradeGroups().size() - 1));
        QVERIFY(ctx.CommitChanges());
        UpgradeSchema(ctx);
        QCOMPARE(ctx.Data.select("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'INDEX_LOCATION_NO_DESC'")
                     .rows[0][0]
                     .toInt(),
                 1);
    }

    void startUpBringsABaseDatabaseUpToDate()
    {
        // A database of the first release (base script only) as this year's file.
        QTemporaryDir dir;
        // The folder is made first because creating a database does not create the folders above
        // it.
        QDir().mkpath(dir.filePath("Data"));
        const QString path = dir.filePath("Data/Base_" + QString::number(QDate::currentDate().year()) + ".FDB");
        makeOldDatabase(path, 0,
                        {"INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (1, 'MANAGER', 'Actif')",
                         "INSERT INTO HOME (NOM, ANNEE) VALUES ('AGENCE', '2018')",
                         "INSERT INTO VEHICULE (ID_VEHICULE, MODEL, KILOMETRAGE, DATE_F_ASSUR) "
                         "VALUES (1, 'Clio', 80000, DATE '2018-06-30')",
                         "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, NBRE_JOUR, TARIF, "
                         "MONTANT_HT, ID_USER) VALUES (1, '0001', 1, 1, 3, 4000, 12000.00, 1)"});
        MessageSpy spy;
        // Declared outside the block so that it outlives the first session and can be compared
        // with the second.
        QStringList first;
        {
            // The inner block ends this session, and with it the connection, before the second
            // start opens the same file.
            auto ctx = startIn(dir.path());
            QVERIFY(ctx->Data.isConnected());
            // The payment and state columns come with later groups, so this select would fail on a
            // file that had not been upgraded.
            fb::ResultSet loc = ctx->Data.select("SELECT MODE, RESTITUER, REGLER, MONTANT_TTC FROM LOCATION");
            QCOMPARE(loc.value(0, "MODE").toInt(), 1);
            QCOMPARE(loc.value(0, "RESTITUER").toInt(), 1);
            QCOMPARE(loc.value(0, "REGLER").toInt(), 1);
            QCOMPARE(loc.value(0, "MONTANT_TTC").toMoney(), Money::fromInt(12000));
            fb::ResultSet veh = ctx->Data.select("SELECT CHAINE, ALERT_ASSURANCE, CACHER FROM VEHICULE");
            QCOMPARE(veh.value(0, "CHAINE").toMoney(), Money::fromInt(80000));
            QCOMPARE(veh.value(0, "ALERT_ASSURANCE").toDate(), QDate(2018, 6, 15));
            QCOMPARE(veh.value(0, "CACHER").toInt(), 0);
            first = dump(ctx->Data);
            checkNamedColumns(ctx->Data);
            if (QTest::currentTestFailed()) return;
        }
        auto again = startIn(dir.path()); // the next start changes nothing
        QCOMPARE(dump(again->Data), first);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // A backup made by the first release, restored today: taken as one of ours, and the
    // database it gives is brought up to the current schema like a file found at start-up.
    void restoreBringsAnOldBackupUpToDate()
    {
        FreshHome home;
        checkNamedColumns(home.ctx.Data);
        if (QTest::currentTestFailed()) return;
        // Taken from a fresh file as the reference. The lists are left unsorted, so the restored
        // tables must match in column order as well as in names.
        const QStringList current = columnsOf(home.ctx.Data, "LOCATION") + columnsOf(home.ctx.Data, "VEHICULE");
        QTemporaryDir dir;
        const QString old = dir.filePath("ancienne.FDB");
        // Wilaya 500 is a marker: finding it after the restore shows that the data came from this
        // backup.
        makeOldDatabase(old, 0,
                        {"INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (1, 'MANAGER', 'Actif')",
                         "INSERT INTO HOME (NOM, ANNEE) VALUES ('AGENCE', '" + home.ctx.rt.CurrentYear + "')",
                         "INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (500, 'ANCIENNE')"});
        const QString backupFile = dir.filePath("ancienne.Fbk");
        const QString gbakPath = gbak::locate(QString());
        // gbak reads the file through a connection of its own, so it sees the rows because
        // makeOldDatabase has committed them.
        QVERIFY(gbak::run({gbakPath, {"-b", old, backupFile}, {}, {}, {}, {}}).succeeded());

        MessageSpy spy;
        home.ctx.rt.CurrentUser = "MANAGER";
        const backups::Result r = backups::restore(home.ctx, gbakPath, backupFile, nullptr);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The query goes through the same context as before, so restore must leave it attached to
        // the restored database.
        QCOMPARE(home.ctx.Data.select("SELECT WILAYA FROM WILAYA WHERE ID_WILAYA = 500").rows[0][0].toString(),
                 QStringLiteral("ANCIENNE"));
        QCOMPARE(columnsOf(home.ctx.Data, "LOCATION") + columnsOf(home.ctx.Data, "VEHICULE"), current);
    }

    // A step that the database refuses ends its own group, but not the groups after it. Steps
    // placed behind one that may be refused are therefore lost with it.
    void groupEndsAtItsFirstRefusal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("BASE_2020.FDB");
        // SOCIETE is added beforehand, so the upgrade step that adds it is refused as a duplicate.
        // The type name is quoted because it contains a space.
        makeOldDatabase(path, 0, {"ALTER TABLE VEHICULE ADD SOCIETE \"SMALL CHAR\""});
        MessageSpy spy;
        AppContext ctx;
        ctx.Data.attach({path, {}, {}});
        UpgradeSchema(ctx);
        const QStringList vehicle = columnsOf(ctx.Data, "VEHICULE");
        QVERIFY(vehicle.contains("SOCIETE"));
        // These columns belong to steps that come after SOCIETE in the same group.
        for (const char* skipped : {"POLICE", "CONTROLE", "KM_AUTORISE"})
            QVERIFY(!vehicle.contains(skipped));
        QVERIFY(vehicle.contains("PRIX_KMP")); // later groups still ran
        QVERIFY(columnsOf(ctx.Data, "LOCATION").contains("REGLER"));
        // An empty list would mean that the table was never created.
        QVERIFY(!columnsOf(ctx.Data, "PROFORMA").isEmpty());
        // The refusal is passed over without a message to the user.
        QVERIFY(spy.shown.empty());
    }

    // Keys were SMALLINT: a file at the last of them, with rows, is widened in place; its rows and
    // generators stay, and customer and vehicle 40 000 are then taken (and the vehicle key still
    // refuses a double).
    void keysWidenPast32767()
    {
        // The body stands in a function of its own so that a database error escaping from it is
        // caught here and reported with its text as a test failure.
        try {
            widenKeysBody();
        } catch (const fb::FbError& e) {
            QFAIL(qPrintable(e.text()));
        }
    }
};

// Supplies main(). The .moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TstUpgrade)
#include "tst_upgrade.moc"
