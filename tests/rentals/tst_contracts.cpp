#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FrmClient.h"
#include "reference/FrmVehicule.h"
#include "rentals/Contracts.h"
#include "finance/Receipts.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmLocation.h"
#include "rentals/Reservations.h"
#include "finance/FrmProforma.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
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

// A stored contract as the dialog would save it again.
contracts::Contract load(fb::Database& db, qint64 id)
{
    const fb::ResultSet rs = db.select("SELECT * FROM LOCATION WHERE ID_LOCATION = :ID", {{"ID", id}});
    auto v = [&](const char* column) { return rs.value(0, column); };
    contracts::Contract c;
    c.id = id;
    c.number = v("NO_LOCATION").toString();
    c.date = v("DATE_LOCATION").toDate();
    c.customer = v("ID_CLIENT").toInt();
    c.vehicle = v("ID_VEHICULE").toInt();
    c.departure = v("DATE_DEPART").toDate();
    c.returnDate = v("DATE_RETOUR").toDate();
    c.days = v("NBRE_JOUR").toMoney();
    c.tariff = v("TARIF").toMoney();
    c.supplement = v("SUPPLIMENT").toMoney();
    c.taxRate = v("TVA").toMoney();
    c.kmDeparture = v("KM_DEPART").toMoney();
    c.kmReturn = v("KM_ARRIVEE").toMoney();
    c.mode = contracts::storedMode(v("MODE"));
    c.returned = v("RESTITUER").toInt() == 1;
    c.paid = v("REGLER").toInt() == 1;
    c.user = 1;
    return c;
}

