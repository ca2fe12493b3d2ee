/*
 * Checks how the fleet functions share contracts out over a period: days, utilisation, money in
 * and extra kilometres for each vehicle. The first test takes the day counting alone; the other
 * two insert vehicles and contracts, commit, and pass the database to fleet::earnings. Its lines
 * then go through asRows, which adds the total, to the printed report and to titled. The current
 * day is an argument of earnings, so these fixed dates give the same results whenever the tests
 * run.
 */
#include "finance/FleetEarnings.h"
#include "platform/report/FrmPreview.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

// June has 30 days, the divisor of the utilisation figures expected below.
const QDate June1(2026, 6, 1), June30(2026, 6, 30);

// Only for literals that are valid amounts: the result of parse is dereferenced without a check.
Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

class TstEarnings : public QObject {
    Q_OBJECT
private slots:
    void daysInsideThePeriod_data()
    {
        QTest::addColumn<QDate>("departure");
        QTest::addColumn<QDate>("ret");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("inside");
        // The day of return is not counted: 10 to 14 June is the 10th, 11th, 12th and 13th, 4
        // days.
        QTest::newRow("wholly inside") << QDate(2026, 6, 10) << QDate(2026, 6, 14) << 4 << 4;
        // Six days from 28 May to 2 June, of which only 1 and 2 June fall inside.
        QTest::newRow("straddling the start") << QDate(2026, 5, 28) << QDate(2026, 6, 3) << 6 << 2;
        // Six days from 28 June to 3 July. The last day of the period counts, so the 28th, 29th
        // and 30th give 3.
        QTest::newRow("straddling the end") << QDate(2026, 6, 28) << QDate(2026, 7, 4) << 6 << 3;
        // Leaving out the day of return would give 0 here; a contract lasts at least one day.
        QTest::newRow("back the same day") << QDate(2026, 6, 5) << QDate(2026, 6, 5) << 1 << 1;
        QTest::newRow("after the period") << QDate(2026, 7, 1) << QDate(2026, 7, 5) << 4 << 0;
        // 31 days of May, 30 of June and 31 of July make 92, cut down to the 30 of June.
        QTest::newRow("over the whole period") << QDate(2026, 5, 1) << QDate(2026, 8, 1) << 92 << 30;
    }
    void daysInsideThePeriod()
    {
        QFETCH(QDate, departure);
        QFETCH(QDate, ret);
        QFETCH(int, total);
        QFETCH(int, inside);
        QCOMPARE(fleet::contractDays(departure, ret), total);
        QCOMPARE(fleet::daysInside(departure, ret, June1, June30), inside);
    }

