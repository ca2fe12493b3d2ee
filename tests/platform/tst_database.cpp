#include "core/Columns.h"
#include "core/Schema.h"
#include "platform/fb/Database.h"
#include "platform/fb/Events.h"
#include "platform/fb/ResultModel.h"
#include "platform/fb/Watchdog.h"
#include "support/TestSupport.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using fb::Value;

class TstDatabase : public QObject {
    Q_OBJECT

    static qint64 count(fb::Database& db, const QString& table)
    {
        return db.select("SELECT COUNT(*) FROM " + table).rows[0][0].toInt();
    }

private slots:
    void readCommittedAcrossConnections()
    {
        FreshHome home;
        fb::Database& first = home.ctx.Data;
        QCOMPARE(count(first, "WILAYA"), 0); // the first connection's transaction is now open

        fb::Database second;
        second.attach(home.ctx.connectParams(home.dbPath()));
        second.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        QCOMPARE(count(first, "WILAYA"), 0); // not committed yet
        second.commit();

        QCOMPARE(count(first, "WILAYA"), 1); // seen without any commit of the first connection
    }

    // A list's reader keeps its cursor whatever else runs on its attachment meanwhile: a schema
    // statement (which drops the kept statements), more statements than the kept ones hold, a
    // second reader and a select of the same text. Each reads to its end and closes cleanly.
    void aReaderOutlivesWhatRunsBesideIt()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        for (int i = 1; i <= 50; ++i)
            db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :N)",
                       {{"ID", i}, {"N", QString::number(i)}});
        db.commit();
        const QString sql = "SELECT ID_WILAYA, WILAYA FROM WILAYA ORDER BY ID_WILAYA";
        auto first = db.openReader(sql);
        fb::Rows rows;
        QVERIFY(first->read(rows, 10));
        // The same text again, while the first cursor is open.
        auto second = db.openReader(sql);
        fb::Rows other;
        QVERIFY(second->read(other, 5));
        QCOMPARE(db.select(sql).rowCount(), 50);
        // A change of schema on the attachment, then more texts than are kept.
        db.execute("CREATE TABLE ESSAI (N INTEGER)");
        db.commit();
        for (int i = 0; i < 65; ++i)
            db.select(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(i));
        QVERIFY(!first->read(rows, 1000));
        QCOMPARE(int(rows.size()), 50);
        QVERIFY(!second->read(other, 1000));
        QCOMPARE(int(other.size()), 50);
        first.reset();
        second.reset();
        // Opened and given up half-way, again and again: the kept statement comes back each time.
        for (int i = 0; i < 3; ++i) {
            auto again = db.openReader(sql);
            fb::Rows some;
            QVERIFY(again->read(some, 3));
        }
        QCOMPARE(db.select(sql).rowCount(), 50);
    }

    // The stall watchdog and the call it watches agree on which came first: a call still running
    // at its time-out is cut once and told so, after the cut is over; a call that has returned is
    // never cut; and whatever the timing, a call is told "cut" exactly when it was.
    void theWatchdogCutsOnlyACallStillRunning()
    {
        using namespace std::chrono_literals;
        std::atomic<int> cuts{0};
        std::atomic<bool> cutOver{false};
        {
            fb::StallWatch watch(
                [&] {
                    ++cuts;
                    std::this_thread::sleep_for(100ms);
                    cutOver = true;
                },
                20);
            std::this_thread::sleep_for(60ms); // the call hangs past its time
            QVERIFY(watch.finished());
            QVERIFY(cutOver); // its connection stayed in use until the cut was over
            QVERIFY(watch.finished());
        }
        QCOMPARE(cuts.load(), 1);

        {
            fb::StallWatch watch([&] { ++cuts; }, 20);
            QVERIFY(!watch.finished()); // returned in time
            std::this_thread::sleep_for(60ms);
        }
        QCOMPARE(cuts.load(), 1);

        // Calls ending about when their time runs out.
        int told = 0;
        cuts = 0;
        for (int i = 0; i < 300; ++i) {
            fb::StallWatch watch([&] { ++cuts; }, 1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500 + 30 * i);
            while (std::chrono::steady_clock::now() < until) {
            }
            told += watch.finished() ? 1 : 0;
        }
        QCOMPARE(told, cuts.load());
        QVERIFY(told > 0 && told < 300); // both outcomes were met
    }

    // The program names the columns it reads: its kept statement of a table gives the same
    // columns and values after another workstation has added one, and a statement naming the new
    // column, prepared afterwards, reads it.
    void aKeptStatementAfterAnotherAttachmentChangesItsTable()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (31, 'ORAN')");
        db.commit();
        const QString sql = "SELECT " + columns::of("WILAYA") + " FROM WILAYA";
        QCOMPARE(db.select(sql).columns.size(), size_t(2));

        fb::Database other;
        other.attach(home.ctx.connectParams(home.dbPath()));
        other.execute("ALTER TABLE WILAYA ADD CODE_POSTAL INTEGER");
        other.commit();
        other.execute("UPDATE WILAYA SET CODE_POSTAL = 31000");
        other.commit();

        const fb::ResultSet again = db.select(sql);
        QCOMPARE(again.columns.size(), size_t(2));
        QCOMPARE(again.value(0, "WILAYA").toString(), QStringLiteral("ORAN"));
        QCOMPARE(again.value(0, "ID_WILAYA").toInt(), 31);
        QCOMPARE(db.select("SELECT CODE_POSTAL FROM WILAYA").rows[0][0].toInt(), 31000);
    }

    // The first news of the events only tells the counts so far: it is the starting point, not a
    // change (a list would otherwise read itself again just after opening). A commit afterwards is
    // told, once.
    void theEventsFirstNewsIsNoChange()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        // Posted before anyone listens: counted, never told as a change.
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        for (int i = 1; i <= 2; ++i) {
            db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (:ID, "
                       "'DUPONT', 'RUE', 1, 1)",
                       {{"ID", i}});
            QVERIFY(home.ctx.CommitChanges());
        }
        fb::EventWatch watch({changeEvent("CLIENT"), changeEvent("VEHICULE")});
        QStringList told;
        connect(&watch, &fb::EventWatch::posted, this, [&](const QStringList& names) { told << names; });
        QVERIFY2(watch.listen(db), qPrintable(watch.lastError()));
        QTest::qWait(500);
        QVERIFY2(told.isEmpty(), qPrintable(told.join(", ")));

        fb::Database other;
        other.attach(home.ctx.connectParams(home.dbPath()));
        other.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, CACHER) VALUES (1, 'RENAULT', 'CLIO', 0)");
        other.commit();
        QTRY_COMPARE(told, QStringList{changeEvent("VEHICULE")});

        // Listening again after a reconnection: what was posted while away cannot be counted (the
        // counts start again with the connection), so every name is told once.
        told.clear();
        watch.stop();
        other.execute("UPDATE CLIENT SET NOM_CLIENT = 'KACI' WHERE ID_CLIENT = 1");
        other.commit();
        db.reattach();
        QVERIFY2(watch.listen(db), qPrintable(watch.lastError()));
        QTRY_COMPARE(told, (QStringList{changeEvent("CLIENT"), changeEvent("VEHICULE")}));
    }

    void onlyTransactionsWithWritesStayOpen()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        count(db, "WILAYA");
        QVERIFY(!db.inTransaction()); // a read holds nothing open while the workstation is idle
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        count(db, "WILAYA");
        QVERIFY(db.inTransaction()); // a write waits for its commit, reads in between included
        db.rollback();
        QCOMPARE(count(db, "WILAYA"), 0);
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Value>("id");
        QTest::addColumn<Value>("text");
        QTest::addColumn<QString>("error");
        const QString users = "INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (:ID, :TEXT, 'Actif')";
        const QString small = "INSERT INTO PETIT (N, T) VALUES (:ID, :TEXT)"; // a SMALLINT column
        QTest::newRow("generator value past SMALLINT") << small << Value(32768) << Value("X") << "valeur 32768 dépasse";
        QTest::newRow("40000 into SMALLINT") << small << Value(40000) << Value("X") << "40000";
        QTest::newRow("negative past SMALLINT") << small << Value(-32769) << Value("X") << "-32769";
        QTest::newRow("31 characters into SMALL CHAR") << users << Value(5) << Value(QString(31, 'A')) << "truncation";
        QTest::newRow("31 accented characters") << users << Value(5) << Value(QString(31, QChar(0xE9))) << "truncation";
        QTest::newRow("text into SMALLINT") << small << Value("douze") << Value("X") << "pas un nombre";
        QTest::newRow("decimal text into SMALLINT") << small << Value("7.6") << Value("X") << "pas un nombre entier";
        QTest::newRow("double into SMALLINT") << small << Value(7.6) << Value("X") << "pas un nombre entier";
        QTest::newRow("amount with cents into INTEGER")
            << users << Value(Money::parse("5.5").value()) << Value("X") << "valeur 5.5 n'est pas un nombre entier";
        const QString vehicle = "INSERT INTO VEHICULE (ID_VEHICULE, MODEL, TARIF) VALUES (:ID, 'M', :TEXT)";
        QTest::newRow("three decimals into CURRENCY")
            << vehicle << Value(1) << Value(Money::parse("10.005").value()) << "décimale";
        QTest::newRow("double into CURRENCY") << vehicle << Value(1) << Value(10.005) << "décimale";
        QTest::newRow("text into CURRENCY") << vehicle << Value(1) << Value("10.005") << "décimale";
        QTest::newRow("text bound to a DATE")
            << "INSERT INTO VEHICULE (ID_VEHICULE, MODEL, DATE_F_ASSUR) VALUES (:ID, 'M', :TEXT)" << Value(1)
            << Value("01/02/2026") << "texte";
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, sql);
        QFETCH(Value, id);
        QFETCH(Value, text);
        QFETCH(QString, error);
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("CREATE TABLE PETIT (N SMALLINT, T VARCHAR(30))");
        db.commit();
        const qint64 users = count(db, "USERS"), vehicles = count(db, "VEHICULE");
        try {
            db.execute(sql, {{"ID", id}, {"TEXT", text}});
            QFAIL("the statement was accepted");
        } catch (const fb::FbError& e) {
            QVERIFY2(e.text().contains(error, Qt::CaseInsensitive), qPrintable(e.text()));
        }
        db.commit();
        QCOMPARE(count(db, "USERS"), users);
        QCOMPARE(count(db, "VEHICULE"), vehicles);
        QCOMPARE(count(db, "PETIT"), 0);
    }

    // The keys are INTEGER: a generator past 32 767 keys its row.
    void generatorPastSmallintKeysARow()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("SET GENERATOR GENERATOR_ID_WILAYA TO 32767");
        db.commit();
        const qint64 key = db.nextValue("GENERATOR_ID_WILAYA");
        QCOMPARE(key, 32768);
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, 'X')", {{"ID", key}});
        db.commit();
        QCOMPARE(db.select("SELECT ID_WILAYA FROM WILAYA").rows[0][0].toInt(), 32768);
    }

    void valuesRoundTrip()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        QByteArray photo("\x89PNG\0\r\n\x1a\0\xff", 10);
        photo += QByteArray(100000, '\x7f'); // several blob segments
        const QString name = QStringLiteral("Peugeot 208 « Élodie » ç");
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MODEL, KILOMETRAGE, DATE_F_ASSUR, PHOTO, MARQUE, TARIF) "
                   "VALUES (:ID, :MODEL, :KM, :FIN, :PHOTO, :MARQUE, :TARIF)",
                   {{"ID", 7},
                    {"MODEL", name},
                    {"KM", Money::parse("123456.78").value()},
                    {"FIN", QDate(2026, 2, 28)},
                    {"PHOTO", Value::blob(photo)},
                    {"MARQUE", Value()},
                    {"TARIF", Money::parse("9999999999999.99").value()}});
        db.execute("INSERT INTO RESERVATION (ID_RESERVATION, ID_CLIENT, ID_VEHICULE, HEURE_DEPART, ID_USER) "
                   "VALUES (1, 1, 7, :H, 1)",
                   {{"H", QTime(8, 30, 15)}});
        db.execute("INSERT INTO TIERS (ID_TIERS, ADRESSE, ID_USER) VALUES (1, :A, 1)",
                   {{"A", QStringLiteral("Rue d'Alger")}});
        db.commit();

        fb::ResultSet v = db.select("SELECT * FROM VEHICULE WHERE ID_VEHICULE = :ID AND MODEL = :MODEL",
                                    {{"ID", 7}, {"MODEL", name}});
        QCOMPARE(v.rowCount(), 1);
        QCOMPARE(v.value(0, "ID_VEHICULE").toInt(), 7);
        QCOMPARE(v.value(0, "MODEL").toString(), name);
        QCOMPARE(v.value(0, "KILOMETRAGE").toMoney(), Money::parse("123456.78").value());
        QCOMPARE(v.value(0, "KILOMETRAGE").toString(), QStringLiteral("123 456.78"));
        QCOMPARE(v.value(0, "TARIF").toMoney().toPlainString(), QStringLiteral("9999999999999.99"));
        QCOMPARE(v.value(0, "DATE_F_ASSUR").toDate(), QDate(2026, 2, 28));
        QCOMPARE(v.value(0, "DATE_F_ASSUR").toString(), QStringLiteral("28/02/2026"));
        QCOMPARE(v.value(0, "PHOTO").toBytes(), photo);
        QVERIFY(v.value(0, "MARQUE").isNull());
        const fb::Column& model = v.columns[size_t(v.columnIndex("MODEL"))];
        QCOMPARE(model.type, fb::Column::Type::Text);
        QCOMPARE(model.length, 30);
        QCOMPARE(v.columns[size_t(v.columnIndex("TARIF"))].type, fb::Column::Type::Decimal);

        QCOMPARE(db.select("SELECT HEURE_DEPART FROM RESERVATION").rows[0][0].toTime(), QTime(8, 30, 15));
        const QString address = db.select("SELECT ADRESSE FROM TIERS").rows[0][0].toString();
        QCOMPARE(address.size(), 100); // CHAR(100) comes back blank-padded
        QVERIFY(address.startsWith(QStringLiteral("Rue d'Alger ")));
    }

    // Rows are held as bytes and read back as values: every kind, integers at each width's limits.
    void rowsHoldEveryKind()
    {
        const QDateTime stamp(QDate(2026, 2, 28), QTime(23, 59, 59, 999));
        const std::vector<Value> values{Value(),
                                        Value(qint64(127)),
                                        Value(qint64(-128)),
                                        Value(qint64(128)),
                                        Value(qint64(-32769)),
                                        Value(qint64(2147483648LL)),
                                        Value(std::numeric_limits<qint64>::min()),
                                        Value(fb::Decimal{-123456789012345LL, -4}),
                                        Value(1.5e-300),
                                        Value(QString()),
                                        Value(QStringLiteral("Élodie « ç » 🚗") + QString(200, QLatin1Char('x'))),
                                        Value(QDate(1, 1, 1)),
                                        Value(QTime(0, 0, 0, 1)),
                                        Value(stamp),
                                        Value::blob(QByteArray("\0\xff", 2)),
                                        Value(true),
                                        Value(false)};
        fb::Rows rows;
        rows.push_back(values);
        rows.push_back({Value(1)}); // rows need not be alike
        fb::Rows copy;
        copy.appendFrom(rows, 0);
        for (const fb::Rows* r : {&rows, &copy}) {
            QCOMPARE((*r)[0].size(), values.size());
            for (size_t c = 0; c < values.size(); ++c)
                QVERIFY2((*r)[0][c] == values[c], qPrintable(QString::number(c)));
        }
        QCOMPARE(rows[1].size(), size_t(1));
        QVERIFY(rows[1][5].isNull()); // past the row's end: no value
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, rows.at(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, rows[1].at(1));

        // Many rows over many blocks, one larger than a block, begun near a block's end.
        for (int i = 0; i < 20000; ++i)
            rows.push_back({Value(i), Value(QString::number(i)), i == 7000 ? Value(QString(200000, 'z')) : Value()});
        fb::Rows moved = std::move(rows);
        rows.push_back({Value(-1)}); // a set moved from is empty and usable
        QCOMPARE(rows.size(), size_t(1));
        const fb::Rows copied = moved;
        moved.clear();
        QCOMPARE(copied.size(), size_t(20002));
        QCOMPARE(copied[0].values(), values);
        for (int i = 0; i < 20000; ++i)
            QVERIFY(copied[size_t(i) + 2][1] == Value(QString::number(i)));
        QCOMPARE(copied[7002][2].toString().size(), 200000);

        // Sets put one after the other: a large one hands its blocks over, a small one is copied;
        // rows written afterwards go on after both, and the sets given away are left empty.
        fb::Rows joined;
        joined.push_back({Value(QStringLiteral("premier"))});
        fb::Rows large = copied, small;
        small.push_back({Value(42), Value(QStringLiteral("petit"))});
        joined.append(std::move(large));
        joined.append(std::move(small));
        for (int i = 0; i < 5000; ++i)
            joined.push_back({Value(QString(30, QLatin1Char('a' + i % 26)))});
        QVERIFY(large.empty() && small.empty());
        QCOMPARE(joined.size(), size_t(1 + 20002 + 1 + 5000));
        QCOMPARE(joined[0][0].toString(), QStringLiteral("premier"));
        QCOMPARE(joined[1].values(), values);
        QVERIFY(joined[3 + 1234][1] == Value(QStringLiteral("1234")));
        QCOMPARE(joined[20003][1].toString(), QStringLiteral("petit"));
        for (int i = 0; i < 5000; ++i)
            QVERIFY(joined[20004 + size_t(i)][0] == Value(QString(30, QLatin1Char('a' + i % 26))));
        QCOMPARE(copied.size(), size_t(20002)); // the copy handed over was its own

        // The same kinds as the database sends them.
        FreshHome home;
        const fb::ResultSet rs = home.ctx.Data.select(
            "SELECT CAST('2026-02-28 23:59:59.999' AS TIMESTAMP), TRUE, CAST(-9223372036854775808 AS BIGINT), "
            "-32769, CAST(1.5 AS DOUBLE PRECISION), CAST(-0.05 AS NUMERIC(18,4)), CAST(NULL AS DATE) FROM "
            "RDB$DATABASE");
        QCOMPARE(rs.rows[0].values(),
                 std::vector<Value>({Value(stamp), Value(true), Value(std::numeric_limits<qint64>::min()),
                                     Value(qint64(-32769)), Value(1.5), Value(fb::Decimal{-500, -4}), Value()}));
    }

    void exactTextsAndDoublesBindExactly()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MODEL, TARIF, KILOMETRAGE) VALUES (:ID, 'M', :T, :K)",
                   {{"ID", 7.0}, {"T", " 12.50 "}, {"K", 0.1}});
        fb::ResultSet rs = db.select("SELECT ID_VEHICULE, TARIF, KILOMETRAGE FROM VEHICULE");
        QCOMPARE(rs.value(0, "ID_VEHICULE").toInt(), 7);
        QCOMPARE(rs.value(0, "TARIF").toMoney(), *Money::parse("12.5"));
        QCOMPARE(rs.value(0, "KILOMETRAGE").toMoney(), *Money::parse("0.1"));
    }

    void moneySumsAreExact()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        Money expected;
        for (int i = 1; i <= 300; ++i) {
            const Money amount = Money::fromUnits(i * 1100 + 100); // 0.12, 0.23, ... (cents only)
            expected += amount;
            db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, MONTANT, ID_USER) "
                       "VALUES (:ID, 1, 1, :M, 1)",
                       {{"ID", i}, {"M", amount}});
        }
        db.commit();
        fb::ResultSet rs = db.select("SELECT SUM(MONTANT) AS TOTAL FROM DEPENSE");
        QCOMPARE(rs.value(0, "TOTAL").toMoney(), expected);
        QCOMPARE(rs.value(0, "TOTAL").toMoney().toPlainString(), expected.toPlainString());
    }

    void parametersAndRollback()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :N)", {{"ID", 1}, {"N", "ALGER"}});
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :N)", {{"ID", 2}, {"N", "ORAN"}});
        // The same name twice, a colon in a literal, and a search text that is SQL: it stays a value.
        fb::ResultSet rs = db.select("SELECT WILAYA || ':X' AS W FROM WILAYA WHERE WILAYA = :N OR ID_WILAYA = :N2 "
                                     "OR WILAYA = :N ORDER BY ID_WILAYA",
                                     {{"N", "ORAN"}, {"N2", 0}});
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.value(0, "W").toString(), QStringLiteral("ORAN:X"));
        QCOMPARE(db.select("SELECT COUNT(*) FROM WILAYA WHERE WILAYA = :N", {{"N", "' OR 1=1 --"}}).rows[0][0].toInt(),
                 0);
        QVERIFY_THROWS_EXCEPTION(fb::FbError, db.select("SELECT * FROM WILAYA WHERE ID_WILAYA = :MISSING"));

        db.rollback(); // both inserts go
        QCOMPARE(count(db, "WILAYA"), 0);
    }

    void modelShowsNamesAndFormats()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MODEL, TARIF, DATE_F_ASSUR) VALUES (1, 'Clio', 4500, :D)",
                   {{"D", QDate(2026, 12, 31)}});
        fb::ResultModel model;
        model.setResult(db.select("SELECT ID_VEHICULE, MODEL, TARIF AS \"Tarif\", DATE_F_ASSUR FROM VEHICULE"));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tarif"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Clio"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("4 500.00"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("31/12/2026"));
    }
};

QTEST_MAIN(TstDatabase)
#include "tst_database.moc"
