// The cash desk after the return: charges worked out from the return and added to what is owed
// (and to the invoice), traffic fines tied to the contract that held the car, the deposit settled
// at the return, and each user's day closed with its cash counted and then locked.
#include "core/Helpers.h"
#include "finance/ClosingReport.h"
#include "finance/Receipts.h"
#include "platform/report/Pages.h"
#include "platform/xlsx/Workbook.h"
#include "rentals/Condition.h"
#include "rentals/ContractDocuments.h"
#include "rentals/Fines.h"
#include "support/TestSupport.h"

#include <QtTest>

using receipts::Receipt;

namespace {

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2027, 1, day), QTime(hour, minute));
}

// Customer 1 (driver AMINE), vehicles 1 and 2, and contract 1 on vehicle 1: out 02/01 09:00,
// back planned 05/01 18:00, TTC 10 000 ("Terme"), returned; contract 2 on vehicle 1: out 06/01
// 10:00, planned back 08/01 10:00, not returned.
void seed(fb::Database& db, int paid = 0)
{
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES (1, 'DUPONT', 'ORAN', 1)");
    db.execute("INSERT INTO CHAUFFEUR (ID_CHAUFFEUR, ID_CLIENT, NOM) VALUES (1, 1, 'AMINE')");
    for (int v : {1, 2})
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, CACHER, "
                   "ENERGIE, RESERVOIR) VALUES (:V, 'RENAULT', 'CLIO', :P, 12000, 2500, 0, 'Diesel', 48)",
                   {{"V", v}, {"P", QStringLiteral("0000%1-119-16").arg(v)}});
    const std::tuple<int, const char*, int, const char*, const char*, int> contracts[] = {
        {1, "0001", 2, "09:00", "18:00", 1}, {2, "0002", 6, "10:00", "10:00", 0}};
    for (const auto& [id, number, out, leaves, back, returned] : contracts)
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, MONTANT_TTC, "
                   "TIMBRE, CAUTION, MODE, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, :D, 1, 1, :D, :H, :B, :HB, 3, "
                   "2500, 10000, 10000, 0, 20000, 1, :R, :PAID, 1)",
                   {{"ID", id},
                    {"NO", QString::fromLatin1(number)},
                    {"D", QDate(2027, 1, out)},
                    {"H", QTime::fromString(QString::fromLatin1(leaves), "HH:mm")},
                    {"B", QDate(2027, 1, id == 1 ? 5 : 8)},
                    {"HB", QTime::fromString(QString::fromLatin1(back), "HH:mm")},
                    {"R", returned},
                    {"PAID", paid}});
    db.commit();
}

Receipt sum(int kind, int mode, const char* amount, const QDateTime& when, int user = 1, qint64 contract = 1)
{
    Receipt r;
    r.contract = contract;
    r.kind = kind;
    r.mode = mode;
    r.amount = m(amount);
    r.at = when;
    r.user = user;
    r.workstation = QStringLiteral("COMPTOIR");
    return r;
}

void expense(fb::Database& db, int id, const char* amount, const char* mode, int user)
{
    db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, MODE_PAY, "
               "ID_USER) VALUES (:ID, 1, 1, "
               "DATE '2027-01-02', 'Carburant', :M, :MODE, :U)",
               {{"ID", id}, {"M", m(amount)}, {"MODE", QString::fromUtf8(mode)}, {"U", user}});
}

std::vector<report::Page> layOut(std::unique_ptr<report::Report> r)
{
    report::PageGenerator gen(*r);
    gen.runToEnd();
    return gen.pages();
}

QStringList texts(const std::vector<report::Page>& pages)
{
    QStringList out;
    for (const report::Page& p : pages)
        for (const report::Op& op : p.ops)
            if (op.kind == report::Op::Kind::Text) out << op.text;
    return out;
}

} // namespace

class TstCashDesk : public QObject {
    Q_OBJECT
private slots:
    // Lateness is charged by each day begun beyond the grace time, never within it.
    void lateDaysAcrossTheGrace_data()
    {
        QTest::addColumn<QDateTime>("back");
        QTest::addColumn<int>("grace");
        QTest::addColumn<int>("days");
        const QDateTime planned = at(10, 10);
        QTest::newRow("early") << planned.addSecs(-3600) << 60 << 0;
        QTest::newRow("on time") << planned << 60 << 0;
        QTest::newRow("within the grace") << planned.addSecs(59 * 60) << 60 << 0;
        QTest::newRow("at the grace's end") << planned.addSecs(60 * 60) << 60 << 0;
        QTest::newRow("a minute beyond") << planned.addSecs(61 * 60) << 60 << 1;
        QTest::newRow("a whole day beyond the grace") << planned.addSecs(25 * 3600) << 60 << 1;
        QTest::newRow("a minute into the second day") << planned.addSecs(25 * 3600 + 60) << 60 << 2;
        QTest::newRow("no grace, a minute late") << planned.addSecs(60) << 0 << 1;
    }
    void lateDaysAcrossTheGrace()
    {
        QFETCH(QDateTime, back);
        QFETCH(int, grace);
        QFETCH(int, days);
        QCOMPARE(charges::lateDays(at(10, 10), back, grace), days);
    }

