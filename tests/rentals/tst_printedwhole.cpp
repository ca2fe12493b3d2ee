/*
 * Prints the agency's documents with very large amounts and very long names, and reports what the
 * laid-out pages cannot hold whole. A seeded base gives the windows something to print; their
 * print actions are triggered, the preview's pages are captured, and misfits gathers the texts
 * that do not fit. The misfits of the different documents go into one list, checked at the end of
 * the test, so one run shows them together. A second test goes past the largest sum an amount can
 * hold and expects a message in place of the report. Rows must be seeded and committed before the
 * windows open.
 */
#include "finance/ClosingReport.h"
#include "finance/FleetEarnings.h"
#include "finance/FrmCaisse.h"
#include "finance/FrmDepense.h"
#include "finance/FrmEncaissement.h"
#include "finance/FrmProforma.h"
#include "finance/Receipts.h"
#include "platform/report/FrmPreview.h"
#include "platform/report/Pages.h"
#include "reference/FrmClient.h"
#include "rentals/Charges.h"
#include "rentals/FrmLocation.h"
#include "rentals/FrmReservation.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Read once at start-up, so that the seeded rows, the day's closing and the earnings period count
// from the same day.
const QDate today = QDate::currentDate();
// Sixty characters, as long as the customer's name may be.
const QString LongName = QStringLiteral("SOCIÉTÉ GÉNÉRALE DES TRAVAUX PUBLICS ET DU BÂTIMENT DE L'EST");
// Forty-three characters, for the contract's driver; the customer and the agency take the sixty of
// LongName.
const QString LongDriver = QStringLiteral("BENABDERRAHMANE ABDELKADER MOHAMED EL AMINE");

// One of everything the agency prints, with amounts of `amount` (seven to eleven digits before
// the point) and names of sixty characters.
void seed(AppContext& ctx, Money amount)
{
    // Guards the literal above: if it is edited to another length, the seed stops here and the
    // test is marked as failed.
    QCOMPARE(LongName.size(), 60);
    auto& db = ctx.Data;
    // An UPDATE changes rows that are already there, so this counts on a fresh home holding its
    // HOME row.
    db.execute("UPDATE HOME SET NOM = :N, ADRESSE = :N, VILLE = 'ORAN'", {{"N", LongName}});
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    // Rows go in from the ones referred to towards the ones that refer to them: the customer names
    // WILAYA 1, the driver names customer 1, and the contracts name customer 1 and vehicle 1.
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER, DATENAIS, LIEUNAIS, "
               "PIECE, NPIECE, DATEP, DAIRA) VALUES (1, :N, :N, 1, 1, '04/05/1980', 'ORAN', 'CNI', '778899', "
               "'02/01/2015', 'ORAN')",
               {{"N", LongName}});
    db.execute("INSERT INTO CHAUFFEUR (ID_CHAUFFEUR, ID_CLIENT, NOM, DATE_NAIS, LIEU_NAIS, PERMIS, DATE_PERMIS, "
               "LIEU_PERMIS) VALUES (1, 1, :N, '01/01/1990', 'ORAN', 'P-1', '02/02/2010', 'ORAN')",
               {{"N", LongDriver}});
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, CHASSIS, POLICE, KILOMETRAGE, TARIF, "
               "KM_AUTORISE, PRIX_KMP, CACHER) VALUES (1, 'RENAULT', 'CLIO', '01234-119-16', 'VF1ABC', 'POL-77', "
               "12000, 2500, 250, 10, 0)");
    // The same amount fills the money columns, so net, tax and total do not add up; the width of
    // the figures is what matters here. Both contracts are marked as returned (RESTITUER is 1),
    // which suits the charges after the return that the first test adds to them. The numbers come
    // out as 0001 and 0002.
    for (int id : {1, 2})
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, TVA, "
                   "MONTANT_TVA, TIMBRE, MONTANT_TTC, KM_DEPART, KM_AUTORISE, TOTAL_KMAUTORISE, KM_ARRIVEE, KM_PLUS, "
                   "PRIXKM_PLUS, SUPPLIMENT, CAUTION, MODE, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, :D, 1, 1, "
                   ":D, '09:30', :B, '18:00', 3, :M, :M, 19, :M, :M, :M, 12000, 250, 750, 99999, 87999, :M, :M, :M, 0, "
                   "1, 0, 1)",
                   {{"ID", id}, {"NO", QStringLiteral("000%1").arg(id)}, {"D", today}, {"B", today.addDays(3)},
                    {"M", amount}});
    db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_RESERVATION, "
               "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, AVANCE, ID_USER) VALUES (1, "
               "'00001', 1, 1, :D, :D, '09:00', :R, '18:00', 3, :M, :M, 1)",
               {{"D", today}, {"R", today.addDays(3)}, {"M", amount}});
    db.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, :N)", {{"N", LongName.left(50)}});
    db.execute("INSERT INTO TIERS (ID_TIERS, NOM_T, ADRESSE, DATE_C, ID_USER) VALUES (1, :N, :N, :D, 1)",
               {{"N", LongName.left(50)}, {"D", today}});
    // Two expenses in the same family, so a sum over them is twice the amount: 2 x 1234567.89
    // gives 2469135.78. The overflow test starts from these two rows and doubles them.
    for (int id : {1, 2})
        db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, "
                   "MODE_PAY, DATE_C, ID_USER) VALUES (:ID, 1, 1, :D, :N, :M, 'Espèce', :D, 1)",
                   {{"ID", id}, {"D", today}, {"N", LongName.left(50)}, {"M", amount}});
    db.execute("INSERT INTO PROFORMA (ID_PROFORMA, NO_PROFORMA, DATE_PRO, ID_CLIENT, ID_USER, VERROUILLER, PRIX_HT, "
               "QTE, MONTHT, MONTTVA, MONTTTC) VALUES (1, '00001', :D, 1, 1, 0, :M, 1, :M, :M, :M)",
               {{"D", today}, {"M", amount}});
    QVERIFY(ctx.CommitChanges());
}

