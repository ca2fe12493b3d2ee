/*
 * Drives the customer list and the customer, driver and town dialogs through keys, clicks and
 * direct calls, then compares what the screen shows with what the database holds. The tests that
 * use a database each declare their own FreshHome and usually fill it with the same small seed,
 * whose fixed ids and names the expected values rely on. A MessageSpy gathers the messages said
 * and gives the answers to questions. A dialog opened by a button holds up the click until it
 * closes, so its handler is handed to onNextDialog before the click and has to close the dialog
 * itself.
 */
#include "core/Journal.h"
#include "platform/Formats.h"
#include "platform/IniFile.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/LookupCombo.h"
#include "reference/FrmAjoutChauffeur.h"
#include "reference/FrmAjoutClient.h"
#include "reference/FrmAjoutWilaya.h"
#include "reference/FrmClient.h"
#include "reference/PersonChecks.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {

// Two towns and four customers; KACI has a contract.
void seed(AppContext& ctx)
{
    // Ids are given by hand because the tests name rows by them: locate(4) is KACI, locate(2) is
    // BOUZID, town 1 is ORAN and town 2 is ALGER.
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (2, 'ALGER')");
    // Each row is id, name, town id, kept as text and turned into numbers when bound. ORAN gets
    // BENALI and BELKACEM, ALGER gets BOUZID and KACI, so a town filter always leaves two.
    const char* customers[][3] = {
        {"1", "BENALI", "1"}, {"2", "BOUZID", "2"}, {"3", "BELKACEM", "1"}, {"4", "KACI", "2"}};
    for (const auto& c : customers)
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, MOB_CLIENT, ID_USER, ID_WILAYA, STATUT, "
                   "DATE_C_CLIENT) VALUES (:ID, :NOM, 'RUE DES OLIVIERS', '0555', 1, :W, 'Mr', CURRENT_DATE)",
                   {{"ID", QString(c[0]).toInt()}, {"NOM", QString(c[1])}, {"W", QString(c[2]).toInt()}});
    // Inserts with explicit ids leave the generator where it was. Set to 4, it gives 5 to the next
    // customer saved through the dialog, instead of an id already taken; several tests look for
    // that 5.
    db.execute("SET GENERATOR GENERATOR_ID_CLIENT TO 4");
    // This one contract ties customer 4 (KACI) to a rental, which is what makes the list refuse to
    // delete him.
    db.execute(
        "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER) VALUES (1, '0001', 4, 1, 1)");
    // QVERIFY returns from this helper only: a failed commit marks the test as failed, but the
    // calling test runs on.
    QVERIFY(ctx.CommitChanges());
}

// Counts exact matches of the stored name. COUNT(*) gives one row even when nothing matches, so
// reading the first cell needs no check and an unknown name gives 0.
int customersNamed(AppContext& ctx, const QString& name)
{
    return int(ctx.Data.select("SELECT COUNT(*) FROM CLIENT WHERE NOM_CLIENT = :N", {{"N", name}}).rows[0][0].toInt());
}

// A customer dialog filled with the two mandatory values.
void fillMandatory(FrmAjoutClient& d, const QString& name)
{
    // Both values are set directly, with no key events, so tests about other fields get past the
    // mandatory checks quickly.
    d.Ednom->setText(name);
    // Key 1 is ORAN, so the town must have been seeded before the dialog is filled.
    d.DBLwilaya->setKey(1);
}

} // namespace

// Calls `seen` at the first paint of the watched widget.
class FirstPaint : public QObject {
public:
    // The callable may hold references to the caller's locals, which must then outlive this
    // object.
    explicit FirstPaint(std::function<void()> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the widget handles the paint, so the callable sees the state
        // about to be drawn. The exchange empties m_seen before the call is made: later paints, or
        // one caused by the call itself, find it empty and skip it, where calling an empty
        // std::function would throw.
        if (event->type() == QEvent::Paint && m_seen) std::exchange(m_seen, nullptr)();
        // False lets the paint go on to the widget; true would swallow it and the rows would not
        // be drawn.
        return false;
    }

private:
    // Empty once the first paint has been seen.
    std::function<void()> m_seen;
};

