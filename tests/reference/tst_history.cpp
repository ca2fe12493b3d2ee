#include "platform/Formats.h"
#include "reference/FrmClient.h"
#include "reference/FrmHistorique.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmReservation.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

const QDate Today = QDate::currentDate();

// KACI: a contract paid and returned (1 000), one returned and unpaid (2 000,50), one out three
// days past its return and unpaid (500); two bookings of three days at 2 500. BENALI: one contract.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    for (auto [id, name] : {std::pair{1, "KACI"}, std::pair{2, "BENALI"}})
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES (:ID, :N, 'RUE', 1)",
                   {{"ID", id}, {"N", name}});
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE) VALUES (1, 'RENAULT', 'CLIO', "
               "'01234-119-16')");
    struct C {
        int id, client;
        const char* ttc;
        int paid, returned, backDays;
    };
    for (const C& c : {C{1, 1, "1000", 1, 1, -20}, C{2, 1, "2000.50", 0, 1, -10}, C{3, 1, "500", 0, 0, -3},
                       C{4, 2, "9999", 0, 0, 5}})
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, DATE_RETOUR, "
                   "MONTANT_TTC, REGLER, RESTITUER, ID_USER) VALUES (:ID, :NO, :C, 1, :D, :R, :TTC, :P, :B, 1)",
                   {{"ID", c.id},
                    {"NO", QStringLiteral("000%1").arg(c.id)},
                    {"C", c.client},
                    {"D", Today.addDays(c.backDays - 3)},
                    {"R", Today.addDays(c.backDays)},
                    {"TTC", *Money::parse(QString::fromLatin1(c.ttc))},
                    {"P", c.paid},
                    {"B", c.returned}});
    for (int id : {1, 2})
        db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
                   "DATE_RETOUR, NBRE_JOUR, TARIF, AVANCE, ID_USER) VALUES (:ID, :ID, 1, 1, :D, :R, 3, 2500, 1000, 1)",
                   {{"ID", id}, {"D", Today.addDays(10 * id)}, {"R", Today.addDays(10 * id + 3)}});
    QVERIFY(ctx.CommitChanges());
}

} // namespace

// A customer's history (amounts, what is unpaid, late returns) and the warning flag asked about
// when the customer is taken for a booking or a contract.
class TstHistory : public QObject {
    Q_OBJECT
private slots:
    void historyTotals()
    {
        FreshHome home;
        seed(home.ctx);
        const history::Record r = history::of(home.ctx.Data, 1, Today);
        QCOMPARE(r.contracts.rowCount(), 3);
        QCOMPARE(r.bookings.rowCount(), 2);
        QCOMPARE(r.contractsTotal, *Money::parse("3500.50"));
        QCOMPARE(r.unpaid, 2);
        QCOMPARE(r.unpaidTotal, *Money::parse("2500.50"));
        QCOMPARE(r.late, 1);
        QCOMPARE(r.lateDays, 3);
        QCOMPARE(r.bookings.value(0, "MONTANT").toMoney(), Money::fromInt(7500));

        FrmHistorique w(home.ctx, 1);
        QCOMPARE(w.LClient->text(), QStringLiteral("KACI"));
        QVERIFY2(w.LResume->text().startsWith("3 contrat(s) pour 3 500.50 DA ; 2 impayé(s) : 2 500.50 DA dus ; 1 "
                                              "retour(s) en retard (3 jour(s)) ; 0 marque(s) constatée(s) au retour ; 2 réservation(s)."),
                 qPrintable(w.LResume->text()));
        QCOMPARE(w.LstContrats->topLevelItem(0)->text(6), QStringLiteral("En retard de 3 jour(s)")); // newest first
        QCOMPARE(w.LstContrats->topLevelItem(1)->text(7), QStringLiteral("2 000.50"));

        // Part of it received: what remains is what the history counts as due.
        home.ctx.Data.execute("INSERT INTO RECU (ID_RECU, NO_RECU, LE, ID_LOCATION, GENRE, MODE, MONTANT, TIMBRE, "
                              "ID_USER) VALUES (1, '000001', LOCALTIMESTAMP, 2, 0, 2, 1500, 0, 1)");
        QVERIFY(home.ctx.CommitChanges());
        const history::Record after = history::of(home.ctx.Data, 1, Today);
        QCOMPARE(after.unpaid, 2);
        QCOMPARE(after.unpaidTotal, *Money::parse("1000.50"));
    }

    // Flagged from the history window (a reason is required), then asked about in the booking's
    // customer list: "Non" (the default) leaves the customer unchosen, "Oui" takes them.
    void flaggedCustomerIsAskedAbout()
    {
        FreshHome home;
        seed(home.ctx);
        home.ctx.rt.CurrentUser = "MANAGER";
        MessageSpy spy;
        {
            FrmHistorique w(home.ctx, 1);
            w.ChSignale->setChecked(true);
            w.BtnSignaler->click();
            QCOMPARE(spy.texts(), QStringList{"Donnez le motif du signalement."});
            w.EdMotif->setText("Chèque sans provision");
            w.BtnSignaler->click();
            QCOMPARE(w.LSignalePar->text(), "Signalé par MANAGER le " + formats::date(Today));
        }
        const history::Flag flag = history::flagOf(home.ctx.Data, 1);
        QVERIFY(flag.on);
        QCOMPARE(flag.reason, QStringLiteral("Chèque sans provision"));

        BookingCaller caller;
        // The customer list opened by the booking dialog, F2 on `customer`.
        auto chooseWithF2 = [&](qint64 customer) {
            FrmClient w(home.ctx, &caller.dialog);
            w.T->setText("Réservation");
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.locate(customer));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(w.grid, Qt::Key_F2);
        };
        for (const bool yes : {false, true}) {
            spy.clear();
            spy.answers = {yes};
            caller.clear();
            chooseWithF2(1);
            QCOMPARE(spy.texts().size(), 1);
            QVERIFY2(spy.texts().first().startsWith("Client signalé : KACI\nMotif : Chèque sans provision\n(signalé par "
                                                    "MANAGER le "),
                     qPrintable(spy.texts().first()));
            QCOMPARE(caller.edNom->text(), yes ? QStringLiteral("KACI") : QString());
        }
        // An unflagged customer is taken without a question.
        spy.clear();
        chooseWithF2(2);
        QVERIFY(spy.shown.empty());
        QCOMPARE(caller.edNom->text(), QStringLiteral("BENALI"));

        // A booking of the flagged customer taken into a new contract: asked too.
        home.ctx.EditMode = "I";
        FrmAjoutLocation contract(home.ctx);
        contract.prepareAdd();
        FrmReservation planning(home.ctx, &contract);
        for (const bool yes : {false, true}) {
            spy.clear();
            spy.answers = {yes};
            QCOMPARE(planning.pickBooking(1), yes);
            QCOMPARE(spy.texts().size(), 1);
            QVERIFY(spy.texts().first().startsWith("Client signalé : KACI\n"));
            QCOMPARE(contract.IdClient->text(), yes ? QStringLiteral("1") : QString());
        }
    }
};

QTEST_MAIN(TstHistory)
#include "tst_history.moc"
