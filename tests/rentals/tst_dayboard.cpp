/*
 * Seeds a small rental database and checks what a day board reads from it, comparing the text of
 * its lists with expected strings. The seeded dates hang on one fixed day, so the expected lines
 * do not depend on when the tests run. Three tests each build an Agency, which seeds a fresh home
 * and shows the board; the last one seeds its own home and goes through the main window and its
 * login. A change made by a test is committed first, and then reaches the board by a reload, by
 * database events or by a double click.
 */
#include "core/FrmAccueil.h"
#include "reference/FrmVehicule.h"
#include "finance/Receipts.h"
#include "rentals/DayBoard.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmAjoutReservation.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// Seeded dates are offsets from this day, but the expected title spells it out as 15/06/2026, so
// the two must change together.
const QDate Today(2026, 6, 15);

// Three vehicles; contracts leaving today (00001), coming back today (00002), late by three days
// (00003), returned yesterday (00004); bookings leaving today (00007) and tomorrow (00008,
// 00009); the insurance of vehicle 2 due.
void seed(AppContext& ctx)
{
    // Rows go in from the referenced to the referring: clients name the wilaya, and contracts and
    // bookings name clients and vehicles.
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    for (auto [id, name] : {std::pair{1, "KACI"}, std::pair{2, "BENALI"}})
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (:ID, :N, "
                   "'RUE', 1, 1)",
                   {{"ID", id}, {"N", name}});
    // Only vehicle 2 has an insurance date already past. The other dates lie a year ahead and the
    // distance of 1000 is far below both 90000 values, so one insurance alert is expected and no
    // other.
    for (auto [id, model] : {std::pair{1, "CLIO"}, std::pair{2, "208"}, std::pair{3, "LOGAN"}})
        db.execute(
            "INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, DATE_F_ASSUR, CONTROLE, "
            "KILOMETRAGE, PROCH_ENTRE, CHAINE, CACHER) VALUES (:ID, 'MARQUE', :M, :P, :A, :C, 1000, 90000, 90000, 0)",
            {{"ID", id},
             {"M", model},
             {"P", QStringLiteral("P-%1").arg(id)},
             {"A", id == 2 ? Today.addDays(-1) : Today.addYears(1)},
             {"C", Today.addYears(1)}});
    struct C {
        int id, client, vehicle;
        QDate out, back;
        int returned;
    };
    // Contract 4 has Today as its return date, like contract 2, so only its returned flag of 1
    // keeps it out of the day's returns. Contract 3 was due on 12 June, which gives the 3 days
    // late expected on 15 June.
    for (const C& c : {C{1, 1, 1, Today, Today.addDays(3), 0}, C{2, 2, 2, Today.addDays(-4), Today, 0},
                       C{3, 1, 3, Today.addDays(-10), Today.addDays(-3), 0}, C{4, 2, 3, Today.addDays(-5), Today, 1}})
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, ID_USER, RESTITUER, MONTANT_TTC) VALUES "
                   "(:ID, :NO, :O, :CL, :V, :O, '09:00', :B, '17:30', 1, :R, 1000)",
                   {{"ID", c.id},
                    {"NO", QStringLiteral("0000%1").arg(c.id)},
                    {"O", c.out},
                    {"CL", c.client},
                    {"V", c.vehicle},
                    {"B", c.back},
                    {"R", c.returned}});
    // The number is four fixed zeros followed by the id, so 7 becomes 00007; an id of two digits
    // would give six characters.
    for (auto [id, out] : {std::pair{7, Today}, std::pair{8, Today.addDays(1)}, std::pair{9, Today.addDays(1)}})
        db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
                   "HEURE_DEPART, DATE_RETOUR, ID_USER) VALUES (:ID, :NO, 2, 3, :O, '10:00', :B, 1)",
                   {{"ID", id}, {"NO", QStringLiteral("0000%1").arg(id)}, {"O", out}, {"B", out.addDays(2)}});
    // QVERIFY leaves by a bare return when it fails, so a helper using it has to return void.
    QVERIFY(ctx.CommitChanges());
}

// Gives one string per top-level row. Empty cells are skipped, so a row with text in a single cell
// reads as that text alone, and the result does not tell which column a text came from.
QStringList lines(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            if (!list->topLevelItem(i)->text(c).isEmpty()) cells << list->topLevelItem(i)->text(c);
        out << cells.join(" | ");
    }
    return out;
}

// Sends mouse events rather than calling the board, so its own click handling is exercised. The
// item's rectangle is in viewport coordinates, hence the viewport as target; the row must exist
// and be on view for the click to land on it.
void doubleClick(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The small agency with its board shown on Today.
struct Agency {
    FreshHome home;
    // Declared after home because it is built from home.ctx; members are destroyed in reverse
    // order, so the board goes before the context it uses.
    DayBoard board{home.ctx};
    Agency()
    {
        seed(home.ctx);
        // Sets the day lateness is counted from, while showDay chooses the day listed; the tests
        // later move the second and leave the first.
        board.setToday(Today);
        board.show();
        board.showDay(Today);
    }
};

} // namespace

