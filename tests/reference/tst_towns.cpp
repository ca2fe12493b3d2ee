/*
 * Drives the town list and its add/modify dialog through real key presses and mouse clicks,
 * against a new database per test. Towns are inserted directly, the list window is opened on them,
 * and the results are read back from the grid, the status panel, the recorded messages and the
 * table itself. A dialog opened by a click or a key is handled by a callback that has to be
 * registered with onNextDialog before that click or key. The last two tests cover the saved
 * geometry of a resizable list and the opening of the town list from the main window.
 */
#include "core/FrmAccueil.h"
#include "reference/FrmAjoutWilaya.h"
#include "reference/FrmWilaya.h"
#include "reference/Register.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

// Inserts a town under a fixed key and moves the generator to that key, so the next town added
// through the dialog gets id + 1. Towns therefore have to be added in ascending key order, or the
// generator would go back to a key below one in use.
void addTown(AppContext& ctx, int id, const QString& name)
{
    ctx.Data.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (:ID, :N)", {{"ID", id}, {"N", name}});
    ctx.Data.execute("SET GENERATOR GENERATOR_ID_WILAYA TO " + QString::number(id));
    QVERIFY(ctx.CommitChanges());
}

// Clicks five pixels inside the left edge of a column title. The click goes to the header's
// viewport, the child widget that receives the mouse events of a scroll area, and the section
// position is relative to that viewport.
void clickTitle(ListWindow& w, int section)
{
    QHeaderView* h = w.grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, 5));
}

// Types into a town dialog and ends it with a key (Enter saves, Escape cancels).
void fillTownDialog(const QString& text, Qt::Key key)
{
    // The callback runs after this function has returned, when the dialog opens, so the text and
    // the key are captured by value.
    onNextDialog([text, key](QDialog* d) {
        auto* dialog = qobject_cast<FrmAjoutWilaya*>(d);
        QVERIFY(dialog);
        dialog->EdLibelle->selectAll();
        QTest::keyClicks(dialog->EdLibelle, text);
        QTest::keyClick(dialog->EdLibelle, key);
        if (dialog->isVisible()) dialog->reject(); // refused: leave it
    });
}

} // namespace

