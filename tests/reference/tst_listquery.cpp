/*
 * Pins the exact SQL text that the `listquery` functions return when they sort by a column, add a
 * condition or build a prefix search. No query is run: strings go in and are compared character by
 * character, so spacing and the choice of keyword count too. The slots share no state and can run
 * in any order.
 */
#include "reference/ListQuery.h"

#include <QTest>

class TstListQuery : public QObject {
    Q_OBJECT
private slots:
    void titleSortToggles()
    {
        const QString base = "SELECT *  FROM WILAYA ORDER BY ID_WILAYA DESC  ";
        const QString byName = listquery::sortedBy(base, "WILAYA");
        QCOMPARE(byName, QStringLiteral("SELECT *  FROM WILAYA ORDER BY WILAYA"));
        // The direction is read from the query text itself, so each result is fed into the next
        // call: ascending, then DESCENDING, then ascending again.
        const QString descending = listquery::sortedBy(byName, "WILAYA");
        QCOMPARE(descending, QStringLiteral("SELECT *  FROM WILAYA ORDER BY WILAYA DESCENDING"));
        QCOMPARE(listquery::sortedBy(descending, "WILAYA"), QStringLiteral("SELECT *  FROM WILAYA ORDER BY WILAYA"));
        // Another column starts ascending, even when the current order is descending.
        QCOMPARE(listquery::sortedBy(descending, "ID_WILAYA"),
                 QStringLiteral("SELECT *  FROM WILAYA ORDER BY ID_WILAYA"));
        // With no ORDER BY to replace, the text comes back unchanged.
        QCOMPARE(listquery::sortedBy("SELECT * FROM WILAYA", "WILAYA"), QStringLiteral("SELECT * FROM WILAYA"));
        // A subquery's own order is left as it is.
        QCOMPARE(listquery::sortedBy("SELECT (SELECT FIRST 1 N FROM R ORDER BY N) AS N FROM A ORDER BY A.ID", "N"),
                 QStringLiteral("SELECT (SELECT FIRST 1 N FROM R ORDER BY N) AS N FROM A ORDER BY N"));
    }

    void conditionGoesBeforeTheOrder_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no where") << "SELECT *  FROM WILAYA ORDER BY ID_WILAYA DESC  "
                                  << "SELECT *  FROM WILAYA WHERE (C) ORDER BY ID_WILAYA DESC";
        // The brackets matter once the condition holds an OR, as a search on two columns does:
        // without them, AND would bind first and rows outside the existing WHERE would match.
        QTest::newRow("where") << "SELECT * FROM CLIENT C WHERE C.ID_WILAYA = :W ORDER BY NOM_CLIENT"
                               << "SELECT * FROM CLIENT C WHERE C.ID_WILAYA = :W AND (C) ORDER BY NOM_CLIENT";
        QTest::newRow("no order") << "SELECT * FROM TIERS"
                                  << "SELECT * FROM TIERS WHERE (C)";
        // A column computed by a subquery: its WHERE and ORDER BY are its own, not the list's.
        QTest::newRow("subquery") << "SELECT A.ID, (SELECT FIRST 1 R.N FROM R WHERE R.ID = A.ID ORDER BY R.N) AS N, "
                                     "'( WHERE ' AS T FROM A ORDER BY A.ID DESC"
                                  << "SELECT A.ID, (SELECT FIRST 1 R.N FROM R WHERE R.ID = A.ID ORDER BY R.N) AS N, "
                                     "'( WHERE ' AS T FROM A WHERE (C) ORDER BY A.ID DESC";
    }
    // Runs once for each row of the _data slot.
    void conditionGoesBeforeTheOrder()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(listquery::withCondition(base, "C"), expected);
    }

    void searchIsABoundPrefix()
    {
        const auto f = listquery::prefixSearch({"NOM", "PRENOM"}, "bé'%", 60);
        // Each column has its own numbered parameter, in the order given.
        QCOMPARE(f.condition,
                 QStringLiteral("REPLACE(NOM, '\u0640', '') COLLATE UNICODE_CI_AI STARTING WITH :SEARCH0 OR "
                                "REPLACE(PRENOM, '\u0640', '') COLLATE UNICODE_CI_AI STARTING WITH :SEARCH1"));
        QCOMPARE(f.params.size(), size_t(2));
        QCOMPARE(f.params[0].second.toString(), QStringLiteral("bé'%")); // a value, as typed
        // Longer than the column: it cannot begin any name.
        const auto tooLong = listquery::prefixSearch({"NOM"}, QString(61, 'A'), 60);
        // 61 characters against a limit of 60 give a condition no row meets, with nothing to bind.
        QCOMPARE(tooLong.condition, QStringLiteral("1 = 0"));
        QVERIFY(tooLong.params.empty());
    }
};

QTEST_APPLESS_MAIN(TstListQuery)
#include "tst_listquery.moc"
