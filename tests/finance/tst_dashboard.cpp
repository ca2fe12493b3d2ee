// The dashboard: each figure of a small agency worked out by hand (a contract over two months, two
// contracts sharing a day, a vehicle out of service, a late car, a hidden vehicle, expenses with and
// without a vehicle, receipts of every kind) equals what the window shows; a click opens the list of
// what was clicked; the page, the picture and the workbook are made.
#include "finance/Dashboard.h"
#include "finance/FrmCaisse.h"
#include "finance/FrmDepense.h"
#include "finance/FrmTableauBord.h"
#include "platform/fb/Database.h"
#include "platform/fb/ResultModel.h"
#include "platform/xlsx/Workbook.h"
#include "reference/Vehicles.h"
#include "rentals/FrmLocation.h"
#include "support/TestSupport.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QToolTip>
#include <QtTest>

using namespace dashboard;

namespace {

const QDate Today(2026, 12, 20);
const Period TwoMonths{QDate(2026, 11, 1), QDate(2026, 12, 31)};

QDate d(int month, int day, int year = 2026)
{
    return QDate(year, month, day);
}

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Vehicles 1 CLIO (2019, 50 000 km), 2 208 (2022) out of service 01–04/12, 3 LOGAN (no year),
// 4 hidden and idle, 5 hidden with one expense. Customers 1 A, 2 B, 3 C. Today is 20/12/2026.
void seed(fb::Database& db)
{
    const std::tuple<int, const char*, const char*, int, int, int> fleet[] = {{1, "RENAULT", "CLIO", 2019, 50000, 0},
                                                                              {2, "PEUGEOT", "208", 2022, 20000, 0},
                                                                              {3, "DACIA", "LOGAN", 0, 100000, 0},
                                                                              {4, "FIAT", "PUNTO", 2010, 200000, 1},
                                                                              {5, "FIAT", "TIPO", 2012, 180000, 1}};
    for (const auto& [id, make, model, year, km, hidden] : fleet)
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, ANNEE, CACHER, ETAT) "
                   "VALUES (:V, :MK, :MD, :P, :KM, :Y, :H, 'Libre')",
                   {{"V", id},
                    {"MK", QString::fromLatin1(make)},
                    {"MD", QString::fromLatin1(model)},
                    {"P", QStringLiteral("1000%1-119-16").arg(id)},
                    {"KM", km},
                    {"Y", year ? fb::Value(year) : fb::Value()},
                    {"H", hidden}});
    db.execute("INSERT INTO HORS_SERVICE (ID_VEHICULE, DU, AU) VALUES (2, '2026-12-01', '2026-12-04')");
    for (const auto& [id, name] : {std::pair{1, "A"}, {2, "B"}, {3, "C"}})
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES (:ID, :N, 'ORAN', 1)",
                   {{"ID", id}, {"N", QString::fromLatin1(name)}});
    struct Contract {
        int id, vehicle, customer;
        QDate made, out, back;
        int returned;
        const char* ttc;
    };
    const Contract contracts[] = {
        {1, 1, 1, d(11, 28), d(11, 28), d(12, 3), 1, "11900"}, // 28, 29, 30/11 and 1, 2/12
        {2, 1, 2, d(12, 2), d(12, 2), d(12, 4), 1, "5000"},    // 2/12 again, and 3/12
        {3, 2, 1, d(12, 5), d(12, 5), d(12, 12), 1, "7000"},   // 5 to 11/12
        {4, 2, 1, d(10, 25), d(10, 25), d(11, 2), 1, "8000"},  // made in October: only 1/11 inside
        {5, 3, 3, d(12, 15), d(12, 15), d(12, 17), 0, "3000"}, // late: out 15 to 20/12 (today)
        {6, 1, 2, d(12, 18), d(12, 24), d(12, 26), 0, "4000"}, // leaves after today
    };
    for (const Contract& c : contracts)
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, DATE_RETOUR, MONTANT_HT, MONTANT_TTC, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, "
                   ":MADE, :C, :V, :OUT, :BACK, :TTC, :TTC, :R, 0, 1)",
                   {{"ID", c.id},
                    {"NO", QStringLiteral("%1/26").arg(c.id)},
                    {"MADE", c.made},
                    {"C", c.customer},
                    {"V", c.vehicle},
                    {"OUT", c.out},
                    {"BACK", c.back},
                    {"TTC", m(c.ttc)},
                    {"R", c.returned}});
    const std::tuple<int, QDate, int, const char*> expenses[] = {{1, d(11, 10), 1, "2000"},
                                                                 {2, d(12, 5), 2, "9000"},
                                                                 {3, d(12, 6), 0, "1500"},
                                                                 {4, d(12, 7), 5, "800"},
                                                                 {5, d(10, 30), 1, "99999"}};
    for (const auto& [id, day, vehicle, amount] : expenses)
        db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, "
                   "MODE_PAY, ID_USER, ID_VEHICULE) VALUES (:ID, 1, 1, :D, 'Entretien', :M, 'Espèce', 1, :V)",
                   {{"ID", id}, {"D", day}, {"M", m(amount)}, {"V", vehicle ? fb::Value(vehicle) : fb::Value()}});
    // A payment (with stamp duty), a deposit kept, a deposit held (no income), one after the period.
    const std::tuple<int, QDateTime, int, const char*, const char*> received[] = {
        {1, QDateTime(d(11, 29), QTime(10, 0)), 0, "5000", "50"},
        {2, QDateTime(d(12, 1), QTime(8, 0)), 3, "2000", "0"},
        {3, QDateTime(d(12, 2), QTime(9, 0)), 1, "20000", "0"},
        {4, QDateTime(d(12, 31), QTime(23, 30)), 0, "1000", "10"},
        {5, QDateTime(d(1, 1, 2027), QTime(0, 0)), 0, "777", "0"}};
    for (const auto& [id, when, kind, amount, duty] : received)
        db.execute("INSERT INTO RECU (ID_RECU, NO_RECU, LE, ID_LOCATION, GENRE, MODE, MONTANT, TIMBRE, ID_USER) "
                   "VALUES (:ID, :NO, :LE, 1, :G, 0, :M, :T, 1)",
                   {{"ID", id},
                    {"NO", QStringLiteral("R%1").arg(id)},
                    {"LE", when},
                    {"G", kind},
                    {"M", m(amount)},
                    {"T", m(duty)}});
    db.commit();
}

