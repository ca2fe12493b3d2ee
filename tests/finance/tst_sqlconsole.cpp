#include "finance/frmSql.h"
#include "platform/fb/SqlText.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Desktop.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QRegularExpression>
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
        spy.answers = {true}; // an UPDATE without WHERE: asked first
        w.btnExec->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY(spy.texts().first().endsWith("Les exécuter quand même ?"));
        spy.clear();
        QVERIFY(!home.ctx.Data.inTransaction());
        QCOMPARE(ageMin(home.ctx), 33);

        // A parameter marker is bound to null; the rows and their count are shown.
        type(w, "SELECT COUNT(*) AS N FROM USERS WHERE IDENTIFIANT = :NOM OR :NOM IS NULL");
        w.btnOpen->click();
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        QCOMPARE(w.panelText(0), QStringLiteral("1 Records"));
        QCOMPARE(w.LCompte->text(), QStringLiteral("Base locale (moteur embarqué)")); // as whom it runs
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

    void destructiveStatementsAskFirst_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("risky");
        QTest::newRow("drop") << "DROP TABLE ESSAI" << 1;
        QTest::newRow("delete without where") << "delete from ESSAI" << 1;
        QTest::newRow("update without where") << "UPDATE ESSAI SET N = 0" << 1;
        QTest::newRow("delete with where") << "DELETE FROM ESSAI WHERE N = 1" << 0;
        QTest::newRow("where only in a text") << "UPDATE ESSAI SET L = 'WHERE'" << 1;
        QTest::newRow("a script") << "INSERT INTO ESSAI VALUES (1);\nDELETE FROM ESSAI;\nDROP TABLE ESSAI;" << 2;
        QTest::newRow("a query") << "SELECT * FROM ESSAI" << 0;
    }
    void destructiveStatementsAskFirst()
    {
        QFETCH(QString, sql);
        QFETCH(int, risky);
        QCOMPARE(destructiveStatements(fb::splitScript(sql)).size(), risky);
    }

    // The console asks before it destroys ("Non" leaves all as it was), reads a script written by
    // a French Windows editor, and says which statements of a failed script stayed.
    void scriptsSayWhatStayed()
    {
        FreshHome home;
        MessageSpy spy;
        frmSql w(home.ctx);
        w.show();
        home.ctx.Data.execute("CREATE TABLE ESSAI (N INTEGER, L VARCHAR(20))");
        home.ctx.Data.commit();
        home.ctx.Data.execute("INSERT INTO ESSAI VALUES (1, 'un')");
        QVERIFY(home.ctx.CommitChanges());
        w.Memo1->setPlainText("DELETE FROM ESSAI");
        spy.answers = {false};
        w.btnExec->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY(spy.texts().first().endsWith("Les exécuter quand même ?"));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM ESSAI").rows[0][0].toInt(), 1);

        // Windows-1252: "é" is one byte 0xE9, "€" is 0x80.
        QTemporaryDir dir;
        const QString file = dir.filePath("script.sql");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE SAISON (X VARCHAR(10) DEFAULT '\xC9t\xE9');\nINSERT INTO ESSAI VALUES (2, '\x80');\nINSERT INTO NULLE_PART "
                "VALUES (3);\n");
        f.close();
        choosers::setHook([&](choosers::Kind, const QString&) { return file; });
        w.Memo1DblClick();
        choosers::setHook({});
        QVERIFY2(w.Memo1->toPlainText().startsWith(QString::fromUtf8("CREATE TABLE SAISON (X VARCHAR(10) DEFAULT 'Été')")),
                 qPrintable(w.Memo1->toPlainText()));
        QVERIFY(w.Memo1->toPlainText().contains(QString::fromUtf8("'€'")));
        spy.clear();
        w.btnSqlProc->click();
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY2(spy.texts().first().startsWith("Instruction 3 sur 3 : les instructions 1 à 1 restent enregistrées"),
                 qPrintable(spy.texts().first()));
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM ESSAI").rows[0][0].toInt(), 1); // the insert undone
    }

    // Each value keeps its type in the workbook: amounts grouped as the spreadsheet's user reads
    // them, four decimals kept, integers past 2^53 whole, moments and truth values as such.
    void workbookKeepsEachType()
    {
        FreshHome home;
        MessageSpy spy;
        frmSql w(home.ctx);
        w.show();
        w.Memo1->setPlainText("SELECT CAST(12345678.91 AS DECIMAL(15,2)) AS MONTANT, CAST(1.2345 AS DECIMAL(18,4)) "
                              "AS TAUX, CAST(9007199254740993 AS BIGINT) AS GRAND, TIMESTAMP '2026-03-15 14:30:05' AS "
                              "MOMENT, TRUE AS VRAI FROM RDB$DATABASE");
        w.btnOpen->click();
        QString book;
        desktop::setFileHook([&](const QString& path) {
            book = path;
            return true;
        });
        w.Excel1->trigger();
        desktop::setFileHook({});
        const QString styles = unzipped(book, "xl/styles.xml");
        const QString sheet = unzipped(book, "xl/worksheets/sheet1.xml");
        const QString strings = unzipped(book, "xl/sharedStrings.xml");
        for (const char* format : {"#,##0.00\"", "#,##0.0000\"", "dd/mm/yyyy hh:mm:ss"})
            QVERIFY2(styles.contains(format), format);
        QVERIFY2(!styles.contains("# ##0"), qPrintable(styles));
        QVERIFY(sheet.contains("<v>12345678.91</v>") && sheet.contains("<v>1.2345</v>"));
        QVERIFY2(strings.contains(">9007199254740993<"), qPrintable(strings)); // as text, not rounded
        QVERIFY2(sheet.contains(QRegularExpression("t=\"b\"[^>]*><v>1</v>")), qPrintable(sheet));
        const double serial = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 15)) + (14 * 3600 + 30 * 60 + 5) / 86400.0;
        QVERIFY2(sheet.contains(QString("<v>%1").arg(QString::number(serial, 'f', 6).left(10))), qPrintable(sheet));
        QVERIFY(spy.shown.empty());
    }
};

QTEST_MAIN(TstSqlConsole)
#include "tst_sqlconsole.moc"
