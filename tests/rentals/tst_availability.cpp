/*
 * Checks which rental vehicles are offered for one fixed period, from three to six days after
 * today. Every test builds its own FreshHome and calls seed(), which gives each Fleet entry the
 * data that makes it free or taken. The first two tests query freeVehicles() directly with the
 * fixed Now, and the first also compares it with the clash checks. The last two drive the windows
 * by setting dates, picking a list row and pressing Enter. Because the four share one fleet, a new
 * vehicle or a changed date in seed() shifts the expected lists and counts in all of them.
 */
#include "platform/Formats.h"
#include "platform/widgets/NumEdit.h"
#include "reference/Vehicles.h"
#include "rentals/Availability.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmAjoutReservation.h"
#include "rentals/FrmDisponibles.h"
#include "rentals/Reservations.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimeEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

namespace {

// Read once at start-up, before the constants below that are built from it, so this declaration
// must stay above them.
const QDate Today = QDate::currentDate();
// Noon is passed explicitly to the queries, so their results don't depend on the hour the tests
// run.
const QDateTime Now(Today, QTime(12, 0));
// The period asked for: from the 18th at 10:00 to the 21st at 10:00.
const QDate From = Today.addDays(3), To = Today.addDays(6);
// Used for both ends of the period, and for the booking that ends exactly when the period starts.
const QTime At(10, 0);

// The free flag is the expected answer, and why is the text printed when a check on that vehicle
// fails. The models also matter for order, since the lists are expected sorted by model.
struct Vehicle {
    int id;
    const char* model;
    bool free;
    const char* why;
};
// One vehicle per case, and whether it is free for the period.
const Vehicle Fleet[] = {
    {1, "LIBRE", true, "nothing holds it"},
    {2, "RESERVEE", false, "a booking over the period"},
    {3, "CONTIGUE", true, "a booking that ends as the period starts"},
    {4, "RETARD", false, "a contract past its return, not returned"},
    {5, "CACHEE", false, "hidden"},
    {6, "PANNE", false, "out of service"},
    {7, "RENDUE", true, "a contract over the period, returned"},
    {8, "AVANT", true, "a contract out now, due back before the period"},
    {9, "CHEVAUCHE", false, "a contract leaving during the period"},
};

// Writes one customer, the whole fleet, then the bookings and contracts that decide who is free.
// Ids 1, 5 and 6 are singled out in the vehicle insert: 1 has insurance ending on day 5, inside
// the period of days 3 to 6, 5 is hidden and 6 is out of service.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    // Inserted first because every booking and contract below refers to customer 1.
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES (1, 'KACI', 'RUE', 1)");
    for (const Vehicle& v : Fleet)
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, TARIF, KILOMETRAGE, PROCH_ENTRE, "
                   "CHAINE, \"TYPE\", ENERGIE, CACHER, ETAT, DATE_F_ASSUR, CONTROLE) VALUES (:ID, 'RENAULT', :M, :P, "
                   "2500, 10000, 10500, 90000, 'Léger', 'Diesel', :C, :E, :A, :T)",
                   {{"ID", v.id},
                    {"M", QString::fromLatin1(v.model)},
                    {"P", QStringLiteral("0000%1-120-31").arg(v.id)},
                    {"C", v.id == 5 ? 1 : 0},
                    {"E", v.id == 6 ? vehicles::outOfService() : QStringLiteral("Libre")},
                    {"A", v.id == 1 ? Today.addDays(5) : Today.addYears(1)},
                    {"T", Today.addYears(1)}});
    auto booking = [&](int id, int vehicle, QDate from, QTime fromTime, QDate to, QTime toTime) {
        db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
                   "HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, ID_USER) VALUES (:ID, :ID, 1, :V, :D, :HD, :R, :HR, 1)",
                   {{"ID", id}, {"V", vehicle}, {"D", from}, {"HD", fromTime}, {"R", to}, {"HR", toTime}});
    };
    booking(1, 2, Today.addDays(4), At, Today.addDays(5), At);
    // Ends on day 3 at 10:00, the very moment the period begins. Touching ends must not count as
    // an overlap, so vehicle 3 stays free.
    booking(2, 3, Today.addDays(1), At, From, At);
    // Contracts run from 09:00 to 18:00, so one dated From to To covers the whole period with room
    // at both ends.
    auto contract = [&](int id, int vehicle, QDate from, QDate to, int returned) {
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, HEURE_DEPART, "
                   "DATE_RETOUR, HEURE_RETOUR, ID_USER, RESTITUER) VALUES (:ID, :ID, 1, :V, :D, '09:00', :R, '18:00', "
                   "1, :REND)",
                   {{"ID", id}, {"V", vehicle}, {"D", from}, {"R", to}, {"REND", returned}});
    };
    // Due back two days ago with the returned flag at 0: its dates don't touch the period, so only
    // the missing return keeps vehicle 4 out.
    contract(1, 4, Today.addDays(-10), Today.addDays(-2), 0);
    // Same dates as the period, so the returned flag alone makes vehicle 7 free.
    contract(2, 7, From, To, 1);
    contract(3, 8, Today.addDays(-1), Today.addDays(1), 0);
    contract(4, 9, Today.addDays(5), Today.addDays(8), 0);
    QVERIFY(ctx.CommitChanges());
}