const Vehicle* vehicle(const Figures& f, qint64 id)
{
    for (const Vehicle& v : f.vehicles)
        if (v.id == id) return &v;
    return nullptr;
}

QBarSet* set(QChartView* view, const QString& name)
{
    for (QAbstractSeries* s : view->chart()->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(s))
            for (QBarSet* b : bars->barSets())
                if (b->label() == name) return b;
    return nullptr;
}

} // namespace

class TstDashboard : public QObject {
    Q_OBJECT
private slots:
    void periodsOfTheChooser_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("step");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("month of a day") << int(Span::Month) << d(2, 14, 2028) << 0 << d(2, 1, 2028) << d(2, 29, 2028);
        QTest::newRow("month after a 31st")
            << int(Span::Month) << d(1, 31, 2027) << 1 << d(2, 1, 2027) << d(2, 28, 2027);
        QTest::newRow("quarter") << int(Span::Quarter) << d(11, 15) << 0 << d(10, 1) << d(12, 31);
        QTest::newRow("quarter before") << int(Span::Quarter) << d(11, 15) << -1 << d(7, 1) << d(9, 30);
        QTest::newRow("next year") << int(Span::Year) << d(6, 1) << 1 << d(1, 1, 2027) << d(12, 31, 2027);
    }
    void periodsOfTheChooser()
    {
        QFETCH(int, span);
        QFETCH(QDate, day);
        QFETCH(int, step);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        Period p = periodOf(Span(span), day);
        if (step != 0) p = moved(Span(span), p, step);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
        // A free period moves by its own length.
        const Period free = moved(Span::Free, {d(3, 1), d(3, 10)}, 1);
        QCOMPARE(free.from, d(3, 11));
        QCOMPARE(free.to, d(3, 20));
    }

    // Every figure of the fixture, worked out by hand.
    void figuresWorkedOutByHand()
    {
        FreshHome home;
        seed(home.ctx.Data);
        const Figures f = read(home.ctx.Data, TwoMonths, Today);
        QCOMPARE(int(f.months.size()), 2);

        // Days: November 30 for each vehicle, December up to today (20); vehicle 2 out of service
        // 4 of them; vehicle 4 (hidden, idle) left out, vehicle 5 (hidden, one expense) kept.
        QVERIFY(!vehicle(f, 4));
        QVERIFY(vehicle(f, 5));
        const std::tuple<int, int, int, int, int> days[] = {
            // vehicle, rented in November, in December, available in November, in December
            {1, 3, 3, 30, 20}, // 28–30/11; 1–3/12 (the 2nd once, though two contracts hold it)
            {2, 1, 7, 30, 16}, // 1/11 of October's contract; 5–11/12
            {3, 0, 6, 30, 20}, // late, not returned: up to today
            {5, 0, 0, 30, 20}};
        for (const auto& [id, nov, dec, availNov, availDec] : days) {
            const Vehicle* v = vehicle(f, id);
            QVERIFY(v);
            QCOMPARE(v->rented, (std::vector<int>{nov, dec}));
            QCOMPARE(v->available, (std::vector<int>{availNov, availDec}));
        }
        QCOMPARE(f.months[0].rented, 4);
        QCOMPARE(f.months[0].available, 120);
        QCOMPARE(f.months[1].rented, 16);
        QCOMPARE(f.months[1].available, 76);
        QCOMPARE(f.total.rented, 20);
        QCOMPARE(f.total.available, 196);
        QCOMPARE(percent(f.total.rented, f.total.available).value_or(-1), 10.2);
        QCOMPARE(percent(vehicle(f, 2)->rentedDays, vehicle(f, 2)->availableDays).value_or(-1), 17.4); // 8 / 46

        // Money: contracts by their date (October's left out, the one leaving after today in),
        // expenses by month, receipts paid or kept with their stamp duty (a deposit held is none).
        QCOMPARE(f.months[0].revenue, m("11900"));
        QCOMPARE(f.months[1].revenue, m("19000"));
        QCOMPARE(f.months[0].contracts, 1);
        QCOMPARE(f.months[1].contracts, 4);
        QCOMPARE(f.months[0].expenses, m("2000"));
        QCOMPARE(f.months[1].expenses, m("11300"));
        QCOMPARE(f.months[0].receipts, m("5050"));
        QCOMPARE(f.months[1].receipts, m("3010"));
        QCOMPARE(f.expensesWithoutVehicle, m("1500"));
        QCOMPARE(f.total.revenue, m("30900"));

        // Margins: 20 900 − 2 000; 7 000 − 9 000; 3 000; − 800.
        QCOMPARE(vehicle(f, 1)->margin(), m("18900"));
        QCOMPARE(vehicle(f, 2)->margin(), m("-2000"));
        QCOMPARE(vehicle(f, 3)->margin(), m("3000"));
        QCOMPARE(vehicle(f, 5)->margin(), m("-800"));
        QCOMPARE(vehicle(f, 1)->contracts, 3);

        // The best customers of the period: A (18 900, two contracts), B (9 000), C (3 000).
        QCOMPARE(int(f.best.size()), 3);
        QCOMPARE(f.best[0].name, QStringLiteral("A"));
        QCOMPARE(f.best[0].revenue, m("18900"));
        QCOMPARE(f.best[0].contracts, 2);
        QCOMPARE(f.best[1].name, QStringLiteral("B"));
        QCOMPARE(f.best[2].revenue, m("3000"));

        // A period wholly after today has no day available: no utilisation, not 0 %.
        const Figures later = read(home.ctx.Data, {d(1, 1, 2027), d(1, 31, 2027)}, Today);
        QCOMPARE(percent(later.total.rented, later.total.available), std::optional<double>());
    }

    // A vehicle marked out of service and back keeps the span it was out; the same day, none.
    void outOfServiceSpansKept()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seed(db);
        vehicles::setOutOfService(db, 1, true, d(12, 10));
        vehicles::setOutOfService(db, 1, true, d(12, 11)); // already out: the span stays as it began
        vehicles::setOutOfService(db, 1, false, d(12, 15));
        vehicles::setOutOfService(db, 3, true, d(12, 16));
        vehicles::setOutOfService(db, 3, false, d(12, 16)); // out and back the same day
        db.commit();
        const fb::ResultSet spans = db.select("SELECT ID_VEHICULE, DU, AU FROM HORS_SERVICE ORDER BY 1, 2");
        QCOMPARE(spans.rowCount(), 2);
        QCOMPARE(spans.value(0, "ID_VEHICULE").toInt(), 1);
        QCOMPARE(spans.value(0, "DU").toDate(), d(12, 10));
        QCOMPARE(spans.value(0, "AU").toDate(), d(12, 14));
        QCOMPARE(spans.value(1, "ID_VEHICULE").toInt(), 2); // the fixture's
        QCOMPARE(db.select("SELECT ETAT FROM VEHICULE WHERE ID_VEHICULE = 1").rows[0][0].toString(),
                 QStringLiteral("Libre"));
        // December for vehicle 1: 5 days out of service (10–14) leave 15 available.
        const Figures f = read(db, TwoMonths, Today);
        QCOMPARE(vehicle(f, 1)->available[1], 15);
    }

    // The window shows the same figures, its bars carry them, and a click asks for the list of
    // what it names; the page, the picture and the workbook are made.
    void windowShowsOpensAndExports()
    {
        FreshHome home;
        seed(home.ctx.Data);
        MessageSpy spy;
        FrmTableauBord w(home.ctx);
        w.setToday(Today);
        QStringList asked;
        windows::Scope scope;
        w.opener = [&](const QString& window, const windows::Scope& s) {
            asked << window;
            scope = s;
        };
        w.showPeriod(Span::Free, TwoMonths);
        QCOMPARE(w.LUtilisation->text(), QStringLiteral("10.2 %"));
        QCOMPARE(w.LChiffre->text(), QStringLiteral("30 900.00 DA"));
        QCOMPARE(w.LEncaisse->text(), QStringLiteral("8 060.00 DA"));
        QCOMPARE(w.LDepenses->text(), QStringLiteral("13 300.00 DA"));
        QCOMPARE(w.LSolde->text(), QStringLiteral("17 600.00 DA"));

        // Utilisation bars, the least used first (the chart lays its first bar at the bottom).
        QBarSet* used = set(w.ChUtilisation, "Utilisation %");
        QVERIFY(used);
        QCOMPARE(used->count(), 4);
        QCOMPARE(used->at(0), 0.0);  // vehicle 5
        QCOMPARE(used->at(3), 17.4); // vehicle 2, the most used
        emit used->clicked(3);
        QCOMPARE(asked, QStringList{"FrmLocation"});
        QCOMPARE(scope.vehicle, qint64(2));
        QCOMPARE(scope.from, TwoMonths.from);
        QCOMPARE(scope.to, TwoMonths.to);

        // December's expenses bar opens December's expenses; the best customer opens A's record.
        QBarSet* spent = set(w.ChArgent, "Dépenses");
        QVERIFY(spent);
        QCOMPARE(spent->at(1), 11.3); // thousands of dinars
        emit spent->clicked(1);
        QCOMPARE(asked.last(), QStringLiteral("FrmDepense"));
        QCOMPARE(scope.from, d(12, 1));
        QCOMPARE(scope.to, d(12, 31));
        QCOMPARE(scope.vehicle, qint64(-1));
        QBarSet* best = set(w.ChClients, "Chiffre d'affaires TTC");
        QVERIFY(best);
        emit best->clicked(best->count() - 1); // the top bar
        QCOMPARE(asked.last(), QStringLiteral("FrmHistorique"));
        QCOMPARE(scope.customer, qint64(1));
        // The margin's expenses bar of the vehicle that lost money opens its expenses.
        QBarSet* margin = set(w.ChMarge, "Dépenses");
        QVERIFY(margin);
        emit margin->clicked(0); // the lowest margin first: vehicle 2
        QCOMPARE(asked.last(), QStringLiteral("FrmDepense"));
        QCOMPARE(scope.vehicle, qint64(2));
        QCOMPARE(asked.size(), 4);

        // The mouse on vehicle 2's bar says its figures.
        w.resize(1200, 780);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QChart* chart = w.ChUtilisation->chart();
        const QPointF onBar = chart->mapToPosition(QPointF(8, 3), chart->series().first());
        const QPoint at = w.ChUtilisation->mapFromScene(onBar);
        QTest::mouseMove(w.ChUtilisation->viewport(), at - QPoint(5, 0));
        QTest::mouseMove(w.ChUtilisation->viewport(), at);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
        QVERIFY2(QToolTip::text().contains("PEUGEOT 208 10002-119-16\n17.4 % — 8 jour(s) loué(s) sur 46"),
                 qPrintable(QToolTip::text()));
        QVERIFY2(QToolTip::text().contains("décembre 2026 : 43.8 %"), qPrintable(QToolTip::text())); // 7 / 16
        // The hint the desktop asks for a moment later (the view asks its scene) keeps the bubble.
        QHelpEvent help(QEvent::ToolTip, at, w.ChUtilisation->viewport()->mapToGlobal(at));
        QApplication::sendEvent(w.ChUtilisation->viewport(), &help);
        QTest::qWait(500); // a bubble taken away goes after 300 ms
        QVERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains("17.4 %"), qPrintable(QToolTip::text()));
        w.hide();

        QTemporaryDir out;
        const QString png = out.filePath("tableau.png");
        QVERIFY(w.writePicture(png));
        const QImage picture(png);
        QCOMPARE(picture.size(), QSize(2800, 1720));
        // Drawn, not blank: the bars' blue is on it.
        int blue = 0;
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7)
                if (picture.pixelColor(x, y) == QColor(60, 120, 200)) ++blue;
        QVERIFY2(blue > 200, qPrintable(QString::number(blue)));

        const QString pdf = out.filePath("tableau.pdf");
        QVERIFY(w.writePdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Tableau de bord"), qPrintable(text));
        QVERIFY(text.contains("( Du 01/11/2026 Au 31/12/2026 )"));
        QVERIFY(text.contains("Chiffre d'affaires 30 900.00 DA"));
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(20000));
        const QString pages = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(pages.contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(pages));
        QVERIFY2(pages.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")),
                 qPrintable(pages)); // landscape

        const Figures& f = w.figures();
        const fb::ResultSet months = monthRows(f), vehicles = vehicleRows(f), customers = customerRows(f);
        const QString book = out.filePath("tableau.xlsx");
        QVERIFY(xlsx::writeSheets(
            book, {{"Mois", &months, "Tableau de bord"}, {"Véhicules", &vehicles, {}}, {"Clients", &customers, {}}}));
        const QString sheets = unzipped(book, "xl/workbook.xml");
        QVERIFY2(sheets.contains("name=\"Mois\"") && sheets.contains("name=\"Véhicules\"") &&
                     sheets.contains("name=\"Clients\""),
                 qPrintable(sheets));
        QCOMPARE(months.rows.size(), size_t(3)); // two months and the total
        QCOMPARE(months.rows[2][2].toMoney(), m("30900"));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // The lists a click opens show what it named: one vehicle's contracts over the period, one
    // vehicle's expenses, the sums received in a month.
    void listsOpenOnWhatWasClicked()
    {
        FreshHome home;
        seed(home.ctx.Data);
        MessageSpy spy;
        auto rowsOf = [](ListWindow& list, const char* column) {
            list.show();
            if (!QTest::qWaitForWindowExposed(&list)) return QStringList{"not shown"};
            list.readAll();
            QStringList values;
            const fb::ResultSet& rs = list.model->result();
            for (int r = 0; r < rs.rowCount(); ++r)
                values << rs.value(r, QString::fromLatin1(column)).toString();
            list.reject();
            return values;
        };
        FrmLocation contracts(home.ctx);
        contracts.startOn({2, -1, TwoMonths.from, TwoMonths.to});
        QCOMPARE(rowsOf(contracts, "ID_LOCATION"), QStringList{"3"}); // October's contract is not of the period
        FrmDepense expenses(home.ctx);
        expenses.startOn({2, -1, d(12, 1), d(12, 31)});
        QCOMPARE(rowsOf(expenses, "ID_DEPENSE"), QStringList{"2"});
        FrmCaisse receipts(home.ctx);
        receipts.startOnReceipts(d(12, 1), d(12, 31));
        QStringList received = rowsOf(receipts, "OPERATION");
        received.sort();
        QCOMPARE(received, (QStringList{"Dépense", "Dépense", "Dépense", "Retenue", "Reçu"}));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // Another connection's expense, once committed, is read again by the open window.
    void followsAnotherConnectionsChanges()
    {
        FreshHome home;
        seed(home.ctx.Data);
        FrmTableauBord w(home.ctx);
        w.setToday(Today);
        w.showPeriod(Span::Free, TwoMonths);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!home.ctx.changes().listening()) QSKIP("the events are not received on this engine");
        const int reads = w.reads();
        fb::Database other;
        other.attach({home.dbPath(), {}, {}});
        other.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, "
                      "ID_USER) VALUES (99, 1, 1, '2026-12-08', 'Pneus', 700, 1)");
        other.commit();
        QTRY_VERIFY_WITH_TIMEOUT(w.reads() > reads, 5000);
        // Enter in a date neither prints (a modal preview) nor closes the window.
        QString opened;
        QTimer::singleShot(800, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &w) {
                opened = modal->objectName();
                modal->close();
            }
        });
        w.DtDu->setFocus();
        QTest::keyClick(w.DtDu, Qt::Key_Return);
        QTest::qWait(1000);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QVERIFY(w.isVisible());
        QCOMPARE(w.LDepenses->text(), QStringLiteral("14 000.00 DA"));
    }
};

QTEST_MAIN(TstDashboard)
#include "tst_dashboard.moc"
