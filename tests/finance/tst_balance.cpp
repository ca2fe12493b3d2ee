#include "finance/FrmCaisse.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/FocusHighlight.h"
#include "reference/PeriodFrame.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Seeded dates, typed dates and expected texts all take this one value, so they agree in whatever
// year the tests run.
const int Year = QDate::currentDate().year();

// Contract 12 (DUPONT, 30 000.32 with tax, unpaid) on 1 March, contract 13 (KACI, 1 000.00) on
// 31 March; expense 12 ("=SOMME(A1)", 45 000.50) on 15 March, expense 13 (100.00) on 1 April.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (1, 'DUPONT', "
               "'RUE', 1, 1)");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (2, 'KACI', "
               "'RUE', 1, 1)");
    db.execute(
        "INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, TARIF, CACHER) VALUES (1, 'RENAULT', 'CLIO', 2500, 0)");
    // One number serves as both ID_LOCATION and NO_LOCATION, and one day as contract, departure
    // and return date. MONTANT_HT is 1000 on both rows, so a total of 31 000.32 can only come from
    // MONTANT_TTC; the other column would give 2 000.00.
    for (const auto& [id, customer, day, ttc] : {std::tuple{12, 1, 1, "30000.32"}, std::tuple{13, 2, 31, "1000"}})
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, DATE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, MONTANT_TTC, RESTITUER, REGLER, ID_USER) "
                   "VALUES (:ID, :ID, :D, :C, 1, :D, :D, 1, 1000, 1000, :TTC, 1, 0, 1)",
                   {{"ID", id}, {"C", customer}, {"D", QDate(Year, 3, day)}, {"TTC", *Money::parse(ttc)}});
    db.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'DIVERS')");
    db.execute("INSERT INTO TIERS (ID_TIERS, NOM_T, ID_USER) VALUES (1, 'SONELGAZ', 1)");
    // The numbers 12 and 13 are those of the contracts on purpose of the checks below: a list that
    // merged rows by number would show two operations, not four.
    for (const auto& [id, nature, date, amount] : {std::tuple{12, "=SOMME(A1)", QDate(Year, 3, 15), "45000.50"},
                                                   std::tuple{13, "Timbres", QDate(Year, 4, 1), "100"}})
        db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, "
                   "ID_USER) VALUES (:ID, 1, 1, :D, :N, :M, 1)",
                   {{"ID", id}, {"D", date}, {"N", QString::fromLatin1(nature)}, {"M", *Money::parse(amount)}});
    // QVERIFY returns from seed only. The calling test is marked as failed but runs on.
    QVERIFY(ctx.CommitChanges());
}

} // namespace

