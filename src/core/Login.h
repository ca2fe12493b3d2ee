#pragma once

#include "platform/fb/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

class AppContext;
class QWidget;

// The rights rule: only the account named exactly "MANAGER" administers the program.
bool hasAdminRights(const QString& identifiant);

// How long the login waits after `failures` wrong passwords in a row: 1 s, then twice as long
// each time, at most 30 s.
int loginDelaySeconds(int failures);

// Each account's wrong passwords in a row are kept in the database with the time of the last one,
// so the wait holds across restarts and workstations (the server's clock measures it).
struct LoginPace {
    bool account = false; // the name is a user's (else nothing is kept for it)
    int failures = 0;
    int secondsLeft = 0; // before the next try is checked
    QDate serverDate;    // the server's date, read with the account (none when no account)
    fb::ResultSet user;  // the account's USERS row, read at the same time (empty when no account)
};
LoginPace loginPace(AppContext& ctx, const QString& name);
// One more wrong password for the account; the count now.
int noteLoginFailure(AppContext& ctx, const QString& name);
void clearLoginFailures(AppContext& ctx, const QString& name);

// What a user other than MANAGER reads when an administration action is refused.
QString managerOnlyText();

// IDENTIFIANT of the active users, in the order the database returns them.
QStringList activeUsers(AppContext& ctx);

struct LoginResult {
    bool accepted = false;
    int userId = 0;      // ID_USER of the row, 0 when the name is no user
    QString identifiant; // as stored, or as typed when the name is no user
    fb::ResultSet user;  // the user's USERS row (empty when the name is no user)
};

// Checks a name and a password exactly as typed. An active user's password matches its stored
// hash, or, for a clear password of an older release, equals it (and is rewritten as a hash at
// once). An empty stored password matches an empty typed one. Otherwise the master password, when
// the installation sets one, lets the typed name in whatever its state.
// `userRow`, when given, is the account's row as just read (by loginPace): not read again.
LoginResult checkLogin(AppContext& ctx, const QString& name, const QString& typed, QWidget* parent = nullptr,
                       const fb::ResultSet* userRow = nullptr);
