/*
 * Checks a name and password against USERS and slows down repeated wrong passwords. loginPace
 * reads the account's row together with the wait still to run, and that row can be handed to
 * checkLogin, which then reads nothing again. checkLogin neither looks at the wait nor touches the
 * count of failures: its caller has to honour secondsLeft first, then call noteLoginFailure or
 * clearLoginFailures according to the result. The count and the time of the last failure live in
 * ECHECS and DERNIER_ECHEC, so nothing is kept in memory between tries.
 */
#include "Login.h"

#include "AppContext.h"
#include "Passwords.h"
#include "core/Columns.h"
#include "core/Journal.h"

#include <QSysInfo>

#include <algorithm>

int loginDelaySeconds(int failures)
{
    if (failures <= 0) return 0;
    // The inner min holds the shift at 5, so a large count cannot overflow it: 1, 2 and 3 failures
    // give 1, 2 and 4 s, 5 give 16 s, and from 6 on the 32 s are cut to 30.
    return std::min(30, 1 << std::min(failures - 1, 5));
}

LoginPace loginPace(AppContext& ctx, const QString& name)
{
    LoginPace pace;
    // The account's whole row comes with its pace (the login then reads nothing more of it), and
    // the journal is told its user: a wrong password forgets it before anything is written.
    const fb::ResultSet rs = ctx.Data.select(
        QStringLiteral("SELECT ") + columns::of(QStringLiteral("USERS")) +
            QStringLiteral(", DATEDIFF(MILLISECOND FROM DERNIER_ECHEC TO CURRENT_TIMESTAMP) AS DEPUIS_ECHEC, "
                           "CURRENT_DATE AS DATE_SERVEUR, ") +
            journal::tellUserColumns() + QStringLiteral(" FROM USERS WHERE IDENTIFIANT = :IDENTIFIANT"),
        {{QStringLiteral("IDENTIFIANT"), name.trimmed()},
         {QStringLiteral("ROULIX_POSTE"), QSysInfo::machineHostName()}});
    if (rs.isEmpty()) return pace;
    pace.account = true;
    pace.user = rs;
    pace.failures = int(rs.value(0, QStringLiteral("ECHECS")).toInt());
    pace.serverDate = rs.value(0, QStringLiteral("DATE_SERVEUR")).toDate();
    const fb::Value since = rs.value(0, QStringLiteral("DEPUIS_ECHEC"));
    // The difference is null when the account has no DERNIER_ECHEC; no wait is then asked.
    if (pace.failures > 0 && !since.isNull()) {
        // Milliseconds are rounded up, so a started second still counts: 3 failures make 4000 ms,
        // and 1500 ms after the last one 2500 are left, given as 3 s. Once the wait is over the
        // result is negative or zero, and the clamp gives 0.
        const qint64 left = qint64(loginDelaySeconds(pace.failures)) * 1000 - since.toInt();
        // A clock put back does not make the wait endless.
        pace.secondsLeft = int(std::clamp<qint64>((left + 999) / 1000, 0, loginDelaySeconds(pace.failures)));
    }
    return pace;
}

int noteLoginFailure(AppContext& ctx, const QString& name)
{
    // Nobody is logged in yet: the account's read named it to the journal, which must not take the
    // count of its failures for its own doing.
    journal::tellUser(ctx.Data, QString(), QSysInfo::machineHostName());
    const fb::Params p{{QStringLiteral("IDENTIFIANT"), name.trimmed()}};
    // The server adds to the row's current value, not to the count loginPace read, which another
    // workstation may have raised since.
    ctx.Data.execute(QStringLiteral("UPDATE USERS SET ECHECS = COALESCE(ECHECS, 0) + 1, DERNIER_ECHEC = "
                                    "CURRENT_TIMESTAMP WHERE IDENTIFIANT = :IDENTIFIANT"),
                     p);
    ctx.Data.commit();
    // Row 0 is read without a test, so the name must be an account's (LoginPace::account tells).
    return int(
        ctx.Data.select(QStringLiteral("SELECT COALESCE(ECHECS, 0) FROM USERS WHERE IDENTIFIANT = :IDENTIFIANT"), p)
            .rows.at(0)
            .at(0)
            .toInt());
}

void clearLoginFailures(AppContext& ctx, const QString& name)
{
    // With the count already at 0, or null, no row matches: an ordinary login writes nothing, and
    // the rollback merely ends the transaction.
    if (ctx.Data.execute(QStringLiteral("UPDATE USERS SET ECHECS = 0 WHERE IDENTIFIANT = :IDENTIFIANT AND ECHECS <> 0"),
                         {{QStringLiteral("IDENTIFIANT"), name.trimmed()}}) > 0)
        ctx.Data.commit();
    else
        ctx.Data.rollback();
}

QString managerOnlyText()
{
    return QStringLiteral("Seul le compte MANAGER peut faire cette opération.");
}

bool hasAdminRights(const QString& identifiant)
{
    // The comparison is case-sensitive: "Manager" has no rights.
    return identifiant == QLatin1String("MANAGER");
}

QStringList activeUsers(AppContext& ctx)
{
    QStringList out;
    fb::ResultSet rs = ctx.Data.select(QStringLiteral("SELECT IDENTIFIANT FROM USERS WHERE ETAT = 'Actif'"));
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, QStringLiteral("IDENTIFIANT")).toString();
    return out;
}

LoginResult checkLogin(AppContext& ctx, const QString& name, const QString& typed, QWidget* parent,
                       const fb::ResultSet* userRow)
{
    LoginResult result;
    result.user = userRow ? *userRow
                          : ctx.Data.select(QStringLiteral("SELECT ") + columns::of(QStringLiteral("USERS")) +
                                                QStringLiteral(" FROM USERS WHERE IDENTIFIANT = :IDENTIFIANT"),
                                            {{QStringLiteral("IDENTIFIANT"), name.trimmed()}});
    const bool exists = !result.user.isEmpty();
    if (exists) {
        result.userId = int(result.user.value(0, QStringLiteral("ID_USER")).toInt());
        result.identifiant = result.user.value(0, QStringLiteral("IDENTIFIANT")).toString();
    } else {
        result.identifiant = name.trimmed();
    }

    // An account in another state skips its own password altogether; only the master password
    // below can still accept it.
    if (exists && result.user.value(0, QStringLiteral("ETAT")).toString() == QLatin1String("Actif")) {
        const QString stored = result.user.value(0, QStringLiteral("PW")).toString();
        if (stored.isEmpty()) {
            result.accepted = typed.isEmpty();
        } else if (passwords::isHash(stored)) {
            result.accepted = passwords::verify(stored, typed);
        } else if (typed == stored) {
            // A clear password of an older release: right once, then kept only as a hash.
            result.accepted = true;
            // Only the database gets the hash: result.user keeps the row as it was read, with the
            // former PW.
            ctx.Data.execute(
                QStringLiteral("UPDATE USERS SET PW =:PW WHERE ID_USER =:ID_USER"),
                {{QStringLiteral("PW"), passwords::hash(typed)}, {QStringLiteral("ID_USER"), result.userId}});
            ctx.CommitChanges(parent);
        }
    }
    // Tried last, so the slow hash is computed only when the account's own password did not match.
    // The name need not exist here: accepted can be true with userId 0 and an empty user row.
    if (!result.accepted && !ctx.rt.MasterPasswordHash.isEmpty() && passwords::verify(ctx.rt.MasterPasswordHash, typed))
        result.accepted = true;
    return result;
}