Money odometerOf(fb::Database& db, qint64 vehicle)
{
    return db.select("SELECT KILOMETRAGE FROM VEHICULE WHERE ID_VEHICULE = :V", {{"V", vehicle}}).rows[0][0].toMoney();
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
            other.rollback();
            // Its save gives up after one lock wait (about ten seconds), not after five.
            contracts::Contract waiting = c;
            waiting.id = 0;
            waiting.number = "8";
            QElapsedTimer clock;
            clock.start();
            QVERIFY_THROWS_EXCEPTION(fb::FbError, contracts::save(other, waiting));
            QVERIFY2(clock.elapsed() < 25000, qPrintable(QString::number(clock.elapsed())));
        }
        QVERIFY(home.ctx.CommitChanges());
        const fb::ResultSet rs = stored(home.ctx, "0007");
        const Money sum = rs.value(0, "MONTANT_HT").toMoney() + rs.value(0, "MONTANT_TVA").toMoney() +
                          rs.value(0, "TIMBRE").toMoney();
        QCOMPARE(rs.value(0, "MONTANT_TTC").toMoney(), sum);
        QCOMPARE(sum, m("1483.83"));
    }

    // The fixture makes each wrong rule give another answer: the odometer stands above every
    // contract in one case ("the greatest of all" and "this contract's" both move it), and the
    // contract that set it is corrected below another's mileage ("this contract's" goes too low).
    void odometer_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("contract");
        QTest::addColumn<QString>("kmReturn"); // empty: unchanged
        QTest::addColumn<int>("returned");     // -1: unchanged
        QTest::addColumn<int>("vehicle");      // 0: unchanged
        QTest::addColumn<bool>("alone");       // contract 2 not returned: 3 is the CLIO's only return
        QTest::addColumn<QString>("expected");
        // Contracts of the CLIO: 2 returned at 25 000 km, 3 returned at 30 000 km (out at
        // 22 000 km), 1 out since 28 000 km with an estimate of 50 000 km.
        QTest::newRow("old contract saved unchanged") << "31000" << 2 << "" << -1 << 0 << false << "31000";
        QTest::newRow("the one that set it corrected down") << "30000" << 3 << "24000" << -1 << 0 << false << "25000";
        QTest::newRow("the only one corrected down") << "30000" << 3 << "24000" << -1 << 0 << true << "24000";
        QTest::newRow("another one corrected down") << "30000" << 2 << "22000" << -1 << 0 << false << "30000";
        QTest::newRow("returned above the odometer") << "30000" << 1 << "35000" << 1 << 0 << false << "35000";
        QTest::newRow("returned below the odometer") << "30000" << 1 << "29000" << 1 << 0 << false << "30000";
        QTest::newRow("the one that set it no longer returned") << "30000" << 3 << "" << 0 << 0 << false << "25000";
        QTest::newRow("the only one no longer returned") << "30000" << 3 << "" << 0 << 0 << true << "22000";
        QTest::newRow("the only one moved to another car") << "30000" << 3 << "" << -1 << 2 << true << "22000";
        QTest::newRow("an estimate changed") << "30000" << 1 << "60000" << -1 << 0 << false << "30000";
    }
    void odometer()
    {
        QFETCH(QString, start);
        QFETCH(int, contract);
        QFETCH(QString, kmReturn);
        QFETCH(int, returned);
        QFETCH(int, vehicle);
        QFETCH(bool, alone);
        QFETCH(QString, expected);
        FreshHome home;
        seed(home.ctx);
        auto& db = home.ctx.Data;
        db.execute("UPDATE LOCATION SET ID_VEHICULE = 1, KM_DEPART = 20000, KM_ARRIVEE = 25000, MODE = NULL, "
                   "TIMBRE = 0, MONTANT_TTC = 5001, RESTITUER = :R WHERE ID_LOCATION = 2",
                   {{"R", alone ? 0 : 1}});
        db.execute("UPDATE LOCATION SET KM_DEPART = 22000, KM_ARRIVEE = 30000 WHERE ID_LOCATION = 3");
        db.execute("UPDATE LOCATION SET ID_VEHICULE = 1, KM_DEPART = 28000, KM_ARRIVEE = 50000 WHERE ID_LOCATION = 1");
        db.execute("UPDATE VEHICULE SET KILOMETRAGE = :K WHERE ID_VEHICULE = 1", {{"K", *Money::parse(start)}});
        QVERIFY(home.ctx.CommitChanges());
        const fb::ResultSet before = db.select("SELECT * FROM LOCATION WHERE ID_LOCATION = :ID", {{"ID", contract}});

        contracts::Contract c = load(db, contract);
        if (!kmReturn.isEmpty()) c.kmReturn = *Money::parse(kmReturn);
        if (returned >= 0) c.returned = returned == 1;
        if (vehicle > 0) c.vehicle = vehicle;
        QCOMPARE(contracts::save(db, c), contracts::SaveOutcome::Saved);
        // The contract and the odometer it moves go in one transaction: taken back together.
        db.rollback();
        QCOMPARE(odometerOf(db, 1), *Money::parse(start));
        QCOMPARE(contracts::save(db, c), contracts::SaveOutcome::Saved);
        QVERIFY(home.ctx.CommitChanges());
        QCOMPARE(odometerOf(db, 1), *Money::parse(expected));
        // Its money was not touched: the stored amounts stay as they were, even those another
        // rule would give otherwise (no mode, a total of 5 001.00).
        const fb::ResultSet after = db.select("SELECT * FROM LOCATION WHERE ID_LOCATION = :ID", {{"ID", contract}});
        for (const char* column : {"MONTANT_HT", "MONTANT_TVA", "TIMBRE", "MONTANT_TTC"})
            QCOMPARE(after.value(0, column), before.value(0, column));
    }

    // Until the car is back its return mileage is an estimate: a departure corrected above it, or
    // an estimate of 0, is saved. Deleting a returned contract gives the odometer back as unticking
    // it does.
    void estimatesAndDeletedReturns()
    {
        FreshHome home;
        seed(home.ctx);
        auto& db = home.ctx.Data;
        for (const char* estimate : {"20500", "0"}) {
            contracts::Contract c = load(db, 1); // out, not returned
            c.kmDeparture = m("20600");
            c.kmReturn = *Money::parse(estimate);
            QCOMPARE(contracts::save(db, c), contracts::SaveOutcome::Saved);
            QVERIFY(home.ctx.CommitChanges());
        }
        contracts::Contract back = load(db, 1);
        back.returned = true;
        QVERIFY_THROWS_EXCEPTION(fb::FbError, contracts::save(db, back)); // a real return below: refused
        db.rollback();

        // The CLIO: 0002 returned at 12 500 km, 0003 (out at 12 000 km) returned at 13 100 km.
        db.execute("UPDATE VEHICULE SET KILOMETRAGE = 13100 WHERE ID_VEHICULE = 1");
        db.execute("UPDATE LOCATION SET RESTITUER = 0 WHERE ID_LOCATION = 2");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        w.grid->selectRow(columnTexts(w, 0).indexOf("0003"));
        spy.answers = {true, true};
        w.deleteButton->click();
        QCOMPARE(stored(home.ctx, "0003").rowCount(), 0);
        QCOMPARE(odometerOf(db, 1), m("12000")); // where it was before that return
        QCOMPARE(odometerOf(db, 2), m("30000")); // another car's untouched
    }

    void numbersNeverStick_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("contracts") << "LOCATION" << "NO_LOCATION" << 4;
        QTest::newRow("bookings") << "RESERVATION" << "NO_RESERVATION" << 5;
        QTest::newRow("pro-formas") << "PROFORMA" << "NO_PROFORMA" << 5;
    }
    void numbersNeverStick()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        FreshHome home;
        auto& db = home.ctx.Data;
        auto propose = [&] {
            if (table == "LOCATION") return contracts::nextContractNumber(db);
            if (table == "RESERVATION") return reservations::nextNumber(db);
            return proformas::nextNumber(db);
        };
        const QString key = column == "NO_LOCATION" ? "ID_LOCATION" : column == "NO_RESERVATION" ? "ID_RESERVATION"
                                                                                                  : "ID_PROFORMA";
        int id = 0;
        const QString vehicle = table == "PROFORMA" ? "" : ", ID_VEHICULE";
        auto store = [&](const QString& number) {
            db.execute(QString("INSERT INTO %1 (%2, %3, ID_CLIENT, ID_USER%4) VALUES (:ID, :N, 1, 1%5)")
                           .arg(table, key, column, vehicle, vehicle.isEmpty() ? "" : ", 1"),
                       {{"ID", ++id}, {"N", number}});
        };
        store(QString(width, '0').left(width - 1) + "7");
        QCOMPARE(propose(), QString(width, '0').left(width - 1) + "8");
        store("12345678901"); // a typing slip: the numbering goes on after it, never back to 1
        QCOMPARE(propose(), QStringLiteral("12345678902"));
        store("2147483648");
        QCOMPARE(propose(), QStringLiteral("12345678902"));
        store("999999999999999"); // the column's widest: what follows would not fit it
        const QString after = propose();
        QCOMPARE(after, QStringLiteral("12345678902"));
        QCOMPARE(db.select(QString("SELECT COUNT(*) FROM %1 WHERE %2 = :N").arg(table, column), {{"N", after}})
                     .rows[0][0]
                     .toInt(),
                 0);
        // A number is free by its value, not its spelling: one held with other zeros in front
        // (and too long to count in the greatest) is not proposed again.
        store("000012345678902");
        QCOMPARE(propose(), QStringLiteral("12345678903"));
        // Nor saved: "99" or "00099" after "0099" (a refused save rolls back what is pending).
        store(QString(width - 2, '0') + "99");
        db.commit();
        for (const QString& typed : {QStringLiteral("99"), QStringLiteral("00099"), QStringLiteral("0099")}) {
            bool written = false;
            QCOMPARE(numbering::saveUnique(db, table, column, key, typed, 0, [&] { written = true; }),
                     numbering::SaveOutcome::NumberTaken);
            QVERIFY(!written);
        }
        // Typed by hand: never empty, never longer than a number is meant to be; the number
        // proposed is taken as it stands.
        QCOMPARE(numbering::numberProblem("  ", {}), QStringLiteral("Le numéro est obligatoire !"));
        QCOMPARE(numbering::numberProblem("1234567890", {after}),
                 QStringLiteral("Le numéro ne doit pas dépasser 9 chiffres !"));
        QCOMPARE(numbering::numberProblem(after, {after}), QString());
        QCOMPARE(numbering::numberProblem("123456789", {}), QString());
        db.rollback();
    }

    // At its design size, with the widest figures a counter meets, every caption and figure of
    // the contract dialog shows whole.
    void everyFigureAndLabelShowsWhole()
    {
        FreshHome home;
        seed(home.ctx);
        home.ctx.Data.execute("UPDATE LOCATION SET KM_DEPART = 900000, KM_ARRIVEE = 999999, TOTAL_KMAUTORISE = 7500, "
                              "KM_AUTORISE = 2500, KM_PLUS = 92499, PRIXKM_PLUS = 99.99, TARIF = 9999999.99, "
                              "MONTANT_TTC = 99999999.99, NBRE_JOUR = 3 WHERE ID_LOCATION = 3");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        w.grid->selectRow(columnTexts(w, 0).indexOf("0003"));
        bool checked = false;
        QStringList cut;
        QSize size;
        QString extraAmount;
        onNextModal<FrmAjoutLocation>([&](FrmAjoutLocation* c) {
            checked = true;
            size = c->size();
            extraAmount = c->PbMontantKmPlus->text();
            for (QLabel* l : c->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty() && l->pixmap().isNull() &&
                    l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                    cut << l->text();
            for (QLineEdit* e : c->findChildren<QLineEdit*>())
                if (e->isVisible() && !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) &&
                    e->fontMetrics().horizontalAdvance(e->text()) > e->contentsRect().width() - 6 &&
                    e != c->EdNom && e != c->EdAdresse) // long names scroll, and show whole in their hint
                    cut << e->objectName() + " " + e->text();
            // Nothing laid over its neighbour either.
            for (QWidget* parent : c->findChildren<QWidget*>()) {
                QList<QWidget*> shown;
                for (QObject* o : parent->children())
                    if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow()) shown << w;
                for (int i = 0; i < shown.size(); ++i)
                    for (int j = i + 1; j < shown.size(); ++j)
                        if (shown[i]->geometry().intersects(shown[j]->geometry()))
                            cut << shown[i]->objectName() + " over " + shown[j]->objectName();
            }
            saveScreenshot(*c, "contrat-grands-chiffres");
            c->reject();
        });
        w.updateButton->click();
        QVERIFY(checked);
        QCOMPARE(size, QSize(565, 538));
        QCOMPARE(extraAmount, QStringLiteral("9248975.01"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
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

        // Extra kilometres enter the totals only when their red amount is taken: Tab from the price
        // reaches it and Entrée reports it into the supplement (the dialog stays open), as a
        // double click does.
        const QString total = c.LMontant->text();
        type(c.PbKmRetour, "12300"); // 50 km past the day's 250
        QCOMPARE(c.PbKmPlus->value(), m("50"));
        QCOMPARE(c.PbMontantKmPlus->value(), m("1250"));
        QCOMPARE(c.LMontant->text(), total);
        c.PbPrixKmPlus->setFocus();
        QTest::keyClick(c.PbPrixKmPlus, Qt::Key_Tab);
        QCOMPARE(c.focusWidget(), static_cast<QWidget*>(c.PbMontantKmPlus));
        QTest::keyClick(c.PbMontantKmPlus, Qt::Key_Return);
        QCOMPARE(c.PbSuppliment->value(), m("1250"));
        QVERIFY(c.isVisible());
        type(c.PbSuppliment, "0");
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

        // A real return mileage (the car back) below the departure's is refused with both figures.
        spy.clear();
        type(c.PbJour, "2");
        type(c.PbKmRetour, "11000");
        c.ChRestituer->setChecked(true);
        c.BitBtn4->click();
        QCOMPARE(spy.texts(), QStringList{"Le kilométrage de retour (11 000 km) est inférieur au kilométrage de "
                                          "départ (12 000 km) !"});
        QCOMPARE(c.focusWidget(), c.PbKmRetour);
        type(c.PbKmRetour, "12300");
        c.ChRestituer->setChecked(false);

        // A number left empty, or typed longer than numbers are: refused.
        for (const auto& [typed, message] : {std::pair{"", "Le numéro est obligatoire !"},
                                             std::pair{"1234567890", "Le numéro ne doit pas dépasser 9 chiffres !"}}) {
            spy.clear();
            c.EdNo->setFocus();
            c.EdNo->selectAll();
            QTest::keyClick(c.EdNo, Qt::Key_Backspace);
            QTest::keyClicks(c.EdNo, typed);
            c.BitBtn4->click();
            QCOMPARE(spy.texts(), QStringList{QString::fromUtf8(message)});
            QCOMPARE(c.focusWidget(), c.EdNo);
        }

        // A number another contract bears: refused, and a fresh one proposed.
        spy.clear();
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
            QCOMPARE(c->LReste->text(), QStringLiteral("Reste à payer : 5 000.00 DA"));
            c->ChRegler->click();
            saveScreenshot(*c, "contrat-modification");
            // "Réglé" ticked with all still owed: the rest is recorded as received, in cash for a
            // contract "à terme".
            spy.answers = {true};
            c->BitBtn4->click();
            checked = true;
        });
        w.updateButton->click();
        QVERIFY(checked);
        QCOMPARE(spy.texts(), QStringList{"Il reste 5 000.00 DA à payer sur ce contrat.\nEnregistrer le reçu de ce reste "
                                          "(Espèces) ?"});
        const fb::ResultSet c = stored(home.ctx, "0003");
        QCOMPARE(c.value(0, "KM_ARRIVEE").toMoney(), m("13100"));
        QCOMPARE(c.value(0, "REGLER").toInt(), 1);
        const auto received = receipts::ofContract(home.ctx.Data, c.value(0, "ID_LOCATION").toInt());
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(received[0].amount, m("5000"));
        QCOMPARE(received[0].mode, int(receipts::Cash));
        QCOMPARE(received[0].stamp, m("50")); // 1 % of what came in cash
        QCOMPARE(w.current("RESTE").toMoney(), Money());
        QCOMPARE(w.current("NO_LOCATION").toString(), QStringLiteral("0003"));
        // Neither its return mileage nor its returned state changed: the odometer stays.
        QCOMPARE(odometerOf(home.ctx.Data, 1), m("12000"));
    }

    // A list whose read fails keeps what it showed and says it is out of date: an empty list
    // would read as "no contracts".
    void aListWhoseReadFailedKeepsItsRows()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QCOMPARE(w.panelText(0), QStringLiteral("3 Location(s)"));
        // The administrator ends this workstation's connection.
        fb::Database other;
        other.attach(home.ctx.connectParams(home.dbPath()));
        other.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        other.commit();
        w.refresh();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY2(spy.texts().first().startsWith("La connexion à la base de données est perdue."),
                 qPrintable(spy.texts().first()));
        QCOMPARE(w.model->rowCount(), 3);
        QCOMPARE(w.panelText(0), QStringLiteral("Liste non lue : elle n'est pas à jour"));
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
