/*
 * Runs the expense window FrmDepense with its dialogs and its two printed statements over a small
 * known set of expenses. Each test seeds the database if it needs rows, builds the window, then
 * acts on its widgets and compares the list, the messages caught by MessageSpy and, after a
 * change, the stored rows. Modal dialogs are handled by a function registered just before the
 * click that opens them, nested where one dialog opens another. AppContext is shared by the window
 * and its dialogs and carries the current user and the edit mode.
 */
#include "finance/ExpenseListings.h"
#include "finance/FrmAjoutDepense.h"
#include "finance/FrmDepense.h"
#include "finance/FrmFamilleDepense.h"
#include "finance/FrmTiers.h"
#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/NumEdit.h"
#include "reference/PeriodFrame.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Taken once, so that seeded dates, filter dates and printed periods name the same year.
const int Year = QDate::currentDate().year();

// Families CARBURANT (1), ENTRETIEN (2), LOYER (3, unused); third parties DUPONT (1), DURAND (2),
// KACI (3); four expenses, the last a refund:
//   1  10/03  DUPONT  CARBURANT   1 000.50
//   2  15/03  DURAND  ENTRETIEN  30 000.32
//   3  02/04  KACI    CARBURANT     250.25
//   4  02/04  DUPONT  ENTRETIEN    -100.00
void seed(AppContext& ctx)
{
    // Numbers follow the order of each list, starting again from 1 for each table. The rows below
    // and the tests refer to families, third parties and expenses by these numbers.
    int id = 0;
    for (const char* f : {"CARBURANT", "ENTRETIEN", "LOYER"})
        ctx.Data.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (:ID, :D)",
                         {{"ID", ++id}, {"D", QString::fromLatin1(f)}});
    id = 0;
    for (const char* name : {"DUPONT", "DURAND", "KACI"})
        ctx.Data.execute("INSERT INTO TIERS (ID_TIERS, NOM_T, ADRESSE, DATE_C, ID_USER) "
                         "VALUES (:ID, :N, 'RUE DES PINS', DATE '2026-01-02', 1)",
                         {{"ID", ++id}, {"N", QString::fromLatin1(name)}});
    struct Row {
        int month, day, party, family;
        const char *nature, *amount;
    };
    const Row rows[] = {{3, 10, 1, 1, "Gasoil", "1000.50"},
                        {3, 15, 2, 2, "Vidange et pneus", "30000.32"},
                        {4, 2, 3, 1, "Essence", "250.25"},
                        {4, 2, 1, 2, "Avoir", "-100"}};
    id = 0;
    // DATE_C is fixed at 5 January 2026, so that a later change can be shown to keep it instead of
    // writing the current day.
    for (const Row& r : rows)
        ctx.Data.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, "
                         "MODE_PAY, DATE_C, ID_USER) VALUES (:ID, :F, :T, :D, :N, :M, 'Espèce', DATE '2026-01-05', 1)",
                         {{"ID", ++id},
                          {"F", r.family},
                          {"T", r.party},
                          {"D", QDate(Year, r.month, r.day)},
                          {"N", QString::fromLatin1(r.nature)},
                          {"M", *Money::parse(QString::fromLatin1(r.amount))}});
    // Rows inserted with their own numbers do not move the generators. Each is set to the last
    // number used, so that the next record gets a free one: expense 5, family 4, third party 4.
    ctx.Data.execute("SET GENERATOR GENERATOR_ID_DEPENSE TO 4");
    ctx.Data.execute("SET GENERATOR GENERATOR_ID_FAMILLE_DEPENSE TO 3");
    ctx.Data.execute("SET GENERATOR GENERATOR_ID_TIERS TO 3");
    // A failure here leaves seed only; the calling test is marked as failed and continues.
    QVERIFY(ctx.CommitChanges());
}

// Column 0 holds the expense numbers from top to bottom, so comparing this list checks the order
// of the rows along with the filter.
QStringList numbers(const FrmDepense& w)
{
    return columnTexts(w, 0);
}

// Sets the two dates but does not switch the period on; the tests click the toggle themselves.
void setPeriod(FrmDepense& w, const QDate& from, const QDate& to)
{
    w.period->start->setDate(from);
    w.period->end->setDate(to);
}

} // namespace

