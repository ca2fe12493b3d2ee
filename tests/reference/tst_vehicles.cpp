/*
 * Drives the vehicle list, its edit dialog and its photos against a new database filled with five
 * vehicles and three contracts. The vehicles are chosen so that each alert, each visibility filter
 * and each row colour has cases on both sides of its limit, which makes the expected counts depend
 * on the exact figures in seed(). Dialogs, messages and file choices are answered by callbacks and
 * prepared answers that have to be set before the click that needs them. Outcomes are read from
 * the window and, for saves and deletions, from the database as well.
 */
#include "platform/widgets/Choosers.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FrmAjoutVehicule.h"
#include "reference/FrmImage.h"
#include "reference/FrmVehicule.h"
#include "reference/Vehicles.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Read once, so that the dates in the fixture and the dates expected by the tests are counted from
// the same day.
const QDate today = QDate::currentDate();

// Five vehicles: CLIO out on a contract due back yesterday, 208 due back today, the hidden
// LOGAN, PICANTO without dates nor hidden flag, and a free YARIS.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    // These thresholds decide the expected alerts: 15 days for the insurance and the inspection,
    // 500 km for the oil change. The 250 km and the price of 20 are the defaults a new vehicle is
    // expected to show in addAndPhotos.
    db.execute(
        "UPDATE HOME SET ALERT_ASS = 15, ALERT_TECH = 15, ALERT_VIDANGE = 500, KM_AUTORISE = 250, PRIX_KMP = 20");
    // The columns that PICANTO leaves empty are QVariant, because an invalid QVariant can stand
    // for a missing value where a plain int or QDate could not.
    struct V {
        int id;
        const char* marque;
        const char* model;
        const char* matricule;
        QVariant finAssurance, controle;
        int km;
        QVariant vidange, chaine, cacher;
    };
    // Insurance alerts come from CLIO (10 days left) and LOGAN (expired), the inspection alert
    // from LOGAN (5 days). The oil change is due for CLIO (10300 - 10000 = 300 km) and LOGAN (1000
    // km past), the chain for LOGAN (4000 km left). Changing one figure here changes the counts in
    // several tests.
    const V rows[] = {
        {1, "RENAULT", "CLIO", "01234-119-16", today.addDays(10), today.addDays(100), 10000, 10300, 50000, 0},
        {2, "PEUGEOT", "208", "05555-120-31", today.addDays(20), today.addDays(100), 20000, 21000, 30000, 0},
        {3, "DACIA", "LOGAN", "00777-115-16", today.addMonths(-1), today.addDays(5), 30000, 29000, 34000, 1},
        {4, "KIA", "PICANTO", "00001-121-16", QVariant(), QVariant(), 5000, QVariant(), QVariant(), QVariant()},
        {5, "TOYOTA", "YARIS", "09999-122-16", today.addDays(100), today.addDays(100), 12345, 17345, 72345, 0},
    };
    // Turns a fixture cell into a database value: an invalid QVariant gives an empty value, a date
    // stays a date, and anything else is taken as a whole number.
    auto value = [](const QVariant& v) -> fb::Value {
        if (!v.isValid()) return {};
        if (v.typeId() == QMetaType::QDate) return v.toDate();
        return qint64(v.toInt());
    };
    // The tariff of 4500, the 200 km and the price of 25.50 are the same for the five vehicles.
    // They differ from the defaults in HOME, so a test can tell a vehicle's own figures from the
    // general ones.
    for (const V& v : rows)
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, DATE_D_ASSUR, DATE_F_ASSUR, CONTROLE, "
                   "KILOMETRAGE, PROCH_ENTRE, CHAINE, CACHER, TARIF, KM_AUTORISE, PRIX_KMP) VALUES (:ID, :MA, :MO, "
                   ":MAT, :DEB, :FIN, :CT, :KM, :VID, :CH, :CA, 4500, 200, 25.50)",
                   {{"ID", v.id},
                    {"MA", v.marque},
                    {"MO", v.model},
                    {"MAT", v.matricule},
                    {"DEB", today.addYears(-1)},
                    {"FIN", value(v.finAssurance)},
                    {"CT", value(v.controle)},
                    {"KM", v.km},
                    {"VID", value(v.vidange)},
                    {"CH", value(v.chaine)},
                    {"CA", value(v.cacher)}});
    // The next vehicle added through the dialog gets key 6, clear of the five inserted here.
    db.execute("SET GENERATOR GENERATOR_ID_VEHICULE TO 5");
    // RESTITUER is 0 while the vehicle is still out and 1 once it is back. Together with
    // DATE_RETOUR it decides the row colour and whether the picker accepts the vehicle.
    db.execute("INSERT INTO LOCATION (ID_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER, DATE_RETOUR, RESTITUER) "
               "VALUES (1, 1, 1, 1, :D, 0)",
               {{"D", today.addDays(-1)}});
    db.execute("INSERT INTO LOCATION (ID_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER, DATE_RETOUR, RESTITUER) "
               "VALUES (2, 1, 2, 1, :D, 0)",
               {{"D", today}});
    db.execute("INSERT INTO LOCATION (ID_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER, DATE_RETOUR, RESTITUER) "
               "VALUES (3, 1, 5, 1, :D, 1)",
               {{"D", today.addDays(-40)}}); // returned long ago: YARIS is free
    QVERIFY(ctx.CommitChanges());
}

