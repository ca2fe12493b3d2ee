#include "Numbering.h"

#include "AppContext.h"
#include "Helpers.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace numbering {

bool isConflict(const fb::FbError& e)
{
    switch (e.gdsCode()) {
    case 335544345: // lock conflict
    case 335544336: // deadlock
    case 335544451: // update conflict
    case 335544510: // lock time-out
        return true;
    default:
        return false;
    }
}

namespace {

// The rows of `table` whose number is `number`: the same text, or, for a number made of digits,
// the same value whatever the zeros in front ("99" is "0099"). Names of tables and columns come
// from the callers, never from the user.
fb::ResultSet holders(fb::Database& db, const QString& table, const QString& column, const QString& number,
                      const QString& exceptWhere = QString(), const fb::Params& exceptParams = {})
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString n = number.trimmed();
    fb::Params p = exceptParams;
    p.emplace_back(QStringLiteral("NUMBER"), n);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%1 =:NUMBER").arg(column, table);
    if (digits.match(n).hasMatch()) {
        // Only texts of digits are turned into numbers (the test comes first).
        sql +=
            QStringLiteral(" OR (TRIM(%1) SIMILAR TO '[0-9]{1,18}' AND CAST(TRIM(%1) AS BIGINT) =:VALUE)").arg(column);
        p.emplace_back(QStringLiteral("VALUE"), n.toLongLong());
    }
    sql += QLatin1Char(')');
    if (!exceptWhere.isEmpty()) sql += QStringLiteral(" AND ") + exceptWhere;
    return db.select(sql, p);
}

SaveOutcome saveOnce(fb::Database& db, const QString& table, const QString& numberColumn, const QString& keyColumn,
                     const QString& number, qint64 key, const std::function<void()>& write)
{
    db.selectLocked(QStringLiteral("SELECT NOM FROM HOME WITH LOCK"));
    const fb::ResultSet same = holders(db, table, numberColumn, number, QStringLiteral("%1 <>:KEY").arg(keyColumn),
                                       {{QStringLiteral("KEY"), key}});
    if (!same.isEmpty()) {
        db.rollback();
        return SaveOutcome::NumberTaken;
    }
    write();
    return SaveOutcome::Saved;
}

} // namespace

QString proposeNumber(fb::Database& db, const QString& table, const QString& column, int width)
{
    qint64 next = nextNumber(db, table, column);
    if (PadLeft(QString::number(next), QStringLiteral("0"), qint16(width)).size() > ColumnLength)
        next = nextNumber(db, table, column, ColumnLength - 1);
    for (;; ++next) {
        const QString number = PadLeft(QString::number(next), QStringLiteral("0"), qint16(width));
        if (number.size() > ColumnLength)
            throw fb::FbError(QStringLiteral("Plus aucun numéro libre n'est disponible."));
        if (holders(db, table, column, number).isEmpty()) return number;
    }
}

QString numberProblem(const QString& number, const QStringList& accepted)
{
    const QString n = number.trimmed();
    if (n.isEmpty()) return QStringLiteral("Le numéro est obligatoire !");
    if (n.size() > MaxTypedLength && !accepted.contains(n))
        return QStringLiteral("Le numéro ne doit pas dépasser %1 chiffres !").arg(MaxTypedLength);
    return {};
}

SaveOutcome saveUnique(fb::Database& db, const QString& table, const QString& numberColumn, const QString& keyColumn,
                       const QString& number, qint64 key, const std::function<void()>& write)
{
    for (int attempt = 1;; ++attempt) {
        QElapsedTimer waited;
        waited.start();
        try {
            return saveOnce(db, table, numberColumn, keyColumn, number, key, write);
        } catch (const fb::FbError& e) {
            db.rollback();
            // Another workstation saved at the same moment: its number is now visible; again. A
            // try that waited out the lock wait is not made again: the user hears of it after one
            // wait (about ten seconds), not five.
            if (!isConflict(e) || attempt == 5 || waited.elapsed() > 3000) throw;
        }
    }
}

} // namespace numbering
