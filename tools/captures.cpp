// Makes the user guide's pictures: the program's own windows, opened offscreen on a small sample
// agency and saved as PNG files. Run it again when a window changes:
//   QT_QPA_PLATFORM=offscreen build/roulix_captures docs/guide/images
#include "admin/Register.h"
#include "core/FrmAccueil.h"
#include "core/Windows.h"
#include "finance/Register.h"
#include "platform/Formats.h"
#include "platform/Money.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/Pace.h"
#include "reference/Register.h"
#include "reference/ListWindow.h"
#include "platform/report/Pages.h"
#include "rentals/Condition.h"
#include "rentals/ContractDocuments.h"
#include "rentals/DayBoard.h"
#include "rentals/Register.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

// Fills a temporary agency with sample rows, logs in through the main window's own panel, then
// opens one window after another and writes a PNG of each into outDir. The windows are modal, so a
// picture is taken by a timer armed before the window opens, which fires while that window runs
// its event loop. The return sheet goes another way: its first report page is painted straight
// onto an image. A picture that fails is counted and the run goes on; main turns the count into
// the exit code.
QString outDir;
// Raised when a picture cannot be made or saved, or a list row is not found; anything above 0
// makes main return 1.
int failures = 0;

// Accepts a null widget and counts it as a failure, so callers can pass activeModalWidget() on
// without testing it first.
void save(QWidget* w, const QString& name)
{
    const QString path = QDir(outDir).filePath(name);
    if (!w || !w->grab().save(path)) {
        std::fprintf(stderr, "pas d'image pour %s\n", qPrintable(name));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Opens the named window as the main window does; once shown, `then` acts on it (by default the
// picture is taken), and the window is closed.
void capture(FrmAccueil& main, const QString& window, const QString& name,
             const std::function<void(QWidget*)>& then = {})
{
    // Armed before the window opens, because the call below is expected to return only once the
    // window is closed; armed after it, the timer would find nothing to picture.
    QTimer::singleShot(400, [&, name, then] {
        QWidget* shown = QApplication::activeModalWidget();
        if (then)
            then(shown);
        else
            save(shown, name);
        // Runs after `then` has finished, including any dialog `then` opened and closed itself.
        // Closing the window is what lets windows::open return and the next capture start.
        if (shown) shown->close();
    });
    windows::open(window, main.context(), &main);
}

// Rows go in before the rows that name their ids: towns, customers and cars, then contracts and
// reservations. Dates are counted from today, so the sample shows the same situation whatever the
// day it is run.
void seed(fb::Database& db)
{
    const QDate today = QDate::currentDate();
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (2, 'ALGER')");
    const char* customers[] = {"BENALI KARIM", "KACI AMINA", "SOCIÉTÉ DES TRAVAUX DE L'OUEST", "MANSOURI YACINE"};
    // For i = 0 to 3: ids 1 to 4, street numbers 12, 19, 26, 33, towns 1, 2, 1, 2 and phone
    // endings 10 to 13. The names are read as UTF-8 because the third has accents.
    for (int i = 0; i < 4; ++i)
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, MOB_CLIENT, ID_USER) VALUES "
                   "(:ID, :N, :A, :W, :M, 1)",
                   {{"ID", i + 1},
                    {"N", QString::fromUtf8(customers[i])},
                    {"A", QStringLiteral("%1 RUE DES OLIVIERS").arg(12 + i * 7)},
                    {"W", 1 + i % 2},
                    {"M", QStringLiteral("0550 12 34 %1").arg(10 + i)}});
    const char* cars[][3] = {{"RENAULT", "CLIO", "00123-116-31"},
                             {"PEUGEOT", "208", "00456-118-31"},
                             {"DACIA", "LOGAN", "00789-119-16"},
                             {"HYUNDAI", "ACCENT", "01011-120-31"}};
    // Mileages run 25000, 38000, 51000, 64000 and daily rates 3500 to 5000 in steps of 500. The
    // fourth car's insurance ends in 5 days, the others' in 8 months.
    for (int i = 0; i < 4; ++i)
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, DATE_F_ASSUR, CONTROLE, KILOMETRAGE, "
                   "PROCH_ENTRE, CHAINE, TARIF, CACHER) VALUES (:ID, :B, :M, :P, :A, :C, :K, 90000, 120000, :T, 0)",
                   {{"ID", i + 1},
                    {"B", QString::fromLatin1(cars[i][0])},
                    {"M", QString::fromLatin1(cars[i][1])},
                    {"P", QString::fromLatin1(cars[i][2])},
                    {"A", i == 3 ? today.addDays(5) : today.addMonths(8)},
                    {"C", today.addMonths(10)},
                    {"K", 25000 + 13000 * i},
                    {"T", Money::fromInt(3500 + 500 * i)}});
    // `from` is the departure counted in days from today, negative in the past; `returned` fills
    // both RESTITUER and REGLER, so a contract here is returned and paid, or neither.
    struct C {
        int id, customer, car, from, days, returned;
    };
    // Contract 1 left 3 days ago for 3 days, so it is due today; contract 2 leaves today for 4.
    // Contract 3 was due 4 days ago (-9 + 5) and is returned; contract 4 was due the same day (-6
    // + 2) and is still out. Numbers are padded to five digits: 3 gives 00003.
    for (const C& c : {C{1, 1, 1, -3, 3, 0}, C{2, 2, 2, 0, 4, 0}, C{3, 3, 3, -9, 5, 1}, C{4, 4, 4, -6, 2, 0}})
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, MONTANT_TTC, "
                   "MODE, KM_DEPART, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, :D, :CL, :V, :D, '09:00', :R, "
                   "'17:30', :J, 4000, :HT, :TTC, 1, 30000, :RET, :RET, 1)",
                   {{"ID", c.id},
                    {"NO", QStringLiteral("%1").arg(c.id, 5, 10, QLatin1Char('0'))},
                    {"D", today.addDays(c.from)},
                    {"CL", c.customer},
                    {"V", c.car},
                    {"R", today.addDays(c.from + c.days)},
                    {"J", c.days},
                    {"HT", Money::fromInt(4000 * c.days)},
                    {"TTC", Money::fromInt(4000 * c.days)},
                    {"RET", c.returned}});
    // Gives customer 2 car 3 for days 1 to 3 from today, customer 3 car 2 for days 4 to 6, and
    // customer 4 car 1 for days 7 to 9.
    for (int i = 0; i < 3; ++i)
        db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_RESERVATION, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, ID_USER) VALUES (:ID, :NO, :CL, :V, :T, :D, '10:00', :R, 1)",
                   {{"ID", i + 1},
                    {"NO", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                    {"CL", 1 + (i + 1) % 4},
                    {"V", 3 - i},
                    {"T", today},
                    {"D", today.addDays(1 + 3 * i)},
                    {"R", today.addDays(3 + 3 * i)}});
    db.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'CARBURANT')");
    db.execute("INSERT INTO TIERS (ID_TIERS, NOM_T, ID_USER) VALUES (1, 'STATION NAFTAL', 1)");
    db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, ID_USER) "
               "VALUES (1, 1, 1, :D, 'Plein CLIO', 6500, 1)",
               {{"D", today.addDays(-2)}});
    // Contract 3 came back with a broken light and less fuel; part of the deposit kept.
    condition::Sheet out;
    out.fuel = 8;
    out.marks = {{"Rayure", QPointF(0.15, 0.3), "aile avant gauche"}, {"Bosse", QPointF(0.8, 0.88), "pare-choc"}};
    condition::write(db, 3, condition::Moment::Departure, out, "MANAGER");
    condition::Sheet back;
    back.fuel = 5;
    // Holds only the new damage; the two marks noted at departure are not repeated.
    back.marks = {{"Bris", QPointF(0.72, 0.95), "feu arrière droit"}};
    condition::write(db, 3, condition::Moment::Return, back, "MANAGER");
    db.execute("UPDATE LOCATION SET CAUTION = 20000 WHERE ID_LOCATION = 3");
    // Keeps 4500 of the 20000 deposit set just above, which leaves 15500.
    condition::writeKept(db, 3, Money::fromInt(4500), "Feu arrière droit cassé");
    db.commit();
}

