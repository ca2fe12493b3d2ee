// Receipts: the stamp duty's scale, what a contract owes as sums come in and are put right, the
// deposit held apart, and two workstations receiving on one contract at once.
#include "finance/FrmEncaissement.h"
#include "finance/Receipts.h"
#include "platform/widgets/NumEdit.h"
#include "rentals/ContractRules.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <atomic>
#include <future>

using receipts::Receipt;

namespace {

Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Customer 1, vehicle 1 and contract 1: TTC `ttc`, of which stamp duty `stamp`, deposit 20 000.
void seedContract(fb::Database& db, const char* ttc, const char* stamp = "0", int mode = 1)
{
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES (1, 'DUPONT', 'ORAN', 1)");
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, KILOMETRAGE, TARIF, CACHER) VALUES (1, 'RENAULT', "
               "'CLIO', 12000, 2500, 0)");
    db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
               "DATE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, MONTANT_TTC, TIMBRE, CAUTION, MODE, RESTITUER, REGLER, "
               "ID_USER) VALUES (1, '0001', DATE '2027-01-02', 1, 1, DATE '2027-01-02', DATE '2027-01-05', 3, 2500, "
               ":TTC, :TTC, :TIMBRE, 20000, :MODE, 0, 0, 1)",
               {{"TTC", m(ttc)}, {"TIMBRE", m(stamp)}, {"MODE", mode}});
    db.commit();
}

Receipt sum(int kind, int mode, const char* amount, const QDateTime& at = QDateTime(QDate(2027, 1, 2), QTime(10, 0)))
{
    Receipt r;
    r.contract = 1;
    r.kind = kind;
    r.mode = mode;
    r.amount = m(amount);
    r.at = at;
    r.user = 1;
    r.workstation = QStringLiteral("COMPTOIR");
    return r;
}

// Typed as a clerk types it, then Entrée (the edit reads what was typed).
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

qint64 paidFlag(fb::Database& db)
{
    return db.select("SELECT REGLER FROM LOCATION WHERE ID_LOCATION = 1").rows[0][0].toInt();
}

} // namespace

