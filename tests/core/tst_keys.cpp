#include "finance/FrmAjoutDepense.h"
#include "finance/FrmDepense.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FrmAjoutVehicule.h"
#include "reference/FrmVehicule.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmAjoutReservation.h"
#include "rentals/FrmLocation.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// The counter's dialogs without the mouse: Insert in their list opens them on their first field,
// Tab goes through them as they read on the screen (a column of fields before the next one), and
// Ctrl+S saves from any field.
class TstKeys : public QObject {
    Q_OBJECT

    // The fields Tab visits from the focus, by object name, until it comes back or `steps` ends.
    static QStringList tabWalk(int steps)
    {
        QStringList visited;
        for (int i = 0; i < steps; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) break;
            QWidget* named = focus;
            while (named && named->objectName().isEmpty()) named = named->parentWidget();
            visited << (named ? named->objectName() : QStringLiteral("?"));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return visited;
    }

    // Insert pressed in the list `List` opens `Dialog` with the focus in it; Tab is pressed `steps`
    // times from there; `then` runs on the dialog before it is cancelled.
    template <class List, class Dialog>
    static QStringList walkFromList(AppContext& ctx, int steps, std::function<void(Dialog*)> then = {})
    {
        QStringList walked;
        List w(ctx);
        w.show();
        if (!QTest::qWaitForWindowActive(&w)) return {"(list not shown)"};
        bool opened = false;
        onNextModal<Dialog>([&](Dialog* d) {
            opened = true;
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == d);
            walked = tabWalk(steps);
            if (then) then(d);
            d->reject();
        });
        QTest::keyClick(&w, Qt::Key_Insert);
        if (!opened) return {"(dialog not opened)"};
        return walked;
    }

    static void seed(AppContext& ctx)
    {
        auto& db = ctx.Data;
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) "
                   "VALUES (1, 'DUPONT', 'RUE DES OLIVIERS', 1, 1)");
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, KM_AUTORISE, "
                   "PRIX_KMP, CACHER) VALUES (1, 'RENAULT', 'CLIO', '01234-119-16', 12000, 2500, 250, 10, 0)");
        QVERIFY(ctx.CommitChanges());
    }

    // F2 on the list's first row opens `Dialog` on it; `then` runs on the dialog, which is
    // cancelled afterwards if still open. False when it did not open.
    template <class List, class Dialog> static bool modifyFirstRow(AppContext& ctx, std::function<void(Dialog*)> then)
    {
        List w(ctx);
        w.show();
        if (!QTest::qWaitForWindowActive(&w)) return false;
        w.grid->selectRow(0);
        bool opened = false;
        onNextModal<Dialog>([&](Dialog* d) {
            opened = true;
            // Keys go where a clerk's would: the dialog holds the focus.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == d);
            then(d);
            if (d->isVisible()) d->reject();
        });
        QTest::keyClick(w.grid, Qt::Key_F2);
        return opened;
    }

    // A number field entered from the keyboard, typed into, then Ctrl+S: the field is read first,
    // as the mouse on "Enregistrer" does. What is no number stops the save on its message.
    static void typeAndSave(NumEdit* field, const QString& text)
    {
        field->setFocus(Qt::TabFocusReason); // entered with Tab: its text selected
        QTest::keyClicks(field, text);
        QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_S));
    }