// Makes `key` the current row of a list window, then presses its button named `button`; the
// dialog it opens is saved as `name`.
void openFromList(QWidget* window, qint64 key, const QString& button, const QString& name)
{
    // The cast gives null for a null window as well as for one that is not a ListWindow, so both
    // end in the failure branch, like a key the list does not hold.
    auto* list = qobject_cast<ListWindow*>(window);
    if (!list || !list->locate(key)) {
        std::fprintf(stderr, "pas de ligne %lld pour %s\n", key, qPrintable(name));
        ++failures;
        return;
    }
    // A second timer, armed before the click for the same reason as in capture: the click is
    // expected to hold until the dialog closes. It closes only the dialog; capture closes the list
    // afterwards.
    QTimer::singleShot(400, [name] {
        QWidget* dialog = QApplication::activeModalWidget();
        save(dialog, name);
        if (dialog) dialog->close();
    });
    // Looks the button up by its object name, not by the text it shows.
    if (auto* b = list->findChild<QToolButton*>(button)) b->click();
}

// The first page of the return sheet of contract 3, as the preview shows it.
void returnSheet(AppContext& ctx)
{
    const ContractPrint p = readContractPrintOf(ctx, 3, true);
    auto sheet = FrmRptFicheRetour(p, formats::date(QDate::currentDate()), QStringLiteral("N° Contrat : 00003"));
    report::PageGenerator pages(*sheet);
    pages.runToEnd();
    // Without a page there is nothing to paint; saving null reports and counts the failure.
    if (pages.pages().empty()) {
        save(nullptr, QStringLiteral("fiche-retour.png"));
        return;
    }
    const double dpi = 80;
    const report::Page& page = pages.pages().front();
    // The paper size is in millimetres, 25.4 to the inch: an A4 page of 210 x 297 gives 661 x 935
    // pixels at 80 dpi.
    QImage image(qRound(page.paper.width() / 25.4 * dpi), qRound(page.paper.height() / 25.4 * dpi), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper must be filled before painting.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        report::paintPage(painter, page, dpi, dpi);
    }
    const QString path = QDir(outDir).filePath(QStringLiteral("fiche-retour.png"));
    if (!image.save(path)) ++failures;
    std::printf("%s\n", qPrintable(path));
}

} // namespace

