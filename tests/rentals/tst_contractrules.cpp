/*
 * Checks the money and mileage rules of a contract on plain values, without database or window.
 * Two table-driven tests cover stamp duty and the breakdown of a total; the others fill a
 * ContractValues, change one field, call apply() with the matching Input and look at which other
 * fields followed. The order is always the same: the field is set first, then apply() is told what
 * changed.
 */
#include "rentals/ContractRules.h"

#include <QTest>

using namespace contracts;

namespace {
// The text must be a valid amount, since the result of parse() is dereferenced without a test.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}
} // namespace

class TstContractRules : public QObject {
    Q_OBJECT
private slots:
    void stampDutyByBaseAndMode_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("stamp");
        // Zero and negative bases carry no duty. Below 300 it is a flat 5, then 1 % up to 30 000,
        // 1.5 % up to 100 000 and 2 % beyond, each rate applying to the whole base. The pairs a
        // cent apart pin the limits: 30 000.00 gives 300, 30 000.01 gives 450. 1234.56 gives
        // 12.3456, rounded to 12.35.
        const char* table[][2] = {
            {"0", "0"},          {"-50", "0"},          {"0.01", "5"},         {"250.00", "5"},
            {"299.99", "5"},     {"300.00", "3"},       {"8925", "89.25"},     {"30000.00", "300"},
            {"30000.01", "450"}, {"100000.00", "1500"}, {"100000.01", "2000"}, {"1234.56", "12.35"},
        };
        for (const auto& row : table)
            QTest::newRow(row[0]) << QString(row[0]) << QString(row[1]);
    }
    void stampDutyByBaseAndMode()
    {
        QFETCH(QString, base);
        QFETCH(QString, stamp);
        const Money b = *Money::parse(base);
        QCOMPARE(stampDuty(b, Cash), *Money::parse(stamp));
        for (int mode : {Term, Cheque, Transfer})
            QCOMPARE(stampDuty(b, mode), Money()); // cash payments only
    }

    void amountsAddUpToTheCent_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("tariff");
        QTest::addColumn<QString>("supplement");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected"); // HT, TVA, stamp, TTC
        // Duty is taken on the amount with tax: 7500 + 1425 = 8925, 1 % of which is 89.25.
        QTest::newRow("3 days at 2500 in cash, 19 %")
            << "3"
            << "2500"
            << "0"
            << "19" << int(Cash) << QStringList{"7500", "1425", "89.25", "9014.25"};
        QTest::newRow("1 day at 1234.57, 19 %, on term")
            << "1"
            << "1234.57"
            << "0"
            << "19" << int(Term) << QStringList{"1234.57", "234.57", "0", "1469.14"};
        // Each part is rounded before the sum: tax 234.5683 becomes 234.57, duty on 1469.14
        // becomes 14.69, and the total is 1483.83.
        QTest::newRow("1 day at 1234.57, 19 %, in cash")
            << "1"
            << "1234.57"
            << "0"
            << "19" << int(Cash) << QStringList{"1234.57", "234.57", "14.69", "1483.83"};
        QTest::newRow("a discount") << "2"
                                    << "3000"
                                    << "-500"
                                    << "0" << int(Cash) << QStringList{"5500", "0", "55", "5555"};
        // The rent less the discount is -100 and its tax -19; a negative base bears no duty, so
        // the total stays at -119.
        QTest::newRow("discount past the rent") << "1"
                                                << "100"
                                                << "-200"
                                                << "19" << int(Cash) << QStringList{"-100", "-19", "0", "-119"};
    }
    void amountsAddUpToTheCent()
    {
        QFETCH(QString, days);
        QFETCH(QString, tariff);
        QFETCH(QString, supplement);
        QFETCH(QString, rate);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        const Amounts a =
            amounts(*Money::parse(days), *Money::parse(tariff), *Money::parse(supplement), *Money::parse(rate), mode);
        QCOMPARE(a.ht, *Money::parse(expected[0]));
        QCOMPARE(a.tax, *Money::parse(expected[1]));
        QCOMPARE(a.stamp, *Money::parse(expected[2]));
        QCOMPARE(a.ttc, *Money::parse(expected[3]));
        // Guards the sum itself, whatever figures a new row expects.
        QCOMPARE(a.ttc, a.ht + a.tax + a.stamp);
    }

    void daysDriveAllowanceReturnAndAmounts()
    {
        ContractValues v;
        v.days = v.days1 = m("1");
        v.tariff = m("2500");
        v.taxRate = m("19");
        v.mode = Cash;
        v.departure = QDate(2026, 12, 13);
        v.returnDate = QDate(2026, 12, 14);
        v.kmDeparture = m("12000");
        v.kmPerDay = m("250");
        apply(v, Input::VehicleChosen); // a vehicle at 12 000 km, 250 km a day
        QCOMPARE(v.kmAllowed, m("250"));
        QCOMPARE(v.kmReturn, m("12250"));
        v.days = m("3");
        // Three days change everything that depends on them: 3 × 250 = 750 km allowed, 12 000 +
        // 750 = 12 750 km at return, and 13 + 3 = 16 December.
        apply(v, Input::Days);
        QCOMPARE(v.days1, m("3"));
        QCOMPARE(v.kmAllowed, m("750"));
        QCOMPARE(v.kmReturn, m("12750"));
        QCOMPARE(v.returnDate, QDate(2026, 12, 16));
        QCOMPARE(v.stamp, m("89.25"));
        QCOMPARE(v.ttc, m("9014.25"));
        v.departure = QDate(2026, 12, 20);
        // Moving the departure keeps the three days and shifts the return date with it.
        apply(v, Input::Departure);
        QCOMPARE(v.returnDate, QDate(2026, 12, 23));
    }

    void extraKilometresWaitForTheDoubleClick()
    {
        ContractValues v;
        v.days = v.days1 = m("2");
        v.tariff = m("3000");
        v.kmDeparture = m("10000");
        v.kmPerDay = m("200");
        v.extraKmPrice = m("25.50");
        v.mode = Term;
        apply(v, Input::VehicleChosen);
        apply(v, Input::Tariff);
        const Money before = v.ttc;
        v.kmReturn = m("10520"); // 120 km past the 400 allowed
        apply(v, Input::KmReturn);
        QCOMPARE(v.kmExtra, m("120"));
        QCOMPARE(v.extraKmAmount, m("3060"));
        QCOMPARE(v.ttc, before); // nothing in the totals yet
        // The total rises by exactly 120 × 25.50 = 3060, because no tax rate is set and Term
        // carries no stamp duty.
        apply(v, Input::ExtraKmAmountTaken);
        QCOMPARE(v.supplement, m("3060"));
        QCOMPARE(v.ttc, before + m("3060"));
    }

    void departureMileageAloneRecomputesNothing()
    {
        ContractValues v;
        v.days = v.days1 = m("2");
        v.kmDeparture = m("10000");
        v.kmPerDay = m("200");
        apply(v, Input::VehicleChosen);
        v.kmReturn = m("10700"); // the real mileage, typed at the return
        apply(v, Input::KmReturn);
        const ContractValues before = v;
        // A recalculation would show: the return estimate would become 10 100 + 400 = 10 500, or
        // the extra distance would fall from 300 to 200. The mileage typed at the return must
        // survive this correction.
        v.kmDeparture = m("10100");
        apply(v, Input::KmDeparture);
        QCOMPARE(v.kmReturn, before.kmReturn);
        QCOMPARE(v.kmExtra, before.kmExtra);
        QCOMPARE(v.kmAllowed, before.kmAllowed);
    }
};

// These rules need neither widgets nor an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TstContractRules)
#include "tst_contractrules.moc"