QStringList captions(const FrmVehicule& w)
{
    return {w.BtnTous->text(), w.BtnAssurance->text(), w.BtnControle->text(), w.BtnVidange->text(),
            w.BtnChaine->text()};
}

// Writes a small picture of one colour and returns its path, so the call can stand where the path
// is needed. The file format follows from the suffix, and the directory has to exist already.
QString picture(const QString& path, QColor colour)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path);
    return path;
}

// Reads the photo from the table and not from the window, and identifies it by one pixel. An empty
// or undecodable photo gives an invalid colour. At least one vehicle of that make has to exist,
// since the first row is taken without a check.
QColor storedPhotoColour(AppContext& ctx, const QString& marque)
{
    const fb::ResultSet rs = ctx.Data.select("SELECT PHOTO FROM VEHICULE WHERE MARQUE = :M", {{"M", marque}});
    const QImage img = QImage::fromData(rs.rows.at(0).at(0).toBytes());
    return img.isNull() ? QColor() : img.pixelColor(5, 5);
}

} // namespace

class TstVehicles : public QObject {
    Q_OBJECT
private slots:
    void alertsAndFilters()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmVehicule w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The captions count hidden vehicles too: LOGAN is part of all four alert figures,
        // although the list below opens with the three visible vehicles.
        QCOMPARE(captions(w), QStringList({"Tous ( 5)", "Assurance (2)", "Controle (1)", "Vidange (2)", "Chaine (1)"}));
        QCOMPARE(columnTexts(w, 2), QStringList({"208", "CLIO", "YARIS"})); // visible vehicles, by make
        QCOMPARE(w.panelText(0), QStringLiteral("3 Véhicule(s)"));

        // PICANTO has no value for the hidden flag, so it belongs neither to the visible nor to
        // the hidden vehicles.
        w.RCacher->click();
        QCOMPARE(columnTexts(w, 2), QStringList{"LOGAN"});
        QCOMPARE(w.panelText(0), QStringLiteral("1 Véhicule(s)"));
        w.RTous->click();
        QCOMPARE(w.panelText(0), QStringLiteral("5 Véhicule(s)")); // PICANTO (no flag) only here

        // The show-all choice made just before still applies, so the hidden LOGAN is listed, ahead
        // of CLIO because DACIA sorts before RENAULT. The button of the list on display is
        // disabled.
        w.BtnAssurance->click(); // the filter in force stays
        QCOMPARE(columnTexts(w, 2), QStringList({"LOGAN", "CLIO"}));
        QVERIFY(!w.BtnAssurance->isEnabled() && w.BtnVidange->isEnabled());
        w.BtnVidange->click(); // the other lists show visible vehicles only
        QVERIFY(w.RVisible->isChecked());
        QCOMPARE(columnTexts(w, 2), QStringList{"CLIO"});
        w.RTous->click();
        QCOMPARE(columnTexts(w, 2), QStringList({"LOGAN", "CLIO"})); // 300 km ahead, and already past
        // Switching to this alert goes back to the visible vehicles, which is why its one vehicle
        // appears after choosing to show all again.
        w.BtnControle->click();
        QCOMPARE(w.panelText(0), QStringLiteral("0 Véhicule(s)")); // LOGAN is hidden
        w.RTous->click();
        QCOMPARE(columnTexts(w, 2), QStringList{"LOGAN"});
        w.BtnChaine->click();
        w.RCacher->click();
        QCOMPARE(columnTexts(w, 2), QStringList{"LOGAN"});

