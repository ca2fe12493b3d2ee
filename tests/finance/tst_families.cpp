/*
 * Plays a user at the expense family list and its entry dialog, then checks captions, messages and
 * stored rows. The entry dialog runs modally inside the click that opens it, so its script is
 * queued with onNextModal before the click. MessageSpy records the message boxes and supplies the
 * answers to questions. Its record is cleared between steps, because texts() would otherwise still
 * hold the messages of earlier ones.
 */
#include "finance/FrmAjoutFamilleDepense.h"
#include "finance/FrmFamilleDepense.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Types a designation into the next family dialog and saves; a refused save leaves it, cancelled.
void saveFamily(const QString& text)
{
    // The text is captured by value because the script runs later, inside the button click, when
    // saveFamily has already returned.
    onNextModal<FrmAjoutFamilleDepense>([text](FrmAjoutFamilleDepense* d) {
        // Selecting everything makes the first key replace the old designation on a rename. An
        // empty text sends no key at all, so saveFamily("") tests an empty field only in a dialog
        // that opens blank.
        d->EdLibelle->selectAll();
        QTest::keyClicks(d->EdLibelle, text);
        d->BtnSave->click();
        // A refused save keeps the dialog open. Without the reject its modal loop would go on and
        // the click that opened it would not return.
        if (d->isVisible()) d->reject();
    });
}

int families(AppContext& ctx)
{
    return int(ctx.Data.select("SELECT COUNT(*) FROM FAMILLEDEPENSE").rows[0][0].toInt());
}

} // namespace

// QtTest runs the private slots in order of declaration. Each one builds its own FreshHome and
// window, so neither relies on rows left by the other.
class TstFamilies : public QObject {
    Q_OBJECT
private slots:
    void addRenameAndRefuse()
    {
        FreshHome home;
        MessageSpy spy;
        FrmFamilleDepense w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Famille de dépenses"));
        QCOMPARE(w.panelText(0), QStringLiteral("0 Famille dépense(s)"));
        w.updateButton->click(); // an empty list: nothing opens
        w.deleteButton->click();
        QVERIFY(spy.shown.empty());

        // The blanks around the word are deliberate: the column must show "Carburant", trimmed.
        saveFamily("  Carburant ");
        w.addButton->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        saveFamily("Loyer");
        w.addButton->click();
        QCOMPARE(columnTexts(w, 1), QStringList({"Carburant", "Loyer"}));
        QCOMPARE(w.current("DESIGN").toString(), QStringLiteral("Loyer")); // the new family is current
        QCOMPARE(w.panelText(0), QStringLiteral("2 Famille Dépense(s)"));  // as the add writes it

        saveFamily("Carburant"); // exists
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList{"Cette famille de dépense existe déja!"});
        spy.clear();
        // One family, whatever the case (and the accents): never split in two.
        for (const char* spelling : {"CARBURANT", "carburant"}) {
            saveFamily(QString::fromUtf8(spelling));
            w.addButton->click();
            QCOMPARE(spy.texts(), QStringList{"Cette famille de dépense existe déja!"});
            spy.clear();
        }
        saveFamily("");
        w.addButton->click();
        QCOMPARE(spy.texts(), QStringList{"Saisir une désignation SVP!"});
        spy.clear();

        // Renamed to itself: saved; to another family's designation: refused.
        w.grid->selectRow(columnTexts(w, 1).indexOf("Loyer"));
        // A script of its own, since saveFamily would overwrite the prefilled text that is checked
        // here. Saving without typing shows that the duplicate check does not count the family
        // being renamed.
        onNextModal<FrmAjoutFamilleDepense>([](FrmAjoutFamilleDepense* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modifier une Famille dépense"));
            QCOMPARE(d->EdLibelle->text(), QStringLiteral("Loyer"));
            d->BtnSave->click();
        });
        w.updateButton->click();
        QVERIFY(spy.shown.empty());
        QCOMPARE(w.panelText(0), QStringLiteral("2 Famille dépense(s)"));
        // The row is looked up by its text, so the test does not depend on where the previous save
        // left the selection.
        w.grid->selectRow(columnTexts(w, 1).indexOf("Loyer"));
        saveFamily("Carburant");
        w.updateButton->click();
        QCOMPARE(spy.texts(), QStringList{"Cette famille de dépense existe déja!"});
        QCOMPARE(families(home.ctx), 2);

        // 61 characters cannot be typed: the column holds 60.
        spy.clear();
        // 61 keys are sent and the field drops the last one. The longest designation is then this
        // one with 60 characters, against 9 for "Carburant", and the save goes through without a
        // message.
        saveFamily(QString(61, 'X'));
        w.addButton->click();
        QCOMPARE(home.ctx.Data.select("SELECT MAX(CHAR_LENGTH(DESIGN)) FROM FAMILLEDEPENSE").rows[0][0].toInt(), 60);
        QVERIFY(spy.shown.empty());
    }

    void familyInUseIsKept()
    {
        FreshHome home;
        home.ctx.Data.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'CARBURANT')");
        home.ctx.Data.execute("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (2, 'LOYER')");
        // One expense on family 1 puts CARBURANT in use, while LOYER stays free to be deleted.
        home.ctx.Data.execute("INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, MONTANT, ID_USER) "
                              "VALUES (1, 1, 1, 1500, 1)");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmFamilleDepense w(home.ctx);
        w.show();
        w.grid->selectRow(0);
        w.deleteButton->click();
        // The refusal is the only message: a family in use is turned down before any confirmation
        // is asked.
        QCOMPARE(spy.texts(), QStringList{"Suppression impossible la famille de dépense : \nCARBURANT"});
        QCOMPARE(w.panelText(0), QStringLiteral("2 Famille dépense(s)"));
        spy.clear();
        w.grid->selectRow(1);
        // The answer must be set before the click, as the question is asked and answered inside
        // it. False declines, so both rows remain.
        spy.answers = {false};
        w.deleteButton->click();
        QCOMPARE(spy.texts(), QStringList{"Etes-vous sûr de vouloir supprimer la famille de dépense :\nLOYER ?"});
        QCOMPARE(families(home.ctx), 2);
        w.grid->selectRow(1);
        spy.answers = {true};
        w.deleteButton->click();
        QCOMPARE(families(home.ctx), 1);
        QCOMPARE(w.panelText(0), QStringLiteral("1 Famille dépense(s)"));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc include
// follows because a Q_OBJECT class declared in a .cpp file needs its generated code in the same
// unit.
QTEST_MAIN(TstFamilies)
#include "tst_families.moc"
