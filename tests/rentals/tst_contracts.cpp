#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FrmClient.h"
#include "reference/FrmVehicule.h"
#include "rentals/Contracts.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmLocation.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

const QDate today = QDate::currentDate();

// Customers DUPONT, DUPRE, MARTIN; vehicles CLIO (free, 12 000 km, 250 km a day) and 208 (out on
// contract 0001, due back today); contract 0002 of MARTIN on the CLIO, returned, paid; contract
// 0003 of DUPRE on the CLIO, returned at 13 100 km.
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    int id = 0;
    for (const char* name : {"DUPONT", "DUPRE", "MARTIN"})
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) "
                   "VALUES (:ID, :N, 'RUE DES OLIVIERS', 1, 1)",
                   {{"ID", ++id}, {"N", QString::fromLatin1(name)}});
    db.execute("SET GENERATOR GENERATOR_ID_CLIENT TO 3");
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, KM_AUTORISE, "
               "PRIX_KMP, CACHER) VALUES (1, 'RENAULT', 'CLIO', '01234-119-16', 12000, 2500, 250, 25, 0)");
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, KM_AUTORISE, "
               "PRIX_KMP, CACHER) VALUES (2, 'PEUGEOT', '208', '05555-120-31', 30000, 3000, 200, 20, 0)");
    auto contract = [&](int id, const char* no, int customer, int vehicle, QDate back, int returned, int paid,
                        int kmBack) {
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, DATE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, TVA, MONTANT_TVA, TIMBRE, MONTANT_TTC, "
                   "KM_DEPART, KM_AUTORISE, TOTAL_KMAUTORISE, KM_ARRIVEE, KM_PLUS, PRIXKM_PLUS, SUPPLIMENT, MODE, "
                   "RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, :D, :C, :V, :DEP, :BACK, 2, 2500, 5000, 0, 0, 0, "
                   "5000, 12000, 250, 500, :KM, 0, 25, 0, 1, :R, :P, 1)",
                   {{"ID", id},
                    {"NO", QString::fromLatin1(no)},
                    {"D", back.addDays(-2)},
                    {"C", customer},
                    {"V", vehicle},
                    {"DEP", back.addDays(-2)},
                    {"BACK", back},
                    {"KM", kmBack},
                    {"R", returned},
                    {"P", paid}});
    };
    contract(1, "0001", 1, 2, today, 0, 0, 30400);
    contract(2, "0002", 3, 1, today.addDays(-30), 1, 1, 12500);
    contract(3, "0003", 2, 1, today.addDays(-10), 1, 0, 13100);
    db.execute("SET GENERATOR GENERATOR_ID_LOCATION TO 3");
    QVERIFY(ctx.CommitChanges());
}

// Picks a row of a list window opened by the dialog, by its text in `column`, with a double click.
void pickNext(const QString& text, int column)
{
    onNextModal<ListWindow>([text, column](ListWindow* list) {
        const int row = columnTexts(*list, column).indexOf(text);
        QVERIFY2(row >= 0, qPrintable(text));
        list->grid->selectRow(row);
        doubleClickRow(*list, row);
        if (list->isVisible()) list->reject(); // refused: leave it
    });
}

void type(QWidget* edit, const QString& text)
{
    edit->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(edit)) e->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return); // the edit reads what was typed
}

fb::ResultSet stored(AppContext& ctx, const QString& number)
{
    return ctx.Data.select("SELECT * FROM LOCATION WHERE NO_LOCATION = :N", {{"N", number}});
}

} // namespace

