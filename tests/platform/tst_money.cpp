/*
 * Pins down the arithmetic of Money, an exact amount with four decimals. Text goes through
 * parse(), which gives no value when the text is refused, and results are compared as text, so a
 * wrong last digit shows. Rounding goes half away from zero, and a result out of range throws
 * MoneyOverflow.
 */
#include "platform/Money.h"

#include <QTest>

class TstMoney : public QObject {
    Q_OBJECT
private slots:
    void parseAndFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("display");
        QTest::newRow("integer") << "1234" << true << "1234.00"
                                 << "1 234.00";
        QTest::newRow("decimals") << "1234567.8" << true << "1234567.80"
                                  << "1 234 567.80";
        QTest::newRow("grouped input") << "1 234.5" << true << "1234.50"
                                       << "1 234.50";
        QTest::newRow("negative") << "-0.05" << true << "-0.05"
                                  << "-0.05";
        // Four decimals are kept, but the plain and display texts show two unless told otherwise.
        QTest::newRow("four decimals") << "0.1234" << true << "0.12"
                                       << "0.12";
        QTest::newRow("largest currency") << "9999999999999.99" << true << "9999999999999.99"
                                          << "9 999 999 999 999.99";
        // A fifth decimal is refused, not rounded away.
        QTest::newRow("five decimals") << "0.12345" << false << ""
                                       << "";
        // The decimal comma is for the number fields to read; parse() knows only the point.
        QTest::newRow("comma") << "12,5" << false << ""
                               << "";
        QTest::newRow("point alone") << "." << false << ""
                                     << "";
        QTest::newRow("text") << "abc" << false << ""
                              << "";
        // No text is no amount here, not zero; parseTypedNumber() does read an empty field as
        // zero.
        QTest::newRow("empty") << "" << false << ""
                               << "";
        // The limit is 2^63 - 1 = 9223372036854775807 counted in ten-thousandths.
        QTest::newRow("largest amount") << "922337203685477.5807" << true << "922337203685477.58"
                                        << "922 337 203 685 477.58";
        QTest::newRow("one past the largest") << "922337203685477.5808" << false << ""
                                              << "";
        QTest::newRow("one past the smallest") << "-922337203685477.5809" << false << ""
                                               << "";
    }
    void parseAndFormat()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        auto m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        // A refused text has no amount to format, and reading an empty optional is undefined.
        if (!valid) return;
        QFETCH(QString, plain);
        QFETCH(QString, display);
        QCOMPARE(m->toPlainString(), plain);
        QCOMPARE(m->toDisplayString(), display);
    }

    void sumsStayExact()
    {
        // 0.10 a million times is exactly 100000.00 (a double drifts).
        Money total;
        const Money dime = *Money::parse("0.10");
        for (int i = 0; i < 1000000; ++i)
            total += dime;
        QCOMPARE(total.toPlainString(), QStringLiteral("100000.00"));
        QCOMPARE(total, Money::fromInt(100000));
    }

    void roundingHalvesAwayFromZero_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("up") << "2.345"
                            << "2.35";
        // Rounds in one step: going through three decimals would make 2.345 of it, then 2.35.
        QTest::newRow("down") << "2.3449"
                              << "2.34";
        QTest::newRow("negative half") << "-2.345"
                                       << "-2.35";
    }
    void roundingHalvesAwayFromZero()
    {
        QFETCH(QString, value);
        QFETCH(QString, rounded);
        QCOMPARE(Money::parse(value)->rounded(2).toPlainString(2), rounded);
    }

    void productsAndDecimals()
    {
        // 17 % of 1234.56 = 209.8752 exactly at four decimals.
        Money ht = *Money::parse("1234.56");
        Money rate = *Money::parse("17");
        // The product is 20987.52 before the division by 100 moves the point; toPlainString(4)
        // shows the decimals the default would hide.
        QCOMPARE((ht * rate / Money::fromInt(100)).toPlainString(4), QStringLiteral("209.8752"));
        // The second argument is a power of ten: 123456 x 10^-2 = 1234.56.
        QCOMPARE(Money::fromDecimal(123456, -2)->toPlainString(), QStringLiteral("1234.56"));
        QVERIFY(!Money::fromDecimal(123456, -6).has_value()); // 0.123456 has six decimals
        QCOMPARE(*Money::parse("12.5")->toDecimal(-2), qint64(1250));
        // The third decimal does not fit a scale of -2, so there is no result instead of a rounded
        // one.
        QVERIFY(!Money::parse("12.345")->toDecimal(-2).has_value());
    }

    void percentRoundsOnce()
    {
        // 1234.57 x 19 / 100 = 234.5683, rounded to 234.57.
        QCOMPARE(Money::parse("1234.57")->percent(Money::fromInt(19)).toPlainString(), QStringLiteral("234.57"));
        QCOMPARE(Money::parse("7500")->percent(Money::fromInt(19)), Money::fromInt(1425));
        // 0.004950 rounds down once; rounding through four decimals (0.0050) would give 0.01.
        QCOMPARE(Money::parse("0.0495")->percent(Money::fromInt(10)), Money());
        // -2.5 x 1 / 100 = -0.025, a half that goes away from zero to -0.03.
        QCOMPARE(Money::parse("-2.5")->percent(Money::fromInt(1)).toPlainString(), QStringLiteral("-0.03"));
    }

    void overflowIsAnErrorNeverAWrappedAmount()
    {
        const Money top = *Money::parse("922337203685477.5807");
        const Money cent = *Money::parse("0.01");
        // 0.01 is a hundred steps of the last decimal, so this passes the limit by far more than
        // one step.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, top + cent);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, -top - cent - cent);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, top * qint64(2));
        // The same product as above through the other overload, an amount times an amount, which
        // has to detect the overflow as well.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, top * Money::fromInt(2));
        // Dividing by 0.01 multiplies by 100, so a division can overflow too.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, top / cent);
        Money sum = top;
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, sum += cent);
        QCOMPARE(sum, top); // a refused sum leaves the amount as it was
    }
};

// Money needs no application object or event loop, so none is created.
QTEST_APPLESS_MAIN(TstMoney)
#include "tst_money.moc"
