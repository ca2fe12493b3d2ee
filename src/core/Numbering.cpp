#include "Numbering.h"

namespace numbering {

namespace {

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

SaveOutcome saveOnce(fb::Database& db, const QString& table, const QString& numberColumn, const QString& keyColumn,
                     const QString& number, qint64 key, const std::function<void()>& write)
{
    db.selectLocked(QStringLiteral("SELECT NOM FROM HOME WITH LOCK"));
    // Names of tables and columns come from the callers, never from the user.
    const fb::ResultSet same = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %1 =:NUMBER AND %3 <>:KEY")
                                             .arg(numberColumn, table, keyColumn),
                                         {{QStringLiteral("NUMBER"), number}, {QStringLiteral("KEY"), key}});
    if (!same.isEmpty()) {
        db.rollback();
        return SaveOutcome::NumberTaken;
    }
    write();
    return SaveOutcome::Saved;
}

} // namespace

SaveOutcome saveUnique(fb::Database& db, const QString& table, const QString& numberColumn, const QString& keyColumn,
                       const QString& number, qint64 key, const std::function<void()>& write)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return saveOnce(db, table, numberColumn, keyColumn, number, key, write);
        } catch (const fb::FbError& e) {
            db.rollback();
            // Another workstation saved at the same moment: its number is now visible; again.
            if (!isConflict(e) || attempt == 5) throw;
        }
    }
}

} // namespace numbering
