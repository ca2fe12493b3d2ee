#pragma once

#include "FbError.h"
#include "Rows.h"
#include "Value.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace fb {

struct ConnectParams {
    // A file path attaches through the embedded engine; "host:path" or "host/port:path" goes
    // to a Firebird server.
    QString database;
    QString user;     // empty: the embedded engine takes the system account
    QString password; // never logged nor shown
    // The file's database-level triggers (on connect, on transaction start...) do not run: how a
    // file from outside is read before it is trusted. Only the file's owner and the administrator
    // may attach so.
    bool noDatabaseTriggers = false;
    QString role = {}; // the SQL role to take, when the account holds it (else none)
};

// Description of one column of a result set.
struct Column {
    QString name;     // alias as the statement names it
    QString field;    // column of the table, when there is one
    QString relation; // table, when there is one
    enum class Type { Text, Integer, Decimal, Double, Date, Time, Timestamp, Blob, Bool, Other } type = Type::Other;
    int scale = 0;  // decimals, as a negative number, for exact numerics
    int length = 0; // characters for texts, bytes otherwise
    bool nullable = true;
    bool fixedLength = false; // CHAR(n): comes back blank-padded to n characters
};

// Rows fetched by a SELECT, held in memory.
class ResultSet {
public:
    std::vector<Column> columns;
    Rows rows;

    int rowCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.empty(); }
    // Case-insensitive; -1 when the statement has no such column.
    int columnIndex(const QString& name) const;
    // Throws FbError when the column does not exist or the row is out of range.
    Value value(int row, const QString& column) const;
};

using Params = std::vector<std::pair<QString, Value>>;

// SQL typed by a user (the SQL console): its ":NAME" markers are bound to null, a PSQL body is
// passed untouched; RowsOnly refuses, before running it, a statement that is not a SELECT.
enum class TypedSql { No, Any, RowsOnly };

// One attachment with one write transaction at a time: read committed (record versions), waiting
// up to a few seconds on a row another workstation is changing. A transaction that has written
// stays open until commit() or rollback(); nothing commits a write by itself. Reads outside it go
// to a read-only read-committed transaction kept open (Firebird starts it as already committed:
// it holds back nobody's old record versions), and the program's statements stay prepared, so a
// read through a server costs as few round trips as it can.
// Values bind strictly: a text or a double is never converted into an exact number unless it
// reads exactly as one that fits the column, nor ever into a date or a time.
// Connecting gives up after about ten seconds when the server does not answer.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates the database file (page size 4096, dialect 3, UTF-8) and leaves it detached.
    static void create(const ConnectParams& params);

    void attach(const ConnectParams& params);
    // Detaches and attaches again as last attached: a connection that changed a domain's type
    // keeps the old one for the tables using it until then.
    void reattach();
    // Exchanges the two attachments (and their transactions).
    void swap(Database& other) noexcept;
    void detach(); // rolls back what was not committed
    bool isConnected() const;
    const QString& databaseName() const;

    bool inTransaction() const; // a transaction with writes is open
    // How long a write waits on a row another transaction holds (10 s unless set; 0: it fails at
    // once with a lock conflict). Taken by the next transaction that writes.
    void setLockWait(int seconds);
    void commit();
    void rollback();

    // Statements with named parameters; every parameter of the text must be given.
    ResultSet select(const QString& sql, const Params& params = {});
    // Runs a SELECT ... WITH LOCK: the rows it reads stay locked against other transactions until
    // commit() or rollback(), the transaction being held open as one with writes.
    ResultSet selectLocked(const QString& sql, const Params& params = {});
    // Runs a statement that returns no rows; gives the number of rows it changed.
    qint64 execute(const QString& sql, const Params& params = {});
    // Runs SQL exactly as a user typed it (see TypedSql); the rows, if any, go to `out`.
    qint64 runTyped(const QString& sql, TypedSql mode, ResultSet* out);
    // What the engine says a statement is, once prepared (nothing runs); throws FbError when it
    // does not prepare. SQL as a user typed it (see TypedSql).
    enum class StatementKind { Select, Change, Schema, Commit, Rollback, Other };
    StatementKind kindOf(const QString& sql);
    // The engine's plan for a statement (PLAN (CLIENT INDEX (...))), once prepared; nothing runs.
    QString planOf(const QString& sql);
    // Rows the open write transaction has inserted, updated and deleted so far (triggers'
    // included), as the engine counts them; zeros when none is open.
    struct Changes {
        qint64 inserted = 0, updated = 0, deleted = 0;
        qint64 total() const { return inserted + updated + deleted; }
    };
    Changes pendingChanges();
    // A SELECT read a part at a time (the first screen of a list shows while the rest comes);
    // other statements may run meanwhile. Giving it up closes its cursor on the server.
    class Reader {
    public:
        ~Reader();
        const std::vector<Column>& columns() const;
        // Appends up to `maxRows` more rows (stopping sooner once `budgetMs` has passed, when it
        // is positive); false once the last row is in. Throws FbError.
        bool read(Rows& rows, int maxRows, int budgetMs = 0);
        bool atEnd() const;
        struct State;

    private:
        friend class Database;
        explicit Reader(std::unique_ptr<State> s);
        std::unique_ptr<State> m;
    };
    // Throws FbError. While a write transaction is open the rows are read whole at once (its own
    // changes are seen).
    std::unique_ptr<Reader> openReader(const QString& sql, const Params& params = {});

    // Next value of a generator (increment 1). The name must be a plain identifier.
    qint64 nextValue(const QString& generator);

    // Firebird events (POST_EVENT, sent when the transaction that posts them commits). Asks to be
    // told once that one of `names` has been posted more times than `counts` says (empty: none
    // yet): `told` is then called, on a thread of the client library's, with the counts now.
    // Giving the handle up (or cancel()) stops the wait; once cancel() has returned, `told` is
    // not running and will not run. Throws FbError.
    class EventWait {
    public:
        virtual ~EventWait() = default;
        virtual void cancel() = 0;
    };
    std::unique_ptr<EventWait> waitForEvents(const QList<QByteArray>& names, const std::vector<quint32>& counts,
                                             std::function<void(std::vector<quint32>)> told);

    // Gives the embedded engine a lock folder of this account's own (FIREBIRD_LOCK, unless already
    // set): the system's /tmp/firebird belongs to whichever account used Firebird first on this
    // computer, and no other account could open a database with it. The engine's lock on each
    // database file still keeps two engines off one file. Call before the first attachment.
    static void useOwnLockFolder();

    // Ends the client library's and the embedded engine's work (every attachment must be
    // detached first); waits a few seconds at most.
    static void shutdownClient();

    // A call through a server that gets no answer within this time (30 s by default) has its
    // connection cut and fails with stalledText(); the connection is then lost.
    static void setStallTimeout(int milliseconds);
    static QString stalledText();
    // What a statement on a detached Database fails with.
    static QString notConnectedText();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
