/*
 * Checks the guide built into the program from three sides. A table pins the page each window name
 * leads to, a walk over the Markdown resources follows their links and pictures, and a real dialog
 * receives F1. The object name joins them: pageFor turns it into a file name, which must exist
 * under :/guide and be what the browser shows.
 */
#include "core/Guide.h"

#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

class TstGuide : public QObject {
    Q_OBJECT
private slots:
    void pageForEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");
        QTest::newRow("contracts") << "FrmAjoutLocation" << "journee.md";
        QTest::newRow("expenses") << "FrmDepense" << "depenses.md";
        QTest::newRow("restore") << "FrmRestaurer" << "sauvegardes.md";
        QTest::newRow("connection") << "FrmConnexion" << "postes.md";
        QTest::newRow("users") << "FrmUtilisateur" << "utilisateurs.md";
        QTest::newRow("free vehicles") << "FrmDisponibles"
                                       << "journee.md";
        QTest::newRow("history") << "FrmHistorique"
                                 << "journee.md";
        QTest::newRow("condition sheets") << "FrmEtatVehicule"
                                          << "journee.md";
        QTest::newRow("driver") << "FrmAjoutChauffeur"
                                << "journee.md";
        QTest::newRow("pro-forma") << "FrmAjoutProforma"
                                   << "proformas.md";
        QTest::newRow("main window") << "FrmAccueil" << "index.md";
        // An empty name matches no window and must fall back to the index rather than to an empty
        // page name.
        QTest::newRow("unknown") << "" << "index.md";
    }
    void pageForEachWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, page);
        QCOMPARE(guide::pageFor(window), page);
    }

    // Every page the program knows, every link between pages and every picture is in the guide
    // built into the program.
    void everyPageLinkAndPictureIsThere()
    {
        const QStringList pages = QDir(":/guide").entryList({"*.md"});
        QVERIFY(pages.contains("index.md"));
        for (const char* window : {"FrmClient", "FrmDepense", "FrmProforma", "FrmRestaurer", "FrmParametre",
                                   "FrmUtilisateur", "FrmConnexion", "frmSql"})
            QVERIFY2(pages.contains(guide::pageFor(window)), window);
        // Group 1 stops at the "#", so "](postes.md#x)" gives postes.md. A link to an anchor in
        // the same page, "](#x)", does not match at all.
        static const QRegularExpression target("\\]\\(([^)#]+)(#[^)]*)?\\)");
        int pictures = 0;
        for (const QString& page : pages) {
            QFile f(":/guide/" + page);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            QVERIFY2(text.startsWith("# "), qPrintable(page));
            for (auto it = target.globalMatch(text); it.hasNext();) {
                const QString link = it.next().captured(1);
                if (link.startsWith("http")) continue;
                QVERIFY2(QFile::exists(":/guide/" + link), qPrintable(page + " → " + link));
                if (link.endsWith(".png")) ++pictures;
            }
        }
        // Without this floor, a pattern that matched nothing would let the loop pass unnoticed. A
        // picture used twice counts twice.
        QVERIFY(pictures >= 5);
    }

    // F1 in a window opens the guide over it, at that window's page, even when it is modal.
    void helpKeyOpensThePageOfTheWindow()
    {
        guide::installHelpKey();
        QDialog list;
        list.setObjectName("FrmLocation");
        list.setModal(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::keyClick(&list, Qt::Key_F1);
        // The search covers only the dialog's descendants: the guide must be a child of the modal
        // window, since modality blocks input to windows outside its own family.
        auto* shown = list.findChild<FrmGuide*>();
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->Browser->source().toString(), QStringLiteral("journee.md"));
        QVERIFY(shown->Browser->toPlainText().startsWith("Une journée au comptoir"));
        shown->close();
    }
};

// Creates the application object before the slots run, which QDialog needs.
QTEST_MAIN(TstGuide)
#include "tst_guide.moc"
