#pragma once

// The attachment behind a Database, shared by its parts: its transactions (Database.cpp), its
// kept statements (StatementCache), its readers (Reader.cpp) and its events (Events.cpp).

#include "Client.h"
#include "Database.h"
#include "StatementCache.h"
#include "Watchdog.h"

#include <functional>
#include <type_traits>

namespace fb {

struct Database::Impl {
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;
    bool wrote = false; // the open transaction has run something other than a SELECT
    // Reads outside a write go to one read-only read-committed transaction, kept open: Firebird
    // starts such a transaction as already committed, so it holds back no record version of
    // anyone's, and each read is spared a start and a commit (two round trips to a server).
    Firebird::ITransaction* readTra = nullptr;
    StatementCache statements;
    // Counts the ends of the read transaction (and of the attachment): a reader of rows opened
    // before one is over.
    quint64 readEpoch = 0;
    QString name;
    ConnectParams params; // as last attached, for reattach()
    bool remote = false;  // through a server: its calls are watched for a stall
    int lockWaitSeconds = 10; // 0: a locked row fails at once

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { close(); }

    // `guarded`, and for a connection through a server, given up when the server does not answer
    // within the stall time-out. A call whose connection was cut fails with stalledText(), even
    // when its answer had come just as the cut began: the connection is gone either way.
    template <class F> auto watched(F&& f) -> decltype(f())
    {
        const int limit = stallTimeout();
        if (!remote || !att || limit <= 0) return guarded(f);
        Firebird::IAttachment* const a = att;
        StallWatch watch([a] { cut(a); }, limit);
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                guarded(f);
                if (watch.finished()) throw FbError(Database::stalledText());
            } else {
                auto result = guarded(f);
                if (watch.finished()) throw FbError(Database::stalledText());
                return result;
            }
        } catch (const FbError&) {
            if (watch.finished()) throw FbError(Database::stalledText());
            throw;
        }
    }
    // Closes the attachment's connection on the client's side: the call waiting on it fails.
    static void cut(Firebird::IAttachment* a);

    void requireConnection() const;
    // Read committed, record versions; a write one waits up to ten seconds on a locked row.
    Firebird::ITransaction* startTransaction(bool write);
    Firebird::ITransaction* transaction(); // the write transaction, started if none
    Firebird::ITransaction* readTransaction();
    void endReadTransaction();
    // Commits the transaction a read of its own ran in; its handle is freed even if that fails.
    void endReadOnly();
    void close();

    Database::StatementKind kindOf(const QString& sql);
    QString planOf(const QString& sql);
    // Prepares `sql` (nothing runs) and lets `look` read the statement.
    void prepareOnly(const QString& sql, const std::function<void(Firebird::IStatement*, Status&)>& look);
    // Runs a statement. Outside a write transaction a SELECT runs in the kept read transaction
    // (unless `keptReads` is false: it then runs in a transaction of its own, ended with it); any
    // other statement starts the write transaction, which stays open until commit or rollback.
    qint64 run(const QString& sql, const Params& params, ResultSet* out, TypedSql typed = TypedSql::No,
               bool keptReads = true);
};

} // namespace fb