// Returns 2 on a wrong argument count, 1 when the start-up does not connect or a picture failed, 0
// otherwise. The order matters: windows are registered before they are opened by name, rows are
// seeded before windows read them, and the login comes before the captures.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage : roulix_captures DOSSIER\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    pace::setScale(0);
    formats::applyToApplication();
    registerReferenceWindows();
    registerRentalWindows();
    registerFinanceWindows();
    registerAdminWindows();
    // No question waits for an answer: "Non" to each.
    messages::setResponder([](messages::Kind, const QString&) { return false; });

    // Declared before the main window so that it is destroyed after it: the folder goes once
    // nothing uses the database in it.
    QTemporaryDir home;
    // QTemporaryDir::path() has no trailing slash, so one is added.
    FrmAccueil main(home.path() + "/");
    if (!main.startup().connected) return 1;
    seed(main.context().Data);
    DayBoard::install(main);
    // A maximized window would not keep the fixed size set next.
    main.setWindowState(Qt::WindowNoState);
    main.resize(1200, 720);
    main.show();
    // Lets the window be laid out and painted before it is grabbed; the login panel must be
    // pictured before the click below logs in.
    QApplication::processEvents();
    save(&main, QStringLiteral("identification.png"));
    main.CmbUtilisateur->setEditText(QStringLiteral("MANAGER"));
    main.BitBtn3->click();
    QApplication::processEvents();
    save(&main, QStringLiteral("accueil.png"));

    capture(main, QStringLiteral("FrmClient"), QStringLiteral("clients.png"));
    capture(main, QStringLiteral("FrmReservation"), QStringLiteral("reservations.png"));
    // Pictures the dialog behind the list, not the list. When an action is given, capture does not
    // use the file name itself, so the action passes it to save.
    capture(main, QStringLiteral("FrmLocation"), QStringLiteral("contrat.png"), [](QWidget* list) {
        // The first contract opened from its list, as the counter does.
        QTimer::singleShot(400, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            save(dialog, QStringLiteral("contrat.png"));
            if (dialog) dialog->close();
        });
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("Modifier")) b->click();
    });
    capture(main, QStringLiteral("FrmDisponibles"), QStringLiteral("disponibles.png"));
    // Customer 3 has both a contract and a reservation in the sample, so there is something to
    // show.
    capture(main, QStringLiteral("FrmClient"), QStringLiteral("historique.png"), [](QWidget* list) {
        openFromList(list, 3, QStringLiteral("Historique"), QStringLiteral("historique.png"));
    });
    // Contract 3 is the one seeded with departure and return sheets.
    capture(main, QStringLiteral("FrmLocation"), QStringLiteral("etat-retour.png"), [](QWidget* list) {
        openFromList(list, 3, QStringLiteral("BtnEtatRetour"), QStringLiteral("etat-retour.png"));
    });
    returnSheet(main.context());
    capture(main, QStringLiteral("FrmCaisse"), QStringLiteral("bilan.png"));
    capture(main, QStringLiteral("FrmParametre"), QStringLiteral("parametres.png"));
    capture(main, QStringLiteral("FrmConnexion"), QStringLiteral("connexion.png"), [](QWidget* dialog) {
        // As the guide sets a Distant workstation (the sample agency itself lives in a temporary folder).
        if (dialog) {
            if (auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("cmbServer"))) {
                kind->setCurrentIndex(1);
                // setCurrentIndex() does not emit activated(), so whatever the dialog does on a
                // user's choice would not run without this.
                emit kind->activated(1); // as chosen by hand
            }
            if (auto* ip = dialog->findChild<QLineEdit*>(QStringLiteral("edAdrIP")))
                ip->setText(QStringLiteral("192.168.1.10"));
            if (auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("edPath")))
                path->setText(QStringLiteral("/srv/roulix/Data/"));
        }
        save(dialog, QStringLiteral("connexion.png"));
    });
    capture(main, QStringLiteral("FrmRestaurer"), QStringLiteral("restaurer.png"));
    capture(main, QStringLiteral("FrmUtilisateur"), QStringLiteral("utilisateurs.png"));
    messages::setResponder({});
    // Detached while the temporary folder still exists; it is removed when main returns.
    main.context().Data.detach();
    return failures == 0 ? 0 : 1;
}
