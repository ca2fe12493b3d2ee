/*
 * Tests the settings window and the about window by driving their widgets as a user would, then
 * checking what was stored. The settings tests save through the window's own button, then read the
 * result back outside it: from the database, the running context, the settings file or a second
 * start over the same folder. A message spy stands beside them, so an unexpected message fails the
 * test and an expected refusal is compared by count or wording. Windows live in inner blocks, so
 * one is destroyed before the next is built on the data it saved.
 */
#include "admin/FrmApropos.h"
#include "admin/FrmParametre.h"
#include "finance/Receipts.h"
#include "platform/IniFile.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/NumEdit.h"
#include "support/Dialogs.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QSpinBox>
#include <QTimeEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Replaces the field's content through key events rather than a setter, so the widget's own
// parsing runs; Return ends the entry as a user would.
void type(NumEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

class TstProfile : public QObject {
    Q_OBJECT
private slots:
    // The stages build on one another: the logo saved by the first window is what the second shows
    // and keeps, and the third erases.
    void profileLogoAndThresholds()
    {
        // Declared before the windows, so it is destroyed after them; they work on its context.
        FreshHome home;
        MessageSpy spy;
        {
            // A fresh database: NOM_PHOTO 'LOGO' and no bytes: no logo, no error.
            FrmParametre w(home.ctx);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.hasLogo());
            QVERIFY(spy.shown.empty());

            // A PNG picture inserted; a file that is no picture refused.
            QTemporaryDir dir;
            // The second name ends in .png although text is written to it, so the refusal has to
            // come from the content, not from the extension.
            const QString png = dir.filePath("logo.png"), text = dir.filePath("notes.png");
            QImage img(30, 20, QImage::Format_RGB32);
            img.fill(Qt::blue);
            QVERIFY(img.save(png));
            QFile t(text);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("pas une image");
            t.close();
            // The hook answers in place of the file chooser, which would otherwise wait for a
            // user.
            choosers::setHook([&](choosers::Kind, const QString&) { return text; });
            w.SpeedButton2->click();
            QCOMPARE(spy.shown.size(), size_t(1));
            spy.clear();
            // A file over the size cap: said too large, with the limit.
            const QString big = dir.filePath("grand.png");
            QFile b(big);
            // Growing the file by resize is enough to pass the cap without writing a picture: 17 *
            // 1024 * 1024 bytes is the 17.0 Mo of the message, against a limit of 16.
            QVERIFY(b.open(QIODevice::WriteOnly) && b.resize(17 * 1024 * 1024));
            b.close();
            choosers::setHook([&](choosers::Kind, const QString&) { return big; });
            w.SpeedButton2->click();
            QCOMPARE(spy.texts(),
                     QStringList{"Cette image est trop grande (17.0 Mo) : un logo ne dépasse pas 16 Mo."});
            spy.clear();
            QVERIFY(!w.hasLogo());
            choosers::setHook([&](choosers::Kind, const QString&) { return png; });
            w.SpeedButton2->click();
            // The hooks capture this block's paths by reference, so the last one is removed before
            // those paths go out of scope.
            choosers::setHook({});
            QVERIFY(w.hasLogo() && !w.Image1->pixmap().isNull());

            w.EdEts->clear();
            QTest::keyClicks(w.EdEts, "AUTO LOCATION DU PORT");
            QTest::keyClicks(w.EdArt, "12345678901234567890"); // 15 characters at most here
            QCOMPARE(w.EdArt->text().size(), 15);
            w.PageControl1->setCurrentIndex(1);
            // Typed with a space between the thousands; the stored value is expected as 7500.
            type(w.PbKmVidange, "7 500");
            type(w.PbAge, "21");
            w.edPath->setText("/tmp/roulix-sauvegardes/");
            w.BitBtn2->click();
            QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
            // A successful save closes the window, whereas the refused one at the end of this test
            // leaves it open.
            QVERIFY(!w.isVisible());
        }
        // Saved: the profile read again everywhere, the folder in the settings file.
        QCOMPARE(home.ctx.homeValue("NOM").toString(), QStringLiteral("AUTO LOCATION DU PORT"));
        QCOMPARE(home.ctx.homeValue("ALERT_VIDANGE").toMoney().wholePart(), 7500);
        QCOMPARE(home.ctx.homeValue("AGE_MIN").toInt(), 21);
        QCOMPARE(home.ctx.homeValue("NOM_PHOTO").toString(), QStringLiteral("logo.png"));
        QVERIFY(!QImage::fromData(home.ctx.homeValue("LOGO").toBytes()).isNull());
        QCOMPARE(home.ctx.rt.Sauvegarde, QStringLiteral("/tmp/roulix-sauvegardes/"));
        QCOMPARE(IniFile(home.home() + "Paramètres.INI").readString("Param", "Sauvegarde"),
                 QStringLiteral("/tmp/roulix-sauvegardes/"));

        // A stored name that would climb out of the program folder never becomes a file.
        home.ctx.Data.execute("UPDATE HOME SET NOM_PHOTO = '../Paramètres.INI'");
        QVERIFY(home.ctx.CommitChanges());
        // Listed after the name is changed and before the window opens, so a difference later can
        // only come from showing or saving the profile.
        const QStringList before = QDir(home.home()).entryList();
        {
            FrmParametre w(home.ctx);
            w.show();
            QVERIFY(w.hasLogo() && !w.Image1->pixmap().isNull());
            // Saved untouched, the logo stays; erased, it goes.
            w.BitBtn2->click();
        }
        QVERIFY(!home.ctx.homeValue("LOGO").isNull());
        QCOMPARE(QDir(home.home()).entryList(), before);
        // The folder listing would not reveal a file written one level up, so that place is
        // checked separately.
        QVERIFY(!QFile::exists(home.home() + "../Paramètres.INI"));
        {
            FrmParametre w(home.ctx);
            // This window is not shown: click() also works on a hidden button, as long as it is
            // enabled.
            w.SpeedButton1->click();
            w.BitBtn2->click();
        }
        QVERIFY(home.ctx.homeValue("LOGO").isNull());
        QVERIFY(spy.shown.empty());

        // No profile row: said, nothing claimed saved, the window stays open.
        home.ctx.Data.execute("DELETE FROM HOME");
        QVERIFY(home.ctx.CommitChanges());
        FrmParametre w(home.ctx);
        w.show();
        w.BitBtn2->click();
        // The spy was empty just before this stage, so the one message comes from this save.
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY(spy.texts().first().contains("rien n'a été enregistré"));
        QVERIFY(w.isVisible());
    }

    // The stamp duty's scale in its tab: today's rule shown; a new band with its date saved with
    // the profile; a row that does not read is named and nothing is saved.
    void theStampScaleIsTypedInTheSettings()
    {
        FreshHome home;
        MessageSpy spy;
        {
            FrmParametre w(home.ctx);
            w.show();
            QCOMPARE(w.GrdTimbre->rowCount(), 4);
            QCOMPARE(w.GrdTimbre->item(1, 1)->text(), QStringLiteral("300.00"));
            w.BtnAjoutTranche->click();
            // Rows count from zero: after the four existing ones, the added row is number 4 and is
            // already selected.
            QCOMPARE(w.GrdTimbre->currentRow(), 4);
            const QStringList typed{"01/03/2027", "0", "Non", "0.5", "10"};
            for (int c = 0; c < 5; ++c)
                w.GrdTimbre->setItem(4, c, new QTableWidgetItem(typed[c]));
            w.BitBtn2->click();
            QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        }
        const auto scales = receipts::readScales(home.ctx.Data);
        // Five rows give two scales: rows are grouped by their date, and the new date stands alone
        // after the existing scale.
        QCOMPARE(scales.size(), size_t(2));
        QCOMPARE(scales[1].effective, QDate(2027, 3, 1));
        // The day after the new scale takes effect. At 0.5 %, 100 would give only 0.50, so the
        // expected 10 is the amount typed in the last column.
        QCOMPARE(receipts::stampDuty(scales, QDate(2027, 3, 2), Money::fromInt(100)), Money::fromInt(10));
        {
            FrmParametre w(home.ctx);
            w.show();
            QCOMPARE(w.GrdTimbre->rowCount(), 5);
            // A valid change made beside the bad row, to show that one unreadable row holds back
            // the whole save, the name included.
            w.EdEts->setText(QStringLiteral("AUTRE NOM"));
            w.GrdTimbre->item(4, 3)->setText(QStringLiteral("cent"));
            w.BitBtn2->click();
            // The message counts lines from one, so grid row 4 is "ligne 5".
            QCOMPARE(spy.texts(), QStringList{"Barème du timbre, ligne 5 : le taux est un pourcentage de 0 à 100."});
            QVERIFY(w.isVisible());
        }
        QVERIFY(home.ctx.homeValue("NOM").toString() != QStringLiteral("AUTRE NOM")); // nothing saved
        QCOMPARE(receipts::readScales(home.ctx.Data)[1].bands[0].rate, *Money::parse("0.5"));
    }

    // The daily backup's settings are this workstation's: kept in its settings file, read at start.
    void dailyBackupSettingsAreKept()
    {
        FreshHome home;
        MessageSpy spy;
        {
            FrmParametre w(home.ctx);
            w.show();
            QVERIFY(!w.ChkSauvegardeJour->isChecked()); // none until asked for
            // The time can be set only once the box is ticked, hence the click before setTime
            // below.
            QVERIFY(!w.EdHeureSauvegarde->isEnabled());
            QCOMPARE(w.SpJoursGardes->value(), 14);
            QTest::mouseClick(w.ChkSauvegardeJour, Qt::LeftButton);
            QVERIFY(w.EdHeureSauvegarde->isEnabled());
            w.EdHeureSauvegarde->setTime(QTime(18, 30));
            // Differs from the 14 shown at first, so reading 30 back proves it was stored.
            w.SpJoursGardes->setValue(30);
            w.edCopie->setText("/media/cle/");
            w.BitBtn2->click();
        }
        // A second context started on the same folder: the values must come from what was written,
        // not from the first context's memory.
        auto again = startIn(home.home());
        QCOMPARE(again->rt.SauvegardeHeure, QTime(18, 30));
        QCOMPARE(again->rt.SauvegardeJours, 30);
        QCOMPARE(again->rt.SauvegardeCopie, QStringLiteral("/media/cle/"));
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
    }

    void aboutShowsTheBuildsVersion()
    {
        QTemporaryDir logDir;
        // Started before the window is built, since its label names the running log's file; the
        // label must keep that path after the log stops.
        QVERIFY(applog::start(logDir.path()));
        FrmApropos about;
        applog::stop();
        about.show();
        QCOMPARE(about.LVersion->text(), QStringLiteral("2.0.0.1"));
        QCOMPARE(about.LJournal->text(), "Journal : " + logDir.path() + "/roulix.log"); // where support looks
        // Armed before the click, because a modal notice holds the click until it is closed; the
        // handler reads the text, then closes it.
        onNextModal<FrmAvertissement>([](FrmAvertissement* notice) {
            QVERIFY(notice->findChild<QPlainTextEdit*>()->toPlainText().contains("droits d'auteur"));
            notice->Button1->click();
        });
        about.spSkinButtonEx1->click();
    }
};

// Supplies main() and runs the private slots in their order of declaration; the moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstProfile)
#include "tst_profile.moc"