class TstExpenses : public QObject {
    Q_OBJECT
private slots:
    void filtersOfTheList()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Dépenses"));
        const QDate today = QDate::currentDate();
        // The period is proposed as the first of this month up to today but starts switched off,
        // so the dates are greyed and the list still shows every seeded expense.
        QCOMPARE(w.period->start->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w.period->end->date(), today);
        for (QWidget* x :
             std::initializer_list<QWidget*>{w.period->fromLabel, w.period->start, w.period->toLabel, w.period->end})
            QVERIFY(!x->isEnabled());
        QCOMPARE(w.searchBox->text(), QString()); // no placeholder
        // Newest first; expenses 3 and 4 share 2 April, and the higher number comes first.
        QCOMPARE(numbers(w), QStringList({"4", "3", "2", "1"}));
        QCOMPARE(w.panelText(0), QStringLiteral("4 Dépense(s)"));
        QCOMPARE(columnTexts(w, 3), QStringList({"ENTRETIEN", "CARBURANT", "ENTRETIEN", "CARBURANT"}));
        QCOMPARE(columnTexts(w, 5), QStringList(4, "MANAGER"));
        QCOMPARE(columnTexts(w, 6), QStringList({"-100.00", "250.25", "30 000.32", "1 000.50"}));

        // The search: the first letters of the third party, in any case.
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        // Typed in small letters, "dup" must find DUPONT, who has expenses 1 and 4.
        QTest::keyClicks(w.searchBox, "dup");
        QCOMPARE(numbers(w), QStringList({"4", "1"}));
        w.searchBox->clear();
        // These letters stand inside DUPONT but not at its start, so nothing may match.
        QTest::keyClicks(w.searchBox, "pon");
        QCOMPARE(numbers(w), QStringList());
        w.searchBox->clear();

        // The period: both days included; equal bounds give that day only; off: every date again.
        setPeriod(w, QDate(Year, 3, 10), QDate(Year, 3, 15));
        w.period->toggle->click();
        QVERIFY(w.period->start->isEnabled());
        QCOMPARE(numbers(w), QStringList({"2", "1"}));
        // Both seeded expenses of 2 April must remain when the first and last day are the same.
        setPeriod(w, QDate(Year, 4, 2), QDate(Year, 4, 2));
        QCOMPARE(numbers(w), QStringList({"4", "3"}));
        w.period->toggle->click();
        QCOMPARE(numbers(w), QStringList({"4", "3", "2", "1"}));

        // The family: chosen, then the list opened and closed empty drops the filter.
        chooseInList(w.DBLFamille, "CARBURANT");
        // The check retries until the list has followed the choice; CARBURANT has expenses 1 and
        // 3.
        QTRY_COMPARE(numbers(w), QStringList({"3", "1"}));
        QCOMPARE(w.panelText(0), QStringLiteral("2 Dépense(s)"));
        chooseInList(w.DBLFamille, {}, By::Keyboard);
        QTRY_COMPARE(numbers(w), QStringList({"4", "3", "2", "1"}));

        // One third party's expenses over the whole year, chosen in the third-party list: the
        // period switched off and the list read again.
        w.period->toggle->click();
        // The bounds are still 2 April from the step above, so switching on shows that day again.
        QCOMPARE(numbers(w), QStringList({"4", "3"}));
        // The handler must be registered before the click: the click does not return until the
        // modal dialog is closed, and only the handler can act inside it. The double click chooses
        // the row and ends the dialog.
        onNextModal<FrmTiers>([](FrmTiers* t) {
            t->grid->selectRow(columnTexts(*t, 2).indexOf("DUPONT"));
            doubleClickRow(*t, t->currentRow());
        });
        w.btnPath->click();
        QCOMPARE(w.searchBox->text(), QStringLiteral("DUPONT"));
        QVERIFY(!w.period->isOn());
        // Expense 1 dates from 10 March, outside the bounds of 2 April, so its return shows that
        // the list was really read again without the period.
        QCOMPARE(numbers(w), QStringList({"4", "1"}));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    void emptyListIsInert()
    {
        FreshHome home;
        MessageSpy spy;
        FrmDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("0 Dépense(s)"));
        w.updateButton->click();
        w.deleteButton->click();
        w.Listingdedpenses1->trigger();
        w.Listededpensesparfamille1->trigger();
        // Leaves time for a dialog or message opened by a queued event to appear before the checks
        // that there is none.
        QTest::qWait(50);
        QVERIFY(spy.shown.empty());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void addModifyAndRefusals()
    {
        FreshHome home;
        seed(home.ctx);
        // Expenses are stamped with this user; the test changes it further on to tell the author
        // of a change from that of the seeded rows.
        home.ctx.rt.CurrentUserId = 1;
        MessageSpy spy;
        FrmDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // No third party: refused, with or without a family.
        onNextModal<FrmAjoutDepense>([&](FrmAjoutDepense* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Ajouter une Dépense"));
            QCOMPARE(d->DTP->date(), QDate::currentDate());
            QCOMPARE(d->CmbMod->currentText(), QStringLiteral("Espèce"));
            // Save is tried with no family, then with one. The same message both times shows that
            // the third party is checked first, and the dialog must stay open for the user to
            // correct it.
            d->BitBtn2->click();
            chooseInList(d->DBLFamille, "LOYER");
            d->BitBtn2->click();
            QVERIFY(d->isVisible());
            d->BitBtn3->click();
        });
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList({"Choisir un tiers SVP!", "Choisir un tiers SVP!"}));
        spy.clear();

