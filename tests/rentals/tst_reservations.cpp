/*
 * Tests the booking of vehicles, from the day arithmetic up to the windows. The first tests call
 * the functions that place bookings in day columns and compare periods, with fixed dates and no
 * base. The later ones fill a fresh base, open the planning, the booking dialog or the contract
 * dialog, and act on them by mouse, keyboard or direct calls, then read back the cells, the
 * messages and the stored rows. Modal dialogs block the call that opens them, so their handler,
 * and the answers to questions, are set beforehand. A booking holds its departure day up to, but
 * not including, its return day.
 */
#include "platform/widgets/NumEdit.h"
#include "reference/FrmClient.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmAjoutReservation.h"
#include "rentals/FrmReservation.h"
#include "rentals/Reservations.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include "admin/Register.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using reservations::Booking;

namespace {

// Read once at start-up; the seeded dates and the expected columns count from it. As the planning
// opens on today, column n stands for today + n until it is moved.
const QDate today = QDate::currentDate();

// Short form for the expected amounts. The result of parse is dereferenced without a test, so it
// is meant for literals that are known to parse.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Customers DUPONT and MARTIN; vehicles CLIO (2 500 a day, 250 km a day, 12 000 km, 10 DA per
// extra kilometre) and 208; booking 00001 of DUPONT on the CLIO from today + 2 for 3 days.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    // Incremented before use, so DUPONT is customer 1 and MARTIN customer 2; the tests use these
    // numbers directly.
    int id = 0;
    for (const char* name : {"DUPONT", "MARTIN"})
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) "
                   "VALUES (:ID, :N, 'RUE DES OLIVIERS', 1, 1)",
                   {{"ID", ++id}, {"N", QString::fromLatin1(name)}});
    // Rows inserted with their own numbers do not move the generator. Set to 2, it gives 3 next,
    // and a customer added later does not collide with the two above.
    db.execute("SET GENERATOR GENERATOR_ID_CLIENT TO 2");
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, KM_AUTORISE, "
               "PRIX_KMP, CACHER) VALUES (1, 'RENAULT', 'CLIO', '01234-119-16', 12000, 2500, 250, 10, 0)");
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, KM_AUTORISE, "
               "PRIX_KMP, CACHER) VALUES (2, 'PEUGEOT', '208', '05555-120-31', 30000, 3000, 200, 20, 0)");
    // The figures the tests expect come from here: 3 days at 2500 make 7500, and the advance of
    // 1000 leaves 6500. Leaving on today + 2 and back on today + 5, it fills columns 2, 3 and 4.
    db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_RESERVATION, "
               "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, AVANCE, ID_USER) VALUES (1, "
               "'00001', 1, 1, :D, :DEP, TIME '09:00:00', :RET, TIME '18:00:00', 3, 2500, 1000, 1)",
               {{"D", today}, {"DEP", today.addDays(2)}, {"RET", today.addDays(5)}});
    // The next booking gets number 2, which several tests count on when they look for the one they
    // have just made.
    db.execute("SET GENERATOR GENERATOR_ID_RESERVATION TO 1");
    QVERIFY(ctx.CommitChanges());
}

// Finds the row by its caption, so that the tests do not depend on the order in which the planning
// lists the vehicles; -1 when no row has it.
int rowOf(FrmReservation& w, const QString& vehicle)
{
    for (int r = 0; r < w.StGrid->rowCount(); ++r)
        if (w.StGrid->rowCaption(r) == vehicle) return r;
    return -1;
}

// Plays a user's double click: the cell becomes current, then a click and a double click land on
// its centre. The events go to the viewport, since that is the widget of a table that receives the
// mouse.
void doubleClickCell(FrmReservation& w, int row, int column)
{
    w.StGrid->setCurrentCell(row, column);
    const QPoint at = w.StGrid->cellRect(row, column).center();
    QTest::mouseClick(w.StGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.StGrid->viewport(), Qt::LeftButton, {}, at);
}

// Picks a customer in the customer list the dialog opens.
void pickCustomer(const QString& name)
{
    // Sets the handler and returns at once; it runs when the list opens, after this function has
    // ended, so the name is captured by value.
    onNextModal<FrmClient>([name](FrmClient* list) {
        // Column 3 holds the names. If the name is missing the first row is taken, so the dialog
        // still closes and the caller's check on the chosen name fails, where a list left open
        // would block the test.
        const int row = columnTexts(*list, 3).indexOf(name);
        list->grid->selectRow(row < 0 ? 0 : row);
        doubleClickRow(*list, list->currentRow());
    });
}