class TstTowns : public QObject {
    Q_OBJECT
private slots:
    // Follows one list through an empty table, searches and title sorts. Without a sort the list
    // shows the highest key first, so town 5 leads until a title is clicked.
    void emptyListSearchAndSort()
    {
        FreshHome home;
        MessageSpy spy;
        {
            // This window lives in its own block, so it is gone before the towns are inserted and
            // the second window starts from the filled table.
            FrmWilaya w(home.ctx);
            w.show();
            QCOMPARE(w.windowTitle(), QStringLiteral("Listing de villes"));
            QCOMPARE(w.panelText(1), QStringLiteral("0 Ville(s)"));
            QCOMPARE(w.searchBox->text(), QStringLiteral("Rechercher une Ville..."));
        }
        addTown(home.ctx, 1, "ORAN");
        addTown(home.ctx, 2, "ALGER");
        addTown(home.ctx, 3, "ANNABA");
        addTown(home.ctx, 4, "O'HARA%");
        addTown(home.ctx, 5, "aïn témouchent"); // typed by an older release in lower case

        FrmWilaya w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.panelText(1), QStringLiteral("5 Ville(s)"));
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("aïn témouchent")); // newest key first
        QTest::keyClick(w.grid, Qt::Key_Escape);                               // no special meaning in a list window
        QTest::keyClick(w.grid, Qt::Key_Return);
        QVERIFY(w.isVisible());

        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        QVERIFY(w.searchBox->text().isEmpty());
        // Typed letters are shown in capitals and match the beginning of the name: AN finds ANNABA
        // but not ORAN, which merely contains it.
        QTest::keyClicks(w.searchBox, "an");
        QCOMPARE(w.searchBox->text(), QStringLiteral("AN"));
        QCOMPARE(columnTexts(w, 1), QStringList{"ANNABA"});
        QCOMPARE(w.panelText(1), QStringLiteral("1 Ville(s)"));
        w.searchBox->clear();
        // insert() puts the accented text in directly, without simulating key presses as keyClicks
        // does.
        w.searchBox->insert(QStringLiteral("aï"));
        QCOMPARE(columnTexts(w, 1), QStringList{"aïn témouchent"}); // found by its lower case
        w.searchBox->clear();
        QTest::keyClicks(w.searchBox, "O'H");
        QCOMPARE(columnTexts(w, 1), QStringList{"O'HARA%"});
        w.searchBox->clear();
        // O'HARA% ends with a percent sign but does not begin with one, so nothing is found. Taken
        // as a LIKE wildcard, the sign would have matched all five towns.
        QTest::keyClicks(w.searchBox, "%");
        QCOMPARE(w.panelText(1), QStringLiteral("0 Ville(s)")); // a percent sign is itself
        w.searchBox->clear();
        QCOMPARE(w.panelText(1), QStringLiteral("5 Ville(s)"));
        w.grid->setFocus(); // leaving the empty box puts the placeholder back, the list stays
        QCOMPARE(w.searchBox->text(), QStringLiteral("Rechercher une Ville..."));
        QCOMPARE(w.panelText(1), QStringLiteral("5 Ville(s)"));

        // Three clicks on the same title give ascending, descending, ascending. The lower-case
        // name sorts after the capitals, so ascending runs ALGER, ANNABA, O'HARA%, ORAN, aïn
        // témouchent, and descending starts with the last of these.
        clickTitle(w, 1);
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("ALGER"));
        clickTitle(w, 1);
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("aïn témouchent"));
        clickTitle(w, 1);
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("ALGER"));
        clickTitle(w, 0); // by key, ascending
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("ORAN"));
        QCOMPARE(w.panelText(1), QStringLiteral("5 Ville(s)"));
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("aïn témouchent")); // the search brings the base order back
        QVERIFY(spy.shown.empty());

        w.grid->selectRow(1);
        saveScreenshot(w, "villes");
        onNextDialog([](QDialog* d) {
            saveScreenshot(*d, "ville-modifier");
            d->reject();
        });
        w.updateButton->click();
    }

    // The two towns leave the generator at 2. The steps build on one another: the town added here
    // shifts the rows selected later, and the rename decides which row the other connection
    // deletes.
    void addModifyAndDuplicates()
    {
        FreshHome home;
        addTown(home.ctx, 1, "ORAN");
        addTown(home.ctx, 2, "ALGER");
        MessageSpy spy;
        FrmWilaya w(home.ctx);
        w.show();

        fillTownDialog("oran", Qt::Key_Return); // exists: refused, the dialog stays
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList{"Cette ville existe déja!"});
        QCOMPARE(w.panelText(1), QStringLiteral("2 Ville(s)"));

        spy.clear();
        // The field is left empty. The message appears and the dialog stays open, so the helper
        // rejects it for the click to return.
        fillTownDialog("", Qt::Key_Return);
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList{"Saisir le libelle ville SVP!"});

        spy.clear();
        fillTownDialog("tlemcen", Qt::Key_Escape); // Escape cancels
        w.addButton->click();
        QCOMPARE(w.panelText(1), QStringLiteral("2 Ville(s)"));

        fillTownDialog("  tlemcen ", Qt::Key_Return); // Enter saves, trimmed and upper-cased
        w.addButton->click();
        QVERIFY(spy.shown.empty());
        QCOMPARE(w.panelText(1), QStringLiteral("3 Ville(s)"));
        QCOMPARE(columnTexts(w, 1).first(), QStringLiteral("TLEMCEN"));
        // Key 3 follows directly on the generator's 2, so the refused and the cancelled attempts
        // before it used up no key.
        QCOMPARE(w.current("ID_WILAYA").toInt(), 3);

        // Modify without renaming: no uniqueness question.
        w.grid->selectRow(2); // ORAN
        onNextDialog([](QDialog* d) {
            auto* dialog = qobject_cast<FrmAjoutWilaya*>(d);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Modifier une Ville"));
            QCOMPARE(dialog->EdLibelle->text(), QStringLiteral("ORAN"));
            dialog->BtnSave->click();
        });
        w.updateButton->click();
        QVERIFY(spy.shown.empty());

        // Renamed to an existing name: refused; to a new one: saved and still current.
        w.grid->selectRow(2);
        // The rows now run TLEMCEN, ALGER, ORAN, newest key first, so row 2 is ORAN with key 1. It
        // has to be selected again before the second attempt so that the rename surely applies to
        // it.
        fillTownDialog("ALGER", Qt::Key_Return);
        w.updateButton->click();
        QCOMPARE(spy.texts(), QStringList{"Cette ville existe déja!"});
        w.grid->selectRow(2);
        fillTownDialog("WAHRAN", Qt::Key_Return);
        w.updateButton->click();
        QCOMPARE(w.current("WILAYA").toString(), QStringLiteral("WAHRAN"));
        QCOMPARE(w.current("ID_WILAYA").toInt(), 1);
        // No ORAN is left and the key is still 1, so the rename changed the existing record and
        // did not insert a second one.
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM WILAYA WHERE WILAYA = 'ORAN'").rows[0][0].toInt(), 0);

        // Another workstation deletes the town meanwhile: the change is not claimed saved.
        {
            // A second connection to the same database file plays the other workstation. It has to
            // commit for its deletion to be seen outside its own transaction, while the open list
            // still shows WAHRAN.
            fb::Database other;
            other.attach(home.ctx.connectParams(home.dbPath()));
            other.execute("DELETE FROM WILAYA WHERE ID_WILAYA = 1");
            other.commit();
        }
        spy.clear();
        bool stayedOpen = false;
        // fillTownDialog would also reject a refused dialog, but without telling whether it had
        // stayed open. This callback notes that before the reject, because the state can no longer
        // be read once the click has returned.
        onNextDialog([&stayedOpen](QDialog* d) {
            auto* dialog = qobject_cast<FrmAjoutWilaya*>(d);
            dialog->EdLibelle->selectAll();
            QTest::keyClicks(dialog->EdLibelle, "ORAN");
            QTest::keyClick(dialog->EdLibelle, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            dialog->reject();
        });
        w.updateButton->click();
        QVERIFY(stayedOpen);
        QCOMPARE(spy.texts(), QStringList{"Cet enregistrement n'existe plus : il a été supprimé sur un autre poste. "
                                          "Rien n'a été enregistré."});
        // ALGER and TLEMCEN remain: the failed save neither brought the deleted town back nor left
        // a transaction open.
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM WILAYA").rows[0][0].toInt(), 2);
        QVERIFY(!home.ctx.Data.inTransaction());
    }

    // Customer 1 lives in ORAN, which blocks its deletion before any question is asked. ANNABA has
    // no customer, so its deletion depends on the answer given to the question.
    void deleteChecksCustomers()
    {
        FreshHome home;
        addTown(home.ctx, 1, "ORAN");
        addTown(home.ctx, 2, "ANNABA");
        home.ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_USER, ID_WILAYA) "
                              "VALUES (1, 'BENALI', 'RUE 1', 1, 1)");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmWilaya w(home.ctx);
        w.show();
        QVERIFY(w.locate(1));
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList{"Suppression impossible pour la ville : \nORAN"});
        QCOMPARE(w.panelText(1), QStringLiteral("2 Ville(s)"));

        spy.clear();
        QVERIFY(w.locate(2));
        // The prepared answer has to be set before the click, since the question is asked and
        // answered while click() runs. A refusal leaves both towns in the list.
        spy.answers = {false};
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList{"Etes-vous sûr de vouloir supprimer la ville :\nANNABA ?"});
        QCOMPARE(w.panelText(1), QStringLiteral("2 Ville(s)"));
        QVERIFY(w.locate(2));
        spy.answers = {true};
        w.deleteButton->click();
        QCOMPARE(w.panelText(1), QStringLiteral("1 Ville(s)"));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM WILAYA").rows[0][0].toInt(), 1);

        // An empty list: modify and delete do nothing.
        home.ctx.Data.execute("DELETE FROM CLIENT");
        home.ctx.Data.execute("DELETE FROM WILAYA");
        QVERIFY(home.ctx.CommitChanges());
        // The rows were deleted directly in the database, so the open window is made to read the
        // table again before its buttons are tried on an empty list.
        w.refresh();
        spy.clear();
        w.deleteButton->click();
        w.updateButton->click();
        QVERIFY(spy.shown.empty());
    }

    // The list's keys, pressed on the real window: Insert and Ctrl+N add, F2 modifies, Delete deletes with
    // its question (but deletes a letter in the search box), a letter typed in the list searches
    // with it, Ctrl+F goes to the search box; Enter and Escape keep no meaning of their own.
    void listKeys()
    {
        FreshHome home;
        addTown(home.ctx, 1, "ORAN");
        addTown(home.ctx, 2, "ANNABA");
        MessageSpy spy;
        FrmWilaya w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.grid->setFocus();

        // The callback counts the dialogs opened and expected grows by one per shortcut, so a key
        // that opens no dialog is caught in its own round.
        int added = 0, expected = 0;
        for (const QKeySequence& key : {QKeySequence(QKeySequence::New), QKeySequence(Qt::Key_Insert)}) {
            onNextDialog([&](QDialog* d) {
                QVERIFY(qobject_cast<FrmAjoutWilaya*>(d));
                ++added;
                d->reject();
            });
            w.activateWindow(); // back from the dialog
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keySequence(w.grid, key);
            QCOMPARE(added, ++expected);
        }

        QVERIFY(w.locate(2));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grid->setFocus();
        // The deletion is declined, so ANNABA is still the current row for the F2 check below.
        spy.answers = {false};
        QTest::keyClick(w.grid, Qt::Key_Delete);
        QCOMPARE(spy.texts(), QStringList{"Etes-vous sûr de vouloir supprimer la ville :\nANNABA ?"});

        // F2 modifies the current row.
        QString modified;
        onNextDialog([&](QDialog* d) {
            // The title and the name are joined with a bar, and section('|', 1) returns what
            // follows the first bar, here the name ANNABA.
            modified = d->windowTitle() + "|" + static_cast<FrmAjoutWilaya*>(d)->EdLibelle->text();
            d->reject();
        });
        QTest::keyClick(w.grid, Qt::Key_F2);
        QCOMPARE(modified.section('|', 1), QStringLiteral("ANNABA"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grid->setFocus();

        QTest::keyClick(w.grid, Qt::Key_Return);
        QTest::keyClick(w.grid, Qt::Key_Escape);
        QVERIFY(w.isVisible());

        // The first letter is typed in the grid and must reach the search box together with the
        // focus. The rest goes to whichever widget has the focus, as it would for a user, and the
        // three letters add up to ORA, which leaves ORAN alone.
        QTest::keyClick(w.grid, 'o');
        QVERIFY(w.searchBox->hasFocus()); // the next letters go where the focus now is
        QTest::keyClicks(QApplication::focusWidget(), "ra");
        QCOMPARE(w.searchBox->text(), QStringLiteral("ORA"));
        QCOMPARE(w.panelText(1), QStringLiteral("1 Ville(s)"));
        spy.clear();
        // Starting from ORA, End and Backspace leave OR, then Home and Delete leave R. The Delete
        // key is thus used up by the box and does not reach the list, which would ask its
        // question.
        QTest::keyClick(w.searchBox, Qt::Key_End);
        QTest::keyClick(w.searchBox, Qt::Key_Backspace);
        QTest::keyClick(w.searchBox, Qt::Key_Home);
        QTest::keyClick(w.searchBox, Qt::Key_Delete); // the box's own Delete: no question
        QCOMPARE(w.searchBox->text(), QStringLiteral("R"));
        QVERIFY(spy.shown.empty());

        w.grid->setFocus();
        // Ctrl+F also selects the text already in the box, so the next letter typed replaces it.
        QTest::keySequence(w.grid, QKeySequence::Find);
        QVERIFY(w.searchBox->hasFocus());
        QCOMPARE(w.searchBox->selectedText(), QStringLiteral("R"));
    }

    void resizableWindowKeepsItsGeometry()
    {
        // A resizable list over the towns, as the larger lists are.
        class Resizable : public ListWindow {
        public:
            // config() is static because it is called to build the argument of the base
            // constructor, before this object exists.
            explicit Resizable(AppContext& ctx) : ListWindow(ctx, config()) {}
            static ListConfig config()
            {
                ListConfig c;
                // The name is also the section of the settings under which the geometry is stored,
                // as the readInt call below shows.
                c.name = "FrmTiers";
                c.caption = "Essai";
                c.designSize = QSize(500, 400);
                c.baseSql = "SELECT * FROM WILAYA ORDER BY ID_WILAYA";
                c.keyField = "ID_WILAYA";
                c.columns = {{"ID_WILAYA", "Code", 50}, {"WILAYA", "Libellé", 100}};
                c.resizable = true;
                c.stretchField = "WILAYA";
                return c;
            }

        protected:
            std::unique_ptr<QDialog> createDialog(bool) override { return nullptr; }
        };
        FreshHome home;
        {
            Resizable w(home.ctx);
            w.show();
            w.setGeometry(60, 70, 640, 480);
            // The stretched column takes what the others leave: 640 - 70 - 50 = 520. At a window
            // width of 200 the same sum gives 80, and the column stops at 150.
            QCOMPARE(w.grid->columnWidth(1), 640 - 70 - 50);
            w.resize(200, 300);
            QCOMPARE(w.grid->columnWidth(1), 150); // never narrower
            // The larger geometry is set again before closing, because the last one in force is
            // what the second window must come back with.
            w.setGeometry(60, 70, 640, 480);
            w.close();
        }
        IniFile& ini = home.ctx.settings();
        ini.reload();
        QCOMPARE(ini.readInt("FrmTiers", "Width", 0), 640);
        Resizable again(home.ctx);
        again.show();
        QCOMPARE(again.geometry(), QRect(60, 70, 640, 480));
    }

    // Goes the way a user does: log in, choose the menu entry, get the list. The reference windows
    // are registered before the main window is built.
    void openedFromTheMainWindow()
    {
        registerReferenceWindows();
        QTemporaryDir dir;
        // The database is prepared in the directory and detached again, so the main window opens
        // it over a connection of its own.
        startIn(dir.path())->Data.detach();
        MessageSpy spy;
        FrmAccueil main(dir.path() + "/");
        main.show();
        QVERIFY(logInAsManager(main));
        QString opened;
        onNextDialog([&](QDialog* d) {
            // The name is noted inside the callback, while the dialog surely exists, and the
            // reject then lets trigger() return.
            opened = d->objectName();
            d->reject();
        });
        main.Wilaya1->trigger();
        QCOMPARE(opened, QStringLiteral("FrmWilaya"));
    }
};

QTEST_MAIN(TstTowns)
#include "tst_towns.moc"