// Qt Test runs the private slots in the order they are declared, and calls a slot once per row
// when a slot of the same name ending in _data supplies rows.
class TstCustomers : public QObject {
    Q_OBJECT
private slots:
    // A long list paints its first rows before it reads any more; the rest comes behind.
    void theFirstRowsArePaintedBeforeTheRest()
    {
        FreshHome home;
        // The usual seed is left out so that the table holds exactly the 3000 customers counted
        // below.
        home.ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        // The loop runs inside the server as one statement, which spares 3000 separate inserts;
        // the ids go from 1 to 3000.
        home.ctx.Data.runTyped("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                               "INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) "
                               "VALUES (:I, 'CLIENT ' || :I, 'RUE', 1, 1); I = I + 1; END END",
                               fb::TypedSql::Any, nullptr);
        QVERIFY(home.ctx.CommitChanges());
        FrmClient w(home.ctx);
        // -1 stands for "not painted yet", which keeps it apart from a first paint with 0 rows.
        int atFirstPaint = -1;
        // Declared after w and atFirstPaint, which its callback refers to, so it is destroyed
        // before them.
        FirstPaint spy([&] { atFirstPaint = w.model->rowCount(); });
        // An item view draws its rows on its viewport, so the filter sits there and not on the
        // grid. It has to be in place before show(), or the first paint could be missed.
        w.grid->viewport()->installEventFilter(&spy);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(atFirstPaint >= 0);
        // 0 would mean an empty grid was painted first; 3000 would mean the whole list was read
        // before anything showed.
        QVERIFY2(atFirstPaint > 0 && atFirstPaint < 3000, qPrintable(QString::number(atFirstPaint)));
        // A tighter bound than the line above: a first batch of 500 rows would pass there and fail
        // here.
        QVERIFY2(atFirstPaint <= 200, qPrintable(QString::number(atFirstPaint)));
        // The other rows arrive while events are processed, so the count is polled until it
        // reaches 3000.
        QTRY_COMPARE(w.model->rowCount(), 3000);
    }
    void dateChecks_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("tooYoung");
        // A fixed day keeps the rows true whatever day the tests run. The same date is written
        // again in dateChecks(), and the two must stay equal.
        const QDate today(2026, 3, 1);
        // Only the years are subtracted: 2026 - 2008 = 18 is old enough, although the birthday
        // falls ten months after the day of the check.
        QTest::newRow("18 this year, birthday to come") << QDate(2008, 12, 31) << false;
        // One day later than the row above, but 2026 - 2009 = 17, so the answer turns over between
        // the two dates.
        QTest::newRow("17") << QDate(2009, 1, 1) << true;
    }
    void dateChecks()
    {
        QFETCH(QDate, birth);
        QFETCH(bool, tooYoung);
        QCOMPARE(personchecks::belowMinimumAge(birth, 18, QDate(2026, 3, 1)), tooYoung);
        // A document lasts ten years and the last day is already too late: 1 March 2016 is expired
        // on 1 March 2026, while 2 March 2016 has one day left.
        QVERIFY(personchecks::documentExpired(QDate(2016, 3, 1), QDate(2026, 3, 1))); // the day itself
        QVERIFY(!personchecks::documentExpired(QDate(2016, 3, 2), QDate(2026, 3, 1)));
    }

    void searchKeepsTheTownFilter()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(1), QStringLiteral("4 Client(s)"));
        // With no sort chosen the highest id comes first: 4, 3, 2, 1.
        QCOMPARE(columnTexts(w, 1), QStringList({"KACI", "BELKACEM", "BOUZID", "BENALI"}));
        QCOMPARE(w.model->index(0, 3).data().toString(), QStringLiteral("ALGER")); // the town looked up

        // ORAN is town 1, which keeps customers 3 and 1.
        chooseInList(w.DBLwilaya, "ORAN");
        QCOMPARE(columnTexts(w, 1), QStringList({"BELKACEM", "BENALI"}));
        // The unfocused box holds its prompt as real text, so it is entered by a click, as a user
        // would, before typing.
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        QTest::keyClicks(w.searchBox, "ben");
        QCOMPARE(w.searchBox->text(), QStringLiteral("BEN"));
        QCOMPARE(columnTexts(w, 1), QStringList{"BENALI"}); // the town filter holds
        // ALGER has only BOUZID and KACI, and neither matches the "BEN" still in the box. A count
        // of 0 therefore shows that changing the town keeps the search, the reverse of the check
        // above.
        chooseInList(w.DBLwilaya, "ALGER", By::Keyboard);
        QCOMPARE(w.panelText(1), QStringLiteral("0 Client(s)"));
        // The drop-down may have taken the activation, and focus changes reach a widget only in
        // the active window; the prompt depends on them.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.searchBox->setFocus();
        w.searchBox->clear();
        // Leaving the empty box is what brings the prompt back.
        w.grid->setFocus();
        QCOMPARE(w.searchBox->text(), QStringLiteral("Rechercher un Client..."));
        chooseInList(w.DBLwilaya, ""); // opened and closed without a choice: every customer again
        // Four customers also show that the prompt, though it is the box's text, is not taken as a
        // search.
        QCOMPARE(w.panelText(1), QStringLiteral("4 Client(s)"));
        QVERIFY(spy.shown.empty());
        saveScreenshot(w, "clients");

        // Closing the window reads nothing again (a customer added meanwhile stays unseen).
        home.ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) "
                              "VALUES (9, 'NOUVEAU', 'RUE', 1)");
        // Committed before the window closes, so that a reading set off by the change or by the
        // closing would have a fifth row to find.
        QVERIFY(home.ctx.CommitChanges());
        w.reject();
        // Leaves time for queued work to run; a reading started on closing would show up here as 5
        // rows.
        QTest::qWait(20);
        QCOMPARE(w.model->rowCount(), 4);
    }

    // Another workstation's new customer reaches an open list by the database's event (no
    // timer, no click): the list reads again and keeps its row in place.
    void anOpenListFollowsAnotherWorkstation()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.panelText(1), QStringLiteral("4 Client(s)"));
        // A second connection has its own transaction, so its insert is hidden from the list until
        // it is committed.
        fb::Database other; // another workstation on the same file
        other.attach(home.ctx.connectParams(home.dbPath()));
        other.execute(
            "INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) VALUES (9, 'NOUVEAU', 'RUE', 1)");
        // Firebird delivers events when the transaction that posted them commits; without this
        // line the list would hear nothing.
        other.commit();
        // The event arrives on its own time, so the panel is polled for up to five seconds, and
        // the test ends the wait as soon as the count changes.
        QTRY_COMPARE_WITH_TIMEOUT(w.panelText(1), QStringLiteral("5 Client(s)"), 5000);
        QVERIFY(columnTexts(w, 1).contains("NOUVEAU"));
        QVERIFY(spy.shown.empty());
    }

    // Checks that the search matches without regard to case or accents on either side, that it
    // goes through its index, and that a text longer than any name is harmless.
    void searchIgnoresCaseAndAccentsAndFindsNothingTooLong()
    {
        FreshHome home;
        seed(home.ctx);
        // Names typed before upper-casing took accents: the lower-case "élodie" among them.
        for (const auto& [id, name] : {std::pair{5, "ÉLODIE"}, {6, "élodie"}, {7, "ELOISE"}})
            home.ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) "
                                  "VALUES (:ID, :N, 'RUE', 1)",
                                  {{"ID", id}, {"N", QString::fromUtf8(name)}});
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        // "é" as a French keyboard sends it (no key of its own in the test tool's table).
        QTest::sendKeyEvent(QTest::Click, w.searchBox, Qt::Key_Eacute, QString::fromUtf8("é"), Qt::NoModifier);
        QTest::keyClicks(w.searchBox, "lo");
        QCOMPARE(w.searchBox->text(), QString::fromUtf8("ÉLO")); // every letter upper-cased as typed
        // "ÉLO" finds ELOISE, which has no accent, as well as both spellings of Élodie, listed by
        // id 7, 6, 5.
        QCOMPARE(columnTexts(w, 1), QStringList({"ELOISE", "élodie", "ÉLODIE"}));
        w.searchBox->clear();
        // The other direction: plain letters typed, accented names found. The fourth letter drops
        // ELOISE.
        QTest::keyClicks(w.searchBox, "elod");
        QCOMPARE(columnTexts(w, 1), QStringList({"élodie", "ÉLODIE"}));
        // The names are read through their accent-free index, not row by row (a million customers
        // would take seconds a key).
        const QString plan = home.ctx.Data.planOf(w.sql());
        // The plan is asked for while "elod" is still in the box, because sql() is the statement
        // of the search in force.
        QVERIFY2(plan.contains(QStringLiteral("INDEX (INDEX_CLIENT_NOM_RECHERCHE)")), qPrintable(plan));

        // Past the 60 characters of a name: nothing is found, and nothing goes wrong.
        w.searchBox->clear();
        QTest::keyClicks(w.searchBox, QString(61, 'B'));
        // The box must keep all 61 letters. Were it to cut them to 60, the search past the
        // column's length would not be tried at all.
        QCOMPARE(w.searchBox->text().size(), 61);
        QCOMPARE(w.panelText(1), QStringLiteral("0 Client(s)"));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    // Arabic names in the same search: the short vowels and the tatweel are ignored in the name
    // and in what is typed; upper-casing leaves the Arabic letters as typed.
    void arabicNamesFoundWithoutTheirShortVowels()
    {
        FreshHome home;
        seed(home.ctx);
        // Without vowels and tatweel, customers 5, 6 and 9 begin with the same four letters.
        // Number 7 starts with another letter and number 8 is in Latin script; neither may be
        // found.
        for (const auto& [id, name] :
             {std::pair{5, "مُحَمَّد بن علي"}, {6, "محمد صالح"}, {7, "أحمد"}, {8, "MOHAMED"}, {9, "مـحـمد الأمين"}})
            home.ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER) "
                                  "VALUES (:ID, :N, 'RUE', 1)",
                                  {{"ID", id}, {"N", QString::fromUtf8(name)}});
        QVERIFY(home.ctx.CommitChanges());
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        // The plain name, a vowelled one that stops before its last letter, and one with a
        // tatweel: each must find the same three customers.
        for (const char* typed : {"محمد", "مُحَمَّ", "محـمد"}) {
            w.searchBox->clear();
            typeAnyText(w.searchBox, QString::fromUtf8(typed));
            // The marks are ignored for the comparison only; the box still shows what was typed.
            QCOMPARE(w.searchBox->text(), QString::fromUtf8(typed));
            QStringList found = columnTexts(w, 1);
            // Which names are found matters here, not their order. After the sort they follow
            // their second character's code: the letter, then the tatweel, then the vowel, which
            // is the order of the expected list.
            found.sort();
            QCOMPARE(found, QStringList({QString::fromUtf8("محمد صالح"), QString::fromUtf8("مـحـمد الأمين"),
                                         QString::fromUtf8("مُحَمَّد بن علي")}));
        }
    }

    // A customer's documents in Arabic: the language chosen in a real drop-down, the name and
    // address in Arabic typed right to left as they are, kept, read back, and journaled.
    void arabicNameAndDocumentLanguageKept()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString name = QString::fromUtf8("مُحَمَّد بن علي"), address = QString::fromUtf8("شارع الاستقلال، وهران");
        // Keys are sent to a widget that has the focus, so each Arabic field takes it before its
        // text is typed.
        auto type = [](QWidget* edit, const QString& text) {
            edit->setFocus();
            typeAnyText(edit, text);
        };
        // A failed check inside the handler leaves only the handler. This flag, set after the last
        // check, lets the test see that the handler got that far.
        bool filled = false;
        onNextDialog([&](QDialog* d) {
            auto* c = qobject_cast<FrmAjoutClient*>(d);
            QTest::keyClicks(c->Ednom, "hamdi");
            c->DBLwilaya->setKey(1);
            // Brings forward the page that holds the drop-down, since widgets on a hidden page
            // cannot be clicked or take the focus.
            c->pages->setCurrentWidget(c->CmbLangueDoc->parentWidget());
            chooseInList(c->CmbLangueDoc, QString::fromUtf8("Français et العربية"));
            type(c->EdNomAr, name);
            type(c->EdAdrAr, address);
            QCOMPARE(c->EdNomAr->text(), name); // not upper-cased, nothing lost
            QCOMPARE(c->EdNomAr->layoutDirection(), Qt::RightToLeft);
            filled = true;
            c->BtnSave->click();
        });
        w.addButton->click();
        QVERIFY(filled);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // The name was typed as "hamdi" and is looked up as HAMDI, so this also relies on the box
        // having upper-cased it.
        const fb::ResultSet row = home.ctx.Data.select(
            "SELECT ID_CLIENT, LANGUE_DOC, NOM_AR, ADRESSE_AR FROM CLIENT WHERE NOM_CLIENT = 'HAMDI'");
        QCOMPARE(row.rowCount(), 1);
        // The column holds the entry's code, not the label picked in the list.
        QCOMPARE(row.value(0, "LANGUE_DOC").toString(), QStringLiteral("FR+AR"));
        QCOMPARE(row.value(0, "NOM_AR").toString(), name);
        QCOMPARE(row.value(0, "ADRESSE_AR").toString(), address);
        journal::seal(home.ctx.Data);
        const fb::ResultSet journal =
            home.ctx.Data.select("SELECT CHANGEMENTS FROM JOURNAL WHERE TABLE_NOM = 'CLIENT' AND CLE = :K",
                                 {{"K", row.value(0, "ID_CLIENT")}});
        // One journal line is expected for the new customer's id, with the Arabic name in it
        // character for character, vowels included.
        QVERIFY(journal.rowCount() == 1 && journal.rows[0][0].toString().contains("NOM_AR = " + name));
        // Opened again: the choice and the Arabic as they were saved.
        QVERIFY(w.locate(row.value(0, "ID_CLIENT").toInt()));
        bool read = false;
        onNextDialog([&](QDialog* d) {
            auto* c = qobject_cast<FrmAjoutClient*>(d);
            // The comparisons go into a flag instead of QCOMPARE, because a failing QCOMPARE would
            // return before reject() and leave the dialog open, with the click below still
            // waiting.
            read = c->CmbLangueDoc->currentData().toString() == "FR+AR" && c->EdNomAr->text() == name &&
                   c->EdAdrAr->text() == address;
            c->reject();
        });
        w.updateButton->click();
        QVERIFY(read);

        // Opened while the database cannot be read: the Arabic fields are shown empty and greyed,
        // and the save that follows (the database back) leaves them as they were stored.
        const fb::ResultSet listed = w.model->result();
        const int at = w.currentRow();
        spy.shown.clear();
        {
            FrmAjoutClient c(home.ctx, &w, &w);
            // Detached just for prepareModify(), so its own read of the Arabic fields fails, then
            // attached again so that the save can work.
            home.ctx.Data.detach();
            c.prepareModify(listed, at);
            home.ctx.Data.attach(home.ctx.connectParams(home.dbPath()));
            QVERIFY(!spy.shown.empty()); // the failed read was said
            // Empty and disabled together tell a field that could not be read from one the user
            // has cleared, which is left enabled.
            QVERIFY(!c.EdNomAr->isEnabled() && c.EdNomAr->text().isEmpty());
            spy.shown.clear();
            c.BtnSave->click();
            QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        }
        const fb::ResultSet kept =
            home.ctx.Data.select("SELECT LANGUE_DOC, NOM_AR, ADRESSE_AR FROM CLIENT WHERE NOM_CLIENT = 'HAMDI'");
        QCOMPARE(kept.value(0, "LANGUE_DOC").toString(), QStringLiteral("FR+AR"));
        // Had the save written the empty boxes, the name and the address would come back blank
        // here.
        QCOMPARE(kept.value(0, "NOM_AR").toString(), name);
        QCOMPARE(kept.value(0, "ADRESSE_AR").toString(), address);
    }

    // Checks that a customer added to a list sorted by name lands at its sorted place and becomes
    // the current row.
    void newCustomerIsCurrentAfterAdd()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QHeaderView* header = w.grid->horizontalHeader();
        // Five pixels inside the name column's header is past its left edge, so the click sorts.
        // The sort also gives the test its point: in the default order the newest customer would
        // be row 0, no different from a selection that simply stayed on top.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(columnTexts(w, 1), QStringList({"BELKACEM", "BENALI", "BOUZID", "KACI"})); // by name
        onNextDialog([](QDialog* d) {
            auto* c = qobject_cast<FrmAjoutClient*>(d);
            QTest::keyClicks(c->Ednom, "bravo");
            c->DBLwilaya->setKey(1);
            c->BtnSave->click();
        });
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(columnTexts(w, 1), QStringList({"BELKACEM", "BENALI", "BOUZID", "BRAVO", "KACI"}));
        // BRAVO falls between BOUZID and KACI, at index 3.
        QCOMPARE(w.currentRow(), 3);
        QCOMPARE(w.current("NOM_CLIENT").toString(), QStringLiteral("BRAVO"));
    }

    // Checks that the same gestures choose a customer when the list is opened for a booking, and
    // open the customer for changes when it stands alone.
    void doubleClickPicksOrModifies()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        BookingCaller caller; // the reservation dialog, which opens the list to pick a customer
        QLineEdit* edId = caller.edId;
        QLabel* idClient = caller.idClient;
        QLineEdit* edNom = caller.edNom;
        // A double click; F2 or Entrée on the row; a few letters typed, then Entrée in the search box.
        enum Way { DoubleClick, F2, EnterOnRow, TypedThenEnter };
        for (const Way way : {DoubleClick, F2, EnterOnRow, TypedThenEnter}) {
            // Emptied at each pass, or the values left by the previous way would satisfy the
            // checks.
            caller.clear();
            // This list has the caller's dialog as parent and the booking title in T. The list
            // built after the loop has neither, and there a double click opens the customer
            // instead.
            FrmClient w(home.ctx, &caller.dialog);
            w.T->setText("Réservation");
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            if (way == TypedThenEnter) {
                w.grid->setFocus();
                // The letter must both move the focus and be kept: the box then holds "BOU" once
                // "OU" is added.
                QTest::keyClick(w.grid, Qt::Key_B); // a letter in the grid starts the search
                QVERIFY(w.searchBox->hasFocus());
                QTest::keyClicks(w.searchBox, "OU");
                // Enter picks the current row, so the test waits until the search has made BOUZID
                // current before pressing it.
                QTRY_COMPARE(w.current("NOM_CLIENT").toString(), QStringLiteral("BOUZID"));
                QTest::keyClick(w.searchBox, Qt::Key_Return);
            } else {
                QVERIFY(w.locate(2));
                if (way == F2)
                    QTest::keyClick(w.grid, Qt::Key_F2);
                else if (way == EnterOnRow)
                    QTest::keyClick(w.grid, Qt::Key_Return);
                else
                    doubleClickRow(w, w.currentRow());
            }
            QVERIFY(!w.isVisible());
            // Accepted, and not merely closed, is what tells the caller that a choice was made;
            // the three fields below must then hold customer 2.
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(edId->text(), QStringLiteral("2"));
            QCOMPARE(idClient->text(), QStringLiteral("2"));
            QCOMPARE(edNom->text(), QStringLiteral("BOUZID"));
        }

        FrmClient w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString opened;
        onNextDialog([&](QDialog* d) {
            opened = d->objectName() + "|" + d->windowTitle() + "|" + static_cast<FrmAjoutClient*>(d)->Ednom->text();
            d->reject();
        });
        // Row 0 is KACI, the highest id in the default order.
        doubleClickRow(w, 0);
        QCOMPARE(opened, QStringLiteral("FrmAjoutClient|Modifications Client|KACI"));
        // With no caller to answer, the list stays open behind the dialog.
        QVERIFY(w.isVisible());
    }

    // Checks that a customer with a contract is refused outright, with no question, and that any
    // other goes only after both questions get a yes.
    void deleteNeedsTwoYesAndNoContract()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QVERIFY(w.locate(4));
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList{"Suppression impossible pour le client : \nKACI"});
        QCOMPARE(customersNamed(home.ctx, "KACI"), 1);

        spy.clear();
        QVERIFY(w.locate(1));
        // Yes to the first question and no to the second: both are asked, and the row must still
        // be there.
        spy.answers = {true, false};
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList({"Etes-vous sûr de vouloir supprimer le client :\nBENALI ?",
                                           "Confirmez-vous la suppression \ndéfinitive du client :BENALI ?"}));
        QCOMPARE(customersNamed(home.ctx, "BENALI"), 1);
        // The row is made current again so that the second attempt does not depend on where the
        // refused one left the list.
        QVERIFY(w.locate(1));
        spy.answers = {true, true};
        w.deleteButton->click();
        QCOMPARE(customersNamed(home.ctx, "BENALI"), 0);
        QCOMPARE(w.panelText(1), QStringLiteral("3 Client(s)"));
    }

    // Checks that the printed list follows the search in force instead of reading every customer.
    void listingPrintsTheListAsItStands()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmClient w(home.ctx);
        w.show();
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        // "B" matches three of the four customers; KACI, left out on the screen, must be left out
        // on paper too.
        QTest::keyClicks(w.searchBox, "B");
        QCOMPARE(w.panelText(1), QStringLiteral("3 Client(s)"));
        QString status;
        const QString printed = printedThroughPreview([&] { w.ListingClients1->trigger(); }, &status);
        QCOMPARE(status, QStringLiteral("1 page"));
        QVERIFY2(printed.contains("Liste des clients") && printed.contains("BENALI") && printed.contains("BOUZID") &&
                     printed.contains("BELKACEM"),
                 qPrintable(printed));
        QVERIFY(!printed.contains("KACI"));
        // The total at the foot is that of the printed rows, 3, and not the 4 stored.
        QVERIFY(printed.trimmed().contains(QRegularExpression("3 Client\\(s\\)")));
        QVERIFY(printed.contains("Page:"));
    }

    // Walks one dialog through its checks in the order they are made. Each save stops at the first
    // fault, so every step mends the last one and brings out the next, with the messages cleared
    // in between to show that only one is said.
    void customerDialogChecks()
    {
        FreshHome home;
        seed(home.ctx);
        // The minimum age is stored before the dialog is built, so it is there whenever the dialog
        // reads it.
        home.ctx.Data.execute("UPDATE HOME SET AGE_MIN = 18");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        const int year = QDate::currentDate().year();

        FrmAjoutClient d(home.ctx);
        d.prepareAdd();
        d.show();
        QVERIFY(!d.BtnAdd->isEnabled()); // no drivers before the customer exists
        d.BtnSaveClick();
        QCOMPARE(spy.texts(), QStringList{"Saisir le nom du client SVP!"});
        spy.clear();
        // The blanks around the name are dropped on saving: the row is found further down as
        // 'HAMIDI'.
        d.Ednom->setText("  HAMIDI ");
        d.BtnSaveClick();
        QCOMPARE(spy.texts(), QStringList{"Choisir la ville du client SVP"});
        // A refusal turns to the page holding the field at fault, here General and below
        // Identification.
        QCOMPARE(d.pages->currentIndex(), int(FrmAjoutClient::General));
        d.DBLwilaya->setKey(1);

        spy.clear();
        // A year alone is no date unless "Présumé" is ticked.
        d.EdDateN->setText("1980");
        d.BtnSaveClick();
        QCOMPARE(spy.texts(), QStringList{"La date de naissance est incorrecte !\n" + formats::typedDateHint()});
        QCOMPARE(d.pages->currentIndex(), int(FrmAjoutClient::Identification));
        QVERIFY(d.isVisible());

        spy.clear();
        // 17 by the years whatever the current day, so the age question must come.
        d.EdDateN->setText(QString("15/12/%1").arg(year - 17));
        d.BtnSaveClick(); // too young: Non
        QCOMPARE(spy.texts(), QStringList{" Ce chauffeur n'atteint pas l'age minimum, Voulez vous continuer ? "});
        QVERIFY(d.isVisible());

        spy.clear();
        // The last day of the year 18 years back: the birthday is usually still to come, yet no
        // age question is asked.
        d.EdDateN->setText(QString("31/12/%1").arg(year - 18)); // old enough by the years
        // A document number with no kind of document is refused; this message shows that the birth
        // date has passed.
        d.EdNpiece->setText("123456");
        d.BtnSaveClick();
        QCOMPARE(spy.texts(), QStringList{"le champs pièce est manquant"});

        spy.clear();
        d.ComPiece->setEditText("CNI");
        d.EdDateP->setText(QDate::currentDate().addYears(-10).toString("dd/MM/yyyy")); // ten years ago today
        d.BtnSaveClick();
        QCOMPARE(spy.texts(), QStringList{"La date de la pièce est expirée !\nVoulez-vous tout de même continuer ?"});
        // Declining the question puts the focus on the date to correct.
        QCOMPARE(d.focusWidget(), d.EdDateP);

        spy.clear();
        d.EdDateP->setText("31/02/2020");
        d.BtnSaveClick();
        QCOMPARE(spy.texts(), QStringList{"La date de délivrance de la pièce est incorrecte !\n" + formats::typedDateHint()});

        spy.clear();
        d.EdDateP->setText(QDate::currentDate().addYears(-3).toString("dd/MM/yyyy"));
        d.BtnSaveClick();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        fb::ResultSet saved = home.ctx.Data.select("SELECT * FROM CLIENT WHERE NOM_CLIENT = 'HAMIDI'");
        QCOMPARE(saved.rowCount(), 1);
        // The seed left the generator at 4, so the first customer saved gets 5.
        QCOMPARE(saved.value(0, "ID_CLIENT").toInt(), 5);
        QCOMPARE(saved.value(0, "ID_USER").toInt(), home.ctx.rt.CurrentUserId);
        QCOMPARE(saved.value(0, "DATE_C_CLIENT").toDate(), QDate::currentDate());
        QCOMPARE(saved.value(0, "PIECE").toString(), QStringLiteral("CNI"));
        QCOMPARE(saved.value(0, "FAX_CLIENT").toString(), QString("")); // empty controls write empty text
    }

    // Checks the free text allowed for a presumed birth date and the question asked for a name
    // already taken.
    void presumedBirthAndHomonyms()
    {
        FreshHome home;
        seed(home.ctx);
        home.ctx.Data.execute("UPDATE HOME SET AGE_MIN = 18");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        {
            FrmAjoutClient d(home.ctx);
            d.prepareAdd();
            fillMandatory(d, "BENALI"); // an existing name
            d.EdDateN->setText("vers 1970");
            d.CheckBox1->setChecked(true); // presumed: any text, no age question
            // A single yes is enough: the name is the one question expected, since the presumed
            // date raises none in spite of AGE_MIN.
            spy.answers = {true};
            d.BtnSaveClick();
            QCOMPARE(spy.texts(), QStringList{"Ce nom de client existe déja!\nvoulez-vous continuer ?"});
            QCOMPARE(customersNamed(home.ctx, "BENALI"), 2);
        }
        // Opening it again ticks "Présumé" by itself; saving without renaming asks nothing.
        spy.clear();
        // The second BENALI got id 5 from the generator; the name alone would match two rows.
        fb::ResultSet rs = home.ctx.Data.select("SELECT * FROM CLIENT WHERE ID_CLIENT = 5");
        FrmAjoutClient d(home.ctx);
        d.prepareModify(rs, 0);
        QVERIFY(d.CheckBox1->isChecked());
        QCOMPARE(d.EdDateN->text(), QStringLiteral("vers 1970"));
        d.Edmob->setText("0666");
        d.BtnSaveClick();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // Read again, because rs still holds the row as it was before the save.
        rs = home.ctx.Data.select("SELECT MOB_CLIENT, DATE_M_CLIENT FROM CLIENT WHERE ID_CLIENT = 5");
        QCOMPARE(rs.value(0, "MOB_CLIENT").toString(), QStringLiteral("0666"));
        QCOMPARE(rs.value(0, "DATE_M_CLIENT").toDate(), QDate::currentDate());
    }

    // Checks that a text too long for its column gives one readable error and loses nothing typed.
    void overLongTextIsRefusedInFrench()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmAjoutClient d(home.ctx);
        d.prepareAdd();
        d.show();
        fillMandatory(d, "ZERROUKI");
        // setText() cuts a text to the box's own limit, so that limit is raised to let 31
        // characters through to the column.
        d.EdRc->setMaxLength(100);
        d.EdRc->setText(QString(31, '7')); // past the 30 characters of the column
        d.BtnSaveClick();
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(spy.shown[0].kind, messages::Kind::Error);
        QVERIFY2(spy.shown[0].text.startsWith(
                     "Un texte est trop long : 30 caractères au plus sont permis, 31 ont été saisis."),
                 qPrintable(spy.shown[0].text));
        QVERIFY(d.isVisible());
        QCOMPARE(d.EdRc->text(), QString(31, '7')); // what was typed is kept
        // The refused save must leave no half-written customer behind.
        QCOMPARE(customersNamed(home.ctx, "ZERROUKI"), 0);
    }

    // Checks that a town created from inside the customer dialog joins the drop-down without being
    // picked for the user.
    void townAddedOnTheFly()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmAjoutClient d(home.ctx);
        d.prepareAdd();
        d.show();
        onNextDialog([](QDialog* town) {
            auto* t = qobject_cast<FrmAjoutWilaya*>(town);
            QCOMPARE(t->windowTitle(), QStringLiteral("Ajouter une Ville"));
            t->EdLibelle->setText("TLEMCEN");
            t->BtnSave->click();
        });
        d.BtnAjoutVille->click();
        // Two seeded towns and the new one.
        QCOMPARE(d.DBLwilaya->count(), 3);
        QVERIFY(d.DBLwilaya->findText("TLEMCEN") >= 0);
        // -1 is the key when no town is chosen, the state in which saving asks for the town.
        QCOMPARE(d.DBLwilaya->key(), qint64(-1)); // shown, not chosen
    }

    // Adds, renames and deletes a driver from an existing customer's dialog.
    void driversOfACustomer()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        fb::ResultSet rs = home.ctx.Data.select("SELECT * FROM CLIENT WHERE ID_CLIENT = 1");
        FrmAjoutClient d(home.ctx);
        d.prepareModify(rs, 0);
        d.show();
        d.pages->setCurrentIndex(FrmAjoutClient::Drivers);
        // An existing customer already has an id for drivers to refer to, so the button is
        // enabled, unlike in a dialog opened to add.
        QVERIFY(d.BtnAdd->isEnabled());
        QCOMPARE(d.QChauffeur->rowCount(), 0);

        onNextDialog([&](QDialog* dlg) {
            auto* c = qobject_cast<FrmAjoutChauffeur*>(dlg);
            QCOMPARE(c->windowTitle(), QStringLiteral("Nouveau Chauffeur"));
            c->EdNom->setText("SAID");
            c->EdDateN->setText("1975");
            c->BtnSave->click();
            QCOMPARE(spy.texts(), QStringList{"La date de naissance du chauffeur est incorrecte !\n" + formats::typedDateHint()});
            // The same "1975" passes once it is marked as presumed, which brings the save to its
            // next check, the licence date.
            c->CheckBox1->setChecked(true);
            c->EdDateP->setText("12/13/2020");
            c->BtnSave->click();
            // The first message is still in the list, since the spy is not cleared inside the
            // handler; only the last one is compared.
            QCOMPARE(spy.texts().last(), "La date de délivrance du Permis est incorrecte !\n" + formats::typedDateHint());
            c->EdDateP->clear(); // no licence date is accepted
            c->BtnSave->click();
        });
        d.BtnAdd->click();
        QCOMPARE(d.QChauffeur->rowCount(), 1);
        QCOMPARE(d.QChauffeur->index(0, 1).data().toString(), QStringLiteral("SAID"));

        onNextDialog([&](QDialog* dlg) {
            auto* c = qobject_cast<FrmAjoutChauffeur*>(dlg);
            QCOMPARE(c->windowTitle(), QStringLiteral("Modifications Chauffeur"));
            QVERIFY(c->CheckBox1->isChecked()); // "1975" is no date: presumed again
            c->EdNom->setText("SAID MOHAMED");
            c->BtnSave->click();
        });
        d.Btnupdate->click();
        QCOMPARE(d.QChauffeur->index(0, 1).data().toString(), QStringLiteral("SAID MOHAMED"));
        fb::ResultSet drivers = home.ctx.Data.select("SELECT * FROM CHAUFFEUR");
        QCOMPARE(drivers.rowCount(), 1);
        // The driver is tied to the customer the dialog was opened on, and there is still one row:
        // the change updated it and did not add another.
        QCOMPARE(drivers.value(0, "ID_CLIENT").toInt(), 1);
        QCOMPARE(drivers.value(0, "DATE_NAIS").toString(), QStringLiteral("1975"));
        saveScreenshot(d, "client-chauffeurs");

        spy.clear();
        spy.answers = {true};
        d.BtnDelete->click();
        QCOMPARE(spy.texts(), QStringList{"Etes-vous sûr de vouloir supprimer le chauffeur:\nSAID MOHAMED ?"});
        QCOMPARE(d.QChauffeur->rowCount(), 0);
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM CHAUFFEUR").rows[0][0].toInt(), 0);
        for (int page : {0, 1, 3}) {
            d.pages->setCurrentIndex(page);
            saveScreenshot(d, QString("client-onglet-%1").arg(page));
        }
    }

    // The keyboard: each dialog opens with the focus on its first field, and Tab follows the
    // screen ("Présumé" right after the birth date it qualifies, the buttons last).
    void dialogsFollowTheScreen()
    {
        // No seed is needed, as nothing is saved here.
        FreshHome home;
        MessageSpy spy;
        {
            FrmAjoutClient d(home.ctx);
            d.prepareAdd();
            d.show();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // The tab bar may hold the focus for a moment after the dialog opens, so the test
            // waits until it has moved on.
            QTRY_VERIFY(QApplication::focusWidget() != d.pages->tabBar());
            // The title comes first on the screen, then the name.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.ComStatut));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Ednom));
            QTest::keyClicks(QApplication::focusWidget(), "kaci"); // no key typed is lost
            QCOMPARE(d.Ednom->text(), QStringLiteral("KACI"));
        }
        FrmAjoutChauffeur d(home.ctx, 1, {});
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.EdNom));
        QStringList visited;
        for (int i = 0; i < 9; ++i) {
            QWidget* focus = QApplication::focusWidget();
            // Tab could leave no widget focused; stopping here avoids reading a name through a
            // null pointer.
            QVERIFY(focus);
            visited << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The names are gathered first and compared as one list, so the whole order is checked at
        // once. CheckBox1 stands right after EdDateN, and the two buttons close the round.
        QCOMPARE(visited, (QStringList{"EdNom", "EdDateN", "CheckBox1", "EdLieuN", "EdPermis", "EdDateP", "EdLieuP",
                                       "BtnCancel", "BtnSave"}));
    }
};

// Supplies main() with a QApplication. The generated moc file is included below it because a
// Q_OBJECT class defined in a .cpp needs its meta-object code in the same source.
QTEST_MAIN(TstCustomers)
#include "tst_customers.moc"
