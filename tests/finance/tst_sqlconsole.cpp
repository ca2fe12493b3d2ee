#include "finance/frmSql.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Desktop.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

void type(frmSql& w, const QString& sql)
{
    w.Memo1->selectAll();
    QTest::keyClicks(w.Memo1, sql);
}

int ageMin(AppContext& ctx)
{
    return int(ctx.Data.select("SELECT AGE_MIN FROM HOME").rows[0][0].toInt());
}

} // namespace

class TstSqlConsole : public QObject {
    Q_OBJECT
private slots:
    void runsWhatIsTyped()
    {
        FreshHome home;
        MessageSpy spy;
        frmSql w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QWidget* b : std::initializer_list<QWidget*>{w.btnOpen, w.btnExec, w.btnSqlProc, w.btnPrior, w.btnNext})
            QVERIFY(!b->isEnabled());
        QTest::keyClicks(w.Memo1, "   ");
        QVERIFY(!w.btnOpen->isEnabled() && !w.Ouvrir1->isEnabled());

        // An UPDATE through Open: refused before it runs. Through Exec: run and committed.
        type(w, "UPDATE HOME SET AGE_MIN = 33");
        QVERIFY(w.btnOpen->isEnabled() && w.btnExec->isEnabled() && w.btnSqlProc->isEnabled());
        w.btnOpen->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY(spy.texts().first().contains("ne renvoie pas de lignes"));
        spy.clear();
        QVERIFY(ageMin(home.ctx) != 33);
        w.btnExec->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QVERIFY(!home.ctx.Data.inTransaction());
        QCOMPARE(ageMin(home.ctx), 33);

        // A parameter marker is bound to null; the rows and their count are shown.
        type(w, "SELECT COUNT(*) AS N FROM USERS WHERE IDENTIFIANT = :NOM OR :NOM IS NULL");
        w.btnOpen->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(w.panelText(0), QStringLiteral("1 Records"));
        QCOMPARE(w.myQuery->index(0, 0).data().toString(), QStringLiteral("1"));
        QVERIFY(!w.panelText(1).isEmpty() && !w.panelText(2).isEmpty() && !w.panelText(3).isEmpty());

        // A PSQL body goes as typed: its ":N" is a variable, not a parameter.
        type(w, "EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM USERS INTO :N; "
                "UPDATE HOME SET AGE_MIN = :N + 20; END");
        w.btnExec->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(ageMin(home.ctx), 21);

        // The history: three texts run, Prior three times brings them back newest first.
        QCOMPARE(w.history().size(), 4);
        const QStringList runs = w.history();
        for (int i = 3; i >= 1; --i) {
            w.btnPrior->click();
            QCOMPARE(w.Memo1->toPlainText(), runs[i]);
        }
        w.btnPrior->click();
        QCOMPARE(w.Memo1->toPlainText(), runs[0]);
        QVERIFY(!w.btnPrior->isEnabled() && w.btnNext->isEnabled());
        w.btnNext->click();
        QCOMPARE(w.Memo1->toPlainText(), runs[1]);

        // Escape closes the console.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void scripts()
    {
        FreshHome home;
        MessageSpy spy;
        frmSql w(home.ctx);
        w.show();
        // A table created, filled and read in one script, with a procedure between SET TERM lines.
        w.Memo1->setPlainText("CREATE TABLE ESSAI (N INTEGER);\n"
                              "INSERT INTO ESSAI VALUES (1); -- first\n"
                              "SET TERM ^ ;\n"
                              "CREATE PROCEDURE AJOUT (X INTEGER) AS BEGIN INSERT INTO ESSAI VALUES (:X); END^\n"
                              "SET TERM ; ^\n"
                              "EXECUTE PROCEDURE AJOUT 2;\n");
        w.btnSqlProc->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM ESSAI").rows[0][0].toInt(), 2);

        // A script failing at its third statement: nothing of it stays, the statement is named.
        w.Memo1->setPlainText("INSERT INTO ESSAI VALUES (10);\nINSERT INTO ESSAI VALUES (11);\n"
                              "INSERT INTO NULLE_PART VALUES (12);\nINSERT INTO ESSAI VALUES (13);");
        w.btnSqlProc->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY2(spy.texts().first().startsWith("Instruction 3 sur 4"), qPrintable(spy.texts().first()));
        spy.clear();
        QVERIFY(!home.ctx.Data.inTransaction());
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM ESSAI").rows[0][0].toInt(), 2);
        QVERIFY(w.history().isEmpty()); // scripts are not kept in the history

        // The grid saved as a workbook and printed; the editor saved and loaded back.
        w.Memo1->setPlainText("SELECT N, 'ligne ' || N AS LIBELLE FROM ESSAI ORDER BY N");
        w.btnOpen->click();
        QCOMPARE(w.panelText(0), QStringLiteral("2 Records"));
        QTemporaryDir dir;
        const QString text = dir.filePath("requete.txt");
        QString book;
        desktop::setFileHook([&](const QString& path) {
            book = path;
            return true;
        });
        w.Excel1->trigger();
        desktop::setFileHook({});
        QVERIFY(book.startsWith(home.ctx.rt.TempDir));
        choosers::setHook([&](choosers::Kind, const QString&) { return text; });
        QFile f(book);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("PK")); // a zipped workbook
        w.Sauvegarder1->trigger();
        w.Memo1->clear();
        QVERIFY(!w.btnOpen->isEnabled());
        w.Charger1->trigger();
        choosers::setHook({});
        QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("SELECT N, 'ligne ' || N AS LIBELLE FROM ESSAI ORDER BY N"));
        QVERIFY(w.btnOpen->isEnabled());
        const QString printed = printedThroughPreview([&] { w.mnUpdateTitrePerc->trigger(); });
        QVERIFY2(printed.contains("LIBELLE") && printed.contains("ligne 2") && printed.contains("2 Records"),
                 qPrintable(printed));
        QVERIFY(spy.shown.empty());
    }
};

QTEST_MAIN(TstSqlConsole)
#include "tst_sqlconsole.moc"
