// The attachment and its transactions: what runs where, and what a call through a server does
// when the server stops answering.

#include "Binding.h"
#include "DatabaseImpl.h"
#include "SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using namespace Firebird;

namespace fb {

namespace {

constexpr int ConnectTimeoutSeconds = 10;

// A PSQL body typed by a user goes to the database untouched: its ":name" are variables.
bool isPsqlBody(const QString& sql)
{
    // CREATE OR ALTER PROCEDURE matches, CREATE TABLE does not: the latter goes through
    // toPositional like ordinary SQL.
    static const QRegularExpression psql(
        QStringLiteral("^\\s*(EXECUTE\\s+BLOCK|(CREATE|ALTER|RECREATE)(\\s+OR\\s+ALTER)?\\s+(PROCEDURE|TRIGGER|"
                       "FUNCTION|PACKAGE))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return psql.match(sql).hasMatch();
}

} // namespace

int ResultSet::columnIndex(const QString& name) const
{
    // When two columns bear the same name, as in a join, the first one wins.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Value ResultSet::value(int row, const QString& column) const
{
    // The name is searched again at each call. An unknown column or a row out of range throws
    // instead of giving a null value, which could pass for real data.
    int c = columnIndex(column);
    if (c < 0) throw FbError(QStringLiteral("Colonne inconnue : %1").arg(column));
    if (row < 0 || row >= rowCount()) throw FbError(QStringLiteral("Ligne %1 inexistante.").arg(row));
    return rows[size_t(row)][size_t(c)];
}

void Database::Impl::cut(IAttachment* a)
{
    IStatus* st = master()->getStatus();
    CheckStatusWrapper status(st);
    // fb_cancel_abort breaks the connection itself instead of asking the server to stop, so it
    // works on a server that is silent; the attachment is of no use afterwards. The status is the
    // checking kind, not the throwing Status, so a failure here is dropped.
    a->cancelOperation(&status, fb_cancel_abort);
    st->dispose();
}

void Database::Impl::requireConnection() const
{
    if (!att) throw FbError(Database::notConnectedText());
}

ITransaction* Database::Impl::startTransaction(bool write)
{
    requireConnection();
    return watched([&] {
        Status st;
        Ref<IXpbBuilder> tpb(util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(&st, write ? isc_tpb_write : isc_tpb_read);
        // Read committed with record versions: a read sees the last committed version of a row and
        // does not wait for another user's uncommitted change. Being read-only as well, the kept
        // read transaction can stay open without holding back the server's clean-up of old
        // versions.
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        // On a row locked by someone else, a write waits up to lockWaitSeconds, then fails; with 0
        // it fails at once.
        if (write && lockWaitSeconds > 0) {
            tpb->insertTag(&st, isc_tpb_wait);
            tpb->insertInt(&st, isc_tpb_lock_timeout, lockWaitSeconds);
        } else if (write) {
            tpb->insertTag(&st, isc_tpb_nowait);
        }
        return att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    });
}

ITransaction* Database::Impl::transaction()
{
    // Started at the first need and then shared by what follows, until a commit, a rollback or
    // close() clears the handle.
    if (!tra) tra = startTransaction(true);
    return tra;
}

ITransaction* Database::Impl::readTransaction()
{
    if (!readTra) readTra = startTransaction(false);
    return readTra;
}

namespace {

// Ends a transaction or an attachment and forgets its handle: neither kept nor lost, a handle
// whose end failed is still freed (and the failure goes on).
template <class T, class End> void endOrRelease(T*& handle, End end)
{
    // The handle is cleared before the call, so the caller never keeps a pointer to something half
    // ended. On success commit, rollback and detach free the object themselves; release() is
    // therefore only for the failure path, and calling it after a success would free the object
    // twice.
    T* h = std::exchange(handle, nullptr);
    if (!h) return;
    try {
        Status st;
        end(h, st);
    } catch (...) {
        h->release();
        throw;
    }
}

void commitIt(ITransaction* t, Status& st)
{
    t->commit(&st);
}

} // namespace

void Database::Impl::endReadTransaction()
{
    // Counted even when no read transaction is open.
    ++readEpoch;
    try {
        endOrRelease(readTra, commitIt);
    } catch (const FbException&) {
        // read only: nothing is lost with it
    }
}

void Database::Impl::endReadOnly()
{
    // Ends the transaction that run() opened for a single select. Unlike endReadTransaction, it
    // lets a failure through to the caller.
    endOrRelease(tra, commitIt);
}

void Database::Impl::close()
{
    wrote = false;
    // The order matters: the statements and both transactions belong to the attachment, and a
    // detach with a transaction still open is refused. Each ending swallows its own client error
    // so that the next one still takes place. On an object never attached, the handles are null
    // and nothing is sent.
    statements.forget();
    endReadTransaction();
    try {
        endOrRelease(tra, [](ITransaction* t, Status& st) { t->rollback(&st); });
    } catch (const FbException&) {
        // what was not committed is given up either way
    }
    try {
        endOrRelease(att, [](IAttachment* a, Status& st) { a->detach(&st); });
    } catch (const FbException&) {
        // the connection was already gone
    }
}

void Database::Impl::prepareOnly(const QString& sql, const std::function<void(IStatement*, Status&)>& look)
{
    requireConnection();
    const PositionalSql ps = isPsqlBody(sql) ? PositionalSql{sql, {}} : toPositional(sql);
    // Nothing is executed, so without an open transaction the read one is enough: asking for a
    // plan or a kind does not make inTransaction() true.
    ITransaction* prepareIn = tra ? tra : readTransaction();
    watched([&] {
        Status st;
        Ref<IStatement> stmt(att->prepare(&st, prepareIn, 0, ps.sql.toUtf8().constData(), SQL_DIALECT_V6, 0));
        look(stmt.get(), st);
    });
}

QString Database::Impl::planOf(const QString& sql)
{
    QString plan;
    prepareOnly(sql, [&](IStatement* stmt, Status& st) {
        // False asks for the short form of the plan. A statement without a plan leaves the string
        // empty.
        if (const char* text = stmt->getPlan(&st, false)) plan = QString::fromUtf8(text).trimmed();
    });
    return plan;
}

// The server names the kind after preparing the statement, so a leading comment or a WITH clause
// does not mislead it. Preparing also means that SQL with an error throws here.
Database::StatementKind Database::Impl::kindOf(const QString& sql)
{
    unsigned type = 0;
    prepareOnly(sql, [&](IStatement* stmt, Status& st) { type = stmt->getType(&st); });
    switch (type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        return Database::StatementKind::Select;
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
        return Database::StatementKind::Change;
    case isc_info_sql_stmt_ddl:
    case isc_info_sql_stmt_set_generator:
        return Database::StatementKind::Schema;
    case isc_info_sql_stmt_commit:
        return Database::StatementKind::Commit;
    case isc_info_sql_stmt_rollback:
        return Database::StatementKind::Rollback;
    default:
        return Database::StatementKind::Other;
    }
}

qint64 Database::Impl::run(const QString& sql, const Params& params, ResultSet* out, TypedSql typed, bool keptReads)
{
    requireConnection();
    const bool untouched = typed != TypedSql::No && isPsqlBody(sql);
    const PositionalSql ps = untouched ? PositionalSql{sql, {}} : toPositional(sql);
    // These are pointers, not copies: `params` must live until buildInput has read them, which the
    // caller's reference ensures. A missing value is refused here, before anything is prepared.
    const std::vector<const Value*> vals = valuesOf(ps, params, typed != TypedSql::No);
    // What a user types is prepared each time; the program's own statements are kept.
    const bool keep = typed == TypedSql::No;
    ITransaction* prepareIn = tra ? tra : readTransaction();
    Ref<IStatement> own;
    IStatement* stmt = nullptr;
    unsigned type = 0;
    watched([&] {
        Status st;
        if (keep) {
            stmt = statements.use(st, att, prepareIn, ps.sql);
        } else {
            own.reset(StatementCache::prepare(st, att, prepareIn, ps.sql));
            stmt = own.get();
        }
        type = stmt->getType(&st);
        // A change of the schema: what was prepared before may no longer hold (this one included).
        if (type == isc_info_sql_stmt_ddl) {
            // `stmt` is still to be executed below: `own` takes it over, so that emptying the
            // cache does not take it away.
            if (keep) own.reset(statements.take(st, att, prepareIn, ps.sql));
            statements.forget();
        }
    });
    // Checked before a transaction is chosen: a refused statement has neither run nor opened a
    // write transaction.
    if (typed == TypedSql::RowsOnly && type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd)
        throw FbError(QStringLiteral("Cette instruction ne renvoie pas de lignes : elle n'a pas été "
                                     "exécutée. Utilisez « Exec » pour l'exécuter."));
    // A SELECT FOR UPDATE is deliberately not counted here: it goes to the write transaction,
    // which stays open after the fetch.
    const bool select = type == isc_info_sql_stmt_select;
    ITransaction* t = nullptr;
    bool endAfter = false;
    // An open transaction takes every statement, reads included, so that a select sees the changes
    // not yet committed.
    if (tra) {
        t = tra;
    } else if (select && keptReads && !ps.sql.contains(QLatin1String("MON$"), Qt::CaseInsensitive)) {
        // (The monitoring tables are a picture taken once per transaction: they are read in
        // a transaction of their own, below.)
        t = readTransaction();
    } else {
        t = transaction();
        if (select)
            endAfter = true; // a read of its own, ended once its rows are fetched
        else
            wrote = true;
    }
    // Also covers a transaction that was already open. It is set before execution, so a statement
    // that fails counts as well; a plain select leaves the flag as it was.
    if (!select && !endAfter) wrote = true;
    try {
        return watched([&] {
            Status st;
            Message in;
            buildInput(st, att, t, stmt, vals, in);
            Output output;
            output.describe(st, stmt);
            ResultSet local;
            // Without `out` the rows go to a local set, so the code below needs no test. Rows are
            // added to those already there and the returned count includes them: `out` is expected
            // empty.
            ResultSet& rs = out ? *out : local;
            rs.columns = output.columns;
            // The flag, not the statement's kind, decides between fetching and executing. The
            // result is the number of rows in the first case, of records affected in the second.
            if (stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) {
                Ref<IResultSet> cur(stmt->openCursor(&st, t, in.meta.get(), in.buf.data(), output.meta.get(), 0));
                while (cur->fetchNext(&st, output.buf.data()) == IStatus::RESULT_OK)
                    output.addRow(st, att, t, rs.rows);
                cur->close(&st);
                // A successful close() has already freed the cursor, so the holder must forget it
                // or it would release it again. If close() throws, the holder still has it and
                // releases it.
                cur.p = nullptr;
                // Only now: blobs are read through `t` while the rows are decoded, so the
                // transaction must outlast the fetch.
                if (endAfter) endReadOnly();
                return qint64(rs.rows.size());
            }
            stmt->execute(&st, t, in.meta.get(), in.buf.data(), output.meta.get(),
                          output.buf.empty() ? nullptr : output.buf.data());
            if (!output.columns.empty()) output.addRow(st, att, t, rs.rows); // EXECUTE PROCEDURE, RETURNING
            const ISC_UINT64 affected = stmt->getAffectedRecords(&st);
            if (endAfter) endReadOnly();
            return qint64(affected);
        });
    } catch (const FbError&) {
        // A kept statement that failed is prepared again next time (its objects may have
        // changed meanwhile).
        if (keep && !own.get()) statements.drop(ps.sql);
        throw;
    }
}

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() = default;

namespace {
IXpbBuilder* connectionDpb(Status& st, const ConnectParams& p, bool forCreate)
{
    IXpbBuilder* dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    // An empty user, password or role is not sent at all, which leaves the client library to its
    // own defaults.
    if (!p.user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty()) dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    // Must stay UTF8: SQL is sent with toUtf8 and plans are read with fromUtf8.
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    // A server that accepts the connection and never answers is given up after this many seconds.
    dpb->insertInt(&st, isc_dpb_connect_timeout, ConnectTimeoutSeconds);
    if (p.noDatabaseTriggers) dpb->insertInt(&st, isc_dpb_no_db_triggers, 1);
    if (!p.role.isEmpty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    if (forCreate) {
        dpb->insertInt(&st, isc_dpb_page_size, 4096);
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    }
    return dpb;
}
} // namespace

void Database::create(const ConnectParams& params)
{
    guarded([&] {
        Status st;
        Ref<IXpbBuilder> dpb(connectionDpb(st, params, true));
        Ref<IProvider> prov(master()->getDispatcher());
        IAttachment* att = prov->createDatabase(&st, params.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                                dpb->getBuffer(&st));
        // Only creates the database: this object's own connection is untouched, and attach() is
        // still needed to use the new one.
        att->detach(&st);
    });
}

void Database::attach(const ConnectParams& params)
{
    // The former connection goes first, with its uncommitted work. If the new one then fails, the
    // object is left detached, but with the former parameters, which reattach() can try again.
    detach();
    guarded([&] {
        Status st;
        Ref<IXpbBuilder> dpb(connectionDpb(st, params, false));
        Ref<IProvider> prov(master()->getDispatcher());
        d->att = prov->attachDatabase(&st, params.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                      dpb->getBuffer(&st));
    });
    d->name = params.database;
    d->params = params;
    // "host:path" or "host/port:path"; a local path begins with "/", or has no ":" at all.
    d->remote = params.database.indexOf(QLatin1Char(':')) > 1 && !params.database.startsWith(QLatin1Char('/'));
}

QString Database::notConnectedText()
{
    return QStringLiteral("La base de données n'est pas connectée.");
}

QString Database::stalledText()
{
    return QStringLiteral("Le serveur de base de données ne répond plus.");
}

void Database::setStallTimeout(int milliseconds)
{
    setStallTimeoutMs(milliseconds);
}

void Database::reattach()
{
    // A copy, because attach() assigns d->params and would otherwise be reading the member it
    // writes.
    const ConnectParams params = d->params;
    attach(params);
}

void Database::detach()
{
    // The parameters are kept, unlike the name, for reattach().
    d->close();
    d->name.clear();
}

void Database::swap(Database& other) noexcept
{
    // Connection, open transactions and kept statements change hands together. A reference
    // obtained from databaseName() follows the connection, not the object.
    d.swap(other.d);
}

bool Database::isConnected() const
{
    return d->att != nullptr;
}
const QString& Database::databaseName() const
{
    return d->name;
}
bool Database::inTransaction() const
{
    return d->tra != nullptr;
}

void Database::setLockWait(int seconds)
{
    // Applies from the next write transaction; one already open keeps the wait it was started
    // with. A negative number counts as 0.
    d->lockWaitSeconds = std::max(0, seconds);
}

void Database::commit()
{
    if (!d->tra) return;
    d->watched([&] {
        Status st;
        d->tra->commit(&st);
        // Reached only if the commit succeeded. After a failure the transaction is still open, and
        // the caller can try again or roll back.
        d->tra = nullptr;
        d->wrote = false;
    });
}

void Database::rollback()
{
    if (!d->tra) return;
    d->wrote = false;
    // Unlike commit(), the handle is given up even when the server reports an error.
    d->watched([&] { endOrRelease(d->tra, [](ITransaction* t, Status& st) { t->rollback(&st); }); });
}

ResultSet Database::select(const QString& sql, const Params& params)
{
    ResultSet rs;
    d->run(sql, params, &rs);
    return rs;
}

ResultSet Database::selectLocked(const QString& sql, const Params& params)
{
    // Opened beforehand so that run() finds it and uses it: otherwise a plain select would read in
    // the read-only transaction, and the locks would not be held until the caller's commit or
    // rollback.
    d->transaction();
    d->wrote = true;
    return select(sql, params);
}

Database::StatementKind Database::kindOf(const QString& sql)
{
    return d->kindOf(sql);
}

QString Database::planOf(const QString& sql)
{
    return d->planOf(sql);
}

Database::Changes Database::pendingChanges()
{
    Changes c;
    if (!inTransaction()) return c;
    // The monitoring tables' picture is taken at their first reading in a transaction: read here
    // once, just before the transaction ends.
    const ResultSet rs = select(QStringLiteral(
        "SELECT COALESCE(SUM(R.MON$RECORD_INSERTS), 0), COALESCE(SUM(R.MON$RECORD_UPDATES), 0), "
        "COALESCE(SUM(R.MON$RECORD_DELETES), 0) FROM MON$TRANSACTIONS T JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = "
        "T.MON$STAT_ID WHERE T.MON$TRANSACTION_ID = CURRENT_TRANSACTION"));
    // A sum without GROUP BY gives exactly one row, and COALESCE turns the null of an empty sum
    // into 0, so these cells exist and hold numbers.
    c.inserted = rs.rows.at(0).at(0).toInt();
    c.updated = rs.rows.at(0).at(1).toInt();
    c.deleted = rs.rows.at(0).at(2).toInt();
    return c;
}

qint64 Database::runTyped(const QString& sql, TypedSql mode, ResultSet* out)
{
    // No values are passed: a marker in typed SQL is bound to null instead of being refused.
    return d->run(sql, {}, out, mode);
}

qint64 Database::execute(const QString& sql, const Params& params)
{
    return d->run(sql, params, nullptr);
}

qint64 Database::nextValue(const QString& generator)
{
    // A generator's name cannot be a parameter and goes into the SQL text itself, so only a plain
    // unquoted identifier is accepted.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!ident.match(generator).hasMatch())
        throw FbError(QStringLiteral("Nom de générateur invalide : %1").arg(generator));
    // Not in the read-only transaction: the generator moves.
    ResultSet rs;
    // With no transaction open, run() starts a write one and ends it after the fetch; an open one
    // is used and left open. A rollback does not give the number back, so gaps are normal.
    d->run(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(generator), {}, &rs, TypedSql::No, false);
    return rs.rows.at(0).at(0).toInt();
}

void Database::useOwnLockFolder()
{
    // To be called before the client library is first used, since it reads this variable when it
    // starts. A value already set is respected.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir()
                               ? runtime + QStringLiteral("/firebird")
                               : QStringLiteral("/tmp/roulix-firebird-%1").arg(::getuid());
    QDir().mkpath(folder);
    // Only a folder of this account's own, for it alone.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. This test
    // also catches a mkpath that failed; the variable then stays unset and the library keeps its
    // own default.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void Database::shutdownClient()
{
    try {
        Status st;
        Ref<IProvider> prov(master()->getDispatcher());
        // Waits at most 5000 ms for the library's running work. It acts on the whole process, not
        // on one Database, so it belongs after the last use of any connection.
        prov->shutdown(&st, 5000, fb_shutrsn_app_stopped);
    } catch (const FbException&) {
        // Ending anyway.
    }
}

} // namespace fb