private slots:
    void aSaveFromTheKeyboardReadsTheFieldFirst()
    {
        FreshHome home;
        seed(home.ctx);
        auto& db = home.ctx.Data;
        db.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'CARBURANT')");
        db.execute("INSERT INTO TIERS (ID_TIERS, NOM_T, DATE_C, ID_USER) VALUES (1, 'NAFTAL', CURRENT_DATE, 1)");
        db.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, "
                   "MODE_PAY, ID_USER) VALUES (1, 1, 1, CURRENT_DATE, 'PLEIN', 1500, 'Espèce', 1)");
        QVERIFY(home.ctx.CommitChanges());
        home.ctx.rt.CurrentUserId = 1;
        MessageSpy spy;
        auto money = [&](const char* sql) { return db.select(sql).rows[0][0].toMoney(); };

        QVERIFY((modifyFirstRow<FrmVehicule, FrmAjoutVehicule>(home.ctx, [&](FrmAjoutVehicule* d) {
            typeAndSave(d->PBTarif, "4800x");
            QCOMPARE(spy.texts().size(), 1);
            QVERIFY2(spy.texts().first().startsWith(QString::fromUtf8("« 4800x » n'est pas un nombre")),
                     qPrintable(spy.texts().first()));
            QVERIFY(d->isVisible());
            QCOMPARE(QApplication::focusWidget(), d->PBTarif);
            spy.clear();
            typeAndSave(d->PBTarif, "4800"); // the refused text was selected: typed over
            QVERIFY2(!d->isVisible(), qPrintable(spy.texts().join(" | ")));
        })));
        QCOMPARE(money("SELECT TARIF FROM VEHICULE WHERE ID_VEHICULE = 1"), Money::fromInt(4800));

        spy.clear();
        QVERIFY((modifyFirstRow<FrmDepense, FrmAjoutDepense>(home.ctx, [&](FrmAjoutDepense* d) {
            typeAndSave(d->PBNumMontant, "35,x");
            QCOMPARE(spy.texts().size(), 1);
            QVERIFY(d->isVisible());
            spy.clear();
            typeAndSave(d->PBNumMontant, "3500");
            QVERIFY2(!d->isVisible(), qPrintable(spy.texts().join(" | ")));
        })));
        QCOMPARE(money("SELECT MONTANT FROM DEPENSE WHERE ID_DEPENSE = 1"), Money::fromInt(3500));
    }

    void tabFollowsTheScreen()
    {
        FreshHome home;
        seed(home.ctx);
        home.ctx.rt.CurrentUserId = 1;
        MessageSpy spy;
        bool saveTried = false;
        const QStringList vehicle = walkFromList<FrmVehicule, FrmAjoutVehicule>(home.ctx, 16);
        const QStringList expense = walkFromList<FrmDepense, FrmAjoutDepense>(home.ctx, 12, [&](FrmAjoutDepense* d) {
            // Ctrl+S saves from any field.
            connect(d->BitBtn2, &QPushButton::clicked, d, [&] { saveTried = true; });
            QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_S));
            QVERIFY(saveTried);
        });
        const QStringList contract = walkFromList<FrmLocation, FrmAjoutLocation>(home.ctx, 27);
        // A column of fields before the one beside it; the buttons last.
        QCOMPARE(vehicle, (QStringList{"EdMarque", "EdModel", "EdMatricule", "EdChassis", "PbAnnee", "PBPuissance",
                                       "CmbEnergie", "PbReservoir", "CmbType", "PBTarif", "PBKM", "PbKMPlus",
                                       "SpeedButton1", "SpeedButton2", "BitBtn2", "BitBtn3"}));
        QCOMPARE(expense, (QStringList{"DTP", "btnLook", "DBLFamille", "SpeedButton1", "DBLVehicule", "CmbMod",
                                       "EdNature", "PBNumMontant", "Edbanque", "EdCheque", "BitBtn3", "BitBtn2"}));
        QVERIFY(saveTried);
        // The contract starts on its days (its own choice); a date then its time, row by row.
        QCOMPARE(contract,
                 (QStringList{"PbJour",         "PbSuppliment", "PBTva",          "PbCaution",    "CmbMode",
                              "ChRegler",       "ChRestituer",  "BitBtn4",        "BitBtn3",      "EdNo",
                              "DTPDate",        "btnLook",      "BtnReservation", "BtnWhatsApp",  "btnClients",
                              "BtnDisponibles", "DTPDD",        "DTPHD",          "DTPDR",        "DTPHR",
                              "PbKmDepart",     "PbKmAutorise", "PbKmRetour",     "PbPrixKmPlus", "PbMontantKmPlus",
                              "PbTarif",        "PbJour"}));
    }
};

QTEST_MAIN(TstKeys)
#include "tst_keys.moc"