        // A third party and no family: refused; then a refund typed the French way, saved.
        onNextModal<FrmAjoutDepense>([&](FrmAjoutDepense* d) {
            // Registered from inside the handler of the first dialog, for the one that btnLook
            // opens on top of it.
            onNextModal<FrmTiers>([](FrmTiers* t) {
                t->grid->selectRow(columnTexts(*t, 2).indexOf("KACI"));
                doubleClickRow(*t, t->currentRow());
            });
            d->btnLook->click();
            // EdId takes the number of the chosen third party: KACI is the third one seeded.
            QCOMPARE(d->EdId->text(), QStringLiteral("3"));
            QCOMPARE(d->EdNom->text(), QStringLiteral("KACI"));
            // After the choice the focus is on the amount, the next field to fill in.
            QCOMPARE(d->focusWidget(), d->PBNumMontant);
            d->BitBtn2->click();
            QCOMPARE(spy.texts(), QStringList{"Selectionner une famille SVP!"});
            // The refusal puts the focus on the family, the field that is missing.
            QCOMPARE(d->focusWidget(), d->DBLFamille);
            spy.clear();
            chooseInList(d->DBLFamille, "LOYER");
            d->PBNumMontant->setFocus();
            // Selecting everything makes the typed amount replace what the field holds instead of
            // being added to it. "-1 250,75", with a space between thousands and a decimal comma,
            // must be stored as -1250.75.
            d->PBNumMontant->selectAll();
            QTest::keyClicks(d->PBNumMontant, "-1 250,75");
            // The spaces around this text and around the cheque number must be gone when the row
            // is read back. The cheque number is text, so its leading zeros stay.
            QTest::keyClicks(d->EdNature, "  Remboursement loyer ");
            chooseInList(d->CmbMod, "Chèque", By::Keyboard);
            QTest::keyClicks(d->EdCheque, " 00123  ");
            d->BitBtn2->click();
        });
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // The generator stood at 4, so the new expense is number 5.
        QCOMPARE(w.current("ID_DEPENSE").toInt(), 5); // the new expense is current
        QCOMPARE(w.panelText(0), QStringLiteral("5 Dépense(s)"));
        // Read from the table and not from the window, to check what was stored and not only what
        // is shown.
        fb::ResultSet added = home.ctx.Data.select("SELECT * FROM DEPENSE WHERE ID_DEPENSE = 5");
        QCOMPARE(added.value(0, "MONTANT").toMoney(), *Money::parse("-1250.75"));
        QCOMPARE(added.value(0, "NATURE").toString(), QStringLiteral("Remboursement loyer"));
        QCOMPARE(added.value(0, "MODE_PAY").toString(), QStringLiteral("Chèque"));
        QCOMPARE(added.value(0, "CHEQUE").toString(), QStringLiteral("00123"));
        QCOMPARE(added.value(0, "ID_FAMILLEDEPENSE").toInt(), 3);
        QCOMPARE(added.value(0, "ID_TIERS").toInt(), 3);
        QCOMPARE(added.value(0, "DATE_C").toDate(), QDate::currentDate());
        QCOMPARE(columnTexts(w, 6).first(), QStringLiteral("-1 250.75"));