int count(AppContext& ctx)
{
    return int(ctx.Data.select("SELECT COUNT(*) FROM RESERVATION").rows[0][0].toInt());
}

} // namespace

// The tests that need a base build their own FreshHome, so one test's bookings are not seen by the
// next and their order does not matter.
class TstReservations : public QObject {
    Q_OBJECT
private slots:
    // Columns are counted from 0 at the first day shown, over fifteen days. The return day is left
    // out of the expected columns because the vehicle can leave again on it.
    void placement_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("columns");
        // The 10th is two days after the 8th, hence column 2; the 13th would be column 5 and stays
        // free.
        QTest::newRow("10th to 13th") << QDate(2026, 3, 8) << QDate(2026, 3, 10) << QDate(2026, 3, 13)
                                      << QList<int>{2, 3, 4};
        // The days before the 8th are cut off, which leaves the 8th and the 9th.
        QTest::newRow("started before") << QDate(2026, 3, 8) << QDate(2026, 3, 1) << QDate(2026, 3, 10)
                                        << QList<int>{0, 1};
        // Fifteen days from the 8th end on the 22nd, column 14; the rest of the booking is cut
        // off.
        QTest::newRow("beyond the last day")
            << QDate(2026, 3, 8) << QDate(2026, 3, 21) << QDate(2026, 4, 30) << QList<int>{13, 14};
        // The 29th of February exists in 2024 and takes column 9; the return on the 1st of March
        // is left out.
        QTest::newRow("leap February") << QDate(2024, 2, 20) << QDate(2024, 2, 28) << QDate(2024, 3, 1)
                                       << QList<int>{8, 9};
        QTest::newRow("new year") << QDate(2026, 12, 25) << QDate(2026, 12, 31) << QDate(2027, 1, 2)
                                  << QList<int>{6, 7};
        // The clocks change in the night to the 29th of March 2026 in much of Europe. A count made
        // in hours could lose that day; counted in dates it keeps column 9.
        QTest::newRow("daylight saving") << QDate(2026, 3, 20) << QDate(2026, 3, 28) << QDate(2026, 3, 30)
                                         << QList<int>{8, 9};
    }
    void placement()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, columns);
        // Booking 42 is for vehicle 7, the first of the two vehicles asked for, so its days must
        // be in row 0. The result has a row for vehicle 8 as well, although it has no booking.
        const auto cells = reservations::place({7, 8}, {Booking{42, 7, from, to, "00042", "DUPONT"}}, first, 15);
        QCOMPARE(cells.size(), size_t(2));
        QList<int> booked;
        for (int c = 0; c < 15; ++c)
            if (cells[0][size_t(c)].booked()) booked << c;
        QCOMPARE(booked, columns);
        for (const auto& cell : cells[1])
            QVERIFY(!cell.booked()); // the other vehicle: an empty row
    }

    // Both periods touch the 10th, so the times alone can make them overlap. A null QTime stands
    // for a time that was not entered.
    void overlapOfMoments_data()
    {
        QTest::addColumn<QTime>("leaves");  // a booking leaving on the 10th
        QTest::addColumn<QTime>("comesBack"); // a contract coming back on the 10th
        QTest::addColumn<bool>("overlap");
        QTest::newRow("dates only: the day it comes back is free") << QTime() << QTime() << false;
        // The booking would leave at 08:00 while the vehicle is out until 09:30.
        QTest::newRow("leaves before it comes back") << QTime(8, 0) << QTime(9, 30) << true;
        QTest::newRow("leaves after it comes back") << QTime(10, 0) << QTime(9, 30) << false;
        // With one of the two times missing there is nothing to compare, and the rule for dates
        // applies: the day of return is free.
        QTest::newRow("one time only: dates decide") << QTime(8, 0) << QTime() << false;
    }
    void overlapOfMoments()
    {
        QFETCH(QTime, leaves);
        QFETCH(QTime, comesBack);
        QFETCH(bool, overlap);
        using reservations::Moment;
        // The booking runs from the 10th to the 12th and the contract from the 7th to the 10th;
        // just the two times on the 10th vary between rows.
        const Moment bookingFrom{QDate(2026, 3, 10), leaves}, bookingTo{QDate(2026, 3, 12), QTime(18, 0)};
        const Moment contractFrom{QDate(2026, 3, 7), QTime(9, 0)}, contractTo{QDate(2026, 3, 10), comesBack};
        QCOMPARE(reservations::overlaps(bookingFrom, bookingTo, contractFrom, contractTo), overlap);
        // The same question with the periods swapped: the answer must not depend on which one is
        // given first.
        QCOMPARE(reservations::overlaps(contractFrom, contractTo, bookingFrom, bookingTo), overlap);
    }

    // A car on an unreturned contract is out until it comes back: past its planned return it
    // holds the car for any later booking, the planning shows it out up to today, and a contract
    // made from a booking of that car asks first.
    void aCarStillOutIsNotFree()
    {
        FreshHome home;
        seed(home.ctx);
        auto& db = home.ctx.Data;
        // MARTIN's contract 0009 on the CLIO, due back three days ago at 09:30, not returned.
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, RESTITUER, "
                   "REGLER, ID_USER) VALUES (9, '0009', :D, 2, 1, :D, '09:00', :R, '09:30', 7, 2500, 17500, 0, 0, 1)",
                   {{"D", today.addDays(-10)}, {"R", today.addDays(-3)}});
        // The contract ran from ten days ago to three days ago. It has RESTITUER at 0, and that
        // flag, not its dates, is what keeps the car out.
        QVERIFY(home.ctx.CommitChanges());
        // From today + 8 to today + 10, well after the contract's planned return and after
        // DUPONT's booking, which ends on today + 5. The late contract is therefore the one clash
        // to expect.
        reservations::Reservation later;
        later.vehicle = 1;
        later.departure = today.addDays(8);
        later.returnDate = today.addDays(10);
        const QStringList clash = reservations::clashes(db, later);
        QCOMPARE(clash.size(), 1);
        QVERIFY2(clash.first().startsWith("Contrat N° 0009 - MARTIN - du ") &&
                     clash.first().endsWith(" - en retard, non restitué"),
                 qPrintable(clash.first()));
        // Once it is back, the car is free for that booking.
        db.execute("UPDATE LOCATION SET RESTITUER = 1 WHERE ID_LOCATION = 9");
        QVERIFY(reservations::clashes(db, later).isEmpty());
        // The return was written but not committed, so the rollback puts the contract back to
        // unreturned for the planning and the dialog below.
        db.rollback();

        // The planning: out from its departure up to today, marked late.
        const QDate first = today.addDays(-5);
        // Asks for the same fifteen days that are placed below: the first day and the fourteen
        // after it.
        const auto outings = reservations::outingsBetween(db, first, first.addDays(14), today);
        QCOMPARE(outings.size(), size_t(1));
        QVERIFY(outings[0].late);
        const auto cells = reservations::place({1, 2}, {}, first, 15, outings);
        QList<int> out;
        for (int c = 0; c < 15; ++c)
            if (cells[0][size_t(c)].out()) out << c;
        // The departure, ten days ago, lies before the first column, so the bar starts at column
        // 0. The planned return would be column 2, but the car is still out, so the bar goes on to
        // today and, unlike a booking's, includes its last day.
        QCOMPARE(out, (QList<int>{0, 1, 2, 3, 4, 5})); // today is column 5
        QVERIFY(cells[0][5].late);
        QVERIFY(!cells[1][0].out());

        // DUPONT's booking 00001 of the CLIO made into a contract: the car is not back.
        MessageSpy spy;
        home.ctx.EditMode = "I";
        FrmAjoutLocation contract(home.ctx);
        contract.prepareAdd();
        contract.show();
        QVERIFY(QTest::qWaitForWindowExposed(&contract));
        bool picked = false;
        // Set before the click, because the click does not return until the planning is closed.
        // Column 3 is today + 3, inside DUPONT's booking.
        onNextModal<FrmReservation>([&](FrmReservation* w) {
            picked = true;
            doubleClickCell(*w, rowOf(*w, "RENAULT - CLIO"), 3);
        });
        QTest::mouseClick(contract.BtnReservation, Qt::LeftButton);
        // If the planning did not open, the handler would not run and nothing would have been
        // picked; this check makes that visible.
        QVERIFY(picked);
        QCOMPARE(contract.EdNom->text(), QStringLiteral("DUPONT"));
        // The answer No is prepared before the click that saves, because the question comes up
        // during that click.
        spy.answers = {false};
        contract.BitBtn4->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY2(spy.texts().first().startsWith("Ce véhicule est déjà réservé ou loué sur cette période :\nContrat N° "
                                                "0009 - MARTIN"),
                 qPrintable(spy.texts().first()));
        QVERIFY(contract.isVisible()); // "Non": nothing saved
        // The one contract left is 0009, inserted at the start of the test.
        QCOMPARE(db.select("SELECT COUNT(*) FROM LOCATION").rows[0][0].toInt(), 1);
    }

    void frenchCaptionsOverFifteenDays()
    {
        // Paris time for the whole test, given back however it ends (a failed check returns early).
        const QByteArray zone = qgetenv("TZ");
        // An unset variable and an empty one both read as an empty text, so whether it was set is
        // kept apart: the guard then removes it or puts the old value back.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Paris");
        const auto restoreZone = qScopeGuard([&] { hadZone ? qputenv("TZ", zone) : qunsetenv("TZ"); });
        QCOMPARE(reservations::dayName(QDate(2026, 12, 13)), QStringLiteral("dimanche"));
        // The caption is the day, then the first four letters of the month and a point: décembre
        // gives "déce.". Four letters are taken even where the month has no more, so mars gives
        // "mars.".
        QCOMPARE(reservations::dayCaption(QDate(2026, 12, 13)), QStringLiteral("13 déce."));
        QCOMPARE(reservations::dayCaption(QDate(2024, 2, 29)), QStringLiteral("29 févr."));
        QCOMPARE(reservations::dayCaption(QDate(2027, 1, 1)), QStringLiteral("1 janv."));
        FreshHome home;
        seed(home.ctx);
        FrmReservation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Across the change to summer time (29 March 2026 in Paris): still fifteen days.
        // Near midnight Paris may already be a day ahead of the zone `today` was read in.
        w.move(w.firstDay().daysTo(QDate(2026, 3, 20)));
        // The move is given in days from the first day shown, forwards or backwards, so the view
        // now starts on the 20th of March whatever the current date. Nine days on is Sunday the
        // 29th, and fourteen days on is Friday the 3rd of April.
        QCOMPARE(w.StGrid->columnCount(), 15);
        QCOMPARE(w.StGrid->horizontalHeaderItem(9)->text(), QStringLiteral("dimanche\n29 mars."));
        QCOMPARE(w.StGrid->horizontalHeaderItem(14)->text(), QStringLiteral("vendredi\n3 avri."));
        // After a move, this field holds the last of the fifteen days shown.
        QCOMPARE(w.DtpDepart->date(), QDate(2026, 4, 3));
    }

    void overlapsAreMarkedAndActedOnExactly()
    {
        // Booking 1 from the 10th to the 14th, booking 2 from the 12th to the 13th: the 12th shows
        // booking 2, marked as shared; the days around show booking 1.
        const auto cells = reservations::place({1},
                                               {Booking{1, 1, {2026, 3, 10}, {2026, 3, 14}, "00001", "DUPONT"},
                                                Booking{2, 1, {2026, 3, 12}, {2026, 3, 13}, "00002", ""}},
                                               QDate(2026, 3, 10), 15);
        // Column 0 is the 10th. Column 1 belongs to booking 1 alone, column 2 is shared and shows
        // booking 2, and column 3 is booking 1 again because booking 2 comes back on that day.
        QCOMPARE(cells[0][1].booking, 1);
        QCOMPARE(cells[0][2].booking, 2);
        QVERIFY(cells[0][2].overlap && !cells[0][1].overlap && !cells[0][3].overlap);
        QCOMPARE(cells[0][3].booking, 1);
        QVERIFY(cells[0][2].booked()); // a customer without a name is still booked

        // On the planning: deleting on the shared day deletes the booking shown there.
        FreshHome home;
        seed(home.ctx);
        // One day, from today + 3 to today + 4, in the middle of DUPONT's booking on the same
        // vehicle. Column 3 is then shared, while columns 2 and 4 are not.
        home.ctx.Data.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, "
                              "DATE_DEPART, DATE_RETOUR, NBRE_JOUR, TARIF, AVANCE, ID_USER) VALUES (2, '00002', 2, 1, "
                              ":D, :R, 1, 2500, 0, 1)",
                              {{"D", today.addDays(3)}, {"R", today.addDays(4)}});
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmReservation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int clio = rowOf(w, "RENAULT - CLIO");
        QCOMPARE(w.bookingAt(clio, 3), 2);
        QVERIFY(w.StGrid->cells[size_t(clio)][3].overlap);
        saveScreenshot(w, "planning-chevauchement");
        // A deletion asks twice; both answers must be Yes for the booking to go.
        spy.answers = {true, true};
        w.remove(clio, 3);
        QCOMPARE(spy.texts(), QStringList({"Etes-vous sûr de vouloir supprimer la réservation sélectionnée ?",
                                           "Confirmez-vous la supression la réservation sélectionnée ? "}));
        QCOMPARE(home.ctx.Data.select("SELECT ID_RESERVATION FROM RESERVATION").rows.size(), size_t(1));
        // The planning has been brought up to date by the deletion: booking 1 shows through on
        // that day and the mark for a shared day is gone.
        QCOMPARE(w.bookingAt(clio, 3), 1);
        QVERIFY(!w.StGrid->cells[size_t(clio)][3].overlap);
    }

    // A bar too short for its name shows the name's start and "…", never its middle.
    void aLongCaptionIsShortenedAtItsEnd()
    {
        const QString name = QString::fromUtf8("ÉTABLISSEMENTS ÇA ŒUVRE GÉNÉRALE DES TRAVAUX");
        const QFontMetrics metrics(QApplication::font());
        // Half the width the whole name needs, so it has to be shortened whatever font the test
        // runs with.
        const QString shown = barCaption(metrics, name, metrics.horizontalAdvance(name) / 2);
        QVERIFY2(shown.startsWith(QString::fromUtf8("ÉTAB")) && shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // A name with room enough comes back as it is, without the three dots.
        QCOMPARE(barCaption(metrics, "KACI", 200), QStringLiteral("KACI"));
    }

    void noVehicles()
    {
        // The base is left without vehicles, so the planning has its fifteen columns and no rows.
        FreshHome home;
        FrmReservation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.StGrid->rowCount(), 0);
        QCOMPARE(w.StGrid->columnCount(), 15);
        // There is no cell at 0, 0, so the three calls have nothing to act on; the test goes on to
        // show that the planning can still be moved afterwards.
        w.open(0, 0);
        w.remove(0, 0);
        w.print(0, 0);
        w.move(14);
        QCOMPARE(w.firstDay(), today.addDays(14));
    }

    void planningBooksOpensAndDeletes()
    {
        registerAdminWindows(); // the journal's window, for a booking's history
        FreshHome home;
        seed(home.ctx);
        home.ctx.rt.CurrentUserId = 1;
        MessageSpy spy;
        FrmReservation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The keys work in the grid at once: it has the focus, on its first cell.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.StGrid));
        QCOMPARE(w.StGrid->currentRow(), 0);
        QCOMPARE(w.StGrid->currentColumn(), 0);
        const int clio = rowOf(w, "RENAULT - CLIO"), peugeot = rowOf(w, "PEUGEOT - 208");
        QCOMPARE(
            QList<qint64>({w.bookingAt(clio, 1), w.bookingAt(clio, 2), w.bookingAt(clio, 4), w.bookingAt(clio, 5)}),
            QList<qint64>({0, 1, 1, 0})); // from today + 2 up to (not including) today + 5

        // A free day of the 208: a new booking for that day and the next, the number proposed.
        bool opened = false;
        // This handler runs inside the double click further down, while the booking dialog is
        // open. Column 6 stands for today + 6, and one day at 3000 gives the total.
        onNextModal<FrmAjoutReservation>([&](FrmAjoutReservation* d) {
            opened = true;
            QCOMPARE(d->EdNo->text(), QStringLiteral("00002"));
            QCOMPARE(d->DtpDepart->date(), today.addDays(6));
            QCOMPARE(d->DtpRetour->date(), today.addDays(7));
            QCOMPARE(d->EdModel->text(), QStringLiteral("208"));
            QCOMPARE(d->PbTotal->value(), m("3000"));
            // Prepared before the click, since that click opens the customer list and waits for
            // it. The customer is then filled in, and the second click on the same button saves.
            pickCustomer("MARTIN");
            d->BitBtn2->click(); // no customer yet: the message, and the customer list opens
            QCOMPARE(spy.texts(), QStringList{"Choisir un Client SVP!"});
            QCOMPARE(d->EdNom->text(), QStringLiteral("MARTIN"));
            spy.clear();
            d->BitBtn2->click();
        });
        doubleClickCell(w, peugeot, 6);
        QVERIFY(opened); // the checks above ran
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // The generator was left at 1 by the seed, so the new booking is number 2. It fills column
        // 6 alone, as its return day is free.
        QCOMPARE(w.bookingAt(peugeot, 6), 2);
        QCOMPARE(w.StGrid->cells[size_t(peugeot)][6].name, QStringLiteral("MARTIN"));
        QVERIFY(!w.StGrid->cells[size_t(peugeot)][7].booked());

        // A booked day opens that booking.
        opened = false;
        onNextModal<FrmAjoutReservation>([&](FrmAjoutReservation* d) {
            opened = true;
            QCOMPARE(d->reservationId(), 1);
            QCOMPARE(d->EdNom->text(), QStringLiteral("DUPONT"));
            // 3 days at 2500 make 7500; less the advance of 1000, 6500 remain to be paid.
            QCOMPARE(d->PbTotal->value(), m("7500"));
            QCOMPARE(d->PbReste->value(), m("6500"));
            d->BitBtn3->click();
        });
        doubleClickCell(w, clio, 3);
        QVERIFY(opened);

        // The keyboard does the same: arrows move in the grid, Enter opens the booking there.
        QVERIFY(w.LAide->text().startsWith("Double-cliquez sur une case libre pour réserver"));
        opened = false;
        onNextModal<FrmAjoutReservation>([&](FrmAjoutReservation* d) {
            opened = true;
            QCOMPARE(d->reservationId(), 1);
            d->BitBtn3->click();
        });
        w.activateWindow(); // back from the booking dialog
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.StGrid->setFocus();
        // Starts on the free first column, so that two steps to the right reach column 2, the
        // first day of the booking.
        w.StGrid->setCurrentCell(clio, 0);
        QTest::keyClick(w.StGrid, Qt::Key_Right);
        QTest::keyClick(w.StGrid, Qt::Key_Right);
        QCOMPARE(w.StGrid->currentColumn(), 2);
        QTest::keyClick(w.StGrid, Qt::Key_Return);
        QVERIFY(opened);

        // The menu's captions follow the cell; a No keeps the booking.
        w.StGrid->setCurrentCell(clio, 3);
        // The signal is emitted directly, in place of a right click, with the point of the cell.
        // The menu may take a moment to appear, hence the wait that follows.
        emit w.StGrid->customContextMenuRequested(w.StGrid->cellRect(clio, 3).center());
        QTRY_VERIFY(w.PopupMenu1->isVisible());
        QCOMPARE(w.Ajouter1->text(), QStringLiteral("Modifier"));
        QVERIFY(w.Supprimer1->isEnabled());
        saveScreenshot(w, "planning-menu");
        // The booking's history of changes, in the journal's window scoped to it.
        QVERIFY(w.HistoriqueModifications1->isVisible());
        QString history;
        onNextDialog([&](QDialog* d) {
            history = d->windowTitle();
            d->reject();
        });
        w.PopupMenu1->hide();
        w.HistoriqueModifications1->trigger();
        QVERIFY2(history.startsWith(QStringLiteral("Historique des modifications — Réservations")),
                 qPrintable(history));
        // The point alone changes here; the test does not make the free cell current first. The
        // captions must therefore follow the place where the menu was asked for.
        emit w.StGrid->customContextMenuRequested(w.StGrid->cellRect(clio, 0).center());
        QTRY_VERIFY(w.PopupMenu1->isVisible());
        QCOMPARE(w.Ajouter1->text(), QStringLiteral("Ajouter"));
        QVERIFY(!w.Supprimer1->isEnabled());
        QVERIFY(!w.HistoriqueModifications1->isVisible()); // a free cell has no history
        w.PopupMenu1->hide();
        // Yes to the first question and No to the second: the second alone is enough to keep the
        // booking. The two left are the seeded one and MARTIN's.
        spy.answers = {true, false};
        w.remove(clio, 3);
        QCOMPARE(count(home.ctx), 2);

        // Navigation: two weeks later the booking is out of sight; the refresh brings today back.
        w.BtnSemSuiv->click();
        QCOMPARE(w.firstDay(), today.addDays(14));
        QCOMPARE(w.bookingAt(clio, 0), 0);
        w.BtnJourPrec->click();
        QCOMPARE(w.firstDay(), today.addDays(13));
        w.BtnActualiser->click();
        QCOMPARE(w.firstDay(), today);
        QCOMPARE(w.bookingAt(clio, 2), 1);
    }

    void dialogRules()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        home.ctx.EditMode = "I";
        FrmAjoutReservation d(home.ctx);
        // Vehicle 2 costs 3000 a day, and the booking leaves on today + 10.
        d.prepareAdd(2, today.addDays(10));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A return date before the departure: the absolute difference, the return moved after.
        d.DtpRetour->setDate(today.addDays(7));
        // From today + 10 back to today + 7 is 3 days, taken without the sign. The return becomes
        // the departure plus those 3 days, today + 13, and the total is 3 x 3000.
        QCOMPARE(d.PbJour->value(), m("3"));
        QCOMPARE(d.DtpRetour->date(), today.addDays(13));
        QCOMPARE(d.PbTotal->value(), m("9000"));
        // An advance larger than the total: a negative rest.
        d.PbAvance->setFocus();
        // The old figure is selected so that the typed one replaces it. Return then ends the
        // entry, and the rest is worked out again: 9000 - 10000.
        d.PbAvance->selectAll();
        QTest::keyClicks(d.PbAvance, "10000");
        QTest::keyClick(d.PbAvance, Qt::Key_Return);
        QCOMPARE(d.PbReste->value(), m("-1000"));
        // 0 days: refused.
        d.IdClient->setText("2");
        // With the customer filled in, the number of days is the one thing left for the dialog to
        // refuse.
        d.EdNom->setText("MARTIN");
        d.PbJour->setFocus();
        d.PbJour->selectAll();
        QTest::keyClicks(d.PbJour, "0");
        QTest::keyClick(d.PbJour, Qt::Key_Return);
        d.BitBtn2->click();
        QCOMPARE(spy.texts(), QStringList{"Le Nombre de jour est érroné !"});
        QVERIFY(d.isVisible());
        spy.clear();
        d.PbJour->selectAll();
        QTest::keyClicks(d.PbJour, "2");
        QTest::keyClick(d.PbJour, Qt::Key_Return);
        // A number already given: refused, a fresh one proposed; typed short, stored padded.
        d.EdNo->setText("1");
        // "1" is completed to 00001 before it is compared, so it meets the seeded booking's
        // number. The days are valid again by now and do not hide this refusal.
        d.BitBtn2->click();
        QCOMPARE(spy.texts(), QStringList{"Ce numéro est déja attribué !"});
        QCOMPARE(d.EdNo->text(), QStringLiteral("00002"));
        spy.clear();
        d.EdNo->setText("7");
        d.BitBtn2->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // The row is looked up under number 2, the next after the seed's generator value, and
        // holds the typed 7 completed to five digits.
        QCOMPARE(home.ctx.Data.select("SELECT NO_RESERVATION FROM RESERVATION WHERE ID_RESERVATION = 2")
                     .value(0, "NO_RESERVATION")
                     .toString(),
                 QStringLiteral("00007"));
    }

    void doubleBookingAsksFirst()
    {
        FreshHome home;
        seed(home.ctx);
        // An unreturned contract of the 208 over the next days, too.
        home.ctx.Data.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                              "DATE_DEPART, DATE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, RESTITUER, REGLER, ID_USER) "
                              "VALUES (1, '0001', :D, 2, 2, :D, :R, 4, 3000, 12000, 0, 0, 1)",
                              {{"D", today}, {"R", today.addDays(4)}});
        // Vehicle 2 now has a contract from today to today + 4. Its clash comes from a contract,
        // and that of vehicle 1 from the seeded booking.
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        struct Case {
            qint64 vehicle;
            int day;
            const char* clash;
        };
        // Today + 3 falls inside DUPONT's booking, and today + 1 inside MARTIN's contract, so each
        // case meets the other kind of clash.
        for (const Case& c : {Case{1, 3, "Réservation N° 00001 - DUPONT"}, Case{2, 1, "Contrat N° 0001 - MARTIN"}}) {
            const int before = count(home.ctx);
            // No comes first and must leave the base as it was; Yes then saves. That is why the
            // count after both rounds is exactly one more than before.
            for (bool answer : {false, true}) {
                home.ctx.EditMode = "I";
                FrmAjoutReservation d(home.ctx);
                d.prepareAdd(c.vehicle, today.addDays(c.day));
                d.IdClient->setText("2");
                d.EdNom->setText("MARTIN");
                d.show();
                // Clears the previous round's question, so that exactly one is expected from the
                // click below.
                spy.clear();
                spy.answers = {answer};
                d.BitBtn2->click();
                QCOMPARE(spy.shown.size(), size_t(1));
                const QString asked = spy.texts().first();
                QVERIFY2(asked.startsWith("Ce véhicule est déjà réservé ou loué sur cette période :\n") &&
                             asked.contains(QString::fromUtf8(c.clash)) && asked.endsWith("\nEnregistrer quand même ?"),
                         qPrintable(asked));
                QCOMPARE(d.isVisible(), !answer); // Non: back to the dialog
            }
            QCOMPARE(count(home.ctx), before + 1);
        }
    }

    void pickModeFillsTheContractDialog()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        home.ctx.EditMode = "I";
        FrmAjoutLocation contract(home.ctx);
        contract.prepareAdd();
        contract.show();
        QVERIFY(QTest::qWaitForWindowExposed(&contract));
        QVERIFY(contract.BtnReservation->isEnabled());
        // The contract dialog opens the planning for picking and not for booking: the hint no
        // longer speaks of booking, a free day does nothing, and a booked one is taken and closes
        // the planning.
        onNextModal<FrmReservation>([&](FrmReservation* w) {
            QCOMPARE(w->T->text(), QStringLiteral("AjoutLocation"));
            QVERIFY2(!w->LAide->text().contains("pour réserver"), qPrintable(w->LAide->text()));
            const int clio = rowOf(*w, "RENAULT - CLIO");
            doubleClickCell(*w, clio, 0); // a free day: nothing
            // If the free day had been accepted, the planning would be closed by now and the next
            // double click would have nothing to act on.
            QVERIFY(w->isVisible());
            doubleClickCell(*w, clio, 3);
        });
        QTest::mouseClick(contract.BtnReservation, Qt::LeftButton);
        QCOMPARE(contract.EdNom->text(), QStringLiteral("DUPONT"));
        QCOMPARE(contract.IdVehicule->text(), QStringLiteral("1"));
        QCOMPARE(contract.EdModel->text(), QStringLiteral("CLIO"));
        QCOMPARE(contract.DTPDD->date(), today.addDays(2));
        QCOMPARE(contract.DTPDR->date(), today.addDays(5));
        QCOMPARE(contract.DTPHD->time(), QTime(9, 0));
        QCOMPARE(contract.PbJour->value(), m("3"));
        QCOMPARE(contract.PbTarif->value(), m("2500"));
        // The booking row holds no kilometres, so these two come from the vehicle's own row: 12000
        // on the counter and 10 for an extra kilometre.
        QCOMPARE(contract.PbKmDepart->value(), m("12000"));
        QCOMPARE(contract.PbPrixKmPlus->value(), m("10"));
        QVERIFY(spy.shown.empty());
    }

    void voucher()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmReservation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int clio = rowOf(w, "RENAULT - CLIO");
        // Column 2 is the first day of DUPONT's booking; the voucher is printed for the current
        // cell.
        w.StGrid->setCurrentCell(clio, 2);
        const QString printed = printedThroughPreview([&] { w.Imprimer1->trigger(); });
        // The rate is 2 500.00, the advance 1 000.00 and the rest 6 500.00, with thousands set
        // apart by a space and two decimals.
        for (const char* t : {"RESERVATION :", "00001", "DUPONT", "RENAULT CLIO", "01234-119-16", "Date départ",
                              "Montant", "Total", "Versé", "Reste", "2 500.00", "6 500.00", "1 000.00"})
            QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
        QCOMPARE(printed.count("7 500.00"), 2); // the amount and the total
        QVERIFY(spy.shown.empty());
    }
};

// The generated moc code is included here because the test class is declared in a source file and
// not in a header.
QTEST_MAIN(TstReservations)
#include "tst_reservations.moc"
