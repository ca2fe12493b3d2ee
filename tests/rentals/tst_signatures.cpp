// Signatures at the counter: the signing window under the mouse and a pen, what a signature holds
// (a clerk cannot change a signed contract, the manager's change voids its signature and asks for
// a new one), and the printed code read back from the PDF by zbar and verified, true then false.
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include "core/Journal.h"
#include "platform/report/Pages.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/SignaturePad.h"
#include "rentals/ContractDocuments.h"
#include "rentals/Contracts.h"
#include "rentals/FrmAjoutLocation.h"
#include "rentals/FrmLocation.h"
#include "rentals/FrmSignature.h"
#include "rentals/Signatures.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabletEvent>
#include <QToolButton>
#include <QtTest>

namespace {

// The seed's first contract signed by the customer, as the signing window stores it.
signatures::Signature signFirst(AppContext& ctx)
{
    const signatures::Signature s =
        signatures::sign(ctx.Data, signatures::Kind::Contract, 1, ctx.rt.CurrentYear, "0.1,0.5,0.5 0.9,0.5,0.5\n",
                         QByteArray("png"), {1, QStringLiteral("MANAGER"), QStringLiteral("poste-1")});
    ctx.Data.commit();
    return s;
}

// The contract printed with its conditions, to a PDF in `dir`.
QString printedContract(AppContext& ctx, const QTemporaryDir& dir)
{
    const ContractPrint p = readContractPrintOf(ctx, 1, false);
    std::unique_ptr<report::Report> r = FrmRptContrat(p, "03/01/2027", "N°  0001");
    report::PageGenerator gen(*r);
    gen.runToEnd();
    const QString pdf = dir.filePath("contrat.pdf");
    return report::writePdf(gen.pages(), r->layout, pdf, r->title) ? pdf : QString();
}

// What zbar reads on the PDF's first page (pdftoppm draws it at 200 dpi).
QString scanned(const QString& pdf)
{
    QProcess draw;
    draw.start("pdftoppm", {"-r", "200", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, pdf + "-page"});
    if (!draw.waitForFinished(60000) || draw.exitCode() != 0) return {};
    QProcess zbar;
    zbar.start("zbarimg", {"-q", "--raw", pdf + "-page.png"});
    if (!zbar.waitForFinished(60000)) return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TstSignatures : public QObject {
    Q_OBJECT
private slots:
    // The customer signs with the mouse, then with a pen that presses: both strokes kept with the
    // pen's pressure; "Effacer" starts again; "Valider" stores the signature of the contract as it
    // stands, with its hash, strokes, picture, clerk and time, and the journal keeps it.
    void signingWindowTakesMouseAndPen()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        AppContext& ctx = home.ctx;
        ctx.rt.CurrentUser = "CAISSIER1";
        ctx.rt.CurrentUserId = 2;
        FrmSignature w(ctx, signatures::Kind::Contract, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.windowTitle().contains("Contrat n° 0001"));
        QVERIFY2(w.EdContenu->toPlainText().contains("Tarif : 2 500.00 DA par jour"),
                 qPrintable(w.EdContenu->toPlainText()));
        SignaturePad* pad = w.PadSignature;
        QVERIFY(!w.BtnValider->isEnabled());

        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(40, 120));
        for (int x = 60; x <= 300; x += 20)
            QTest::mouseMove(pad, QPoint(x, 120 + (x % 40)));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(320, 110));
        QCOMPARE(pad->strokes().size(), 1);
        QVERIFY(pad->strokes()[0].size() > 10);
        QVERIFY(w.BtnValider->isEnabled());
        w.BtnEffacer->click();
        QVERIFY(pad->isEmpty());
        QVERIFY(!w.BtnValider->isEnabled());

        // A pen tablet's stroke, pressing harder as it goes.
        const QPointingDevice* pen = QPointingDevice::primaryPointingDevice();
        auto tablet = [&](QEvent::Type type, QPointF at, qreal pressure) {
            QTabletEvent e(type, pen, at, pad->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, {},
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
            QApplication::sendEvent(pad, &e);
            QVERIFY(e.isAccepted());
        };
        tablet(QEvent::TabletPress, {100, 60}, 0.2);
        for (int i = 1; i <= 10; ++i)
            tablet(QEvent::TabletMove, {100.0 + i * 30, 60.0 + i * 8}, 0.2 + i * 0.07);
        tablet(QEvent::TabletRelease, {420, 150}, 0.9);
        QCOMPARE(pad->strokes().size(), 1);
        QCOMPARE(pad->strokes()[0].first().pressure, 0.2);
        QVERIFY(qAbs(pad->strokes()[0].last().pressure - 0.9) < 1e-9);
        QVERIFY(w.BtnValider->isEnabled());
        QTest::keyClick(pad, Qt::Key_Return); // Enter validates, never clears
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.signedAs());