        // Changed by another user: DATE_C kept, DATE_M today, the user stamped. The family and
        // third-party lists, opened from the dialog to add a family and a third party on the way,
        // set the edit mode for their own dialogs and leave this one in its mode.
        home.ctx.rt.CurrentUserId = 7;
        // The row is looked up by number because the added expense has moved the others.
        w.grid->selectRow(numbers(w).indexOf("2"));
        onNextModal<FrmAjoutDepense>([&](FrmAjoutDepense* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modification dépense"));
            QCOMPARE(d->EdNom->text(), QStringLiteral("DURAND"));
            QCOMPARE(d->DBLFamille->currentText(), QStringLiteral("ENTRETIEN"));
            QCOMPARE(d->PBNumMontant->value(), *Money::parse("30000.32"));
            // Three dialogs deep: the expense, the list of families, and the small dialog that
            // adds one. Each handler is registered just before the click that opens its dialog.
            onNextModal<FrmFamilleDepense>([](FrmFamilleDepense* f) {
                // The list must belong to the expense dialog and not to the main window behind it.
                QCOMPARE(f->parentWidget()->objectName(), QStringLiteral("FrmAjoutDepense"));
                onNextModal<QDialog>([](QDialog* add) {
                    QTest::keyClicks(add->findChild<QLineEdit*>("EdLibelle"), "ASSURANCE");
                    add->findChild<QPushButton*>("BtnSave")->click();
                });
                f->addButton->click();
                // Closes the list of families without choosing; the new family is picked later
                // from the combo box.
                f->reject();
            });
            d->SpeedButton1->click();
            // The edit mode is one value in the shared context, which a dialog opened on the way
            // could leave changed. It is read after each of the two lists has closed and must
            // still be that of a modification.
            QCOMPARE(home.ctx.EditMode, QStringLiteral("U"));
            // A third party added on the way, in the third-party list, and chosen there.
            onNextModal<FrmTiers>([](FrmTiers* t) {
                onNextModal<QDialog>([](QDialog* add) {
                    QTest::keyClicks(add->findChild<QLineEdit*>("EdNom"), "sonatrach");
                    add->findChild<QPushButton*>("BitBtn2")->click();
                });
                t->addButton->click();
                // The name is typed in small letters and comes back in capitals, and the added row
                // is the current one, so the double click can choose it directly.
                QCOMPARE(t->current("NOM_T").toString(), QStringLiteral("SONATRACH"));
                doubleClickRow(*t, t->currentRow());
            });
            d->btnLook->click();
            QCOMPARE(d->EdNom->text(), QStringLiteral("SONATRACH"));
            QCOMPARE(home.ctx.EditMode, QStringLiteral("U"));
            // The family added a moment ago must already be in this combo box, which was filled
            // before it existed.
            chooseInList(d->DBLFamille, "ASSURANCE");
            d->BitBtn2->click();
        });
        w.updateButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // The join gives the name of the family, so the check does not depend on the number it
        // received.
        fb::ResultSet changed = home.ctx.Data.select(
            "SELECT D.*, F.DESIGN FROM DEPENSE D JOIN FAMILLEDEPENSE F ON F.ID_FAMILLEDEPENSE = D.ID_FAMILLEDEPENSE "
            "WHERE ID_DEPENSE = 2");
        QCOMPARE(changed.value(0, "DESIGN").toString(), QStringLiteral("ASSURANCE"));
        // Number 4 is the third party added from within the dialog; the expense belonged to 2
        // before.
        QCOMPARE(changed.value(0, "ID_TIERS").toInt(), 4);
        QCOMPARE(w.panelText(0), QStringLiteral("5 Dépense(s)")); // changed, not added
        // The seeded day of creation stays, while DATE_M and ID_USER take the current day and user
        // 7.
        QCOMPARE(changed.value(0, "DATE_C").toDate(), QDate(2026, 1, 5));
        QCOMPARE(changed.value(0, "DATE_M").toDate(), QDate::currentDate());
        QCOMPARE(changed.value(0, "ID_USER").toInt(), 7);
        QCOMPARE(changed.value(0, "MONTANT").toMoney(), *Money::parse("30000.32"));
        QCOMPARE(w.current("ID_DEPENSE").toInt(), 2);
        QCOMPARE(columnTexts(w, 3).at(w.currentRow()), QStringLiteral("ASSURANCE")); // the list knows the new family
    }

    void deleteAsksTwice()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->selectRow(numbers(w).indexOf("3"));
        // The answers are used in the order of the questions: yes to the first, no to the second.
        // One refusal is enough to keep the expense.
        spy.answers = {true, false};
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList({"Etes-vous sûr de vouloir supprimer la dépense n°: 3 ?",
                                           "Confirmez-vous la suppression définitif de la dépense n°: 3 ?"}));
        QCOMPARE(numbers(w), QStringList({"4", "3", "2", "1"}));
        spy.clear();
        spy.answers = {true, true};
        w.deleteButton->click();
        QCOMPARE(numbers(w), QStringList({"4", "2", "1"}));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Dépense(s)"));
        // The count comes from the table, so the expense is gone there too and not only from the
        // list.
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM DEPENSE WHERE ID_DEPENSE = 3").rows[0][0].toInt(), 0);
    }

    void listingPrintsTheRowsShownWithTheirTotal()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        // The letter "d" keeps DUPONT and DURAND and leaves out KACI, the only third party whose
        // expense must be missing from the print.
        QTest::keyClicks(w.searchBox, "d");
        // These two months hold all four expenses, so the period changes the printed heading and
        // the search alone removes a row.
        setPeriod(w, QDate(Year, 3, 1), QDate(Year, 4, 30));
        w.period->toggle->click();
        QCOMPARE(numbers(w), QStringList({"4", "2", "1"}));
        // Row 1 is expense 2, which must still be the current one after printing.
        w.grid->selectRow(1);

        const QString printed = printedThroughPreview([&] { w.Listingdedpenses1->trigger(); });
        QVERIFY2(printed.contains("Liste des dépenses"), qPrintable(printed));
        QVERIFY(printed.contains(QString("( Du 01/03/%1 Au 30/04/%1 )").arg(Year)));
        for (const char* t : {"N°", "Date", "Tiers", "Libellé", "Montant", "Vidange et pneus", "Gasoil", "Avoir",
                              "-100.00", "30 000.32", "1 000.50", "Page:"})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
        QVERIFY(!printed.contains("KACI") && !printed.contains("250.25"));
        // The count and the exact total of the rows shown: 1 000.50 + 30 000.32 - 100.00.
        QVERIFY2(printed.contains(QRegularExpression("3 Dépense\\(s\\)\\s+Total :\\s+30 900.82")), qPrintable(printed));
        QCOMPARE(w.current("ID_DEPENSE").toInt(), 2); // the expense current before printing
        QVERIFY(spy.shown.empty());

        // Without the period: "( Période Totale )".
        w.period->toggle->click();
        QVERIFY(printedThroughPreview([&] { w.Listingdedpenses1->trigger(); }).contains("( Période Totale )"));
    }

    void totalsByFamily_data()
    {
        QTest::addColumn<bool>("periodOn");
        QTest::addColumn<QStringList>("lines"); // family and total, the largest first
        QTest::addColumn<QString>("total");
        // ENTRETIEN is 30 000.32 - 100.00 = 29 900.32 and CARBURANT is 1 000.50 + 250.25 = 1
        // 250.75; together 31 151.07.
        QTest::newRow("whole year") << false << QStringList{"ENTRETIEN 29 900.32", "CARBURANT 1 250.75"} << "31 151.07";
        // In April the order turns round: 250.25 comes before the refund of -100.00, and the total
        // is 150.25.
        QTest::newRow("April only") << true << QStringList{"CARBURANT 250.25", "ENTRETIEN -100.00"} << "150.25";
    }
    void totalsByFamily()
    {
        QFETCH(bool, periodOn);
        QFETCH(QStringList, lines);
        QFETCH(QString, total);
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The search and the family filter of the list do not restrict this statement.
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        QTest::keyClicks(w.searchBox, "KA");
        chooseInList(w.DBLFamille, "CARBURANT");
        if (periodOn) {
            setPeriod(w, QDate(Year, 4, 1), QDate(Year, 4, 30));
            w.period->toggle->click();
        }
        // Only expense 3 is both KACI's and in CARBURANT. It dates from 2 April, so the list shows
        // this one row with or without the period, while the statement must still give both
        // families.
        QTRY_COMPARE(numbers(w), QStringList{"3"});

        const QString printed = printedThroughPreview([&] { w.Listededpensesparfamille1->trigger(); });
        QVERIFY2(printed.contains("Etat des dépenses par familles"), qPrintable(printed));
        QVERIFY(printed.contains(periodOn ? QString("( Du 01/04/%1 Au 30/04/%1 )").arg(Year)
                                          : QStringLiteral("( Période Totale )")));
        QStringList found;
        // Picks the family lines out of the printed text. Runs of spaces are first reduced to one,
        // then a line must be a number, a name in capitals and an amount with two decimals. For
        // example "1 ENTRETIEN 29 900.32" gives "ENTRETIEN 29 900.32". The total line does not
        // begin with a number and is passed over.
        for (QString line : printed.split('\n')) {
            line = line.simplified();
            const QRegularExpressionMatch m = QRegularExpression("^\\d+ ([A-Z]+) (-?[\\d ]+\\.\\d\\d)$").match(line);
            if (m.hasMatch()) found << m.captured(1) + " " + m.captured(2);
        }
        // The lines were collected as printed, so this also checks that the largest total comes
        // first.
        QCOMPARE(found, lines);
        QVERIFY(!printed.contains("LOYER")); // a family without expenses
        // The total is escaped so that its decimal point matches a point and not just any
        // character.
        QVERIFY2(printed.contains(QRegularExpression("Total :\\s+" + QRegularExpression::escape(total))),
                 qPrintable(printed));
        QVERIFY(spy.shown.empty());
    }
};

QTEST_MAIN(TstExpenses)
#include "tst_expenses.moc"