// Sets no filter, so a test can add one to a new copy without inheriting another.
availability::Wanted period()
{
    availability::Wanted w;
    w.fromDate = From;
    w.fromTime = At;
    w.toDate = To;
    w.toTime = At;
    return w;
}

// Keeps the row order, so comparing with a list of ids checks the sorting as well as the content.
QList<int> ids(const fb::ResultSet& rs)
{
    QList<int> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << int(rs.value(r, "ID_VEHICULE").toInt());
    return out;
}

} // namespace

// Which vehicles are free for a period: the one statement against a table of cases, the same
// answer as the checks a booking or a contract runs when saved, the filters, and the window.
class TstAvailability : public QObject {
    Q_OBJECT
private slots:
    void freeForTheWholePeriod()
    {
        FreshHome home;
        seed(home.ctx);
        const QList<int> free = ids(availability::freeVehicles(home.ctx.Data, period(), Now));
        for (const Vehicle& v : Fleet) {
            // Comparing with the flag catches both a free vehicle left out and a taken one
            // offered.
            QVERIFY2(free.contains(v.id) == v.free, v.why);
            // Hidden or out of service aside, the booking checks agree.
            if (v.id == 5 || v.id == 6) continue;
            const QStringList clashes = reservations::clashes(
                home.ctx.Data, reservations::Wanted{v.id, {From, At}, {To, At}, 0, 0, 0}, Now);
            QVERIFY2(clashes.isEmpty() == v.free, v.why);
        }
    }

    void filtersNarrowTheList()
    {
        FreshHome home;
        seed(home.ctx);
        // Makes vehicle 3 the one free vehicle that differs in type, energy and tariff; the other
        // free ones, 1, 7 and 8, keep the seeded values.
        home.ctx.Data.execute("UPDATE VEHICULE SET \"TYPE\" = 'Lourd', ENERGIE = 'Essence', TARIF = 6000 WHERE "
                              "ID_VEHICULE = 3");
        QVERIFY(home.ctx.CommitChanges());
        availability::Wanted w = period();
        w.type = "Lourd";
        QCOMPARE(ids(availability::freeVehicles(home.ctx.Data, w, Now)), QList<int>{3});
        // Starts again from a bare period: with "Lourd" still set, no free vehicle would also be
        // "Diesel".
        w = period();
        w.energy = "Diesel";
        QCOMPARE(ids(availability::freeVehicles(home.ctx.Data, w, Now)), (QList<int>{8, 1, 7})); // by model
        w = period();
        w.minTariff = Money::fromInt(3000);
        QCOMPARE(ids(availability::freeVehicles(home.ctx.Data, w, Now)), QList<int>{3});
        // The minimum must go before the maximum is tried, since neither 2500 nor 6000 fits a
        // range of 3000 to 3000.
        w.minTariff.reset();
        w.maxTariff = Money::fromInt(3000);
        QCOMPARE(ids(availability::freeVehicles(home.ctx.Data, w, Now)), (QList<int>{8, 1, 7})); // by model
    }