class TstContracts : public QObject {
    Q_OBJECT
private slots:
    void newContractFromTheCounter()
    {
        FreshHome home;
        seed(home.ctx);
        home.ctx.rt.CurrentUserId = 1;
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));
        bool checked = false;
        onNextModal<FrmAjoutLocation>([&](FrmAjoutLocation* c) {
            QCOMPARE(c->windowTitle(), QStringLiteral("Ajouter une location"));
            QCOMPARE(c->EdNo->text(), QStringLiteral("0004"));
            QCOMPARE(c->DTPDR->date(), today.addDays(1));
            QCOMPARE(c->CmbMode->currentText(), QStringLiteral("Terme"));
            QVERIFY(!c->EdBanque->isVisible());
            QVERIFY(c->BtnReservation->isEnabled()); // a new contract may take a booking
            pickNext("DUPONT", 1);
            c->btnLook->click();
            QCOMPARE(c->EdNom->text(), QStringLiteral("DUPONT"));
            QCOMPARE(c->EdAdresse->text(), QStringLiteral("RUE DES OLIVIERS"));
            pickNext("RENAULT", 1);
            c->btnClients->click();
            QCOMPARE(c->EdMarque->text(), QStringLiteral("RENAULT"));
            QCOMPARE(c->PbKmRetour->value(), m("12250")); // odometer plus one day's allowance
            type(c->PbJour, "3");
            QCOMPARE(c->DTPDR->date(), today.addDays(3));
            QCOMPARE(c->PbKmAutoriseTotal->value(), m("750"));
            QCOMPARE(c->PbKmRetour->value(), m("12750"));
            type(c->PBTva, "19");
            c->CmbMode->setFocus();
            QTest::keyClick(c->CmbMode, Qt::Key_Home); // "Espèces"
            QCOMPARE(c->CmbMode->currentIndex(), 0);
            QCOMPARE(c->PbTimbre->value(), m("89.25"));
            QCOMPARE(c->LMontant->text(), QStringLiteral("9 014.25 DA"));
            type(c->EdNo, "12");
            saveScreenshot(*c, "contrat-ajout");
            c->BitBtn4->click();
            checked = true;
        });
        w.addButton->click();
        QVERIFY(checked);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        const fb::ResultSet c = stored(home.ctx, "0012");
        QCOMPARE(c.rowCount(), 1);
        QCOMPARE(c.value(0, "MONTANT_HT").toMoney(), m("7500"));
        QCOMPARE(c.value(0, "MONTANT_TVA").toMoney(), m("1425"));
        QCOMPARE(c.value(0, "TIMBRE").toMoney(), m("89.25"));
        QCOMPARE(c.value(0, "MONTANT_TTC").toMoney(), m("9014.25"));
        QCOMPARE(c.value(0, "KM_ARRIVEE").toMoney(), m("12750"));
        QCOMPARE(c.value(0, "MODE").toInt(), 0);
        QCOMPARE(c.value(0, "ID_USER").toInt(), 1);
        QCOMPARE(c.value(0, "RESTITUER").toInt(), 0);
        QCOMPARE(w.panelText(0), QStringLiteral("4 Location(s)"));
        QCOMPARE(w.current("NO_LOCATION").toString(), QStringLiteral("0012"));
        // A new contract never moves the odometer.
        QCOMPARE(home.ctx.Data.select("SELECT KILOMETRAGE FROM VEHICULE WHERE ID_VEHICULE = 1").rows[0][0].toMoney(),
                 m("12000"));
    }

    void storedTotalEqualsItsParts()
    {
        FreshHome home;
        seed(home.ctx);
        contracts::Contract c;
        c.number = "7";
        c.customer = 1;
        c.vehicle = 1;
        c.date = c.departure = today;
        c.returnDate = today.addDays(1);
        c.days = m("1");
        c.tariff = m("1234.57");
        c.taxRate = m("19");
        c.mode = contracts::Cash;
        QCOMPARE(contracts::save(home.ctx.Data, c), contracts::SaveOutcome::Saved);
        // The numbering lock is held until the commit: another workstation's save waits for it.
        {
            fb::Database other;
            other.attach(home.ctx.connectParams(home.dbPath()));
            QVERIFY_THROWS_EXCEPTION(fb::FbError, other.execute("UPDATE HOME SET NOM = NOM"));
        }
        QVERIFY(home.ctx.CommitChanges());
        const fb::ResultSet rs = stored(home.ctx, "0007");
        const Money sum = rs.value(0, "MONTANT_HT").toMoney() + rs.value(0, "MONTANT_TVA").toMoney() +
                          rs.value(0, "TIMBRE").toMoney();
        QCOMPARE(rs.value(0, "MONTANT_TTC").toMoney(), sum);
        QCOMPARE(sum, m("1483.83"));
    }

    void saveRefusals()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        home.ctx.EditMode = "I";
        FrmAjoutLocation c(home.ctx, &w, &w);
        c.prepareAdd();
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));

        bool customerListOpened = false;
        onNextModal<FrmClient>([&](FrmClient* d) {
            customerListOpened = true;
            d->reject();
        });
        c.BitBtn4->click();
        QCOMPARE(spy.texts(), QStringList{"Choisir un Client SVP!"});
        QVERIFY(customerListOpened);

        spy.clear();
        c.IdClient->setText("1");
        c.EdNom->setText("DUPONT");
        bool vehicleListOpened = false;
        onNextModal<FrmVehicule>([&](FrmVehicule* d) {
            vehicleListOpened = true;
            d->reject();
        });
        c.BitBtn4->click();
        QCOMPARE(spy.texts(), QStringList{"Choisir un Véhicule SVP!"});
        QVERIFY(vehicleListOpened);

        // The rented 208 is refused by the vehicle list; the CLIO is taken.
        spy.clear();
        pickNext("PEUGEOT", 1);
        c.btnClients->click();
        QCOMPARE(spy.texts(), QStringList{"Ce véhicule est actuellement loué !"});
        QVERIFY(c.EdMarque->text().isEmpty());
        spy.clear();
        pickNext("RENAULT", 1);
        c.btnClients->click();
        QCOMPARE(c.EdMarque->text(), QStringLiteral("RENAULT"));

        // Extra kilometres enter the totals only when their red amount is double-clicked.
        const QString total = c.LMontant->text();
        type(c.PbKmRetour, "12300"); // 50 km past the day's 250
        QCOMPARE(c.PbKmPlus->value(), m("50"));
        QCOMPARE(c.PbMontantKmPlus->value(), m("1250"));
        QCOMPARE(c.LMontant->text(), total);
        QTest::mouseDClick(c.PbMontantKmPlus, Qt::LeftButton);
        QCOMPARE(c.PbSuppliment->value(), m("1250"));
        QCOMPARE(c.LMontant->text(), QStringLiteral("1 250.00 DA")); // no days typed yet: the supplement alone

        c.DTPDR->setDate(c.DTPDD->date());
        c.BitBtn4->click();
        QCOMPARE(spy.texts(),
                 QStringList{" Incohérence de dates, La date de retour est inferieure à celle de départ !!"});

        spy.clear();
        type(c.PbJour, "0"); // the return date follows the days: set it after them
        c.DTPDR->setDate(c.DTPDD->date().addDays(2));
        c.BitBtn4->click();
        QCOMPARE(spy.texts(), QStringList{"Le Nombre de jour est érroné !"});
        QCOMPARE(c.focusWidget(), c.PbJour);

        // Negative days are no number here; a negative supplement is a discount.
        spy.clear();
        type(c.PbJour, "-2");
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(c.PbJour->value(), Money());
        spy.clear();
        type(c.PbSuppliment, "-100");
        QVERIFY(spy.shown.empty());
        QCOMPARE(c.PbSuppliment->value(), m("-100"));

        // A number another contract bears: refused, and a fresh one proposed.
        spy.clear();
        type(c.PbJour, "2");
        type(c.EdNo, "3");
        c.BitBtn4->click();
        QCOMPARE(spy.texts(), QStringList{"Ce numéro est déja attribué !"});
        QCOMPARE(c.EdNo->text(), QStringLiteral("0004"));
        QCOMPARE(c.focusWidget(), c.EdNo);
        QVERIFY(!home.ctx.Data.inTransaction());
        QVERIFY(c.isVisible());
        QTest::keyClicks(c.EdNo, "x-"); // digits only
        QCOMPARE(c.EdNo->text(), QStringLiteral("0004"));
        spy.clear();
        c.BitBtn4->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(stored(home.ctx, "0004").rowCount(), 1);
    }

    void modificationKeepsWhatWasStored()
    {
        FreshHome home;
        seed(home.ctx);
        // An unreturned contract's estimate never moves the odometer.
        home.ctx.Data.execute("UPDATE LOCATION SET ID_VEHICULE = 1, KM_ARRIVEE = 99000 WHERE ID_LOCATION = 1");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->selectRow(columnTexts(w, 0).indexOf("0003"));
        bool checked = false;
        onNextModal<FrmAjoutLocation>([&](FrmAjoutLocation* c) {
            QCOMPARE(c->windowTitle(), QStringLiteral("Modifications Location"));
            QCOMPARE(c->EdNo->text(), QStringLiteral("0003"));
            QCOMPARE(c->EdNom->text(), QStringLiteral("DUPRE"));
            QCOMPARE(c->EdMarque->text(), QStringLiteral("RENAULT"));
            QCOMPARE(c->PbKmRetour->value(), m("13100")); // the real return mileage, not an estimate
            QCOMPARE(c->PbKmAutoriseTotal->value(), m("500"));
            QCOMPARE(c->LMontant->text(), QStringLiteral("5 000.00 DA"));
            QVERIFY(c->ChRestituer->isChecked());
            QVERIFY(!c->ChRegler->isChecked());
            QVERIFY(!c->BtnReservation->isEnabled());
            type(c->PbKmDepart, "12100"); // recomputes nothing
            QCOMPARE(c->PbKmRetour->value(), m("13100"));
            type(c->EdNo, "2"); // 0002 is MARTIN's
            c->BitBtn4->click();
            QCOMPARE(spy.texts(), QStringList{"Ce numéro est déja attribué !"});
            QCOMPARE(c->EdNo->text(), QStringLiteral("0003")); // its own number back
            spy.clear();
            c->ChRegler->click();
            saveScreenshot(*c, "contrat-modification");
            c->BitBtn4->click();
            checked = true;
        });
        w.updateButton->click();
        QVERIFY(checked);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        const fb::ResultSet c = stored(home.ctx, "0003");
        QCOMPARE(c.value(0, "KM_ARRIVEE").toMoney(), m("13100"));
        QCOMPARE(c.value(0, "REGLER").toInt(), 1);
        QCOMPARE(w.current("NO_LOCATION").toString(), QStringLiteral("0003"));
        // The odometer: the greatest return mileage of the returned contracts only.
        QCOMPARE(home.ctx.Data.select("SELECT KILOMETRAGE FROM VEHICULE WHERE ID_VEHICULE = 1").rows[0][0].toMoney(),
                 m("13100"));
    }

    void listFiltersColoursAndDelete()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Locations"));
        QCOMPARE(columnTexts(w, 0), QStringList({"0003", "0002", "0001"}));
        QCOMPARE(columnTexts(w, 3), QStringList({"RENAULT - CLIO", "RENAULT - CLIO", "PEUGEOT - 208"}));
        QCOMPARE(columnTexts(w, 8), QStringList({"Non", "Oui", "Non"}));

        // Colours: returned rows banded; 0001 due back today is orange, from tomorrow on red.
        auto background = [&](int row) {
            const QRect cell = w.grid->visualRect(w.model->index(row, 1));
            return w.grid->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.top() + 1);
        };
        w.grid->clearSelection();
        w.grid->setCurrentIndex({});
        QCOMPARE(background(2), QColor(255, 165, 74));
        QCOMPARE(background(1), QColor(232, 232, 255));
        // "Réglé": "Non" in red, "Oui" in green.
        auto inks = [&](int row, auto isInk) {
            const QRect cell = w.grid->visualRect(w.model->index(row, 8));
            const QImage image = w.grid->viewport()->grab(cell).toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += isInk(image.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        auto reddish = [](const QColor& c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
        auto greenish = [](const QColor& c) { return c.green() > 80 && c.red() < 80 && c.blue() < 80; };
        QVERIFY(inks(0, reddish) > 5);
        QVERIFY(inks(1, greenish) > 5);
        QCOMPARE(inks(1, reddish), 0);
        home.ctx.Data.execute("UPDATE LOCATION SET DATE_RETOUR = :D WHERE ID_LOCATION = 1", {{"D", today.addDays(-1)}});
        QVERIFY(home.ctx.CommitChanges());
        w.refresh();
        w.grid->clearSelection();
        QCOMPARE(background(2), QColor(Qt::red));
        saveScreenshot(w, "contrats");

        // "dup" finds DUPONT's and DUPRE's contracts.
        QTest::keyClicks(w.searchBox, "dup");
        QCOMPARE(w.searchBox->text(), QStringLiteral("DUP"));
        QCOMPARE(columnTexts(w, 0), QStringList({"0003", "0001"}));
        QCOMPARE(w.panelText(0), QStringLiteral("2 Location(s)"));
        w.searchBox->clear();
        QCOMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));

        // The period: off, the dates count for nothing; on, they filter at once.
        w.Datedebut->setDate(today.addDays(-5));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));
        w.SpeedButton1->click();
        QVERIFY(w.Datedebut->isEnabled());
        QCOMPARE(columnTexts(w, 0), QStringList{"0001"});
        w.SpeedButton1->click();
        QCOMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));

        // The vehicle: chosen in its list, then the list closed empty.
        chooseInList(w.DblVehicule, "PEUGEOT - 208");
        QTRY_COMPARE(w.panelText(0), QStringLiteral("1 Location(s)"));
        chooseInList(w.DblVehicule, {});
        QTRY_COMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));

        // Titles sort, but not the looked-up vehicle nor "Réglé".
        const QString sql = w.sql();
        w.titleClick(3);
        w.titleClick(8);
        QCOMPARE(w.sql(), sql);
        w.titleClick(0);
        QCOMPARE(columnTexts(w, 0), QStringList({"0001", "0002", "0003"}));

        // Delete: two questions; No to either keeps the contract.
        w.grid->selectRow(0);
        spy.answers = {true, false};
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList({"Etes-vous sûr de vouloir Annuler la Location n° :\n0001 ?",
                                           "Confirmez-vous l'annulation de la réservation n° :\n0001 ?"}));
        QCOMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));
        spy.answers = {true, true};
        w.deleteButton->click();
        QCOMPARE(w.panelText(0), QStringLiteral("2 Location(s)"));
        QCOMPARE(stored(home.ctx, "0001").rowCount(), 0);
    }

    void twoWorkstationsNeverStoreOneNumberTwice()
    {
        const PrivateServer server = privateServer();
        QVERIFY2(server.port > 0, "the private Firebird server is not running");
        QString file;
        {
            FreshHome home;
            seed(home.ctx);
            home.ctx.Data.detach();
            file = home.dbPath();
            QTemporaryDir keep;
            keep.setAutoRemove(false);
            QVERIFY(QFile::copy(file, keep.path() + "/Base.FDB"));
            file = keep.path() + "/Base.FDB";
        }
        constexpr int perStation = 100;
        std::atomic<int> failures{0};
        auto station = [&] {
            try {
                fb::Database db;
                db.attach({server.connectionString(file), server.user, server.password});
                for (int i = 0; i < perStation; ++i) {
                    contracts::Contract c;
                    c.number = contracts::nextContractNumber(db); // both propose the same numbers
                    c.customer = 1;
                    c.vehicle = 1;
                    c.date = c.departure = today;
                    c.returnDate = today.addDays(1);
                    c.days = m("1");
                    c.tariff = m("1000");
                    // The clerk saves again with the fresh number until the save is taken.
                    while (contracts::save(db, c) == contracts::SaveOutcome::NumberTaken)
                        c.number = contracts::nextContractNumber(db);
                    db.commit();
                }
            } catch (const std::exception& e) {
                qWarning("%s", e.what());
                ++failures;
            }
        };
        std::thread a(station), b(station);
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        fb::Database db;
        db.attach({server.connectionString(file), server.user, server.password});
        const fb::ResultSet rs = db.select("SELECT NO_LOCATION FROM LOCATION");
        QSet<QString> numbers;
        for (const auto& row : rs.rows)
            numbers.insert(row[0].toString());
        QCOMPARE(rs.rowCount(), 3 + 2 * perStation); // no save lost
        QCOMPARE(numbers.size(), rs.rowCount());     // no number twice
        db.detach();
        QFile::remove(file);
    }
};

QTEST_MAIN(TstContracts)
#include "tst_contracts.moc"
