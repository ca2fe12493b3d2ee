/*
 * Checks how a choice of period becomes two dates, a kind word and an on/off state. The rules are
 * tested first through periods::choose, one table row per case, then through the dialog that
 * applies them to its date fields and to ctx.PeriodKind. Today's date and the database's year are
 * both supplied by the tests, so the results do not depend on the clock.
 */
#include "finance/FrmPeriode.h"
#include "support/TestSupport.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using periods::Choice;

class TstPeriods : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs this with choices() by the _data suffix and runs that slot once per row. Column
    // names and types must match the QFETCH lines there.
    void choices_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::newRow("February of a leap year")
            << int(Choice::CurrentMonth) << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "Mois";
        QTest::newRow("February of another year")
            << int(Choice::CurrentMonth) << QDate(2025, 2, 10) << QDate(2025, 2, 1) << QDate(2025, 2, 28) << "Mois";
        // 2100 divides by 4 but also by 100 and not by 400, so February ends on the 28th.
        QTest::newRow("February 2100, no leap year")
            << int(Choice::CurrentMonth) << QDate(2100, 2, 3) << QDate(2100, 2, 1) << QDate(2100, 2, 28) << "Mois";
        QTest::newRow("a 30-day month") << int(Choice::CurrentMonth) << QDate(2026, 4, 30) << QDate(2026, 4, 1)
                                        << QDate(2026, 4, 30) << "Mois";
        QTest::newRow("today") << int(Choice::Today) << QDate(2026, 3, 1) << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                               << "Jour";
        // The day before 1 March 2026 is 28 February, so both the month and the day change.
        QTest::newRow("yesterday over a month")
            << int(Choice::Yesterday) << QDate(2026, 3, 1) << QDate(2026, 2, 28) << QDate(2026, 2, 28) << "Hièr";
        QTest::newRow("the database's year, not today's")
            << int(Choice::CurrentYear) << QDate(2026, 12, 13) << QDate(2025, 1, 1) << QDate(2025, 12, 31) << "Année";
    }
    void choices()
    {
        QFETCH(int, choice);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        // 2025 is the database's year for every row, yet the 2024 and 2100 rows expect months of
        // their own year: only the year choice uses it. The two dates of 2000 match no expected
        // result, so merely handing them back would fail.
        const auto p = periods::choose(Choice(choice), today, 2025, QDate(2000, 1, 1), QDate(2000, 1, 2));
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
        // Each choice in the table turns the period on. "Totale", which turns it off, is checked
        // in the dialog test.
        QVERIFY(p.on);
        QCOMPARE(p.kind, kind);
    }

    void dialogHandsBackWhatItShows()
    {
        AppContext ctx;
        ctx.rt.CurrentYear = "2025"; // a database of the previous year
        FrmPeriode d(ctx);
        // Fixes the day before any button is clicked; "Jour" must later give exactly this date.
        d.setToday(QDate(2026, 12, 13));
        d.Date1->setDate(QDate(2026, 12, 1)); // the caller's dates
        d.Date2->setDate(QDate(2026, 12, 5));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.RJour->isChecked() && !d.RTotale->isChecked()); // no choice at opening

        d.RTotale->click();
        QVERIFY(!d.Date1->isEnabled() && !d.Date2->isEnabled());
        QCOMPARE(d.Date1->date(), QDate(2026, 12, 1)); // left as they were
        QVERIFY(!d.periodOn());
        // The kind is already written to the context by the click, while the dialog is still open.
        QCOMPARE(ctx.PeriodKind, QStringLiteral("Totale"));

        // Coming from "Totale", this click must also enable the two date fields again.
        d.RAnnee->click();
        QVERIFY(d.Date1->isEnabled() && d.Date2->isEnabled());
        QCOMPARE(d.Date1->date(), QDate(2025, 1, 1));
        QCOMPARE(d.Date2->date(), QDate(2025, 12, 31));

        // "Aujourd'hui" then "Annuler": today twice all the same, the period on.
        d.RJour->click();
        QVERIFY(d.RJour->isChecked());
        // Cancelling sets the result to Rejected but undoes nothing: the dates, the period state
        // and the kind keep the last choice.
        d.BitBtn2->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.Date1->date(), QDate(2026, 12, 13));
        QCOMPARE(d.Date2->date(), QDate(2026, 12, 13));
        QVERIFY(d.periodOn());
        QCOMPARE(ctx.PeriodKind, QStringLiteral("Jour"));
    }
};

QTEST_MAIN(TstPeriods)
#include "tst_periods.moc"