class TstBalance : public QObject {
    Q_OBJECT
private slots:
    // With the keyboard only: Tab leaves the list for the period and "Ms Excel"; the period is
    // switched on with Espace and its dates typed; Espace on "Ms Excel" makes the workbook.
    void theBalanceFromTheKeyboard()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        ringFocusedToolButtons();
        FrmCaisse w(home.ctx);
        w.show();
        // The window must be active, not just exposed: without an active window
        // QApplication::focusWidget() is null and the keys below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grid->setFocus(Qt::OtherFocusReason);
        const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        // True at once if the target already has the focus. The limit of 15 presses makes a widget
        // left out of the tab order fail the test instead of looping for ever.
        const auto tabTo = [&](QWidget* target) {
            for (int i = 0; i < 15 && QApplication::focusWidget() != target; ++i)
                tab();
            return QApplication::focusWidget() == target;
        };
        QVERIFY(tabTo(w.period->toggle));
        QTest::keyClick(w.period->toggle, Qt::Key_Space);
        QTRY_VERIFY(w.period->isOn());
        QVERIFY(tabTo(w.period->start));
        // The digits are typed without separators, day, month, then year: in 2026, "01032026" must
        // read as 1 March. The dates are compared only once Tab has left the second field.
        QTest::keyClicks(w.period->start, QStringLiteral("0103%1").arg(Year));
        tab();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.period->end));
        QTest::keyClicks(w.period->end, QStringLiteral("3103%1").arg(Year));
        tab();
        QCOMPARE(w.period->start->date(), QDate(Year, 3, 1));
        QCOMPARE(w.period->end->date(), QDate(Year, 3, 31));
        // Contracts 12 and 13 and expense 12 remain; expense 13, on 1 April, drops out. The check
        // retries because the list follows a typed date after a pause.
        QTRY_COMPARE(w.panelText(0), QStringLiteral("3 Opération(s)"));

        QString book;
        // Returning true tells the export that the file was opened. The lambda writes to the local
        // book, so the hook is cleared once the path has arrived.
        desktop::setFileHook([&](const QString& path) {
            book = path;
            return true;
        });
        QVERIFY(tabTo(w.btnExcel));
        // A flat button with the focus shows it by a ring.
        const auto* ring = w.btnExcel->findChild<QWidget*>(QStringLiteral("FocusRing"));
        // The ring is a child of the button, so a geometry equal to the button's own rect means
        // that it covers the button exactly.
        QVERIFY(ring && ring->isVisible() && ring->geometry() == w.btnExcel->rect());
        QTest::keyClick(w.btnExcel, Qt::Key_Space);
        QTRY_VERIFY(!book.isEmpty());
        desktop::setFileHook({});
        QVERIFY(QFile::exists(book));
        // And back into the list, from the keyboard too.
        QVERIFY(tabTo(w.grid));
        QVERIFY(!ring->isVisible());
    }

    void emptyYear()
    {
        FreshHome home;
        FrmCaisse w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("0 Opération(s)"));
        // With no rows to add up, the totals must still read as amounts and not be left blank.
        for (QLabel* l : {w.LTotalV, w.LTotalD, w.LTotalC})
            QCOMPARE(l->text(), QStringLiteral("0.00"));
    }

    void moneyInAndOut()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmCaisse w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("4 Opération(s)"));
        // Newest first; contract 12 and expense 12 both listed; the unpaid contract counts.
        QCOMPARE(columnTexts(w, 0), QStringList({"13", "13", "12", "12"}));
        QCOMPARE(columnTexts(w, 3), QStringList({"Dépense", "LOCATION", "Dépense", "LOCATION"}));
        QCOMPARE(columnTexts(w, 2), QStringList(4, "MANAGER"));
        // Contracts 30 000.32 + 1 000.00 = 31 000.32; expenses 45 000.50 + 100.00 = 45 100.50; the
        // difference is -14 100.18.
        QCOMPARE(w.LTotalV->text(), QStringLiteral("31 000.32"));
        QCOMPARE(w.LTotalD->text(), QStringLiteral("45 100.50"));
        QCOMPARE(w.LTotalC->text(), QStringLiteral("-14 100.18")); // a negative balance

        // March only: both bounds included.
        w.period->start->setDate(QDate(Year, 3, 1));
        // Contract 12 lies on the first bound and contract 13 on the last, so three operations
        // show that neither bound is left out.
        w.period->end->setDate(QDate(Year, 3, 31));
        w.period->toggle->click();
        QCOMPARE(w.panelText(0), QStringLiteral("3 Opération(s)"));
        QCOMPARE(w.LTotalV->text(), QStringLiteral("31 000.32"));
        QCOMPARE(w.LTotalD->text(), QStringLiteral("45 000.50"));
        // A date typed: the figures follow after a short pause.
        w.period->end->setDate(QDate(Year, 3, 30));
        // Contract 13, on 31 March, is now outside, which leaves the contract and the expense
        // numbered 12.
        QTRY_COMPARE(w.panelText(0), QStringLiteral("2 Opération(s)"));
        QCOMPARE(w.LTotalV->text(), QStringLiteral("30 000.32"));

        // The printed totals and count are the window's.
        w.grid->selectRow(1);
        const QString printed = printedThroughPreview([&] { w.SituationCaisse1->trigger(); });
        QVERIFY2(printed.contains("Bilan d'activité") && printed.contains("2 Opération(s)"), qPrintable(printed));
        QVERIFY(printed.contains(QString("( Du 01/03/%1 Au 30/03/%1 )").arg(Year)));
        QVERIFY(printed.contains(QRegularExpression("Totaux :\\s+30 000.32\\s+45 000.50")));
        // 30 000.32 - 45 000.50 = -15 000.18, for the period ending on 30 March.
        QVERIFY(printed.contains(QRegularExpression("Solde :\\s+-15 000.18")));
        QCOMPARE(w.current("NUMERO").toInt(), 12);

        // The workbook: header, eight titles, a date, exact amounts, a name kept as text.
        w.period->toggle->click();
        QString book;
        desktop::setFileHook([&](const QString& path) {
            book = path;
            return false; // no spreadsheet program here: the user is told where the file is
        });
        w.btnExcel->click();
        desktop::setFileHook({});
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY(spy.texts().first().contains(book.section('/', -1)));
        // The mask keeps the two bits for other users; an empty result means that they can neither
        // read nor write the workbook.
        QCOMPARE(QFile::permissions(book) & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        // Workbooks of earlier days are taken away from Temp/ at the next export.
        const QString old = home.ctx.rt.TempDir + "Bilan-ancien.xlsx";
        {
            // The inner block closes the file before the export has to delete it. The time is set
            // while the file is open, as setFileTime requires.
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-4), QFileDevice::FileModificationTime));
        }
        // This hook records no path, so book still names the first export, which the second must
        // not take away: it is unzipped next.
        desktop::setFileHook([](const QString&) { return true; });
        w.btnExcel->click();
        desktop::setFileHook({});
        QVERIFY(!QFile::exists(old));
        // An xlsx file is a zip archive. Here texts are looked for in the shared strings, numbers
        // and dates in the sheet itself.
        const QString strings = unzipped(book, "xl/sharedStrings.xml");
        const QString sheet = unzipped(book, "xl/worksheets/sheet1.xml");
        QVERIFY2(strings.contains("la liste des opérations") && strings.contains("=SOMME(A1)"), qPrintable(strings));
        // The angle brackets make each title match a whole text element, so a longer text that
        // merely contains "NOM" or "USER" does not count.
        for (const char* t : {"NUMERO", "DATE_OP", "USER", "OPERATION", "NOM", "ENTREE", "SORTIE", "AGENT"})
            QVERIFY2(strings.contains(QString(">%1<").arg(t)), t);
        QVERIFY(sheet.contains("<mergeCell ref=\"A1:H1\"/>"));
        // An expense whose text begins with "=" must not turn into a formula when the workbook is
        // opened.
        QVERIFY(!sheet.contains("<f>")); // no formula anywhere
        QVERIFY(sheet.contains("<v>30000.32</v>") && sheet.contains("<v>45000.5</v>"));
        // Spreadsheets store a date as a count of days; counted from 30 December 1899, 15 March
        // 2026 is 46096.
        const int serial = int(QDate(1899, 12, 30).daysTo(QDate(Year, 3, 15)));
        QVERIFY2(sheet.contains(QString("<v>%1</v>").arg(serial)), qPrintable(sheet.left(2000)));
    }

    // The cash view: what came in, on the day it came in — a payment with its stamp duty, a
    // deposit kept; never a deposit held; a reversal takes back what it puts right.
    void theCashViewCountsWhatCameIn()
    {
        FreshHome home;
        seed(home.ctx);
        auto& db = home.ctx.Data;
        const std::tuple<int, int, int, const char*, const char*, int, QVariant> receipts[] = {
            {1, 0, 0, "10000", "100", 2, {}}, // paid in cash on 2 April, 1 % stamp duty
            {2, 1, 0, "5000", "0", 2, {}},    // deposit received: held, no income
            {3, 3, 0, "1000", "0", 3, {}},    // part of it kept on 3 April
            {4, 0, 2, "400", "0", 5, {}},     // a cheque on 5 April...
            {5, 0, 2, "-400", "0", 6, 4}};    // ...that bounced the next day
        for (const auto& [id, kind, mode, amount, stamp, day, reverses] : receipts)
            db.execute("INSERT INTO RECU (ID_RECU, NO_RECU, LE, ID_LOCATION, GENRE, MODE, MONTANT, TIMBRE, ANNULE, "
                       "ID_USER) VALUES (:ID, :ID, :LE, 12, :G, :M, :A, :T, :R, 1)",
                       {{"ID", id},
                        {"LE", QDateTime(QDate(Year, 4, day), QTime(10, 0))},
                        {"G", kind},
                        {"M", mode},
                        {"A", *Money::parse(amount)},
                        {"T", *Money::parse(stamp)},
                        {"R", reverses.isValid() ? fb::Value(reverses.toInt()) : fb::Value()}});
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmCaisse w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LTotalV->text(), QStringLiteral("31 000.32")); // by contract date, as before
        w.CmbVue->setFocus();
        QTest::keyClick(w.CmbVue, Qt::Key_Down); // "Encaissements"
        QCOMPARE(w.CmbVue->currentText(), QStringLiteral("Encaissements"));
        QCOMPARE(w.LTotalV->text(), QStringLiteral("11 100.00"));
        QCOMPARE(w.LTotalD->text(), QStringLiteral("45 100.50"));
        QCOMPARE(w.panelText(0), QStringLiteral("6 Opération(s)")); // 4 receipts, 2 expenses
        QCOMPARE(columnTexts(w, 3), QStringList({"Reçu", "Reçu", "Retenue", "Reçu", "Dépense", "Dépense"}));
        // April only: the expense of 15 March drops out.
        w.period->start->setDate(QDate(Year, 4, 1));
        w.period->end->setDate(QDate(Year, 4, 3));
        w.period->toggle->click();
        QCOMPARE(w.LTotalV->text(), QStringLiteral("11 100.00"));
        QCOMPARE(w.LTotalD->text(), QStringLiteral("100.00"));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Opération(s)"));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }
};

QTEST_MAIN(TstBalance)
#include "tst_balance.moc"