class TstDayBoard : public QObject {
    Q_OBJECT
private slots:
    void sectionsOfTheDay()
    {
        Agency agency;
        MessageSpy spy;
        DayBoard& board = agency.board;
        QCOMPARE(board.LJour->text(), QStringLiteral("Journée du 15/06/2026"));
        // Bookings are expected ahead of contracts, so 10:00 stands before 09:00.
        QCOMPARE(lines(board.LstDeparts), (QStringList{"Réservation 00007 | BENALI | MARQUE LOGAN P-3 | 10:00",
                                                       "Contrat 00001 | KACI | MARQUE CLIO P-1 | 09:00"}));
        // Contract 00004 came back already.
        QCOMPARE(lines(board.LstRetours), QStringList{"Contrat 00002 | BENALI | MARQUE 208 P-2 | 17:30"});
        QCOMPARE(lines(board.LstRetard), QStringList{"Contrat 00003 | KACI | MARQUE LOGAN P-3 | 3 jour(s) de retard"});
        QCOMPARE(board.LstRetard->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
        QCOMPARE(lines(board.LstDemain), (QStringList{"Réservation 00008 | BENALI | MARQUE LOGAN P-3 | 10:00",
                                                      "Réservation 00009 | BENALI | MARQUE LOGAN P-3 | 10:00"}));
        QCOMPARE(lines(board.LstEntretiens), QStringList{"Assurance | 1"});
        // Back and never paid: 00004 (00001 to 00003 are still out).
        QCOMPARE(lines(board.LstImpayes), QStringList{"Contrat 00004 | BENALI | MARQUE LOGAN P-3 | 1 000.00 DA"});
        // Part received: what remains; all received: gone from the section.
        receipts::Receipt part;
        part.contract = 4;
        part.mode = receipts::Card;
        // Contract 4 amounts to 1000, so receiving 400 leaves the 600.00 expected after the
        // reload.
        part.amount = Money::fromInt(400);
        part.user = 1;
        QCOMPARE(receipts::record(agency.home.ctx.Data, part), receipts::Outcome::Recorded);
        QVERIFY(agency.home.ctx.CommitChanges());
        board.reload();
        QCOMPARE(lines(board.LstImpayes), QStringList{"Contrat 00004 | BENALI | MARQUE LOGAN P-3 | 600.00 DA"});
        QCOMPARE(board.findChild<QLabel*>("LstImpayesTitre")->text(), QStringLiteral("Impayés (1)"));
        // The struct is used again, so its id goes back to 0 before the second receipt. 400 + 600
        // meets the 1000 and the section falls back to its "Aucun" row.
        part.id = 0;
        part.amount = Money::fromInt(600);
        QCOMPARE(receipts::record(agency.home.ctx.Data, part), receipts::Outcome::Recorded);
        QVERIFY(agency.home.ctx.CommitChanges());
        board.reload();
        QCOMPARE(lines(board.LstImpayes), QStringList{"Aucun"});
        // The unpaid are found by their index, not by walking the contracts.
        const QString plan = agency.home.ctx.Data.planOf(DayBoard::daySql());
        QVERIFY2(plan.contains(QStringLiteral("INDEX_LOCATION_NON_REGLE")), qPrintable(plan));
        // Each section says how many lines it holds.
        QCOMPARE(board.findChild<QLabel*>("LstRetardTitre")->text(), QStringLiteral("En retard (1)"));
        QCOMPARE(board.findChild<QLabel*>("LstDeparts" "Titre")->text(), QStringLiteral("Départs du jour (2)"));
        // A hidden vehicle's alert is not counted: the vehicle list does not show it.
        agency.home.ctx.Data.execute("UPDATE VEHICULE SET DATE_F_ASSUR = :D, CACHER = 1 WHERE ID_VEHICULE = 3",
                                     {{"D", Today.addDays(-1)}});
        QVERIFY(agency.home.ctx.CommitChanges());
        board.reload();
        // Vehicle 3 is now overdue as well as vehicle 2; counting hidden vehicles would give 2.
        QCOMPARE(lines(board.LstEntretiens), QStringList{"Assurance | 1"});

        // Another day of the calendar: its departures and returns; nothing is "Aucun".
        board.showDay(Today.addDays(3));
        // On 18 June no contract or booking leaves, nor on the 19th, while contract 00001 is due
        // back.
        QCOMPARE(lines(board.LstDeparts), QStringList{"Aucun"});
        QCOMPARE(lines(board.LstRetours), QStringList{"Contrat 00001 | KACI | MARQUE CLIO P-1 | 17:30"});
        QCOMPARE(lines(board.LstDemain), QStringList{"Aucun"});
        // Counted from the 18th, contract 00002, due on the 15th, would be late too and the size
        // would be 2.
        QCOMPARE(lines(board.LstRetard).size(), 1); // late is counted from today
        QVERIFY(spy.shown.empty());
    }

    // Told of the changes by the database's events: a contract's change reads the day again and
    // leaves the vehicle alerts as counted; a vehicle's change counts them again.
    void changesReachTheBoardByTheirEvents()
    {
        Agency agency;
        MessageSpy spy;
        DayBoard& board = agency.board;
        // No reload is called in this test, so the lists can change only through what the board
        // hears after this call.
        board.follow();
        QVERIFY(board.following());
        QTest::qWait(1100); // past the board's one read a second
        auto& db = agency.home.ctx.Data;
        db.execute("UPDATE LOCATION SET DATE_DEPART = :D WHERE ID_LOCATION = 3", {{"D", Today}});
        QVERIFY(agency.home.ctx.CommitChanges());
        // Events arrive through the event loop, so the comparison is retried until it holds or
        // times out. Contract 3 joins the two departures already listed.
        QTRY_COMPARE(lines(board.LstDeparts).size(), 3);
        QTest::qWait(1100);
        db.execute("UPDATE VEHICULE SET DATE_F_ASSUR = :D WHERE ID_VEHICULE = 1", {{"D", Today.addDays(-1)}});
        QVERIFY(agency.home.ctx.CommitChanges());
        QTRY_COMPARE(lines(board.LstEntretiens), QStringList{"Assurance | 2"});
        QVERIFY(spy.shown.empty());
    }

    void aDoubleClickOpensWhatTheLineNames()
    {
        Agency agency;
        MessageSpy spy;
        DayBoard& board = agency.board;
        QString opened;
        // The handler is set before the click because it has to read and reject the dialog while
        // that is open; the number is compared straight afterwards.
        onNextModal<FrmAjoutLocation>([&](FrmAjoutLocation* d) {
            opened = d->EdNo->text();
            d->reject();
        });
        doubleClick(board.LstRetard, 0);
        QCOMPARE(opened, QStringLiteral("00003"));
        onNextModal<FrmAjoutReservation>([&](FrmAjoutReservation* d) {
            opened = d->EdNo->text();
            d->reject();
        });
        // Row 1 rather than 0, so opening the first booking whatever the line clicked would fail.
        doubleClick(board.LstDemain, 1);
        QCOMPARE(opened, QStringLiteral("00009"));
        onNextModal<FrmVehicule>([&](FrmVehicule* list) {
            // Joins the row count and the plates: "1 P-2" means the list opened on the alert's one
            // vehicle, not on the three seeded.
            opened = QString::number(list->model->rowCount()) + " " + columnTexts(*list, 3).join(",");
            list->reject();
        });
        doubleClick(board.LstEntretiens, 0);
        QCOMPARE(opened, QStringLiteral("1 P-2"));
        // A booking deleted on another workstation since the board was read: said, and the board
        // read again; nothing is opened, so nothing can be saved without its vehicle.
        agency.home.ctx.Data.execute("DELETE FROM RESERVATION WHERE ID_RESERVATION = 8");
        // The board is not reloaded here, so its first line still names the deleted booking when
        // it is clicked.
        QVERIFY(agency.home.ctx.CommitChanges());
        doubleClick(board.LstDemain, 0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(spy.texts(),
                 QStringList{"Cette réservation n'existe plus : elle a été supprimée sur un autre poste."});
        QCOMPARE(lines(board.LstDemain), QStringList{"Réservation 00009 | BENALI | MARQUE LOGAN P-3 | 10:00"});
        spy.clear();
        // "Aucun" opens nothing.
        board.showDay(Today.addDays(3));
        doubleClick(board.LstDeparts, 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void theMainWindowShowsItAfterLogin()
    {
        FreshHome home;
        seed(home.ctx);
        // The seeding context lets go of the database before the main window is built on the same
        // home.
        home.ctx.Data.detach();
        MessageSpy spy;
        FrmAccueil main(home.home());
        DayBoard* board = DayBoard::install(main);
        main.show();
        QVERIFY(!board->isVisible());
        QVERIFY(logInAsManager(main));
        QVERIFY(board->isVisible());
        // setToday is not called on this board, so after login it stands on the real current date.
        QCOMPARE(board->day(), QDate::currentDate());
        main.MonthCalendar1->setSelectedDate(Today);
        // Selecting a date from code does not emit clicked, which QCalendarWidget sends for mouse
        // clicks, so the signal is raised by hand.
        emit main.MonthCalendar1->clicked(Today);
        QCOMPARE(board->day(), Today);
        QCOMPARE(lines(board->LstRetours).size(), 1);
        saveScreenshot(main, "main-day-board");
        // Triggering the login action again must hide the board, as it was before the first login.
        main.Identifiezvous1->trigger();
        QVERIFY(!board->isVisible());
    }
};

QTEST_MAIN(TstDayBoard)
#include "tst_dayboard.moc"
