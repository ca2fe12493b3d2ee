#pragma once

#include <QString>
#include <functional>

class AppContext;
namespace fb {
class Database;
}

// A save whose commit answer is lost (a server frozen or cut while the commit was on its way) is
// in doubt. Each save writes a token in its own transaction (this run's one row of ROULIX_JETON,
// replaced); once the connection is back and the server has ended the old attachment, the token
// says for certain whether the commit was carried out.
namespace savetokens {

// Writes a new token in the open write transaction; empty when it cannot (a database of an
// earlier release without the table): the save then goes on without one.
QString write(fb::Database& db);

enum class Doubt { Saved, NotSaved, Unknown };
// Attaches `ctx.Data` again (trying for half a minute), waits for this program's old attachment to
// be gone from the server, and looks for `token`. Unknown when the server did not come back.
Doubt resolve(AppContext& ctx, const QString& token);

// A seam for tests: called just before the commit is sent (a test freezes the server there, so
// that the commit waits in the server's socket). Empty: nothing.
void setBeforeCommit(std::function<void()> hook);
void beforeCommit();

} // namespace savetokens
