/*
 * Tests the numbering and locking of pro-formas, then takes the list window through refusal,
 * search, entry, printing and deletion. The user id in ctx.rt.CurrentUserId decides what the lock
 * allows, so the test changes it midway from 7 to 1. Entry involves two dialogs within one click:
 * the customer list's script runs first and queues the script of the entry dialog. Later steps
 * build on the rows left by earlier ones, so their order matters.
 */
#include "finance/FrmProforma.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FrmClient.h"
#include "reference/PeriodFrame.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Customers MOHAMED BEN SAID ALI and ALI BENSAID; pro-forma 00001 of the first, locked, written
// by user 5.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (1, "
               "'MOHAMED BEN SAID ALI', 'RUE', 1, 1)");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (2, "
               "'ALI BENSAID', 'RUE', 1, 1)");
    db.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (5, 'NADIA', 'Actif')");
    // Dated today so that it falls within the current month, the period kind set by the list test.
    // Its author is user 5, neither the user 7 nor the user 1 who act later.
    db.execute("INSERT INTO PROFORMA (ID_PROFORMA, NO_PROFORMA, DATE_PRO, ID_CLIENT, ID_USER, VERROUILLER, MONTTTC) "
               "VALUES (1, '00001', CURRENT_DATE, 1, 5, 1, 0)");
    // One line, so that the deletion at the end has something to remove with its pro-forma.
    db.execute("INSERT INTO LPROFORMA (ID_PROFORMA) VALUES (1)");
    // Id 1 was inserted by hand without moving the generator. Setting it to 1 makes the next
    // generated id 2 instead of a second 1.
    db.execute("SET GENERATOR GENERATOR_ID_PROFORMA TO 1");
    QVERIFY(ctx.CommitChanges());
}

} // namespace

class TstProformas : public QObject {
    Q_OBJECT
private slots:
    void numbersAndLock()
    {
        FreshHome home;
        // With no pro-forma stored, numbering starts at 1, padded to five digits.
        QCOMPARE(proformas::nextNumber(home.ctx.Data), QStringLiteral("00001"));
        // 00009 gives 00010, which keeps the padding. 99999 gives 100000, so five digits is a
        // minimum width and not a limit.
        for (const auto& [stored, next] : {std::pair{"00009", "00010"}, std::pair{"99999", "100000"}}) {
            home.ctx.Data.execute(
                "INSERT INTO PROFORMA (ID_PROFORMA, NO_PROFORMA) VALUES (GEN_ID(GENERATOR_ID_PROFORMA, "
                "1), :N)",
                {{"N", QString::fromLatin1(stored)}});
            QCOMPARE(proformas::nextNumber(home.ctx.Data), QString::fromLatin1(next));
        }
        // Drops the two inserted rows. The generator keeps its value, since Firebird generators
        // stand outside transactions.
        home.ctx.Data.rollback();
        // The arguments are the lock flag, the author's id and the id of the user who is acting.
        QVERIFY(!proformas::locked(1, 5, 5)); // its author
        QVERIFY(!proformas::locked(1, 5, 1)); // user 1
        QVERIFY(proformas::locked(1, 5, 7));  // anyone else
        QVERIFY(!proformas::locked(0, 5, 7)); // open
    }

    void listAddSearchAndDelete()
    {
        FreshHome home;
        seed(home.ctx);
        // User 7 is neither the author nor user 1, so the lock holds against them. The same id
        // must later be stored as the author of the new pro-forma.
        home.ctx.rt.CurrentUserId = 7;
        home.ctx.PeriodKind = "Mois";
        MessageSpy spy;
        // Declared empty because the customer list's script below captures it by reference before
        // it is assigned. It must be filled before the add button is clicked.
        std::function<void(FrmAjoutProforma*)> fillAndSave;
        FrmProforma w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("1 Proforma(s)"));
        QCOMPARE(columnTexts(w, 3), QStringList{"NADIA"}); // every author, whoever is logged in

        // A protected pro-forma: neither changed nor deleted by another user.
        w.deleteButton->click();
        // No confirmation comes first: the lock is checked before the user is asked anything.
        QCOMPARE(spy.texts(), QStringList{"Suppression impossible, Cette pièce est vérrouillée !!"});
        spy.clear();
        w.updateButton->click();
        QCOMPARE(spy.texts(), QStringList{"Modification impossible, Cette pièce est vérrouillée !!"});
        spy.clear();

        // The number search.
        w.BtnLook->click();
        QCOMPARE(spy.texts(), QStringList{"Veuillez saisir un numéro S.V.P !"});
        spy.clear();
        w.EdNo->setText("00042");
        w.BtnLook->click();
        QCOMPARE(spy.texts(), QStringList{"Le numéro proforma saisi est introuvable !!"});
        spy.clear();

