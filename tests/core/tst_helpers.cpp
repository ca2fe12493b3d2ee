/*
 * Checks the small text and value helpers of the core: numbers and amounts spelled out in French
 * and Arabic, left padding, number and name tests, typed dates, the login delay and the version
 * strings. Most checks come in pairs: Qt Test runs the slot ending in _data first to fill a table,
 * then runs the slot of the same base name once per row, which fetches the columns and compares
 * one result. The remaining slots have no table and make their checks directly. No slot keeps
 * state for another, so each can be run alone.
 */
#include "core/ArabicWords.h"
#include "core/Helpers.h"
#include "core/Login.h"
#include "platform/Formats.h"

#include <QCoreApplication>
#include <QTest>

class TstHelpers : public QObject {
    Q_OBJECT
private slots:
    void numberToWords_data()
    {
        // The column names and types here are matched by QFETCH at run time, not by the compiler:
        // renaming or retyping one side alone makes the test fail when it runs.
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("words");
        const std::pair<qint64, const char*> table[] = {
            {1, "Un"},
            {10, "Dix"},
            {11, "Onze"},
            {17, "Dix Sept"},
            {21, "Vingt et Un"},
            {70, "Soixante Dix"},
            {71, "Soixante et Onze"},
            {77, "Soixante Dix Sept"},
            {80, "Quatre-Vingts"},
            {81, "Quatre-Vingt Un"},
            {91, "Quatre-Vingt Onze"},
            {99, "Quatre-Vingt Dix Neuf"},
            {100, "Cent"},
            {200, "Deux Cents"},
            {201, "Deux Cent Un"},
            {1000, "Mille"},
            {1001, "Mille Un"},
            {2000, "Deux Mille"},
            {80000, "Quatre-Vingt Mille"},
            {200000, "Deux Cent Mille"},
            {1000000, "Un Million"},
            {1500000, "Un Million Cinq Cent Mille"},
            {2000000, "Deux Millions"},
            {2001000, "Deux Millions Mille"},
            // "Vingt" and "Cent" plural before Millions and Milliards, never before Mille.
            {80000000, "Quatre-Vingts Millions"},
            {200000000, "Deux Cents Millions"},
            {280000000, "Deux Cent Quatre-Vingts Millions"},
            {400000000000LL, "Quatre Cents Milliards"},
            {80080000, "Quatre-Vingts Millions Quatre-Vingt Mille"},
            {-5, "moins Cinq"},
            {0, " zéro"},
            {2147483647, "Deux Milliards Cent Quarante Sept Millions Quatre Cent Quatre-Vingt Trois Mille Six Cent "
                         "Quarante Sept"},
            {-2147483647, "moins Deux Milliards Cent Quarante Sept Millions Quatre Cent Quatre-Vingt Trois Mille Six "
                          "Cent Quarante Sept"},
        };
        // The row is named after its number, so a failure reports for example
        // numberToWords(80000). The %lld needs a 64-bit argument, and fromUtf8 keeps the accent of
        // "zéro" whatever the default conversion.
        for (const auto& [n, w] : table)
            QTest::addRow("%lld", n) << n << QString::fromUtf8(w);
    }
    void numberToWords()
    {
        QFETCH(qint64, number);
        QFETCH(QString, words);
        // The comparison is exact, spaces and capitals included: zero is expected with a leading
        // space and "moins" in lower case before a negative number.
        QCOMPARE(NumberToWords(number), words);
    }