        // The thresholds are read again by the alert buttons.
        home.ctx.Data.execute("UPDATE HOME SET ALERT_VIDANGE = 200");
        QVERIFY(home.ctx.CommitChanges());
        // With the limit lowered to 200 km, CLIO's remaining 300 km no longer raise an alert,
        // while LOGAN is past its oil change and stays. The click is what brings the new limit
        // into the caption.
        w.BtnVidange->click();
        QCOMPARE(w.BtnVidange->text(), QStringLiteral("Vidange (1)"));
        w.RTous->click();
        QCOMPARE(columnTexts(w, 2), QStringList{"LOGAN"});
        // The full list also starts again with the visible vehicles, hence 3 and not 5.
        w.BtnTous->click();
        QCOMPARE(w.panelText(0), QStringLiteral("3 Véhicule(s)"));
        QVERIFY(spy.shown.empty());
    }

    // The day board counts the four alerts in one statement that reads the thresholds too: the
    // same figures as each alert's own count, whatever the thresholds (fractions, where rounding
    // instead of keeping the whole part would count one more; none at all).
    void boardCountsMatchEachAlertsCount()
    {
        FreshHome home;
        seed(home.ctx);
        auto& db = home.ctx.Data;
        const char* settings[] = {"ALERT_ASS = 15, ALERT_TECH = 15, ALERT_VIDANGE = 500, ALERT_CHAINE = 5000",
                                  "ALERT_ASS = 20.75, ALERT_TECH = 5.5, ALERT_VIDANGE = 1000.5, ALERT_CHAINE = 10000.5",
                                  "ALERT_ASS = NULL, ALERT_TECH = NULL, ALERT_VIDANGE = NULL, ALERT_CHAINE = NULL"};
        // The order matters: position i here is compared with position i of the array that
        // countAlerts returns.
        const vehicles::Alert alerts[] = {vehicles::Alert::Insurance, vehicles::Alert::Inspection,
                                          vehicles::Alert::OilChange, vehicles::Alert::Chain};
        qint64 total = 0;
        for (const char* set : settings) {
            db.execute(QStringLiteral("UPDATE HOME SET ") + QLatin1String(set));
            // countAlert is handed the limits, while countAlerts reads them itself, so they are
            // fetched again after each UPDATE. Both run on the connection that made the change and
            // see it without a commit.
            const vehicles::Thresholds limits = vehicles::readThresholds(db);
            for (const bool visibleOnly : {false, true}) {
                const std::array<qint64, 4> counts = vehicles::countAlerts(db, today, visibleOnly);
                for (size_t i = 0; i < 4; ++i) {
                    QCOMPARE(counts[i], vehicles::countAlert(db, alerts[i], limits, today, visibleOnly));
                    // Equal counts would prove nothing if they were all zero, so the sum is kept
                    // and checked after the loops.
                    total += counts[i];
                }
            }
        }
        QVERIFY(total > 0); // the fixture has vehicles in alert
        // The second thresholds: PEUGEOT's insurance (20 days ahead) and oil change (1 000 km ahead)
        // are not yet in alert with 20.75 days and 1 000.5 km.
        db.execute(QStringLiteral("UPDATE HOME SET ") + QLatin1String(settings[1]));
        // The limit itself is not in alert: 20.75 keeps its whole part 20, and 20 days left is not
        // below 20. Rounded to 21 it would let PEUGEOT in and give 3. The same goes for 1000 km
        // against 1000.5 at position 2, where CLIO and LOGAN remain.
        QCOMPARE(vehicles::countAlerts(db, today, false)[0], 2);
        QCOMPARE(vehicles::countAlerts(db, today, false)[2], 2);
    }

    void rowColoursFollowTheOpenContracts()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmVehicule w(home.ctx);
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.RTous->click();
        QVERIFY(w.locate(4)); // PICANTO is current: the others show their colours
        // One picture of the grid serves all the colour checks, so the current row must not change
        // before it is taken. The rows looked up have to be in view, which the window size set
        // above provides for.
        const QImage shot = w.grid->viewport()->grab().toImage();
        // Finds the row by its key, as the position depends on the sort, and samples the model
        // cell 30 pixels right of its centre, away from the middle of the text area. An unknown
        // key gives an invalid colour, which equals none of those expected.
        auto colourOf = [&](qint64 key) {
            for (int r = 0; r < w.model->rowCount(); ++r)
                if (w.model->result().value(r, "ID_VEHICULE").toInt() == key)
                    return shot.pixelColor(w.grid->visualRect(w.model->index(r, 2)).center() + QPoint(30, 0));
            return QColor();
        };
        QCOMPARE(colourOf(1), QColor(Qt::red));      // due back yesterday
        QCOMPARE(colourOf(2), QColor(255, 165, 74)); // due back today
        const QColor free = colourOf(5);
        // YARIS has a contract that was returned, so it keeps the plain background. Either of the
        // two alternating colours is accepted, since which one it gets depends on its position.
        QVERIFY(free == QColor(Qt::white) || free == QColor(232, 232, 255)); // the band
        QVERIFY(w.locate(1));
        QCOMPARE(w.LabelMat->text(), QStringLiteral("01234-119-16"));
        QVERIFY(!w.BtnZoom->isEnabled()); // no photo
        saveScreenshot(w, "vehicules");
    }

    // Opened on behalf of another dialog, the list hands over the vehicle that is double-clicked.
    // The caller's fields are known to it by their object names alone, so these names are part of
    // the agreement between the two dialogs.
    void pickerRefusesARentedVehicle()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        // A stand-in for the contract dialog.
        QDialog caller;
        auto* idVehicule = new QLabel(&caller);
        idVehicule->setObjectName("IdVehicule");
        auto* marque = new QLineEdit(&caller);
        marque->setObjectName("EdMarque");
        auto* modele = new QLineEdit(&caller);
        modele->setObjectName("EdModel");
        NumEdit* numbers[4];
        // This order is the one in which the four values are checked at the end: tariff,
        // kilometres allowed, mileage at departure, price of an extra kilometre.
        const char* names[] = {"PbTarif", "PbKmAutorise", "PbKmDepart", "PbPrixKmPlus"};
        for (int i = 0; i < 4; ++i) {
            numbers[i] = new NumEdit(&caller, 2);
            numbers[i]->setObjectName(names[i]);
        }
        FrmVehicule w(home.ctx, &caller);
        w.T->setText("AjoutLocation");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // CLIO is still out on contract 1. The refusal has to leave the list open, for another
        // choice, and the caller's fields untouched.
        QVERIFY(w.locate(1));
        doubleClickRow(w, w.currentRow());
        QCOMPARE(spy.texts(), QStringList{"Ce véhicule est actuellement loué !"});
        QVERIFY(w.isVisible());
        QVERIFY(marque->text().isEmpty());

        // YARIS has a contract too, but a returned one, so it can be chosen. The list closes and
        // the vehicle's mileage of 12345 becomes the mileage at departure.
        QVERIFY(w.locate(5));
        doubleClickRow(w, w.currentRow());
        QVERIFY(!w.isVisible());
        QCOMPARE(idVehicule->text(), QStringLiteral("5"));
        QCOMPARE(marque->text(), QStringLiteral("TOYOTA"));
        QCOMPARE(modele->text(), QStringLiteral("YARIS"));
        QCOMPARE(numbers[0]->value(), Money::fromInt(4500));
        QCOMPARE(numbers[1]->value(), Money::fromInt(200));
        QCOMPARE(numbers[2]->value(), Money::fromInt(12345));
        QCOMPARE(numbers[3]->value(), Money::parse("25.50").value());
    }

    // CLIO, which has a contract, is refused without a question. PICANTO has none and goes after
    // two confirmations.
    void deleteRules()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmVehicule w(home.ctx);
        w.show();
        QVERIFY(w.locate(1));
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList{"Suppression impossible pour le véhicule : \nRENAULT CLIO"});
        spy.clear();
        // PICANTO is missing from the visible vehicles, so the filter is widened first for
        // locate() to find it.
        w.RTous->click();
        QVERIFY(w.locate(4));
        // Two answers are prepared because two questions follow each other, and both have to be
        // yes for the deletion.
        spy.answers = {true, true};
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList({"Etes-vous sûr de vouloir supprimer le véhicule :\nKIA PICANTO ?",
                                           "Confirmez-vous la suppression définitive du véhicule : \nKIA PICANTO ?"}));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM VEHICULE").rows[0][0].toInt(), 4);
    }

    void addAndPhotos()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("autre"));
        const QString red = picture(dir.filePath("photo1.png"), Qt::red);
        // Same file name as the red picture but another directory and another colour, so the
        // colour shows which of the two files ended up in the table.
        const QString sameName = picture(dir.filePath("autre/photo1.png"), Qt::green);
        const QString blue = picture(dir.filePath("photo2.png"), Qt::blue);
        QString chosen;
        // The hook holds a reference to chosen, so assigning a new path before a click decides
        // what the next file choice returns. It is removed at the end of the test because chosen
        // does not outlive it.
        choosers::setHook([&](choosers::Kind, const QString&) { return chosen; });

        FrmVehicule w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        onNextDialog([&](QDialog* d) {
            auto* v = qobject_cast<FrmAjoutVehicule*>(d);
            // A new vehicle starts with dates 180 days ahead and with the figures from HOME, 250
            // and 20, not with those of another vehicle.
            QCOMPARE(v->DTPDebut->date(), today);
            QCOMPARE(v->DtpFin->date(), today.addDays(180));
            QCOMPARE(v->DtpControle->date(), today.addDays(180));
            QCOMPARE(v->PBKM->value(), Money::fromInt(250));
            QCOMPARE(v->PbKMPlus->text(), QStringLiteral("20.00"));
            // The blanks around the make are there to be trimmed: the record is looked up as SEAT
            // further down. Likewise the tariff 3800.5 must come back as 3800.50.
            v->EdMarque->setText(" SEAT ");
            v->EdModel->setText("PANDA");
            v->EdMatricule->setText("12345-124-16");
            v->PBTarif->setText("3800.5");
            chosen = red;
            v->SpeedButton2->click();
            saveScreenshot(*v, "vehicule-general");
            v->pages->setCurrentIndex(1);
            saveScreenshot(*v, "vehicule-entretiens");
            v->BitBtn2->click();
        });
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(w.current("MARQUE").toString(),
                 QStringLiteral("SEAT")); // the new vehicle is current, though it sorts third
        QCOMPARE(w.current("TARIF").toMoney(), Money::parse("3800.50").value());
        QCOMPARE(w.LabelMat->text(), QStringLiteral("12345-124-16"));
        QVERIFY(w.BtnZoom->isEnabled());
        QCOMPARE(w.photo().pixelColor(5, 5), QColor(Qt::red));
        saveScreenshot(w, "vehicules-photo");
        onNextDialog([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("SEAT PANDA 12345-124-16"));
            QVERIFY(qobject_cast<FrmImage*>(d));
            d->reject();
        });
        w.BtnZoom->click();

        // Opens the modify dialog on the current vehicle, applies the given change and saves. The
        // change is copied into the callback, which runs while the click on the button is being
        // handled.
        auto modify = [&](std::function<void(FrmAjoutVehicule*)> change) {
            onNextDialog([change](QDialog* d) {
                auto* v = qobject_cast<FrmAjoutVehicule*>(d);
                QCOMPARE(v->windowTitle(), QStringLiteral("Modifications Véhicule"));
                change(v);
                v->BitBtn2->click();
            });
            w.updateButton->click();
        };
        modify([](FrmAjoutVehicule* v) { v->EdModel->setText("PANDA CROSS"); }); // photo untouched
        QCOMPARE(storedPhotoColour(home.ctx, "SEAT"), QColor(Qt::red));
        // The picture chosen now is green, yet red is expected: choosing a file of the same name
        // does not replace the stored photo.
        chosen = sameName;
        modify([](FrmAjoutVehicule* v) { v->SpeedButton2->click(); }); // another file, same name: kept
        QCOMPARE(storedPhotoColour(home.ctx, "SEAT"), QColor(Qt::red));
        chosen = blue;
        modify([](FrmAjoutVehicule* v) { v->SpeedButton2->click(); });
        QCOMPARE(storedPhotoColour(home.ctx, "SEAT"), QColor(Qt::blue));
        QCOMPARE(w.photo().pixelColor(5, 5), QColor(Qt::blue));
        // Erasing has to empty the column in the table as well as disable the zoom button.
        modify([](FrmAjoutVehicule* v) { v->SpeedButton1->click(); }); // "Effacer"
        QVERIFY(!storedPhotoColour(home.ctx, "SEAT").isValid());
        QVERIFY(!w.BtnZoom->isEnabled());
        QVERIFY(spy.shown.empty());
        choosers::setHook({});
    }

    // One dialog goes through the checks in turn, and each step corrects what stopped the one
    // before. Messages that block the save are told from mere warnings by whether the dialog stays
    // open and whether a record appears.
    void saveChecksAndWarnings()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        QTemporaryDir dir;
        const QString gone = picture(dir.filePath("perdue.png"), Qt::red);
        // The suffix promises a picture but the content is plain text, so the file has to be
        // refused for what it contains.
        QFile notAPicture(dir.filePath("texte.bmp"));
        QVERIFY(notAPicture.open(QIODevice::WriteOnly));
        notAPicture.write("pas une image");
        notAPicture.close();

        // The dialog is created here without the list, so the test sets the mode itself, before
        // the constructor runs. It is shown and not executed, which lets the test work on it step
        // by step and read result() afterwards.
        home.ctx.EditMode = "I";
        FrmAjoutVehicule v(home.ctx);
        v.show();
        v.BitBtn2->click();
        QCOMPARE(spy.texts(), QStringList{"Saisir une marque SVP!"});
        v.EdMarque->setText("SEAT");

        spy.clear();
        v.DTPDebut->setDate(today);
        // The insurance ends one day before it starts, which blocks the save. Equal dates are
        // accepted, as the last step shows.
        v.DtpFin->setDate(today.addDays(-1));
        v.BitBtn2->click();
        QCOMPARE(spy.texts(), QStringList{"Incohérence entre la date de début et d'expiration d'assurance !"});
        QVERIFY(v.isVisible());

        spy.clear();
        choosers::setHook([&](choosers::Kind, const QString&) { return notAPicture.fileName(); });
        v.SpeedButton2->click();
        QCOMPARE(spy.texts(), QStringList{"Image non chargée : ce fichier n'est pas une image lisible."});
        QVERIFY(v.photoName().isEmpty());
        // This picture is readable when chosen, so it passes the check the text file failed. It is
        // deleted before the save to provoke a failure at that later point.
        choosers::setHook([&](choosers::Kind, const QString&) { return gone; });
        v.SpeedButton2->click();
        choosers::setHook({});
        QFile::remove(gone); // the file goes before the save
        spy.clear();
        v.DTPDebut->setDate(today.addDays(-10));
        v.DtpFin->setDate(today); // equal to today: warned, accepted
        v.DtpControle->setDate(today);
        v.BitBtn2->click();
        // The size is compared first: a failed QCOMPARE leaves the test, so the indexes below stay
        // within the list. Two warnings come first and do not stop the save; the third message,
        // about the lost photo, does, and no record is written.
        QCOMPARE(spy.texts().size(), 3);
        QCOMPARE(spy.texts()[0], QStringLiteral("Attention, votre date de contrôle technique est arrivée à terme !"));
        QCOMPARE(spy.texts()[1], QStringLiteral("Attention, votre contrat d'assurance est arrivé à terme !"));
        QVERIFY(spy.texts()[2].startsWith("Image non chargée : "));
        QVERIFY(v.isVisible());
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM VEHICULE WHERE MARQUE = 'SEAT'").rows[0][0].toInt(), 0);

        spy.clear();
        // Erasing the lost photo removes what blocked the save. The insurance now ends tomorrow
        // and raises no warning, while the inspection date is still today and does, so one message
        // is left and the vehicle is stored.
        v.SpeedButton1->click();
        v.DTPDebut->setDate(today.addDays(1));
        v.DtpFin->setDate(today.addDays(1)); // end equal to start: accepted
        v.BitBtn2->click();
        QCOMPARE(spy.texts(), QStringList({"Attention, votre date de contrôle technique est arrivée à terme !"}));
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM VEHICULE WHERE MARQUE = 'SEAT'").rows[0][0].toInt(), 1);
    }
};

QTEST_MAIN(TstVehicles)
#include "tst_vehicles.moc"