    // The window: the free vehicles with what falls due in the period; Enter books the one chosen
    // with the period filled.
    void windowListsAndBooks()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmDisponibles w(home.ctx);
        w.DtpDu->setDate(From);
        w.DtpHeureDu->setTime(At);
        w.DtpAu->setDate(To);
        w.DtpHeureAu->setTime(At);
        // Run after the four fields are set, so that the list answers for this period.
        w.search();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Joins column 0, make and model, with column 6, what falls due, so one string can be
        // checked for both.
        QStringList lines;
        for (int i = 0; i < w.LstVehicules->topLevelItemCount(); ++i)
            lines << w.LstVehicules->topLevelItem(i)->text(0) + " | " + w.LstVehicules->topLevelItem(i)->text(6);
        // Vehicle 1's insurance ends inside the period.
        QVERIFY2(lines.first().startsWith("RENAULT AVANT"), qPrintable(lines.join("\n")));
        QVERIFY2(lines.join("\n").contains("RENAULT LIBRE | Assurance jusqu'au " + formats::date(Today.addDays(5))),
                 qPrintable(lines.join("\n")));
        // Vehicles 8, 1, 7 and 3, the entries marked free in Fleet.
        QCOMPARE(lines.size(), 4);
        QVERIFY(w.LNombre->text().startsWith("4 véhicule(s) disponible(s) du " + formats::date(From) + " 10:00"));

        bool opened = false;
        // Registered before the key press that opens the dialog. The comparisons run only if it
        // appears, which is why opened is checked afterwards.
        onNextModal<FrmAjoutReservation>([&](FrmAjoutReservation* d) {
            opened = true;
            QCOMPARE(d->EdMarque->text(), QStringLiteral("RENAULT"));
            QCOMPARE(d->DtpDepart->date(), From);
            QCOMPARE(d->DtpHeureD->time(), At);
            QCOMPARE(d->DtpRetour->date(), To);
            QCOMPARE(d->DtpHeureR->time(), At);
            d->reject();
        });
        w.LstVehicules->setFocus();
        w.LstVehicules->setCurrentItem(w.LstVehicules->topLevelItem(0));
        QTest::keyClick(w.LstVehicules, Qt::Key_Return);
        QVERIFY(opened);
    }

    // From a contract: the vehicles free over its period, one chosen with Enter; the customer
    // and the dates stay as they were.
    void contractChoosesAmongTheFree()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        // Set before the contract form is built and prepareAdd() is called.
        home.ctx.EditMode = "I";
        FrmAjoutLocation c(home.ctx);
        c.prepareAdd();
        c.DTPDD->setDate(From);
        c.DTPHD->setTime(At);
        c.DTPDR->setDate(To);
        c.DTPHR->setTime(At);
        c.IdClient->setText("1");
        c.EdNom->setText("KACI");
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QStringList offered;
        onNextModal<FrmDisponibles>([&](FrmDisponibles* d) {
            // A failed QVERIFY returns from this lambda at once, and the guard still runs then.
            // After a successful Enter the window is already hidden, so it does nothing.
            const auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible()) d->reject(); // never left open on a failure
            });
            QVERIFY(QTest::qWaitForWindowActive(d));
            for (int i = 0; i < d->LstVehicules->topLevelItemCount(); ++i)
                offered << d->LstVehicules->topLevelItem(i)->text(0);
            QVERIFY(!d->BtnContrat->isVisible());
            // Found by its text, not its position: "RENAULT AVANT" sorts ahead of it, so the first
            // row would be the wrong vehicle.
            for (int i = 0; i < d->LstVehicules->topLevelItemCount(); ++i)
                if (d->LstVehicules->topLevelItem(i)->text(0) == "RENAULT LIBRE")
                    d->LstVehicules->setCurrentItem(d->LstVehicules->topLevelItem(i));
            QCoreApplication::processEvents(); // the window's first focus placed
            d->LstVehicules->setFocus();
            // Retries until focus has really arrived, because the key press below is meant for the
            // list.
            QTRY_VERIFY(d->LstVehicules->hasFocus());
            QTest::keyClick(d->LstVehicules, Qt::Key_Return);
            QVERIFY(!d->isVisible()); // chosen: closed by Enter
        });
        c.BtnDisponibles->click();
        QCOMPARE(offered.size(), 4); // the free ones, over the contract's own period
        // Model and tariff come from the chosen vehicle's seeded row, while the customer name and
        // start date checked next were entered by the test.
        QCOMPARE(c.EdModel->text(), QStringLiteral("LIBRE"));
        QCOMPARE(c.PbTarif->value(), Money::fromInt(2500));
        QCOMPARE(c.EdNom->text(), QStringLiteral("KACI"));
        QCOMPARE(c.DTPDD->date(), From);
    }
};

// Supplies main() and runs the slots; the .moc include below is needed because a Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TstAvailability)
#include "tst_availability.moc"