// Runs the trigger, catches the pages it sends to the preview and returns one text for each thing
// that does not fit; an empty list means the document is whole.
QStringList misfitsOf(const std::function<void()>& trigger)
{
    const std::vector<report::Page> pages = laidOutThroughPreview(trigger);
    // No pages would also mean no misfits, and a print action that does nothing would pass. The
    // empty case is therefore turned into a misfit of its own.
    if (pages.empty()) return {QStringLiteral("nothing was previewed")};
    return misfits(pages);
}

} // namespace

class TstPrintedWhole : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name without _data once for each row here. The amounts
    // stay texts until Money::parse reads them, so no floating-point rounding touches the cents.
    void everyDocumentPrintsItsFiguresAndNamesWhole_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("seven digits") << "1234567.89";
        QTest::newRow("nine digits") << "987654321.98";
        QTest::newRow("eleven digits") << "12345678901.23";
    }
    void everyDocumentPrintsItsFiguresAndNamesWhole()
    {
        QFETCH(QString, amount);
        FreshHome home;
        // The result of parse is dereferenced without a test, which holds because the amounts are
        // the well-formed texts of the data rows.
        seed(home.ctx, *Money::parse(amount));
        // In place before the first window opens, so that a message raised by a window or a print
        // action is recorded and fails the last check of the test.
        MessageSpy spy;
        QStringList wrong;
        // Puts the document's name before each of its misfits, since they end up in one list with
        // those of the other documents. It records and goes on: a document that does not fit does
        // not stop the ones after it.
        auto check = [&](const char* document, const std::function<void()>& trigger) {
            for (const QString& m : misfitsOf(trigger))
                wrong << QString::fromUtf8(document) + QStringLiteral(", ") + m;
        };
        // Charges after the return on both contracts, with labels as long as they may be: lines of
        // the invoice and the delivery note.
        for (qint64 contract : {1, 2})
            charges::write(
                home.ctx.Data, contract,
                {{charges::Fuel, (LongName + LongName).left(100), Money::fromInt(48), *Money::parse(amount),
                  *Money::parse(amount)},
                 {charges::Late, LongName, Money::fromInt(3), *Money::parse(amount), *Money::parse(amount)}});
        // The charges were given with the same amount as price and as total, 48 units or not, for
        // the same reason as in the seed. They are committed before the contract window reads the
        // base.
        QVERIFY(home.ctx.CommitChanges());
        {
            FrmLocation w(home.ctx);
            w.show();
            // The contract's documents are about the selected row, so a row is chosen before the
            // actions run. The six actions are told apart in the result by their object names.
            w.grid->selectRow(0);
            for (QAction* a : {w.Modelavecconditions1, w.Modelsansconditions1, w.Fichedescriptive1, w.Facture1,
                               w.Bondelivraison1, w.Listedeslocations1})
                check(qPrintable(a->objectName()), [a] { a->trigger(); });
        }
        {
            FrmReservation w(home.ctx);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The booking leaves today and the planning opens on today, so the first column of the
            // only vehicle's row is a booked cell, with a voucher to print.
            w.StGrid->setCurrentCell(0, 0);
            check("bon de réservation", [&] { w.Imprimer1->trigger(); });
        }
        {
            FrmDepense w(home.ctx);
            w.show();
            check("listing des dépenses", [&] { w.Listingdedpenses1->trigger(); });
            check("dépenses par famille", [&] { w.Listededpensesparfamille1->trigger(); });
        }
        {
            FrmCaisse w(home.ctx);
            w.show();
            check("bilan", [&] { w.SituationCaisse1->trigger(); });
        }
        {
            FrmProforma w(home.ctx);
            w.show();
            check("liste des proformas", [&] { w.Listedesproformas1->trigger(); });
        }
        {
            FrmClient w(home.ctx);
            w.show();
            check("liste des clients", [&] { w.ListingClients1->trigger(); });
        }
        {
            // Receipts: a payment in cash with its stamp duty, a deposit received and kept with a
            // long reason, a reversal; each printed whole.
            receipts::Receipt paid;
            paid.contract = 1;
            paid.mode = receipts::Cash;
            paid.amount = *Money::parse(amount);
            paid.user = 1;
            paid.bank = LongName.left(30);
            paid.document = QStringLiteral("123456789012345678901234567890");
            // Both copies are taken after the common fields are set and before the kinds differ; a
            // field set on paid below this line would not reach them.
            receipts::Receipt deposit = paid, kept = paid;
            deposit.kind = receipts::DepositReceived;
            kept.kind = receipts::DepositKept;
            kept.reason = (LongName + LongName + LongName + LongName).left(200);
            // Pointers, so that record works on the three receipts themselves and not on copies:
            // paid.id is set nowhere in this test, yet the reversal below needs it.
            for (receipts::Receipt* r : {&paid, &deposit, &kept})
                QCOMPARE(receipts::record(home.ctx.Data, *r, true), receipts::Outcome::Recorded);
            QVERIFY(home.ctx.CommitChanges());
            receipts::reverse(home.ctx.Data, paid.id, 1, QStringLiteral("COMPTOIR"), LongName.left(100));
            QVERIFY(home.ctx.CommitChanges());
            FrmEncaissement w(home.ctx, 1);
            w.show();
            // Three recorded receipts and the reversal of the first make four rows. The result of
            // reverse is not looked at, so this count is what shows that it was written.
            QCOMPARE(w.GrdRecus->rowCount(), 4);
            for (int row = 0; row < 4; ++row) {
                w.GrdRecus->selectRow(row);
                // The text behind qPrintable lasts until the end of this statement, which is
                // enough because check uses the name before it returns.
                check(qPrintable(QStringLiteral("reçu %1").arg(row + 1)), [&] { w.BtnImprimer->click(); });
            }
        }
        {
            // The day's closing of those receipts, counted short, with a long reason.
            closing::ClosingPrint p;
            // Money() is a count of nothing, set against the cash received above, so the closing
            // has a shortage to print along with its 120-character reason.
            p.closing = closing::close(home.ctx.Data, 1, today, Money(), LongName + LongName, LongName,
                                       QStringLiteral("POSTE-DE-LA-CAISSE-PRINCIPALE"));
            QVERIFY(home.ctx.CommitChanges());
            p.closing.userName = QStringLiteral("MANAGER");
            p.expected = closing::expectedCash(home.ctx.Data, 1, today);
            p.movements = closing::movements(home.ctx.Data, 1, today);
            // From here on the reports are built directly and not through a window's action; they
            // go to the same preview, so the same check applies to them.
            check("clôture de caisse", [&] {
                auto r = closing::FrmRptCloture(p, documents::readCompany(home.ctx));
                previewReport(*r, home.ctx.settings(), nullptr);
            });
        }
        // Ten days on either side of today take in both contracts, which run from today to today +
        // 3.
        const fb::ResultSet earnings =
            fleet::asRows(fleet::earnings(home.ctx.Data, today.addDays(-10), today.addDays(10), today));
        check("rendement du parc", [&] {
            auto r = fleet::FrmRptRendement(earnings, QStringLiteral("( Période Totale )"));
            previewReport(*r, home.ctx.settings(), nullptr);
        });
        const fb::ResultSet rows = home.ctx.Data.select("SELECT NO_LOCATION, MONTANT_HT, MONTANT_TTC FROM LOCATION");
        check("requête SQL", [&] {
            auto r = report::tableListing(QStringLiteral("Requête SQL"), rows);
            previewReport(*r, home.ctx.settings(), nullptr);
        });
        // The misfits are joined one to a line, so a failure names the documents concerned and not
        // just the first.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // A total beyond what an amount holds: the same message as the window's, never an abort.
    void aTotalBeyondWhatAnAmountHoldsIsSaid()
    {
        FreshHome home;
        // Thirteen digits before the point. The seed leaves two expenses, and six doublings make
        // 4, 8, 16, 32, 64 and then 128. Each copy gets its source's number plus the highest one
        // so far, which keeps the numbers distinct: 1 and 2 become 3 and 4, then 1 to 4 become 5
        // to 8.
        seed(home.ctx, *Money::parse("9999999999999.99"));
        // 128 expenses at the column's limit: their sum is past what the program's amounts hold.
        for (int i = 0; i < 6; ++i)
            home.ctx.Data.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, "
                                  "MONTANT, DATE_C, ID_USER) SELECT ID_DEPENSE + (SELECT MAX(ID_DEPENSE) FROM DEPENSE), "
                                  "1, 1, DATE_DEPENSE, NATURE, MONTANT, DATE_C, 1 FROM DEPENSE");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmCaisse w(home.ctx);
        w.show();
        // Showing the window is enough to bring up the message, because it adds up the expenses
        // itself before a report is asked for.
        QVERIFY2(spy.texts().contains(MoneyOverflow::text()), qPrintable(spy.texts().join(" | ")));
        // Empties the record, so that the next comparison sees what the report says and not what
        // the window said.
        spy.clear();
        w.SituationCaisse1->trigger();
        QCOMPARE(spy.texts(), QStringList{MoneyOverflow::text()});
        // No modal window is left, so the report stopped at its message and did not open a
        // preview.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TstPrintedWhole)
#include "tst_printedwhole.moc"