    void oneLinePerVehicleAndExactTotals()
    {
        FreshHome home;
        auto& db = home.ctx.Data;
        for (auto [id, model] : {std::pair{1, "CLIO"}, std::pair{2, "208"}, std::pair{3, "LOGAN"}})
            db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE) VALUES (:ID, 'M', :MO, :P)",
                       {{"ID", id}, {"MO", model}, {"P", QStringLiteral("P-%1").arg(id)}});
        // Amounts stay as text here and become Money only when bound, so no floating-point value
        // comes between.
        struct C {
            int id, vehicle;
            QDate out, back;
            const char *ttc, *km;
        };
        // Vehicle 1: inside (1 000.00); vehicle 2: straddling the start (2 of 6 days of 600.00,
        // 50 km billed at its return in June) and the end (3 of 6 days of 1 000.00) and one of 3
        // days of 1 000.00 from 30 June (333.33; 30 June counted once); vehicle 3: never rented.
        for (const C& c : {C{1, 1, QDate(2026, 6, 10), QDate(2026, 6, 14), "1000", "0"},
                           C{2, 2, QDate(2026, 5, 28), QDate(2026, 6, 3), "600", "50"},
                           C{3, 2, QDate(2026, 6, 28), QDate(2026, 7, 4), "1000", "20"},
                           C{4, 2, QDate(2026, 6, 30), QDate(2026, 7, 3), "1000", "0"},
                           C{5, 1, QDate(2026, 7, 2), QDate(2026, 7, 3), "999", "0"}})
            db.execute(
                "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER, DATE_DEPART, "
                "DATE_RETOUR, MONTANT_TTC, KM_PLUS, RESTITUER) VALUES (:ID, :ID, 1, :V, 1, :O, :B, :T, :K, 1)",
                {{"ID", c.id}, {"V", c.vehicle}, {"O", c.out}, {"B", c.back}, {"T", money(c.ttc)}, {"K", money(c.km)}});
        QVERIFY(home.ctx.CommitChanges());

        // By 15 July every agreed return is past and every contract is marked as returned, so the
        // current day lengthens none of them.
        const std::vector<fleet::Line> lines = fleet::earnings(db, June1, June30, QDate(2026, 7, 15));
        QCOMPARE(lines.size(), size_t(3));
        struct Expected {
            qint64 vehicle;
            int days, contracts;
            const char *utilisation, *moneyIn, *km;
        };
        // Vehicle 2 earns 600 x 2/6 + 1000 x 3/6 + 1000 x 1/3 = 200 + 500 + 333.33 = 1 033.33. Its
        // days are 1, 2, 28, 29 and 30 June: 5 of 30, or 16.67 %. The 20 kilometres of contract 3
        // are absent because that car comes back in July. Vehicle 1 has 4 days of 30, or 13.33 %,
        // and its July contract adds nothing, not even to the count.
        const Expected expected[] = {
            {2, 5, 3, "16.67", "1033.33", "50"}, {1, 4, 1, "13.33", "1000", "0"}, {3, 0, 0, "0", "0", "0"}};
        // Comparing by position checks the order as well: vehicles 2, 1 and 3, with the money in
        // falling from line to line.
        for (size_t i = 0; i < lines.size(); ++i) {
            const fleet::Line& l = lines[i];
            const Expected& e = expected[i];
            QCOMPARE(l.vehicle, e.vehicle);
            QCOMPARE(l.days, e.days);
            QCOMPARE(l.contracts, e.contracts);
            QCOMPARE(l.utilisation, money(e.utilisation));
            QCOMPARE(l.moneyIn, money(e.moneyIn));
            QCOMPARE(l.extraKm, money(e.km));
        }

        // The total line is the sum of the lines, and the report prints it.
        const fb::ResultSet rows = fleet::asRows(lines);
        // Three vehicles and the total, which is the last row, at index 3. Money 1 033.33 + 1
        // 000.00 + 0 = 2 033.33; days 5 + 4 + 0 = 9; contracts 3 + 1 + 0 = 4.
        QCOMPARE(rows.rowCount(), 4);
        QCOMPARE(rows.value(3, "VEHICULE").toString(), QStringLiteral("Total"));
        QCOMPARE(rows.value(3, "RECETTE").toMoney(), money("2033.33"));
        QCOMPARE(rows.value(3, "JOURS").toInt(), 9);
        QCOMPARE(rows.value(3, "CONTRATS").toInt(), 4);
        const QString printed = printedThroughPreview([&] {
            auto r = fleet::FrmRptRendement(rows, "( Du 01/06/2026 Au 30/06/2026 )");
            previewReport(*r, home.ctx.settings(), nullptr);
        });
        for (const char* text : {"Rendement du parc", "( Du 01/06/2026 Au 30/06/2026 )", "M 208", "1 033.33", "16.67",
                                 "2 033.33", "Total"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
        // The workbook's columns bear the printed titles.
        const fb::ResultSet titled = fleet::titled(rows);
        QCOMPARE(titled.columns[2].name, QStringLiteral("Jours loués"));
        QCOMPARE(titled.columns[5].name, QStringLiteral("Recette TTC"));
    }

    // A day counts once for a vehicle, a car still out is out up to today, and extra kilometres
    // count in the month of the return.
    void daysOutAndKilometresByReturn()
    {
        FreshHome home;
        auto& db = home.ctx.Data;
        for (int id : {1, 2, 3})
            db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE) VALUES (:ID, 'M', :ID, :ID)",
                       {{"ID", id}});
        // The field returned goes into RESTITUER; 0 marks a car that is still out whatever its
        // agreed return date says.
        struct C {
            int id, vehicle;
            QDate out, back;
            int returned;
            const char* km;
        };
        // Vehicle 1: two contracts over the same days (10 to 14 and 12 to 14 June: 4 days, not 6);
        // vehicle 2: out on 30 June, back on 1 July with 40 extra kilometres; vehicle 3: due back
        // on 22 June and still out on the 25th (6 days, not 2).
        for (const C& c : {C{1, 1, QDate(2026, 6, 10), QDate(2026, 6, 14), 1, "0"},
                           C{2, 1, QDate(2026, 6, 12), QDate(2026, 6, 14), 1, "0"},
                           C{3, 2, QDate(2026, 6, 30), QDate(2026, 7, 1), 1, "40"},
                           C{4, 3, QDate(2026, 6, 20), QDate(2026, 6, 22), 0, "0"}})
            db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER, DATE_DEPART, "
                       "DATE_RETOUR, MONTANT_TTC, KM_PLUS, RESTITUER) VALUES (:ID, :ID, 1, :V, 1, :O, :B, 100, :K, :R)",
                       {{"ID", c.id}, {"V", c.vehicle}, {"O", c.out}, {"B", c.back}, {"K", money(c.km)}, {"R", c.returned}});
        QVERIFY(home.ctx.CommitChanges());
        // Finds a line by vehicle, so this test does not depend on the order of the lines. A
        // vehicle that is not there gives a default Line.
        auto line = [](const std::vector<fleet::Line>& lines, qint64 vehicle) {
            for (const fleet::Line& l : lines)
                if (l.vehicle == vehicle) return l;
            return fleet::Line{};
        };
        // With 25 June as the current day, vehicle 3 counts from the 20th to the 25th, the current
        // day included: 6 days. Its agreed return on the 22nd would have given 2.
        const std::vector<fleet::Line> june = fleet::earnings(db, June1, June30, QDate(2026, 6, 25));
        QCOMPARE(line(june, 1).days, 4);
        QCOMPARE(line(june, 1).utilisation, money("13.33"));
        // The two contracts share their days but are still counted as two.
        QCOMPARE(line(june, 1).contracts, 2);
        QCOMPARE(line(june, 3).days, 6);
        QCOMPARE(line(june, 2).extraKm, Money());
        const std::vector<fleet::Line> july = fleet::earnings(db, QDate(2026, 7, 1), QDate(2026, 7, 31), QDate(2026, 7, 5));
        // The only day of this contract is 30 June, yet its kilometres belong to July, where the
        // car came back. A contract with no day in the period can therefore still add to its line.
        QCOMPARE(line(july, 2).extraKm, money("40"));
        QCOMPARE(line(july, 3).days, 5); // still out: 1 to 5 July
    }
};

QTEST_MAIN(TstEarnings)
#include "tst_earnings.moc"