        // A new pro-forma: the customer list comes up as the dialog opens; the amounts worked out.
        onNextModal<FrmClient>([&](FrmClient* list) {
            QCOMPARE(list->T->text(), QStringLiteral("AjoutProforma"));
            list->grid->selectRow(columnTexts(*list, 1).indexOf("ALI BENSAID"));
            doubleClickRow(*list, list->currentRow());
            // Queued after the double click has picked the customer, because fillAndSave expects
            // that name in EdNom.
            onNextModal<FrmAjoutProforma>([&](FrmAjoutProforma* d) { fillAndSave(d); });
        });
        fillAndSave = [&](FrmAjoutProforma* d) {
            QCOMPARE(d->EdNoPro->text(), QStringLiteral("00002"));
            QCOMPARE(d->EdNom->text(), QStringLiteral("ALI BENSAID"));
            for (auto [edit, text] :
                 {std::pair{d->PbTarif, "2500"}, std::pair{d->PbJour, "3"}, std::pair{d->PBTva, "19"}}) {
                // Each value is typed over the old one and confirmed with Return, as a user would
                // do it.
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
                QTest::keyClick(edit, Qt::Key_Return);
            }
            // 2500 x 3 = 7 500; 19 percent of that is 1 425, which makes 8 925.00.
            QCOMPARE(d->LMontant->text(), QStringLiteral("8 925.00"));
            // A number already given is refused.
            d->EdNoPro->setReadOnly(false);
            // "1" must collide with the stored "00001", so leading zeros make no difference to the
            // check.
            d->EdNoPro->setText("1");
            d->BitBtn2->click();
            QVERIFY(d->isVisible());
            QCOMPARE(spy.shown.size(), size_t(1));
            QVERIFY(spy.texts().first().startsWith("Ce numéro est déja attribué !"));
            // The refusal puts the next free number back in the field, which is why the second
            // save below succeeds without typing anything.
            QCOMPARE(d->EdNoPro->text(), QStringLiteral("00002"));
            // Cleared so that the check after the add click sees only messages from the accepted
            // save.
            spy.clear();
            d->BitBtn2->click();
        };
        // Both dialogs open and close inside this click, so the new row can be checked as soon as
        // it returns.
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(w.panelText(0), QStringLiteral("2 Proforma(s)"));
        fb::ResultSet added = home.ctx.Data.select("SELECT * FROM PROFORMA WHERE NO_PROFORMA = '00002'");
        QCOMPARE(added.value(0, "MONTTTC").toMoney(), *Money::parse("8925"));
        QCOMPARE(added.value(0, "ID_USER").toInt(), 7);

        // Words of the name, in order, anywhere: "ben ali" finds only MOHAMED BEN SAID ALI.
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        // Case is ignored but order counts: ALI BENSAID contains both "ben" and "ali", yet no
        // "ali" follows its "ben".
        QTest::keyClicks(w.searchBox, "ben ali");
        QCOMPARE(columnTexts(w, 4), QStringList{"MOHAMED BEN SAID ALI"});
        // Lifts the filter so that both pro-formas are among the rows printed next.
        w.searchBox->clear();

        // The listing prints the rows shown with their authors and totals.
        const QString printed = printedThroughPreview([&] { w.Listedesproformas1->trigger(); });
        for (const char* text :
             {"Liste des proformas", "NADIA", "ALI BENSAID", "2 Proforma(s)", "7 500.00", "8 925.00"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), text);

        // User 1 may delete the locked one: its lines go with it.
        home.ctx.rt.CurrentUserId = 1;
        w.grid->selectRow(columnTexts(w, 0).indexOf("00001"));
        // The deletion asks twice. Yes then no must leave both pro-formas in place.
        spy.answers = {true, false};
        w.deleteButton->click();
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM PROFORMA").rows[0][0].toInt(), 2);
        spy.clear();
        spy.answers = {true, true};
        // The row is still current after the declined attempt, so it is not selected again.
        w.deleteButton->click();
        QCOMPARE(spy.texts().first(), QStringLiteral("Etes-vous sûr de vouloir supprimer la Proforma\rN°: 00001 ?"));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM PROFORMA").rows[0][0].toInt(), 1);
        // The count covers the whole table: the seeded line is gone, and the pro-forma entered
        // above has none.
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM LPROFORMA").rows[0][0].toInt(), 0);
        QCOMPARE(w.panelText(0), QStringLiteral("1 Proforma(s)"));
    }
};

QTEST_MAIN(TstProformas)
#include "tst_proformas.moc"