        const fb::ResultSet row = ctx.Data.select("SELECT EMPREINTE, TRAITS, IMAGE, UTILISATEUR, ETAT, CONTENU FROM "
                                                  "SIGNATURE WHERE ID_LOCATION = 1 AND DOCUMENT = 'CONTRAT'");
        QCOMPARE(row.rowCount(), 1);
        const QString content = signatures::content(ctx.Data, signatures::Kind::Contract, 1);
        QCOMPARE(row.value(0, "EMPREINTE").toString().trimmed(), signatures::hashOf(content));
        QCOMPARE(row.value(0, "CONTENU").toString(), content);
        QVERIFY(row.value(0, "TRAITS").toBytes().startsWith("0.1667,0.3000,0.200 "));
        QVERIFY(QImage::fromData(row.value(0, "IMAGE").toBytes()).width() == 600);
        QCOMPARE(row.value(0, "UTILISATEUR").toString(), QStringLiteral("CAISSIER1"));
        QCOMPARE(row.value(0, "ETAT").toString(), QStringLiteral("V"));
        journal::seal(ctx.Data);
        QCOMPARE(ctx.Data.select("SELECT COUNT(*) FROM JOURNAL WHERE TABLE_NOM = 'SIGNATURE'").rows[0][0].toInt(), 1);
    }

    // A signed contract: a clerk's dialog leaves what the signature covers disabled, and the rule
    // refuses a clerk's change (nothing written); the manager changes the tariff through the
    // dialog, the signature is voided and a new one is asked; the reprint says so.
    void signedContractIsTheManagersToChange()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        AppContext& ctx = home.ctx;
        signFirst(ctx);
        MessageSpy spy;
        FrmLocation list(ctx);
        list.show();
        QTRY_VERIFY(list.model->rowCount() > 0);
        QVERIFY(list.locate(1));

        ctx.rt.CurrentUser = "CAISSIER1";
        ctx.EditMode = "U";
        {
            FrmAjoutLocation c(ctx, &list, &list);
            c.prepareModify(list.model->result(), list.currentRow());
            c.show();
            QVERIFY(!c.PbTarif->isEnabled());
            QVERIFY(!c.btnLook->isEnabled());
            QVERIFY(!c.DTPDR->isEnabled());
            QVERIFY(c.PbKmRetour->isEnabled()); // the return is still the clerk's
            QVERIFY(c.LSigne->isVisible());
            QVERIFY2(c.LSigne->text().contains("seul MANAGER"), qPrintable(c.LSigne->text()));
        }
        contracts::Contract changed;
        {
            const fb::ResultSet r = ctx.Data.select("SELECT ID_CLIENT, ID_VEHICULE, DATE_DEPART, DATE_RETOUR, "
                                                    "NBRE_JOUR, TARIF, NO_LOCATION, DATE_LOCATION, KM_DEPART, "
                                                    "KM_ARRIVEE FROM LOCATION WHERE ID_LOCATION = 1");
            changed.id = 1;
            changed.number = r.value(0, "NO_LOCATION").toString();
            changed.date = r.value(0, "DATE_LOCATION").toDate();
            changed.customer = r.value(0, "ID_CLIENT").toInt();
            changed.vehicle = r.value(0, "ID_VEHICULE").toInt();
            changed.departure = r.value(0, "DATE_DEPART").toDate();
            changed.returnDate = r.value(0, "DATE_RETOUR").toDate();
            changed.days = r.value(0, "NBRE_JOUR").toMoney();
            changed.tariff = Money::fromInt(1);
            changed.kmDeparture = r.value(0, "KM_DEPART").toMoney();
            changed.kmReturn = r.value(0, "KM_ARRIVEE").toMoney();
            changed.returned = true;
        }
        try {
            contracts::save(ctx.Data, changed);
            QFAIL("a clerk's change of a signed contract was saved");
        } catch (const fb::FbError& e) {
            QVERIFY2(e.text().contains("seul MANAGER"), qPrintable(e.text()));
        }
        ctx.Data.rollback();
        QVERIFY(ctx.Data.select("SELECT TARIF FROM LOCATION WHERE ID_LOCATION = 1").rows[0][0].toMoney() !=
                Money::fromInt(1));

        ctx.rt.CurrentUser = "MANAGER";
        {
            FrmAjoutLocation c(ctx, &list, &list);
            c.prepareModify(list.model->result(), list.currentRow());
            c.show();
            QVERIFY(c.PbTarif->isEnabled());
            QVERIFY(c.LSigne->text().contains("annule la signature"));
            c.PbTarif->setFocus();
            c.PbTarif->selectAll();
            QTest::keyClicks(c.PbTarif, "3100");
            QTest::keyClick(c.PbTarif, Qt::Key_Tab);
            spy.answers = {false}; // not signed again now
            c.BitBtn4->click();
            QVERIFY2(c.result() == QDialog::Accepted, qPrintable(spy.texts().join(" | ")));
        }
        QVERIFY2(spy.texts().contains("Le contrat a été modifié après sa signature : la signature du client est "
                                      "annulée.\nFaire signer le contrat maintenant ?"),
                 qPrintable(spy.texts().join(" | ")));
        const std::optional<signatures::Signature> s = signatures::latest(ctx.Data, signatures::Kind::Contract, 1);
        QVERIFY(s && !s->valid);
        QCOMPARE(s->voidedBy, QStringLiteral("MANAGER"));
        const signatures::Marks marks = signatures::marksOf(ctx.Data, 1);
        QVERIFY(marks.contract && marks.contract->modified);
        QTemporaryDir dir;
        const QString pdf = printedContract(ctx, dir);
        QVERIFY(!pdf.isEmpty());
        // (the bold face prints "fi" as one ligature)
        const QString printed = pdfText(pdf).normalized(QString::NormalizationForm_KC);
        QVERIFY2(printed.contains("Document modifié après signature"), qPrintable(printed.right(300)));
        // Once modified, the clerk may open it freely again: nothing valid is signed.
        ctx.rt.CurrentUser = "CAISSIER1";
        FrmAjoutLocation again(ctx, &list, &list);
        again.prepareModify(list.model->result(), list.currentRow());
        QVERIFY(again.PbTarif->isEnabled());
    }

    // The printed contract's QR code, read by zbar from the PDF's picture: its number and hash;
    // "Vérifier un document" says it is conform, then, after a change made outside the program's
    // dialog, that it was modified after its signature.
    void printedCodeVerified()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        AppContext& ctx = home.ctx;
        const signatures::Signature s = signFirst(ctx);
        QTemporaryDir dir;
        const QString pdf = printedContract(ctx, dir);
        QVERIFY(!pdf.isEmpty());
        const QString text = pdfText(pdf).normalized(QString::NormalizationForm_KC);
        QVERIFY2(text.contains("Signé le "), qPrintable(text));
        QVERIFY(!text.contains("Document modifié après signature"));
        const QString code = scanned(pdf);
        QCOMPARE(code, QStringLiteral("ROULIX|CONTRAT|%1|0001|%2").arg(ctx.rt.CurrentYear, s.hash));

        FrmVerifierDocument w(ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.EdCode->setFocus();
        QTest::keyClicks(w.EdCode, code); // a scanner types the code
        QTest::keyClick(w.EdCode, Qt::Key_Return);
        QVERIFY(w.conform());
        QVERIFY2(w.LResultat->text().startsWith("Document conforme : Contrat n° 0001"),
                 qPrintable(w.LResultat->text()));

        // A dinar more, written outside the program's dialog.
        QCOMPARE(ctx.Data.execute("UPDATE LOCATION SET TARIF = TARIF + 1 WHERE ID_LOCATION = 1"), qint64(1));
        ctx.Data.commit();
        w.BtnVerifier->click();
        QVERIFY(!w.conform());
        QVERIFY2(w.LResultat->text().startsWith("Document modifié après signature"), qPrintable(w.LResultat->text()));

        // Codes that are not ours, or of another year.
        for (const auto& [typed, said] :
             {std::pair{QStringLiteral("ROULIX|CONTRAT|2027|0001|x'; DROP TABLE LOCATION"),
                        QStringLiteral("n'est pas celui d'un document signé")},
              std::pair{QStringLiteral("ROULIX|CONTRAT|1999|0001|") + s.hash, QStringLiteral("exercice 1999")},
              std::pair{QStringLiteral("ROULIX|CONTRAT|%1|0002|%2").arg(ctx.rt.CurrentYear, s.hash),
                        QStringLiteral("n'a pas été signé ainsi")}}) {
            const signatures::Verdict v = signatures::verify(ctx.Data, ctx.rt.CurrentYear, typed);
            QVERIFY(!v.conform);
            QVERIFY2(v.text.contains(said), qPrintable(v.text));
        }
    }
};

QTEST_MAIN(TstSignatures)
#include "tst_signatures.moc"
