/*
 * Checks two functions that work on SQL text alone, with no database attached. One replaces named
 * parameters by question marks and lists their names; the other cuts a script into statements. The
 * table-driven slots take their rows from the slot of the same name ending in _data, so a new case
 * is a new row there. Both functions have to leave alone what stands inside literals, quoted names
 * and comments.
 */
#include "platform/fb/SqlText.h"

#include <QTest>

class TstSqlText : public QObject {
    Q_OBJECT
private slots:
    void namedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "SELECT * FROM USERS WHERE IDENTIFIANT =:IDENTIFIANT "
                               << "SELECT * FROM USERS WHERE IDENTIFIANT =? " << QStringList{"IDENTIFIANT"};
        // A name used twice is listed twice, so the list pairs with the question marks by
        // position: D, D, X for three marks. The lower-case :x comes back as X.
        QTest::newRow("repeated") << "WHERE A >= :D AND B <= :D OR C = :x"
                                  << "WHERE A >= ? AND B <= ? OR C = ?" << QStringList{"D", "D", "X"};
        // The doubled quote in 'it''s :NO' does not end the literal, so :NO stays text and YES is
        // the only name.
        QTest::newRow("literal") << "SELECT ':NOT' || 'it''s :NO' FROM T WHERE X=:YES"
                                 << "SELECT ':NOT' || 'it''s :NO' FROM T WHERE X=?" << QStringList{"YES"};
        QTest::newRow("quoted identifier") << R"(SELECT "A:B" FROM T WHERE "TYPE" = :T)"
                                           << R"(SELECT "A:B" FROM T WHERE "TYPE" = ?)" << QStringList{"T"};
        QTest::newRow("comments") << "SELECT 1 -- :NO\nFROM T /* :NO */ WHERE X=:P"
                                  << "SELECT 1 -- :NO\nFROM T /* :NO */ WHERE X=?" << QStringList{"P"};
        QTest::newRow("time literal") << "SELECT CAST('12:30:00' AS TIME) FROM RDB$DATABASE"
                                      << "SELECT CAST('12:30:00' AS TIME) FROM RDB$DATABASE" << QStringList{};
    }
    void namedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        auto p = fb::toPositional(sql);
        QCOMPARE(p.sql, positional);
        QCOMPARE(p.names, names);
    }

    void scriptSplitting()
    {
        const QString script = "CREATE DOMAIN \"A;B\" AS VARCHAR(3);\n"
                               "-- a comment; with a semicolon\n"
                               "INSERT INTO T VALUES ('x;y');;\n"
                               "  /* ; */ SELECT 1 FROM RDB$DATABASE  ";
        // Three statements come out: nothing is returned for the gap in ";;", and the last one
        // needs no semicolon. Outer blanks are trimmed, while a comment stays with the statement
        // after it.
        const QStringList parts = fb::splitScript(script);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], QStringLiteral("CREATE DOMAIN \"A;B\" AS VARCHAR(3)"));
        QCOMPARE(parts[1], QStringLiteral("-- a comment; with a semicolon\nINSERT INTO T VALUES ('x;y')"));
        QCOMPARE(parts[2], QStringLiteral("/* ; */ SELECT 1 FROM RDB$DATABASE"));
    }

    void scriptsAsTyped_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("delimiters in strings, names, comments")
            << "INSERT INTO \"T;1\" VALUES ('a;b'); -- c;d\nSELECT 1 /* ; */ FROM RDB$DATABASE;"
            << QStringList{"INSERT INTO \"T;1\" VALUES ('a;b')", "-- c;d\nSELECT 1 /* ; */ FROM RDB$DATABASE"};
        // The SET TERM lines only change the delimiter and are not returned. Between them the
        // semicolon after VALUES (1) belongs to the procedure body.
        QTest::newRow("SET TERM ^ around a procedure")
            << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (1); END^\nSET TERM ; ^\nSELECT 1 FROM "
               "RDB$DATABASE;"
            << QStringList{"CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES (1); END", "SELECT 1 FROM RDB$DATABASE"};
        QTest::newRow("a terminator of two characters")
            << "SET TERM !! ;\nEXECUTE BLOCK AS BEGIN END!!\nEXECUTE BLOCK AS DECLARE X INT; BEGIN X = 1; END!!"
            << QStringList{"EXECUTE BLOCK AS BEGIN END", "EXECUTE BLOCK AS DECLARE X INT; BEGIN X = 1; END"};
        // Comments with no statement after them are dropped, unlike those ahead of a statement.
        QTest::newRow("a trailing comment") << "DELETE FROM T; -- done\n/* the end */" << QStringList{"DELETE FROM T"};
        QTest::newRow("empty") << "  \n ; ;" << QStringList{};
        QString ten;
        QStringList tenStatements;
        for (int i = 1; i <= 10; ++i) {
            // arg() fills both %1 places with the same number.
            ten += QString("-- statement %1\nINSERT INTO T VALUES (%1);\n").arg(i);
            tenStatements << QString("-- statement %1\nINSERT INTO T VALUES (%1)").arg(i);
        }
        QTest::newRow("ten with comments") << ten << tenStatements;
    }
    void scriptsAsTyped()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(fb::splitScript(script), statements);
    }
};

// No application object is created, which is enough for plain string work.
QTEST_APPLESS_MAIN(TstSqlText)
#include "tst_sqltext.moc"