class TstReceipts : public QObject {
    Q_OBJECT
private slots:
    // The default scale is the contract's own rule at every band's edges; a scale typed with a
    // date of effect holds from that day on, the earlier one before it.
    void stampDutyFollowsTheScaleOfTheDay_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("before");   // 28/02/2027, the default rule
        QTest::addColumn<QString>("fromLaw");  // 01/03/2027 on: 10.00 at least, 0.5 %; 1 % from 50 000.00
        for (const auto& [base, before, after] :
             std::vector<std::tuple<const char*, const char*, const char*>>{{"0", "0", "0"},
                                                                             {"0.01", "5", "10"},
                                                                             {"299.99", "5", "10"},
                                                                             {"300", "3", "10"},
                                                                             {"2000", "20", "10"},
                                                                             {"2000.10", "20", "10.00"},
                                                                             {"2100", "21", "10.50"},
                                                                             {"30000", "300", "150"},
                                                                             {"30000.01", "450", "150"},
                                                                             {"49999.99", "750", "250"},
                                                                             {"50000", "750", "500"},
                                                                             {"100000", "1500", "1000"},
                                                                             {"100000.01", "2000", "1000"}})
            QTest::newRow(base) << base << before << after;
    }
    void stampDutyFollowsTheScaleOfTheDay()
    {
        QFETCH(QString, base);
        QFETCH(QString, before);
        QFETCH(QString, fromLaw);
        const Money b = *Money::parse(base);
        const std::vector<receipts::StampScale> none;
        QCOMPARE(receipts::stampDuty(none, QDate(2027, 1, 2), b), contracts::stampDuty(b, contracts::Cash));
        const std::vector<receipts::StampScale> scales{
            receipts::defaultScale(),
            {QDate(2027, 3, 1), {{Money(), false, m("0.5"), m("10")}, {m("50000"), true, m("1"), Money()}}}};
        QCOMPARE(receipts::stampDuty(scales, QDate(2027, 2, 28), b), *Money::parse(before));
        QCOMPARE(receipts::stampDuty(scales, QDate(2027, 3, 1), b), *Money::parse(fromLaw));
        QCOMPARE(receipts::stampDuty(scales, QDate(2030, 1, 1), b), *Money::parse(fromLaw));
    }

    // The settings' grid: the scales shown as rows come back the same; a row that does not read
    // is named with its reason and gives nothing; blank rows are left out.
    void scalesReadFromTheSettingsGrid()
    {
        QString problem;
        const std::vector<receipts::StampScale> typed{
            receipts::defaultScale(), {QDate(2027, 3, 1), {{Money(), false, m("0.5"), m("10")}}}};
        const auto rows = receipts::rowsOf(typed);
        QCOMPARE(rows.size(), size_t(5));
        QCOMPARE(rows[1], (receipts::ScaleRow{"01/01/1900", "300.00", "Oui", "1.00", "0.00"}));
        auto back = receipts::scalesOf(rows, &problem);
        QVERIFY(problem.isEmpty());
        QCOMPARE(back.size(), size_t(2));
        QCOMPARE(receipts::rowsOf(back), rows);
        // Typed out of order, with a blank row and no minimum: sorted by date.
        back = receipts::scalesOf({{"01/03/2027", "0", "non", "0.5", ""}, {"", "", "", "", ""}, rows[0]}, &problem);
        QVERIFY(problem.isEmpty());
        QCOMPARE(back.size(), size_t(2));
        QCOMPARE(back[0].effective, QDate(1900, 1, 1));
        QCOMPARE(back[1].bands[0].minimum, Money());
        const std::pair<receipts::ScaleRow, const char*> wrong[] = {
            {{"2027-03-01", "0", "Non", "1", "0"}, "la date d'effet"},
            {{"01/03/2027", "-1", "Non", "1", "0"}, "le seuil"},
            {{"01/03/2027", "0", "peut-être", "1", "0"}, "« Inclus »"},
            {{"01/03/2027", "0", "Non", "101", "0"}, "le taux"},
            {{"01/03/2027", "0", "Non", "1", "beaucoup"}, "le minimum"}};
        for (const auto& [row, reason] : wrong) {
            QVERIFY(receipts::scalesOf({rows[0], row}, &problem).empty());
            QVERIFY2(problem.startsWith(QStringLiteral("Barème du timbre, ligne 2 : ") + QString::fromUtf8(reason)),
                     qPrintable(problem));
        }
        QVERIFY(receipts::scalesOf({rows[0], rows[0]}, &problem).empty());
        QCOMPARE(problem, QStringLiteral("Barème du timbre, ligne 2 : ce seuil est déjà donné pour cette date."));
    }

    // The scales are kept in the database and read back as typed; what makes no sense is refused
    // and leaves the stored scales as they were; receipts use the scale of their own date.
    void scalesAreStoredAndUsedByReceipts()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        QCOMPARE(receipts::readScales(db).size(), size_t(1)); // none typed: the default
        const std::vector<receipts::StampScale> typed{
            receipts::defaultScale(), {QDate(2027, 3, 1), {{Money(), false, m("0.5"), m("10")}}}};
        receipts::writeScales(db, typed);
        db.commit();
        const auto back = receipts::readScales(db);
        QCOMPARE(back.size(), size_t(2));
        QCOMPARE(back[1].effective, QDate(2027, 3, 1));
        QCOMPARE(back[0].bands.size(), size_t(4));
        QCOMPARE(back[0].bands[1].fromIncluded, true);
        QCOMPARE(back[0].bands[2].rate, m("1.5"));
        for (const auto& bad :
             std::vector<std::vector<receipts::StampScale>>{{{QDate(2027, 4, 1), {}}},
                                                            {typed[1], typed[1]},
                                                            {{QDate(2027, 4, 1), {{Money(), false, m("-1"), Money()}}}}}) {
            QVERIFY_THROWS_EXCEPTION(fb::FbError, receipts::writeScales(db, bad));
            db.rollback();
        }
        QCOMPARE(receipts::readScales(db).size(), size_t(2));

        seedContract(db, "10000");
        Receipt feb = sum(receipts::Payment, receipts::Cash, "2100", QDateTime(QDate(2027, 2, 28), QTime(18, 0)));
        Receipt mar = sum(receipts::Payment, receipts::Cash, "2100", QDateTime(QDate(2027, 3, 1), QTime(8, 0)));
        QCOMPARE(receipts::record(db, feb), receipts::Outcome::Recorded);
        QCOMPARE(receipts::record(db, mar), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(feb.stamp, m("21"));
        QCOMPARE(mar.stamp, m("10.50"));
    }

    // Partial payments in several modes, each cash one with its own stamp duty; a payment above
    // what remains asks first; a reversal brings the sum back; "Réglé" follows the money.
    void whatIsOwedFollowsTheReceipts()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seedContract(db, "10000"); // "Terme": no stamp duty on the contract itself
        Receipt cash = sum(receipts::Payment, receipts::Cash, "3000");
        Receipt cheque = sum(receipts::Payment, receipts::Cheque, "2000");
        cheque.bank = QStringLiteral("BNA");
        cheque.document = QStringLiteral("1234567");
        Receipt small = sum(receipts::Payment, receipts::Cash, "200");
        for (Receipt* r : {&cash, &cheque, &small})
            QCOMPARE(receipts::record(db, *r), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(cash.stamp, m("30"));  // 1 % of 3 000.00
        QCOMPARE(cheque.stamp, Money()); // none but in cash
        QCOMPARE(small.stamp, m("5"));  // below 300.00
        QVERIFY(cash.number != cheque.number && !cash.number.isEmpty());
        receipts::Standing s = receipts::standingOf(db, 1);
        QCOMPARE(s.due, m("10000"));
        QCOMPARE(s.paid, m("5200"));
        QCOMPARE(s.remaining, m("4800"));
        QCOMPARE(paidFlag(db), 0);

        // Above what remains: asked, nothing written; allowed, recorded.
        Receipt tooMuch = sum(receipts::Payment, receipts::Card, "4800.01");
        QCOMPARE(receipts::record(db, tooMuch), receipts::Outcome::Beyond);
        QVERIFY(!db.inTransaction());
        QCOMPARE(receipts::ofContract(db, 1).size(), size_t(3));
        Receipt rest = sum(receipts::Payment, receipts::Card, "4800");
        QCOMPARE(receipts::record(db, rest), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(receipts::standingOf(db, 1).remaining, Money());
        QCOMPARE(paidFlag(db), 1);

        // The cheque bounced: put right by a receipt naming it, never by a change.
        const Receipt back = receipts::reverse(db, cheque.id, 1, QStringLiteral("COMPTOIR"), QStringLiteral("impayé"));
        db.commit();
        QCOMPARE(back.amount, m("-2000"));
        QCOMPARE(back.reverses, cheque.id);
        QCOMPARE(receipts::standingOf(db, 1).remaining, m("2000"));
        QCOMPARE(paidFlag(db), 0);
        const auto all = receipts::ofContract(db, 1);
        QCOMPARE(all.size(), size_t(5));
        QCOMPARE(all[1].amount, m("2000")); // the first as it was
        QCOMPARE(all[1].bank, QStringLiteral("BNA"));
        // Once only, and never a reversal of a reversal.
        QVERIFY_THROWS_EXCEPTION(fb::FbError, receipts::reverse(db, cheque.id, 1, "COMPTOIR", "deux fois"));
        db.rollback();
        QVERIFY_THROWS_EXCEPTION(fb::FbError, receipts::reverse(db, back.id, 1, "COMPTOIR", "encore"));
        db.rollback();
        // Nothing, or less than nothing, is no receipt.
        Receipt zero = sum(receipts::Payment, receipts::Cash, "0");
        QVERIFY_THROWS_EXCEPTION(fb::FbError, receipts::record(db, zero));
        QCOMPARE(receipts::ofContract(db, 1).size(), size_t(5));
    }

    // A contract paid at once in cash keeps the figures it has: its receipt carries the contract's
    // own stamp duty and nothing remains.
    void aContractPaidAtOnceInCashKeepsItsFigures()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        const contracts::Amounts a = contracts::amounts(m("10"), m("2500"), Money(), m("19"), contracts::Cash);
        QCOMPARE(a.stamp, m("297.50")); // 1 % of 29 750.00
        seedContract(db, qPrintable(a.ttc.toPlainString()), qPrintable(a.stamp.toPlainString()), contracts::Cash);
        QCOMPARE(receipts::standingOf(db, 1).due, m("29750"));
        Receipt whole = sum(receipts::Payment, receipts::Cash, "29750");
        QCOMPARE(receipts::record(db, whole), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(whole.stamp, a.stamp);
        QCOMPARE(whole.amount + whole.stamp, a.ttc);
        QCOMPARE(receipts::standingOf(db, 1).remaining, Money());
        QCOMPARE(paidFlag(db), 1);
    }

    // The deposit is held apart: it pays nothing until part of it is kept against the charges,
    // and no more can be given back or kept than is held.
    void theDepositIsHeldApart()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seedContract(db, "10000");
        Receipt deposit = sum(receipts::DepositReceived, receipts::Cash, "20000");
        QCOMPARE(receipts::record(db, deposit), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(deposit.stamp, Money()); // held, not paid
        receipts::Standing s = receipts::standingOf(db, 1);
        QCOMPARE(s.depositHeld, m("20000"));
        QCOMPARE(s.paid, Money());
        QCOMPARE(s.remaining, m("10000"));

        Receipt kept = sum(receipts::DepositKept, receipts::Cash, "4000");
        kept.reason = QStringLiteral("rayure portière avant gauche");
        Receipt given = sum(receipts::DepositReturned, receipts::Cash, "16000");
        Receipt more = sum(receipts::DepositReturned, receipts::Cash, "0.01");
        QCOMPARE(receipts::record(db, kept), receipts::Outcome::Recorded);
        QCOMPARE(receipts::record(db, given), receipts::Outcome::Recorded);
        db.commit();
        QCOMPARE(receipts::record(db, more), receipts::Outcome::Beyond);
        s = receipts::standingOf(db, 1);
        QCOMPARE(s.depositHeld, Money());
        QCOMPARE(s.paid, m("4000")); // the part kept is set against what is owed
        QCOMPARE(s.remaining, m("6000"));
        QCOMPARE(kept.stamp, Money());
    }

    // At the counter, by keys: the rest proposed, part of it typed and recorded; more than
    // remains asks first; a receipt chosen is put right; a deposit kept needs its reason.
    void theCounterRecordsAndPutsRight()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        seedContract(db, "10000");
        home.ctx.rt.CurrentUserId = 1;
        MessageSpy spy;
        FrmEncaissement w(home.ctx, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.LSituation->text().contains(QStringLiteral("Reste à payer : 10 000.00 DA")),
                 qPrintable(w.LSituation->text()));
        QCOMPARE(w.PbMontant->value(), m("10000")); // the rest proposed
        // In cash, the duty comes on top: what to ask for is said before anything is recorded.
        QCOMPARE(w.LAEncaisser->text(), QStringLiteral("Timbre : 100.00 DA    À encaisser : 10 100.00 DA"));
        typeInto(w.PbMontant, "3000");
        QCOMPARE(w.LAEncaisser->text(), QStringLiteral("Timbre : 30.00 DA    À encaisser : 3 030.00 DA"));
        w.CmbMode->setFocus();
        QTest::keyClick(w.CmbMode, Qt::Key_Down); // Chèque
        QCOMPARE(w.LAEncaisser->text(), QString()); // no duty but in cash
        typeInto(w.EdPiece, "1234567");
        w.BtnEnregistrer->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(w.GrdRecus->rowCount(), 1);
        QCOMPARE(w.GrdRecus->item(0, 3)->text(), QStringLiteral("Chèque"));
        QCOMPARE(w.standing().remaining, m("7000"));
        QCOMPARE(w.PbMontant->value(), m("7000"));

        // More than remains: asked; "Non" records nothing, "Oui" records it.
        typeInto(w.PbMontant, "8000");
        spy.answers = {false};
        w.BtnEnregistrer->click();
        QCOMPARE(spy.texts(), QStringList{"Ce montant dépasse ce qui reste à payer (7 000.00 DA). Enregistrer quand "
                                          "même ?"});
        QCOMPARE(receipts::ofContract(db, 1).size(), size_t(1));
        spy.clear();

        // The cheque put right: a receipt naming it; what remains comes back.
        w.GrdRecus->selectRow(0);
        spy.answers = {true};
        w.BtnAnnulerRecu->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(w.GrdRecus->rowCount(), 2);
        QCOMPARE(w.GrdRecus->item(1, 7)->text(), w.GrdRecus->item(0, 0)->text());
        QCOMPARE(w.standing().remaining, m("10000"));
        saveScreenshot(w, "encaissement");
        spy.clear();

        // A deposit kept says why.
        w.CmbGenre->setCurrentIndex(3);
        typeInto(w.PbMontant, "100");
        w.BtnEnregistrer->click();
        QCOMPARE(spy.texts(), QStringList{"Dites pourquoi la caution est retenue."});
        QCOMPARE(receipts::ofContract(db, 1).size(), size_t(2));
    }

    // Two workstations take the whole rest of one contract at the same moment, through the
    // private server: the second waits on the first, then sees its receipt and is asked; never
    // more than the due without the question.
    void twoWorkstationsNeverCollectTwice()
    {
        const PrivateServer server = privateServer();
        QVERIFY2(server.port > 0, "the private Firebird server is not running");
        QString file;
        {
            FreshHome home;
            seedContract(home.ctx.Data, "10000");
            home.ctx.Data.detach();
            QTemporaryDir keep;
            keep.setAutoRemove(false);
            file = keep.path() + "/Base.FDB";
            QVERIFY(QFile::copy(home.dbPath(), file));
        }
        fb::Database first, second;
        first.attach({server.connectionString(file), server.user, server.password});
        second.attach({server.connectionString(file), server.user, server.password});
        Receipt a = sum(receipts::Payment, receipts::Card, "10000");
        QCOMPARE(receipts::record(first, a), receipts::Outcome::Recorded); // not committed yet
        std::atomic<bool> started{false};
        auto other = std::async(std::launch::async, [&] {
            started = true;
            Receipt b = sum(receipts::Payment, receipts::Card, "10000");
            const receipts::Outcome o = receipts::record(second, b);
            if (second.inTransaction()) second.commit();
            return o;
        });
        QTRY_VERIFY_WITH_TIMEOUT(started.load(), 5000);
        QTest::qWait(300); // the other is waiting on the contract's row
        QCOMPARE(other.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        first.commit();
        QCOMPARE(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        QCOMPARE(other.get(), receipts::Outcome::Beyond);
        QCOMPARE(receipts::ofContract(first, 1).size(), size_t(1));
        QCOMPARE(receipts::standingOf(first, 1).remaining, Money());
        first.detach();
        second.detach();
        QFile::remove(file);
    }
};

QTEST_MAIN(TstReceipts)
#include "tst_receipts.moc"
