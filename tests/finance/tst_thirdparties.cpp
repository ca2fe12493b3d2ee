/*
 * Drives the list of third parties and its add and modify dialog through real widgets, checking
 * both what the user sees and the rows stored in TIERS. Each test makes its own home and seeds it
 * before opening the list, so ids and counts start the same. A MessageSpy gathers the messages
 * shown, and an empty spy means that nothing was refused. The dialog is modal, so its steps are
 * handed to onNextModal before the click that opens it. In the last test the list is opened over
 * another window and fills that window's fields from the row double-clicked.
 */
#include "finance/FrmAjoutTiers.h"
#include "finance/FrmTiers.h"
#include "platform/widgets/NumEdit.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// DUPONT (used by an expense), DURAND and KACI.
void seed(AppContext& ctx)
{
    // Pre-incremented in the loop, so the ids follow the order of the names: DUPONT 1, DURAND 2,
    // KACI 3. The expense below and the id expected by the picker test rely on that order.
    int id = 0;
    for (const char* name : {"DUPONT", "DURAND", "KACI"})
        ctx.Data.execute("INSERT INTO TIERS (ID_TIERS, NOM_T, STATUT_T, ADRESSE, MOBILE, DATE_C, ID_USER) "
                         "VALUES (:ID, :N, 'Mr', 'RUE DE LA GARE', '0550', DATE '2026-01-02', 1)",
                         {{"ID", ++id}, {"N", QString::fromLatin1(name)}});
    // The rows above were keyed by hand, without the generator. Moved to 3, it next gives 4; left
    // behind, it would give out keys already taken.
    ctx.Data.execute("SET GENERATOR GENERATOR_ID_TIERS TO 3");
    // ID_TIERS 1 is DUPONT: this row is what makes its deletion refused later, while the two other
    // names stay unused.
    ctx.Data.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, MONTANT, ID_USER) "
                     "VALUES (1, 1, 1, 1500, 1)");
    QVERIFY(ctx.CommitChanges());
}

} // namespace

