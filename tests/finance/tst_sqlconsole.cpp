#include "finance/frmSql.h"
#include "platform/Log.h"
#include "platform/fb/SqlText.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Desktop.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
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
        spy.answers = {true}; // the rows it changed are told before they are committed
        w.btnExec->click();
        QCOMPARE(spy.texts(), QStringList{"1 ligne sera modifiée. Valider ?"});
        QCOMPARE(ageMin(home.ctx), 33);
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
        spy.answers = {true};
        w.btnExec->click();
        QCOMPARE(spy.texts(), QStringList{"1 ligne sera modifiée. Valider ?"});
        spy.clear();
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
        // The table asked for, the row before the procedure told, the procedure asked for, the
        // last row told.
        spy.answers = {true, true, true, true};
        w.btnSqlProc->click();
        QCOMPARE(spy.texts().size(), 4);
        QVERIFY(spy.texts()[0].contains("CREATE TABLE ESSAI (N INTEGER)"));
        QCOMPARE(spy.texts()[1], QStringLiteral("1 ligne sera ajoutée. Valider ?"));
        QVERIFY(spy.texts()[2].contains("CREATE PROCEDURE AJOUT"));
        QCOMPARE(spy.texts()[3], QStringLiteral("1 ligne sera ajoutée. Valider ?"));
        spy.clear();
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

    // The engine says what each statement is, however it is written: a change of structure is
    // asked for before it runs, rows changed are counted before they are committed, and "Non"
    // (the default) commits nothing. Nothing typed reaches the log.
    void theEngineSaysWhatAStatementDoes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("question");
        const QString twelve = "12 lignes seront supprimées. Valider ?";
        QTest::newRow("comment first") << "/* x */ DELETE FROM ESSAI" << false << twelve;
        QTest::newRow("line comment first") << "-- x\nDELETE FROM ESSAI" << false << twelve;
        QTest::newRow("where in a comment") << "DELETE FROM ESSAI -- WHERE N = 1" << false << twelve;
        QTest::newRow("in a block") << "EXECUTE BLOCK AS BEGIN DELETE FROM ESSAI; END" << false << twelve;
        QTest::newRow("with where") << "UPDATE ESSAI SET L = 'Secr3tC' WHERE N > 2" << false
                                    << "10 lignes seront modifiées. Valider ?";
        QTest::newRow("recreate") << "RECREATE TABLE ESSAI (N INTEGER)" << false
                                  << schemaQuestion("RECREATE TABLE ESSAI (N INTEGER)");
        QTest::newRow("drop a column") << "ALTER TABLE ESSAI DROP L" << false
                                       << schemaQuestion("ALTER TABLE ESSAI DROP L");
        QTest::newRow("a script") << "INSERT INTO ESSAI VALUES (13, 'x');\nDELETE FROM ESSAI WHERE N < 5;" << true
                                  << "4 lignes seront supprimées, 1 ligne sera ajoutée. Valider ?";
        QTest::newRow("rows, then a schema change")
            << "DELETE FROM ESSAI WHERE N = 1;\nALTER TABLE ESSAI ADD M VARCHAR(10) DEFAULT 'Secr3tD';" << true
            << "1 ligne sera supprimée. Valider ?";
    }
    void theEngineSaysWhatAStatementDoes()
    {
        QFETCH(QString, sql);
        QFETCH(bool, script);
        QFETCH(QString, question);
        FreshHome home;
        QTemporaryDir logDir;
        QVERIFY(applog::start(logDir.path()));
        const auto stopLog = qScopeGuard([] { applog::stop(); });
        home.ctx.Data.execute("CREATE TABLE ESSAI (N INTEGER, L VARCHAR(20))");
        home.ctx.Data.commit();
        for (int i = 1; i <= 12; ++i)
            home.ctx.Data.execute("INSERT INTO ESSAI VALUES (:N, 'ligne')", {{"N", i}});
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        frmSql w(home.ctx);
        w.show();
        w.Memo1->setPlainText(sql);
        spy.answers = {false};
        (script ? w.btnSqlProc : w.btnExec)->click();
        QVERIFY2(!spy.shown.empty(), "nothing was asked");
        QCOMPARE(spy.shown[0].kind, messages::Kind::Confirmation);
        QCOMPARE(spy.texts().first(), question);
        QCOMPARE(spy.texts().last(), QStringLiteral("Rien n'a été enregistré."));
        QVERIFY(!home.ctx.Data.inTransaction());
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM ESSAI").rows[0][0].toInt(), 12);
        QCOMPARE(home.ctx.Data.select("SELECT COUNT(*) FROM ESSAI WHERE L = 'ligne'").rows[0][0].toInt(), 12);

        // Said "Oui" to all, then a refusal: the log has the statement's place and code only.
        spy.clear();
        spy.answers = {true, true, true};
        w.Memo1->setPlainText(sql);
        (script ? w.btnSqlProc : w.btnExec)->click();
        w.Memo1->setPlainText("SELECT CAST('Secr3tE' AS INTEGER) FROM RDB$DATABASE"); // echoed by the engine
        w.btnExec->click();
        QFile log(applog::path());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains("Console SQL : instruction 1 sur 1 refusée (code"), qPrintable(logged));
        QVERIFY2(spy.texts().last().contains("Secr3tE"), qPrintable(spy.texts().last())); // shown, not logged
        for (const char* secret : {"Secr3tC", "Secr3tD", "Secr3tE"})
            QVERIFY2(!logged.contains(secret), qPrintable(logged));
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
        QCOMPARE(spy.texts(), (QStringList{"1 ligne sera supprimée. Valider ?", "Rien n'a été enregistré."}));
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
        spy.answers = {true}; // the table created: asked first
        w.btnSqlProc->click();
        QCOMPARE(spy.shown.size(), size_t(2));
        QVERIFY2(spy.texts().last().startsWith("Instruction 3 sur 3 : les instructions 1 à 1 restent enregistrées"),
                 qPrintable(spy.texts().last()));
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