    void amountsBeyondThe32BitRange()
    {
        // One more than the largest 32-bit signed value, so a parameter or an intermediate
        // narrowed to 32 bits would show up here as a wrong or negative text.
        QCOMPARE(NumberToWords(2147483648LL), QStringLiteral("Deux Milliards Cent Quarante Sept Millions Quatre Cent "
                                                             "Quatre-Vingt Trois Mille Six Cent Quarante Huit"));
        QCOMPARE(NumberToWords(9999999999999LL),
                 QStringLiteral(
                     "Neuf Billions Neuf Cent Quatre-Vingt Dix Neuf Milliards Neuf Cent Quatre-Vingt Dix Neuf Millions "
                     "Neuf Cent Quatre-Vingt Dix Neuf Mille Neuf Cent Quatre-Vingt Dix Neuf"));
        // The smallest 64-bit value has no positive counterpart in the same type, so plain
        // negation would overflow. Only a non-empty result is required; the wording is left open.
        QVERIFY(!NumberToWords(std::numeric_limits<qint64>::min()).isEmpty());
    }

    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("cents") << "30000.32"
                               << "Trente Mille Dinars et 32 Cts.";
        // A whole amount has no centimes part at all, yet the space before the final point stays.
        QTest::newRow("whole") << "30000.00"
                               << "Trente Mille Dinars .";
        // Centimes are written as two digits, not in words, so 1.05 gives "05" and not "5".
        // "Dinars" keeps its plural even after "Un".
        QTest::newRow("five cents") << "1.05"
                                    << "Un Dinars et 05 Cts.";
        QTest::newRow("beyond 32 bits") << "2147483648.10"
                                        << "Deux Milliards Cent Quarante Sept Millions Quatre Cent "
                                           "Quatre-Vingt Trois Mille Six Cent Quarante Huit Dinars et 10 Cts.";
    }
    void amountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        // The parse result is dereferenced unchecked, so an amount added to the table must be one
        // that Money::parse accepts.
        QCOMPARE(AmountInWords(*Money::parse(amount)), words);
    }

    // Worked by hand from the rules of the Arabic numerals, not from the code: the unit before the
    // ten, the dual and plural of the counted thousands and millions, a dual hundred in construct.
    void arabicNumberInWords_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("words");
        // The form of the thousands follows the last two digits of their count: 3000 and 103000
        // both take the plural because the count ends in 3, while 11000 and 25000 take the
        // singular with its accusative ending.
        const std::vector<std::pair<qint64, const char*>> table = {
            {0, "صفر"},
            {1, "واحد"},
            {2, "اثنان"},
            {3, "ثلاثة"},
            {10, "عشرة"},
            {11, "أحد عشر"},
            {12, "اثنا عشر"},
            {19, "تسعة عشر"},
            {20, "عشرون"},
            {21, "واحد وعشرون"},
            {99, "تسعة وتسعون"},
            {100, "مائة"},
            {101, "مائة وواحد"},
            {200, "مائتان"},
            {305, "ثلاثمائة وخمسة"},
            {999, "تسعمائة وتسعة وتسعون"},
            {1000, "ألف"},
            {1001, "ألف وواحد"},
            {1250, "ألف ومائتان وخمسون"},
            {2000, "ألفان"},
            {3000, "ثلاثة آلاف"},
            {10000, "عشرة آلاف"},
            {11000, "أحد عشر ألفا"},
            {25000, "خمسة وعشرون ألفا"},
            {100000, "مائة ألف"},
            {200000, "مائتا ألف"},
            {103000, "مائة وثلاثة آلاف"},
            {1000000, "مليون"},
            {2000000, "مليونان"},
            {5000000, "خمسة ملايين"},
            {15000000, "خمسة عشر مليونا"},
            {1000000000, "مليار"},
            {2147483648LL, "ملياران ومائة وسبعة وأربعون مليونا وأربعمائة وثلاثة وثمانون ألفا وستمائة وثمانية "
                           "وأربعون"},
            {99999999999LL, "تسعة وتسعون مليارا وتسعمائة وتسعة وتسعون مليونا وتسعمائة وتسعة وتسعون ألفا "
                            "وتسعمائة وتسعة وتسعون"},
        };
        for (const auto& [n, w] : table)
            QTest::addRow("%lld", n) << n << QString::fromUtf8(w);
    }
    void arabicNumberInWords()
    {
        QFETCH(qint64, number);
        QFETCH(QString, words);
        QCOMPARE(arabic::numberInWords(number), words);
    }

    void arabicAmountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("whole") << "5000.00" << QStringLiteral("فقط خمسة آلاف دينار جزائري لا غير");
        QTest::newRow("centimes") << "1250.50"
                                  << QStringLiteral("فقط ألف ومائتان وخمسون دينار جزائري وخمسون سنتيم لا غير");
        // Dinars and centimes are spelled as two separate numbers, each followed by its own unit,
        // so .01 is read as one centime. Unlike the French form, the centimes are in words here.
        QTest::newRow("one centime") << "2.01" << QStringLiteral("فقط اثنان دينار جزائري وواحد سنتيم لا غير");
        // 0.999 is rounded to the centime, which carries into the dinars: the result is one dinar
        // with no centimes part, not 99 or 100 centimes.
        QTest::newRow("rounded") << "0.999" << QStringLiteral("فقط واحد دينار جزائري لا غير");
        QTest::newRow("11 digits") << "99999999999.99"
                                   << QStringLiteral("فقط تسعة وتسعون مليارا وتسعمائة وتسعة وتسعون مليونا وتسعمائة "
                                                     "وتسعة وتسعون ألفا وتسعمائة وتسعة وتسعون دينار جزائري وتسعة "
                                                     "وتسعون سنتيم لا غير");
    }
    void arabicAmountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        QCOMPARE(arabic::amountInWords(*Money::parse(amount)), words);
    }

    // The step is 8022047, which gives 536 values across the range. The counter is 64-bit because
    // the last value, 2144311498, plus one step passes the 32-bit maximum; a 32-bit counter would
    // overflow instead of ending the loop.
    void numberToWordsOverTheRange()
    {
        // A sweep over the whole 32-bit range: always words, single-spaced, never empty.
        for (qint64 n = -2147483647; n <= 2147483647; n += 7919 * 1013) {
            const QString w = NumberToWords(qint32(n));
            QVERIFY2(!w.isEmpty() && !w.contains(QLatin1String("  ")), qPrintable(QString::number(n) + ": " + w));
            // Zero is exempt because its expected text begins with a space, as the table of exact
            // words shows.
            if (n != 0) QCOMPARE(w, w.trimmed());
        }
        QVERIFY(!NumberToWords(std::numeric_limits<qint32>::min()).isEmpty()); // outside the range, but no crash
    }

    void padLeft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::newRow("contract") << "7"
                                  << "0" << 4 << "0007";
        QTest::newRow("reservation") << "42"
                                     << "0" << 5 << "00042";
        QTest::newRow("as wide") << "1234"
                                 << "0" << 4 << "1234";
        // A text already wider than the width comes back whole: padding never cuts digits off a
        // number.
        QTest::newRow("wider") << "12345"
                               << "0" << 4 << "12345";
        // The fill is repeated once per missing character, not until the width is reached. "7" is
        // 2 short of 3, so "ab" is added twice and the result is 5 characters long; only a
        // one-character fill gives exactly the width.
        QTest::newRow("fill of two") << "7"
                                     << "ab" << 3 << "abab7";
    }
    void padLeft()
    {
        QFETCH(QString, text);
        QFETCH(QString, fill);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QCOMPARE(PadLeft(text, fill, qint16(width)), padded);
    }

    void isNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("digits") << "0007" << true;
        QTest::newRow("decimal") << "12.5" << true;
        QTest::newRow("negative") << "-3" << true;
        QTest::newRow("point alone") << "." << false;
        // Only the point counts as decimal separator, so a number typed the French way with a
        // comma is refused.
        QTest::newRow("comma") << "12,5" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "A12" << false;
    }
    void isNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(IsNumber(text), number);
    }

    void sameName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case") << "sonelgaz" << "SONELGAZ" << true;
        QTest::newRow("accents") << QString::fromUtf8("Béjaïa") << "BEJAIA" << true;
        QTest::newRow("blanks around") << " ORAN " << "oran" << true;
        // The whole names must match: a common beginning is not enough, and the blank inside a
        // name counts.
        QTest::newRow("another name") << "ORAN" << "ORAN 2" << false;
    }
    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it.
        QCOMPARE(::sameName(a, b), same);
    }

    // Dates as a clerk types them; a wrong one gives nothing (the message shows the form).
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("slashes") << "15/03/1985" << QDate(1985, 3, 15);
        QTest::newRow("digits only") << "15031985" << QDate(1985, 3, 15);
        // Under the Past rule a two-digit year may not land after the reference day, 14 December
        // 2026: 85 would be 2085, so it becomes 1985, while 1/2/26 is already behind and stays in
        // 2026.
        QTest::newRow("short, last century") << "15/3/85" << QDate(1985, 3, 15);
        QTest::newRow("short, this century") << "1/2/26" << QDate(2026, 2, 1);
        QTest::newRow("six digits") << "010226" << QDate(2026, 2, 1);
        QTest::newRow("dots and spaces") << " 15.03.1985 " << QDate(1985, 3, 15);
        QTest::newRow("no such day") << "31/02/1985" << QDate();
        QTest::newRow("month 13") << "15131985" << QDate();
        QTest::newRow("year alone") << "1985" << QDate();
        QTest::newRow("letters") << "15 mars 1985" << QDate();
        // A date near today (rentals, insurance ends): the year nearest this one.
        QTest::newRow("near: next year") << "near 14/12/27" << QDate(2027, 12, 14);
        // From 2026, 2066 is 40 years away and 1966 is 60, so 66 goes forward. In the next row
        // 1980 is nearer than 2080, so 80 goes back.
        QTest::newRow("near: forty years on") << "near 1/1/66" << QDate(2066, 1, 1);
        QTest::newRow("near: long ago") << "near 1/1/80" << QDate(1980, 1, 1);
        // A year typed with four digits is taken as it is, even when another century would be
        // nearer.
        QTest::newRow("near: four digits") << "near 1/1/1927" << QDate(1927, 1, 1);
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // "near " is a marker of this table, not something typed: its 5 characters are cut off
        // before parsing and select the Nearest rule. The reference day is fixed so that the
        // expected years do not shift with the clock.
        const bool near = typed.startsWith("near ");
        const auto parsed = formats::parseTypedDate(near ? typed.mid(5) : typed, QDate(2026, 12, 14),
                                                    near ? formats::TwoDigitYear::Nearest : formats::TwoDigitYear::Past);
        // A refused text yields no value, turned here into a null QDate, which equals the QDate()
        // of the rows that expect nothing.
        QCOMPARE(parsed.value_or(QDate()), date);
    }

    void eachWrongPasswordWaitsLonger()
    {
        // The delay doubles from one second, 2 to the power of failures minus 1, up to a ceiling
        // of 30: 5 failures give 16, and 6 would give 32 but are held at 30. The 40 checks that a
        // large count stays at the ceiling, where an unbounded 32-bit doubling would overflow.
        const std::pair<int, int> delays[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 16}, {6, 30}, {40, 30}};
        for (const auto& [failures, seconds] : delays)
            QCOMPARE(loginDelaySeconds(failures), seconds);
    }

    void versionAndCaption()
    {
        // The version is written out in both expectations, so a new version number means changing
        // the two lines together. The caption starts with the name of this test program.
        QCOMPARE(VersionString(), QStringLiteral("2.0.0.1"));
        QCOMPARE(AppCaption(), QStringLiteral("tst_helpers v. 2.0.0.1"));
        IsInternetConnected(); // reads the routing table only; the answer depends on the machine
    }
};

// Supplies main, which creates the application object and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstHelpers)
#include "tst_helpers.moc"
