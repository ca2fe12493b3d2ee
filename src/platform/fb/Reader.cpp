// A SELECT read a part at a time. Through the kept read transaction, the reader holds a statement
// of its own while its cursor is open (taken out of the kept ones and given back once the cursor
// is closed); while a write transaction is open, the rows are read whole at once instead, so that
// its own changes are seen.

#include "Binding.h"
#include "DatabaseImpl.h"

#include <QElapsedTimer>

using namespace Firebird;

namespace fb {

struct Database::Reader::State {
    Impl* db = nullptr;
    quint64 epoch = 0; // of the read transaction the cursor belongs to
    std::vector<Column> columns;
    // Through the kept read transaction:
    QString sql;
    IStatement* stmt = nullptr;
    quint64 schemaEpoch = 0;
    IResultSet* cursor = nullptr;
    Output out;
    // Or read whole beforehand:
    ResultSet whole;
    size_t next = 0;
    bool done = false;

    bool sameTransaction() const { return epoch == db->readEpoch && db->att; }

    void close()
    {
        closeCursor();
        if (!stmt) return;
        IStatement* s = stmt;
        stmt = nullptr;
        if (sameTransaction())
            db->statements.give(sql, s, schemaEpoch);
        else
            s->release();
    }

    void closeCursor()
    {
        if (!cursor) return;
        IResultSet* c = cursor;
        cursor = nullptr;
        // The read transaction may have ended under it (the attachment gone): then only freed.
        if (!sameTransaction()) {
            c->release();
            return;
        }
        try {
            // Given up before its end: the server is told now, not with the next request (and a
            // server that stopped answering is given up after the stall time).
            db->watched([&] {
                Status st;
                c->close(&st);
                c = nullptr;
                if (!done) db->att->ping(&st);
            });
        } catch (const FbError&) {
            if (c) c->release();
        }
    }
};

Database::Reader::Reader(std::unique_ptr<State> s) : m(std::move(s)) {}

Database::Reader::~Reader()
{
    m->close();
}

const std::vector<Column>& Database::Reader::columns() const
{
    return m->columns;
}

bool Database::Reader::atEnd() const
{
    return m->done;
}

bool Database::Reader::read(Rows& rows, int maxRows, int budgetMs)
{
    if (m->done) return false;
    if (!m->cursor) {
        for (int n = 0; n < maxRows && m->next < m->whole.rows.size(); ++n)
            rows.appendFrom(m->whole.rows, m->next++);
        m->done = m->next >= m->whole.rows.size();
        if (m->done) m->whole = {};
        return !m->done;
    }
    if (m->epoch != m->db->readEpoch)
        throw FbError(QStringLiteral("La lecture de la liste a été interrompue : la connexion a été refaite."));
    Impl& db = *m->db;
    QElapsedTimer clock;
    clock.start();
    db.watched([&] {
        Status st;
        for (int n = 0; n < maxRows; ++n) {
            if (m->cursor->fetchNext(&st, m->out.buf.data()) != IStatus::RESULT_OK) {
                m->done = true;
                break;
            }
            m->out.addRow(st, db.att, db.readTra, rows);
            if (budgetMs > 0 && clock.elapsed() >= budgetMs) break;
        }
    });
    if (m->done) m->close();
    return !m->done;
}

std::unique_ptr<Database::Reader> Database::openReader(const QString& sql, const Params& params)
{
    auto state = std::make_unique<Reader::State>();
    state->db = d.get();
    if (d->tra) {
        d->run(sql, params, &state->whole);
        state->columns = state->whole.columns;
        state->done = state->whole.rows.empty();
        return std::unique_ptr<Reader>(new Reader(std::move(state)));
    }
    const PositionalSql ps = toPositional(sql);
    const std::vector<const Value*> vals = valuesOf(ps, params, false);
    ITransaction* t = d->readTransaction();
    state->epoch = d->readEpoch;
    state->sql = ps.sql;
    state->schemaEpoch = d->statements.epoch();
    try {
        d->watched([&] {
            Status st;
            state->stmt = d->statements.take(st, d->att, t, ps.sql);
            IStatement* stmt = state->stmt;
            if (stmt->getType(&st) != isc_info_sql_stmt_select)
                throw FbError(QStringLiteral("Seule une lecture (SELECT) se lit par parties."));
            Message in;
            buildInput(st, d->att, t, stmt, vals, in);
            state->out.describe(st, stmt);
            state->columns = state->out.columns;
            state->cursor = stmt->openCursor(&st, t, in.meta.get(), in.buf.data(), state->out.meta.get(), 0);
        });
    } catch (const FbError&) {
        // Not kept: prepared again next time (its objects may have changed).
        if (state->stmt) state->stmt->release();
        state->stmt = nullptr;
        throw;
    }
    return std::unique_ptr<Reader>(new Reader(std::move(state)));
}

} // namespace fb
