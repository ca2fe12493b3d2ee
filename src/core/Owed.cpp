/*
 * Builds SQL fragments that callers paste into their own statements; nothing is run here. Each is
 * a subquery or condition tied to the row `alias`, which must not be F or R, the names used
 * inside. RECU.GENRE decides how a receipt counts: 0 and 3 lower what is owed, 1 raises the
 * deposit held, 2 and 3 lower it, so a kept deposit (3) counts on both sides.
 */
#include "Owed.h"

namespace owed {

QString paidBeforeReceiptsSql(const QString& alias)
{
    return QStringLiteral("(%1.REGLER = 1 AND NOT EXISTS (SELECT 1 FROM RECU R WHERE R.ID_LOCATION = %1.ID_LOCATION "
                          "AND R.GENRE IN (0, 3)))")
        .arg(alias);
}

QString dueSql(const QString& alias)
{
    return QStringLiteral("(COALESCE(%1.MONTANT_TTC, 0) - COALESCE(%1.TIMBRE, 0) + (SELECT COALESCE(SUM(F.MONTANT), 0) "
                          "FROM FRAIS F WHERE F.ID_LOCATION = %1.ID_LOCATION))")
        .arg(alias);
}

// With 10000 due, a payment of 6000 (0) and 1000 kept from the deposit (3), 3000 remains.
QString remainingSql(const QString& alias)
{
    return QStringLiteral("CASE WHEN %2 THEN 0 ELSE %3 - (SELECT COALESCE(SUM(R.MONTANT), 0) FROM RECU R WHERE "
                          "R.ID_LOCATION = %1.ID_LOCATION AND R.GENRE IN (0, 3)) END")
        .arg(alias, paidBeforeReceiptsSql(alias), dueSql(alias));
}

QString depositHeldSql(const QString& alias)
{
    return QStringLiteral(
               "(SELECT COALESCE(SUM(CASE R.GENRE WHEN 1 THEN R.MONTANT ELSE -R.MONTANT END), 0) FROM RECU R "
               "WHERE R.ID_LOCATION = %1.ID_LOCATION AND R.GENRE IN (1, 2, 3))")
        .arg(alias);
}

QString carriedRemainingSql(const QString& alias)
{
    return QStringLiteral(
               "(COALESCE(%1.RESTE, 0) - (SELECT COALESCE(SUM(R.MONTANT), 0) FROM RECU R WHERE R.ID_REPORT = "
               "%1.ID_REPORT AND R.GENRE IN (0, 3)))")
        .arg(alias);
}

// Starts from the deposit carried over: 20000 in CAUTION with 5000 given back (2) leaves 15000.
QString carriedDepositSql(const QString& alias)
{
    return QStringLiteral("(COALESCE(%1.CAUTION, 0) + (SELECT COALESCE(SUM(CASE R.GENRE WHEN 1 THEN R.MONTANT ELSE "
                          "-R.MONTANT END), 0) FROM RECU R WHERE R.ID_REPORT = %1.ID_REPORT AND R.GENRE IN (1, 2, 3)))")
        .arg(alias);
}

} // namespace owed