    // The proposal from the return's facts, each line worked out by hand.
    void chargesProposedFromTheReturn()
    {
        charges::ReturnFacts f;
        f.fuelOut = 8;
        f.fuelBack = 5; // 3/8 of 48 l: 18 l
        f.tankLitres = 48;
        f.energy = QStringLiteral("Diesel");
        f.newMarks = 2;
        f.planned = at(10, 10);
        f.back = at(11, 12); // 26 h late, grace 1 h: 2 days
        f.tariff = m("2500");
        f.kmExtra = m("120");
        f.kmPrice = m("12.5");
        charges::Rates r{m("45.62"), m("29.01"), m("5000"), 60};
        std::vector<charges::Charge> lines = charges::propose(f, r);
        QCOMPARE(lines.size(), size_t(4));
        QCOMPARE(lines[0].kind, int(charges::Fuel));
        QCOMPARE(lines[0].quantity, m("18"));
        QCOMPARE(lines[0].amount, m("522.18")); // 18 × 29.01, the diesel's price
        QCOMPARE(lines[1].amount, m("10000"));  // 2 marks × 5 000
        QCOMPARE(lines[2].amount, m("5000"));   // 2 days × 2 500
        QCOMPARE(lines[3].amount, m("1500"));   // 120 km × 12.50
        // Petrol, an odd tank: 1/8 of 45 l is 5.63 l (to the centilitre), × 45.62.
        f.energy = QStringLiteral("Essence");
        f.tankLitres = 45;
        f.fuelBack = 7;
        f.supplement = m("1500"); // the kilometres already billed in the supplement
        lines = charges::propose(f, r);
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[0].quantity, m("5.63"));
        QCOMPARE(lines[0].amount, m("256.84"));
        // Nothing to charge: more fuel back than out, no marks, on time, no tank known.
        f = {};
        f.fuelOut = 4;
        f.fuelBack = 6;
        f.planned = f.back = at(10, 10);
        f.tariff = m("2500");
        QVERIFY(charges::propose(f, r).empty());
        f.fuelBack = 2; // missing, but the tank's capacity is unknown
        QVERIFY(charges::propose(f, r).empty());
    }

    // Charges add to what the contract owes and print on its invoice; a contract paid before
    // receipts were kept gets its receipt of record first, so only the charge is owed.
    void chargesAddToWhatIsOwedAndToTheInvoice()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seed(db);
        db.execute("UPDATE HOME SET PRIX_DIESEL = 29.01, FRAIS_MARQUE = 5000, GRACE_RETARD = 60");
        condition::Sheet out, back;
        out.fuel = 8;
        back.fuel = 5;
        back.marks = {{QStringLiteral("Rayure"), QPointF(0.2, 0.3), {}}};
        condition::write(db, 1, condition::Moment::Departure, out, "MANAGER");
        condition::write(db, 1, condition::Moment::Return, back, "MANAGER");
        db.commit();
        const charges::ReturnFacts facts = charges::readFacts(db, 1);
        QCOMPARE(facts.tankLitres, 48);
        QCOMPARE(facts.newMarks, 1);
        QVERIFY(facts.back.isValid());
        std::vector<charges::Charge> lines = charges::propose(facts, charges::readRates(db));
        QVERIFY(lines.size() >= 2);
        lines.resize(2);             // fuel and damage (the lateness depends on when this test runs)
        lines[1].amount = m("4000"); // changed by the clerk before it is added
        charges::write(db, 1, lines);
        db.commit();
        receipts::Standing s = receipts::standingOf(db, 1);
        QCOMPARE(s.due, m("14522.18"));
        QCOMPARE(s.remaining, m("14522.18"));
        Receipt paid = sum(receipts::Payment, receipts::Cheque, "10000", at(5, 18));
        QCOMPARE(receipts::record(db, paid), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(receipts::standingOf(db, 1).remaining, m("4522.18"));

        // A line with no amount is refused, and nothing changes.
        std::vector<charges::Charge> bad = lines;
        bad[0].amount = Money();
        QVERIFY_THROWS_EXCEPTION(fb::FbError, charges::write(db, 1, bad));
        db.rollback();
        QCOMPARE(charges::ofContract(db, 1), lines);

        // Printed: a line per charge, the totals and the words of what is to be paid.
        const ContractPrint p = readContractPrintOf(home.ctx, 1, false);
        QCOMPARE(p.charges.size(), size_t(2));
        const QStringList printed = texts(layOut(FrmRptfacture(p)));
        QVERIFY2(printed.contains(lines[0].label), qPrintable(printed.join(" | ")));
        QVERIFY(printed.contains(QStringLiteral("Total à payer")));
        QVERIFY(printed.contains(QStringLiteral("14 522.18")));
        QVERIFY(printed.join(' ').contains(AmountInWords(m("14522.18"))));
        QVERIFY(texts(layOut(FrmRptBonlivraison(p))).contains(QStringLiteral("14 522.18")));

        // Paid the old way (ticked, no receipt): the charge alone is owed once it is added.
        db.execute("UPDATE LOCATION SET REGLER = 1 WHERE ID_LOCATION = 2");
        db.commit();
        QCOMPARE(receipts::standingOf(db, 2).remaining, Money());
        charges::write(db, 2, {{charges::Other, QStringLiteral("Lavage"), m("1"), m("800"), m("800")}});
        db.commit();
        s = receipts::standingOf(db, 2);
        QCOMPARE(s.due, m("10800"));
        QCOMPARE(s.remaining, m("800"));
        const auto old = receipts::ofContract(db, 2);
        QCOMPARE(old.size(), size_t(1));
        QCOMPARE(old[0].amount, m("10000"));
        QCOMPARE(old[0].at.date(), QDate(2027, 1, 6)); // on the contract's day, not in today's cash
    }

    // The contract that held the car at the fine's moment, at each edge.
    void fineFindsTheContractThatHeldTheVehicle_data()
    {
        QTest::addColumn<int>("vehicle");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<qint64>("contract");
        QTest::addColumn<bool>("late");
        QTest::newRow("a minute before the departure") << 1 << at(2, 8, 59) << qint64(0) << false;
        QTest::newRow("the departure minute") << 1 << at(2, 9) << qint64(1) << false;
        QTest::newRow("the return minute") << 1 << at(5, 18) << qint64(1) << false;
        QTest::newRow("a minute after the return") << 1 << at(5, 18, 1) << qint64(0) << false;
        QTest::newRow("the next contract, on time") << 1 << at(7, 12) << qint64(2) << false;
        QTest::newRow("late, not returned") << 1 << at(10, 12) << qint64(2) << true;
        QTest::newRow("another vehicle") << 2 << at(3, 12) << qint64(0) << false;
    }
    void fineFindsTheContractThatHeldTheVehicle()
    {
        QFETCH(int, vehicle);
        QFETCH(QDateTime, when);
        QFETCH(qint64, contract);
        QFETCH(bool, late);
        FreshHome home;
        seed(home.ctx.Data);
        const fines::Holder h = fines::holderAt(home.ctx.Data, vehicle, when);
        QCOMPARE(h.contract, contract);
        QCOMPARE(h.late, late);
        if (contract) {
            QCOMPARE(h.customer, QStringLiteral("DUPONT"));
            QCOMPARE(h.drivers, QStringList{QStringLiteral("AMINE")});
        } else {
            QCOMPARE(fines::holderText(h), QStringLiteral("véhicule à l'agence"));
        }
    }

    // A fine is charged to its contract once the agency paid it, moves with a corrected moment,
    // and goes with its deletion.
    void aFinePaidByTheAgencyIsOwedByTheRenter()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seed(db);
        fines::Fine f;
        f.vehicle = 1;
        f.at = at(3, 14, 30);
        f.kind = QStringLiteral("Excès de vitesse");
        f.reference = QStringLiteral("PV-778");
        f.amount = m("3000");
        fines::save(db, f);
        db.commit();
        QCOMPARE(f.contract, qint64(1));
        QCOMPARE(receipts::standingOf(db, 1).due, m("10000")); // to notify: the renter pays it himself
        f.state = fines::PaidByAgency;
        fines::save(db, f);
        db.commit();
        QCOMPARE(receipts::standingOf(db, 1).due, m("13000"));
        const auto lines = charges::ofContract(db, 1);
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines[0].fine, f.id);
        QVERIFY(lines[0].label.contains(QStringLiteral("PV-778")));
        // The clerk's own charges never take a fine's line away.
        charges::write(db, 1, {});
        db.commit();
        QCOMPARE(receipts::standingOf(db, 1).due, m("13000"));
        // Typed wrong: the moment was during the second contract.
        f.at = at(7, 9);
        fines::save(db, f);
        db.commit();
        QCOMPARE(f.contract, qint64(2));
        QCOMPARE(receipts::standingOf(db, 1).due, m("10000"));
        QCOMPARE(receipts::standingOf(db, 2).due, m("13000"));
        QCOMPARE(fines::between(db, QDate(2027, 1, 1), QDate(2027, 1, 31))[0].contractNumber, QStringLiteral("0002"));
        fines::remove(db, f.id);
        db.commit();
        QCOMPARE(receipts::standingOf(db, 2).due, m("10000"));
        f.amount = Money();
        f.id = 0;
        QVERIFY_THROWS_EXCEPTION(fb::FbError, fines::save(db, f));
        db.rollback();
    }

    // At the return, what is held is settled: the part the sheet keeps, the rest given back in
    // the mode it came in; saved again, nothing is settled twice.
    void theDepositIsSettledAtTheReturn()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seed(db);
        Receipt deposit = sum(receipts::DepositReceived, receipts::Cheque, "20000", at(2, 9));
        QCOMPARE(receipts::record(db, deposit), receipts::Outcome::Recorded);
        db.commit();
        receipts::DepositSettlement d = receipts::depositSettlement(db, 1, m("4500"));
        QCOMPARE(d.kept, m("4500"));
        QCOMPARE(d.returned, m("15500"));
        QCOMPARE(d.mode, int(receipts::Cheque));
        receipts::settleDeposit(db, d, 1, QStringLiteral("Feu arrière cassé"), 1, QStringLiteral("COMPTOIR"));
        db.commit();
        const receipts::Standing s = receipts::standingOf(db, 1);
        QCOMPARE(s.depositHeld, Money());
        QCOMPARE(s.remaining, m("5500")); // the part kept is set against what is owed
        QVERIFY(!receipts::depositSettlement(db, 1, m("4500")).any());
        // No deposit received on a receipt: nothing to settle.
        QVERIFY(!receipts::depositSettlement(db, 2, m("1000")).any());
    }

    // The day's closing: the cash expected from the user's own cash receipts and expenses of that
    // day, the count and its difference, the day then locked for that user's receipts until
    // MANAGER reopens it; printed and written to a workbook.
    void theDayIsClosedAndLocked()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seed(db);
        db.execute("INSERT INTO USERS (ID_USER, IDENTIFIANT, ETAT) VALUES (2, 'CAISSE2', 1)");
        db.commit();
        Receipt cash = sum(receipts::Payment, receipts::Cash, "3000", at(2, 10)); // + 30 stamp duty
        Receipt cheque = sum(receipts::Payment, receipts::Cheque, "2000", at(2, 11));
        Receipt small = sum(receipts::Payment, receipts::Cash, "200", at(2, 11, 30)); // + 5, put right below
        Receipt deposit = sum(receipts::DepositReceived, receipts::Cash, "20000", at(2, 12));
        Receipt kept = sum(receipts::DepositKept, receipts::Cash, "4000", at(2, 17));
        Receipt given = sum(receipts::DepositReturned, receipts::Cash, "16000", at(2, 17, 5));
        Receipt otherUser = sum(receipts::Payment, receipts::Cash, "1000", at(2, 13), 2);
        Receipt nextDay = sum(receipts::Payment, receipts::Cash, "500", at(3, 0), 1);
        for (Receipt* r : {&cash, &cheque, &small, &deposit, &kept, &given, &otherUser, &nextDay})
            QCOMPARE(receipts::record(db, *r, true), receipts::Outcome::Recorded);
        db.commit();
        receipts::reverse(db, small.id, 1, QStringLiteral("COMPTOIR"), QStringLiteral("erreur"));
        db.execute("UPDATE RECU SET LE = :LE WHERE ANNULE = :ID", {{"LE", at(2, 11, 45)}, {"ID", small.id}});
        expense(db, 1, "500", "Espèce", 1);
        expense(db, 2, "700", "Chèque", 1);
        expense(db, 3, "900", "Espèce", 2);
        db.commit();

        const closing::Expected e = closing::expectedCash(db, 1, QDate(2027, 1, 2));
        QCOMPARE(e.received, m("23030")); // 3 030 + 20 000 (the 205 put right)
        QCOMPARE(e.paidBack, m("16000"));
        QCOMPARE(e.expenses, m("500"));
        QCOMPARE(e.cash(), m("6530"));
        QCOMPARE(closing::movements(db, 1, QDate(2027, 1, 2)).rowCount(), 6); // 5 receipts, 1 expense

        // Short of 30 without a reason: refused; with one, closed.
        QVERIFY_THROWS_EXCEPTION(fb::FbError,
                                 closing::close(db, 1, QDate(2027, 1, 2), m("6500"), {}, {}, QStringLiteral("P1")));
        db.rollback();
        const std::vector<int> count{3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}; // 3 × 2000 + 500
        QCOMPARE(closing::countedOf(count), m("6500"));
        const closing::Closing c =
            closing::close(db, 1, QDate(2027, 1, 2), closing::countedOf(count),
                           QStringLiteral("timbre rendu en monnaie"), closing::detailOf(count), QStringLiteral("P1"));
        db.commit();
        QCOMPARE(c.difference, m("-30"));
        QVERIFY(closing::isClosed(db, 1, QDate(2027, 1, 2)));
        QVERIFY_THROWS_EXCEPTION(fb::FbError,
                                 closing::close(db, 1, QDate(2027, 1, 2), m("6530"), {}, {}, QStringLiteral("P1")));
        db.rollback();

        // Locked for that user's receipts dated in it; not for another user, nor the next day.
        Receipt late = sum(receipts::Payment, receipts::Cash, "100", at(2, 19));
        QVERIFY_THROWS_EXCEPTION(fb::FbError, receipts::record(db, late, true));
        QVERIFY(!db.inTransaction());
        Receipt byOther = sum(receipts::Payment, receipts::Cash, "100", at(2, 19), 2);
        QCOMPARE(receipts::record(db, byOther, true), receipts::Outcome::Recorded);
        Receipt tomorrow = sum(receipts::Payment, receipts::Cash, "100", at(3, 9));
        QCOMPARE(receipts::record(db, tomorrow, true), receipts::Outcome::Recorded);
        db.commit();

        // Printed and written out.
        closing::ClosingPrint p;
        p.closing = closing::between(db, QDate(2027, 1, 1), QDate(2027, 1, 31))[0];
        p.expected = e;
        p.movements = closing::movements(db, 1, QDate(2027, 1, 2));
        QCOMPARE(p.closing.userName, QStringLiteral("MANAGER"));
        const std::vector<report::Page> pages = layOut(closing::FrmRptCloture(p, documents::Company{}));
        const QStringList printed = texts(pages);
        for (const char* figure : {"23 030.00 DA", "6 530.00 DA", "6 500.00 DA", "-30.00 DA"})
            QVERIFY2(printed.contains(QString::fromLatin1(figure)), figure);
        QVERIFY(printed.join(' ').contains(QStringLiteral("2000 × 3; 500 × 1")));
        QVERIFY2(misfits(pages).isEmpty(), qPrintable(misfits(pages).join('\n')));
        const QString book = home.ctx.rt.TempDir + QStringLiteral("cloture.xlsx");
        QVERIFY(xlsx::writeRows(book, QStringLiteral("Cloture"), p.movements, QStringLiteral("Caisse du 02/01/2027")));
        const QString strings = unzipped(book, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY(strings.contains(QStringLiteral("Caution rendue")));
        QVERIFY(strings.contains(QStringLiteral("Dépense : Carburant")));

        // Reopened by MANAGER only, with a reason; kept on record; receipts allowed again.
        QVERIFY_THROWS_EXCEPTION(fb::FbError, closing::reopen(db, c.id, false, QStringLiteral("CAISSE2"), "oubli"));
        QVERIFY_THROWS_EXCEPTION(fb::FbError, closing::reopen(db, c.id, true, QStringLiteral("MANAGER"), " "));
        closing::reopen(db, c.id, true, QStringLiteral("MANAGER"), QStringLiteral("reçu oublié"));
        db.commit();
        QVERIFY(!closing::isClosed(db, 1, QDate(2027, 1, 2)));
        Receipt forgotten = sum(receipts::Payment, receipts::Cash, "100", at(2, 19));
        QCOMPARE(receipts::record(db, forgotten, true), receipts::Outcome::Recorded);
        db.commit();
        closing::close(db, 1, QDate(2027, 1, 2), m("6635"), {}, {}, QStringLiteral("P1")); // 6 530 + 100 + 5
        db.commit();
        const auto history = closing::between(db, QDate(2027, 1, 2), QDate(2027, 1, 2));
        QCOMPARE(history.size(), size_t(2));
        QVERIFY(!history[0].reopened);
        QVERIFY(history[1].reopened);
        QCOMPARE(history[1].reopenReason, QStringLiteral("reçu oublié"));
        QCOMPARE(history[1].reopenedBy, QStringLiteral("MANAGER"));
    }
};

QTEST_MAIN(TstCashDesk)
#include "tst_cashdesk.moc"