class TstThirdParties : public QObject {
    Q_OBJECT
private slots:
    void searchByPrefixWhateverTheCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("lower case prefix") << "dup" << QStringList{"DUPONT"};
        QTest::newRow("upper case prefix") << "DU" << QStringList{"DUPONT", "DURAND"};
        // "pon" is inside DUPONT but does not begin it, so a search matching anywhere in the name
        // would fail here.
        QTest::newRow("middle of a name") << "pon" << QStringList{};
    }
    // Runs once per row of the data slot, each time on a newly seeded home.
    void searchByPrefixWhateverTheCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmTiers w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Tiers"));
        QCOMPARE(w.searchBox->text(), QStringLiteral("Rechercher un Tiers..."));
        // The prompt is the box's own text, so the click has to empty it: otherwise the comparison
        // after typing would find the prompt mixed with the typed letters.
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        QTest::keyClicks(w.searchBox, typed);
        QCOMPARE(w.searchBox->text(), typed); // typed as it comes
        QCOMPARE(columnTexts(w, 2), found);
        QVERIFY(spy.shown.empty());
    }

    void addModifyAndRefusals()
    {
        FreshHome home;
        seed(home.ctx);
        // Differs from the 1 given to the seeded rows, so an ID_USER of 4 read back later can only
        // come from the dialog's save.
        home.ctx.rt.CurrentUserId = 4;
        MessageSpy spy;
        FrmTiers w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Registered first because the click on the add button returns only once the dialog has
        // closed; the checks on the database after it therefore see the finished save.
        onNextModal<FrmAjoutTiers>([](FrmAjoutTiers* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Ajouter un Tiers"));
            d->ComStatut->setFocus();
            QTest::keyClicks(d->ComStatut, "Sarl  ");
            // Typed in lower case and expected in capitals: the name is converted while it is
            // entered, whereas the status above keeps its case and its two trailing spaces.
            QTest::keyClicks(d->EdNom, "sonelgaz");
            QCOMPARE(d->EdNom->text(), QStringLiteral("SONELGAZ"));
            d->BitBtn2->click();
        });
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // After an addition the list stands on the new row, without the test selecting it.
        QCOMPARE(w.current("NOM_T").toString(), QStringLiteral("SONELGAZ"));
        fb::ResultSet added = home.ctx.Data.select("SELECT * FROM TIERS WHERE NOM_T = 'SONELGAZ'");
        QCOMPARE(added.value(0, "STATUT_T").toString(), QStringLiteral("Sarl  ")); // as typed
        QCOMPARE(added.value(0, "DATE_C").toDate(), QDate::currentDate());
        // A new row has a creation date only; the modification date stays null until the row is
        // saved again.
        QVERIFY(added.value(0, "DATE_M").isNull());
        QCOMPARE(added.value(0, "ID_USER").toInt(), 4);

        // Renamed to another's name: refused, the former name back; unchanged: saved, stamped.
        w.grid->selectRow(columnTexts(w, 2).indexOf("DURAND"));
        // The spy is captured by reference because the refusals are checked while the dialog is
        // still open, between two clicks on its button.
        onNextModal<FrmAjoutTiers>([&](FrmAjoutTiers* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modifier un Tiers"));
            // Another's name pasted with other letters: upper-cased, and still that name.
            QApplication::clipboard()->setText(QString::fromUtf8("kâci"));
            d->EdNom->setFocus();
            d->EdNom->selectAll();
            QTest::keyClick(d->EdNom, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(d->EdNom->text(), QString::fromUtf8("KÂCI"));
            d->BitBtn2->click();
            // KÂCI is refused because of the seeded KACI, so the duplicate check looks past the
            // accent as well as the case.
            QCOMPARE(spy.texts(), QStringList{"Ce nom de tiers existe déja !"});
            QCOMPARE(d->EdNom->text(), QStringLiteral("DURAND"));
            spy.clear();
            // The exact spelling this time, set directly instead of pasted: the refusal and the
            // return to DURAND must be the same.
            d->EdNom->setText("KACI");
            d->BitBtn2->click();
            QCOMPARE(spy.texts(), QStringList{"Ce nom de tiers existe déja !"});
            QCOMPARE(d->EdNom->text(), QStringLiteral("DURAND"));
            // The spy accumulates, so it is emptied before the third click. The check after the
            // dialog closes then proves that saving DURAND under its own name raised no message.
            spy.clear();
            d->BitBtn2->click();
        });
        w.updateButton->click();
        QVERIFY(spy.shown.empty());
        fb::ResultSet changed = home.ctx.Data.select("SELECT * FROM TIERS WHERE NOM_T = 'DURAND'");
        QCOMPARE(changed.value(0, "DATE_M").toDate(), QDate::currentDate());
        // The creation date keeps its seeded value while the modification date and the user
        // change: a save must not stamp the row as new.
        QCOMPARE(changed.value(0, "DATE_C").toDate(), QDate(2026, 1, 2));
        QCOMPARE(changed.value(0, "ID_USER").toInt(), 4);

        // Renamed to a spelling the database holds for the same name ("Œ" and "OE"): its own row
        // is no duplicate of itself.
        home.ctx.Data.execute("UPDATE TIERS SET NOM_T = :N WHERE NOM_T = 'KACI'",
                              {{"N", QString::fromUtf8("SONELGAZ ŒUVRE")}});
        QVERIFY(home.ctx.CommitChanges());
        // The name was changed by SQL behind the list's back. Without reading again, the new
        // spelling would not be in the column, and indexOf would give -1 instead of a row.
        w.refresh();
        w.grid->selectRow(columnTexts(w, 2).indexOf(QString::fromUtf8("SONELGAZ ŒUVRE")));
        onNextModal<FrmAjoutTiers>([&](FrmAjoutTiers* d) {
            d->EdNom->setText("SONELGAZ OEUVRE");
            d->BitBtn2->click();
        });
        w.updateButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM TIERS WHERE NOM_T = 'SONELGAZ OEUVRE'").rows[0][0].toInt(),
                 1);

        // A third party an expense names is kept.
        w.grid->selectRow(columnTexts(w, 2).indexOf("DUPONT"));
        // The spy was just found empty, so the single text expected below is the whole outcome of
        // this click.
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList{"Suppression impossible pour le tiers : \nDUPONT"});
        // Three seeded names plus SONELGAZ make four; the renames added none and the refused
        // deletion removed none.
        QCOMPARE(w.panelText(0), QStringLiteral("4 Tiers"));
    }

    void pickersFillTheirCaller()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        // A stand-in for the expense dialog.
        QDialog expense;
        auto* layout = new QVBoxLayout(&expense);
        for (const char* name : {"EdId", "EdNom", "EdAdresse"}) {
            auto* e = new QLineEdit(&expense);
            // The checks below find the fields by these object names; with a name missing,
            // findChild would return null and the test would dereference it.
            e->setObjectName(name);
            layout->addWidget(e);
        }
        auto* amount = new NumEdit(&expense, 2);
        amount->setObjectName("PBNumMontant");
        layout->addWidget(amount);
        expense.show();
        {
            FrmTiers w(home.ctx, &expense);
            w.T->setText("Depense");
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grid->selectRow(columnTexts(w, 2).indexOf("KACI"));
            doubleClickRow(w, w.currentRow());
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(expense.findChild<QLineEdit*>("EdId")->text(), QStringLiteral("3"));
        QCOMPARE(expense.findChild<QLineEdit*>("EdNom")->text(), QStringLiteral("KACI"));
        QCOMPARE(expense.findChild<QLineEdit*>("EdAdresse")->text(), QStringLiteral("RUE DE LA GARE"));
        // Picking also moves the focus on to the amount, the field left to fill in. focusWidget
        // gives the dialog's child that last received focus, even if the window is not active.
        QCOMPARE(expense.focusWidget(), amount);

        // A stand-in for the expense list, its period on.
        QDialog list;
        auto* row = new QVBoxLayout(&list);
        auto* search = new QLineEdit(&list);
        search->setObjectName("EdNom");
        auto* du = new QLabel("Du", &list);
        auto* from = new QDateEdit(&list);
        auto* au = new QLabel("Au", &list);
        auto* to = new QDateEdit(&list);
        // The element type is spelled out because a braced list mixing QLineEdit, QLabel and
        // QDateEdit pointers has no type the loop could deduce.
        for (QWidget* x : std::initializer_list<QWidget*>{search, du, from, au, to})
            row->addWidget(x);
        list.show();
        {
            FrmTiers w(home.ctx, &list);
            w.T->setText("Situation");
            w.show();
            w.grid->selectRow(columnTexts(w, 2).indexOf("DUPONT"));
            doubleClickRow(w, w.currentRow());
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(search->text(), QStringLiteral("DUPONT"));
        // Here the name alone is filled in, and the period is switched off with it: both dates and
        // their labels.
        for (QWidget* x : std::initializer_list<QWidget*>{du, from, au, to})
            QVERIFY(!x->isEnabled());
        QVERIFY(spy.shown.empty());
    }
};

// Creates the QApplication that the widgets and the clipboard need. The moc file is included
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TstThirdParties)
#include "tst_thirdparties.moc"
