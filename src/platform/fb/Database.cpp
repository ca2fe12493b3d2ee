#include "Database.h"

#include "SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringDecoder>

#include <firebird/Interface.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace Firebird;

namespace fb {

namespace {

constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;
constexpr unsigned MaxVarchar = 32765;
constexpr int ConnectTimeoutSeconds = 10;

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    return master()->getUtilInterface();
}

FbError toError(const FbException& e)
{
    char buf[4096];
    util()->formatStatus(buf, sizeof buf, e.getStatus());
    const intptr_t* v = e.getStatus()->getErrors();
    long code = (v && v[0] == isc_arg_gds) ? long(v[1]) : 0;
    QString sqlState;
    for (const intptr_t* p = v; p && *p != isc_arg_end; p += 2) {
        if (*p == isc_arg_sql_state) {
            sqlState = QString::fromLatin1(reinterpret_cast<const char*>(p[1]));
            break;
        }
    }
    return FbError(QString::fromUtf8(buf).trimmed(), code, sqlState);
}

// Calls on a server that stopped answering (its process stopped, its host stalled) would wait
// without limit: past the stall time-out, the watchdog's thread cuts that call's connection on
// the client's side (fb_cancel_abort closes the socket), so the call fails instead of hanging.
std::atomic<int> stallTimeoutMs{30000};

class Watchdog {
public:
    static Watchdog& instance()
    {
        static Watchdog* w = new Watchdog; // never destroyed: its thread may outlive main()
        return *w;
    }
    quint64 arm(IAttachment* att, int afterMs, std::shared_ptr<std::atomic<bool>> fired)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            std::thread([this] { loop(); }).detach();
            m_started = true;
        }
        const quint64 id = ++m_next;
        m_armed[id] = {att, std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs), std::move(fired)};
        m_wake.notify_one();
        return id;
    }
    void disarm(quint64 id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed.erase(id);
    }

private:
    struct Entry {
        IAttachment* att;
        std::chrono::steady_clock::time_point deadline;
        std::shared_ptr<std::atomic<bool>> fired;
    };
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_armed.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto first = m_armed.begin();
            for (auto it = m_armed.begin(); it != m_armed.end(); ++it)
                if (it->second.deadline < first->second.deadline) first = it;
            if (m_wake.wait_until(lock, first->second.deadline) == std::cv_status::no_timeout) continue;
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_armed.begin(); it != m_armed.end();) {
                if (it->second.deadline > now) {
                    ++it;
                    continue;
                }
                // Under the lock: the call is still running, so its attachment is alive.
                it->second.fired->store(true);
                IStatus* st = master()->getStatus();
                CheckStatusWrapper status(st);
                it->second.att->cancelOperation(&status, fb_cancel_abort);
                st->dispose();
                it = m_armed.erase(it);
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_armed;
    quint64 m_next = 0;
    bool m_started = false;
};

// Runs f, turning the client library's exceptions into FbError.
template <class F> auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const FbException& e) {
        throw toError(e);
    }
}

struct Status {
    IStatus* st = master()->getStatus();
    ThrowStatusWrapper w{st};
    ~Status() { st->dispose(); }
    ThrowStatusWrapper* operator&() { return &w; }
};

// Releases a reference-counted interface at the end of a scope.
template <class T> struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* q) : p(q) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }
    void reset(T* q = nullptr)
    {
        if (p) drop(p);
        p = q;
    }
    static void drop(IXpbBuilder* x) { x->dispose(); }
    template <class U> static void drop(U* x) { x->release(); }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// Firebird counts dates in days from 17 November 1858 (Julian day 2 400 001) and times in
// ten-thousandths of a second from midnight.
qint64 julianDay(ISC_DATE days)
{
    return qint64(days) + 2400001;
}
int msecsOf(ISC_TIME units)
{
    return int(units / 10);
}

QString decodeText(const char* data, unsigned len, unsigned charset)
{
    if (charset == CharsetOctets) return QString::fromLatin1(data, int(len));
    // UTF-8 columns hold valid UTF-8: no decoder (and its error state) is needed.
    if ((charset & 0xFF) == CharsetUtf8) return QString::fromUtf8(data, qsizetype(len));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8.decode(QByteArrayView(data, qsizetype(len)));
    // Older databases without a character set may hold Windows code-page text.
    if (utf8.hasError() && charset == CharsetNone) s = QString::fromLatin1(data, int(len));
    return s;
}

int bytesPerChar(unsigned charset)
{
    switch (charset & 0xFF) {
    case CharsetUtf8:
        return 4;
    case CharsetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

// The number exactly as it is, with its own decimals and no grouping: "32768", "10.005".
QString decimalText(qint64 mantissa, int scale)
{
    QString digits = QString::number(mantissa).remove(QLatin1Char('-'));
    if (scale < 0) {
        digits = digits.rightJustified(-scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() + scale, QLatin1Char('.'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    }
    return mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

// An exact number from a text or a double, digit for digit; empty when it is not one.
std::optional<Decimal> exactDecimal(const Value& v)
{
    QString text = v.kind() == Value::Kind::Double ? QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest)
                   : v.textPtr()                   ? v.textPtr()->trimmed()
                                                   : QString();
    static const QRegularExpression number(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    QString frac = m.captured(3);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() + frac.size() > 18) return std::nullopt;
    bool ok = false;
    qint64 mantissa = (whole + frac).toLongLong(&ok);
    if (!ok && !(whole + frac).isEmpty()) return std::nullopt;
    if (m.captured(1) == QLatin1String("-")) mantissa = -mantissa;
    return Decimal{mantissa, -int(frac.size())};
}

QString typeName(unsigned dtype)
{
    switch (dtype) {
    case SQL_TYPE_DATE:
        return QStringLiteral("une date");
    case SQL_TYPE_TIME:
        return QStringLiteral("une heure");
    case SQL_TIMESTAMP:
        return QStringLiteral("une date et heure");
    default:
        return QStringLiteral("un nombre");
    }
}

} // namespace

int ResultSet::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

Value ResultSet::value(int row, const QString& column) const
{
    int c = columnIndex(column);
    if (c < 0) throw FbError(QStringLiteral("Colonne inconnue : %1").arg(column));
    if (row < 0 || row >= rowCount()) throw FbError(QStringLiteral("Ligne %1 inexistante.").arg(row));
    return rows[size_t(row)][size_t(c)];
}

struct Database::Impl {
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;
    bool wrote = false; // the open transaction has run something other than a SELECT
    // Reads outside a write go to one read-only read-committed transaction, kept open: Firebird
    // starts such a transaction as already committed, so it holds back no record version of
    // anyone's, and each read is spared a start and a commit (two round trips to a server).
    ITransaction* readTra = nullptr;
    ITransaction* current = nullptr; // the transaction of the statement running (its blobs)
    ITransaction* inUse() const { return current ? current : tra; }
    // Statements prepared once and kept by their text, most recently used last: a statement run
    // again is spared its prepare (a round trip to a server).
    struct Prepared {
        QString sql;
        IStatement* stmt;
    };
    std::list<Prepared> prepared;
    QHash<QString, std::list<Prepared>::iterator> preparedIndex;
    static constexpr int PreparedKept = 64;
    // Counts the ends of the read transaction (and of the attachment): a reader of rows opened
    // before one is over.
    quint64 readEpoch = 0;
    quint64 schemaEpoch = 0; // the kept statements forgotten (a change of schema, a new attachment)
    QString name;
    ConnectParams params; // as last attached, for reattach()
    bool remote = false; // through a server: its calls are watched for a stall

    // `guarded`, and for a connection through a server, given up when the server does not
    // answer within the stall time-out.
    template <class F> auto watched(F&& f) -> decltype(f())
    {
        const int limit = stallTimeoutMs.load();
        if (!remote || !att || limit <= 0) return guarded(f);
        auto fired = std::make_shared<std::atomic<bool>>(false);
        struct Disarm {
            quint64 id;
            ~Disarm() { Watchdog::instance().disarm(id); }
        } disarm{Watchdog::instance().arm(att, limit, fired)};
        try {
            return guarded(f);
        } catch (const FbError&) {
            if (fired->load()) throw FbError(Database::stalledText());
            throw;
        }
    }

    ~Impl() { close(); }

    void forgetPrepared()
    {
        for (Prepared& p : prepared)
            p.stmt->release();
        prepared.clear();
        preparedIndex.clear();
        ++schemaEpoch; // statements held by readers are not given back: they may describe old columns
    }

    // A reader takes its statement out of the kept ones for as long as its cursor is open: nothing
    // else (a select of the same text, a second reader, the cache's limit, a change of schema) can
    // reuse or free it under the cursor. Prepared afresh when none is kept.
    IStatement* takePrepared(Status& st, ITransaction* t, const QString& sql)
    {
        if (const auto it = preparedIndex.find(sql); it != preparedIndex.end()) {
            IStatement* stmt = it.value()->stmt;
            prepared.erase(it.value());
            preparedIndex.erase(it);
            return stmt;
        }
        return att->prepare(&st, t, 0, sql.toUtf8().constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    }

    // The reader's statement back among the kept ones once its cursor is closed, unless the schema
    // changed meanwhile, the attachment is gone, or the same text was kept again since.
    void givePrepared(const QString& sql, IStatement* stmt, quint64 epoch)
    {
        if (!att || epoch != schemaEpoch || preparedIndex.contains(sql)) {
            stmt->release();
            return;
        }
        if (int(prepared.size()) >= PreparedKept) dropPrepared(prepared.front().sql);
        prepared.push_back({sql, stmt});
        preparedIndex.insert(sql, std::prev(prepared.end()));
    }

    void dropPrepared(const QString& sql)
    {
        const auto it = preparedIndex.find(sql);
        if (it == preparedIndex.end()) return;
        it.value()->stmt->release();
        prepared.erase(it.value());
        preparedIndex.erase(it);
    }

    // The statement of that text, prepared now or kept from before.
    IStatement* preparedStatement(Status& st, ITransaction* t, const QString& sql)
    {
        const auto it = preparedIndex.find(sql);
        if (it != preparedIndex.end()) {
            prepared.splice(prepared.end(), prepared, it.value()); // most recently used
            return prepared.back().stmt;
        }
        IStatement* stmt =
            att->prepare(&st, t, 0, sql.toUtf8().constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        if (int(prepared.size()) >= PreparedKept) dropPrepared(prepared.front().sql);
        prepared.push_back({sql, stmt});
        preparedIndex.insert(sql, std::prev(prepared.end()));
        return stmt;
    }

    void endReadTransaction()
    {
        ++readEpoch;
        if (!readTra) return;
        ITransaction* t = readTra;
        readTra = nullptr;
        try {
            Status st;
            t->commit(&st);
        } catch (const FbException&) {
            t->release();
        }
    }

    ITransaction* readTransaction()
    {
        if (!readTra) readTra = startTransaction(false);
        return readTra;
    }

    // Read committed, record versions; a write one waits up to ten seconds on a locked row.
    ITransaction* startTransaction(bool write)
    {
        requireConnection();
        return watched([&] {
            Status st;
            Ref<IXpbBuilder> tpb(util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
            tpb->insertTag(&st, write ? isc_tpb_write : isc_tpb_read);
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_rec_version);
            if (write) {
                tpb->insertTag(&st, isc_tpb_wait);
                tpb->insertInt(&st, isc_tpb_lock_timeout, 10);
            }
            return att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        });
    }

    void close()
    {
        wrote = false;
        current = nullptr;
        forgetPrepared();
        endReadTransaction();
        if (tra) {
            try {
                Status st;
                tra->rollback(&st);
                tra = nullptr;
            } catch (const FbException&) {
                tra->release();
                tra = nullptr;
            }
        }
        if (att) {
            try {
                Status st;
                att->detach(&st);
                att = nullptr;
            } catch (const FbException&) {
                att->release();
                att = nullptr;
            }
        }
    }

    void requireConnection() const
    {
        if (!att) throw FbError(Database::notConnectedText());
    }

    ITransaction* transaction()
    {
        if (!tra) tra = startTransaction(true);
        return tra;
    }

    // Input message: each parameter is sent in the form of its value (the database converts
    // and refuses what does not fit), except exact numbers, which are checked here against
    // the column's range and decimals so that nothing is ever rounded or wrapped.
    struct Message {
        Ref<IMessageMetadata> meta;
        std::vector<unsigned char> buf;
    };

    void buildInput(Status& st, IStatement* stmt, const std::vector<const Value*>& vals, Message& msg)
    {
        Ref<IMessageMetadata> described(stmt->getInputMetadata(&st));
        const unsigned count = described->getCount(&st);
        Ref<IMetadataBuilder> b(described->getBuilder(&st));
        struct Prepared {
            QByteArray bytes; // text or blob contents
            qint64 integer = 0;
            double real = 0;
        };
        std::vector<Prepared> prep(count);

        for (unsigned i = 0; i < count; ++i) {
            const Value& v = *vals[i];
            const unsigned dtype = described->getType(&st, i) & ~1u;
            const int dscale = described->getScale(&st, i);
            auto setFixed = [&](unsigned type, unsigned length, int scale = 0) {
                b->setType(&st, i, type);
                b->setLength(&st, i, length);
                b->setScale(&st, i, scale);
            };
            const bool exactColumn = dtype == SQL_SHORT || dtype == SQL_LONG || dtype == SQL_INT64;
            const bool temporalColumn = dtype == SQL_TYPE_DATE || dtype == SQL_TYPE_TIME || dtype == SQL_TIMESTAMP;
            Value::Kind kind = v.kind();
            std::optional<Decimal> exact;
            // A text or a double is never left to the database's own conversion into an exact
            // number (it rounds) nor into a date (it reads "01/02/2026" as month/day).
            if (kind == Value::Kind::Double || kind == Value::Kind::Text) {
                if (temporalColumn && kind == Value::Kind::Text)
                    throw FbError(QStringLiteral("La valeur « %1 » est un texte : elle ne peut être enregistrée "
                                                 "comme %2.")
                                      .arg(v.toString(), typeName(dtype)));
                if (exactColumn) {
                    exact = exactDecimal(v);
                    if (!exact)
                        throw FbError(QStringLiteral("La valeur « %1 » n'est pas un nombre exact : elle ne peut être "
                                                     "enregistrée comme %2.")
                                          .arg(v.toString(), typeName(dtype)));
                    kind = Value::Kind::Decimal;
                }
            }
            switch (kind) {
            case Value::Kind::Null:
                break; // described type, null flag set below
            case Value::Kind::Int:
            case Value::Kind::Decimal: {
                Decimal dv = exact ? *exact : v.kind() == Value::Kind::Int ? Decimal{v.toInt(), 0} : *v.decimalPtr();
                if (!exactColumn) {
                    prep[i].integer = dv.mantissa;
                    setFixed(SQL_INT64, sizeof(ISC_INT64), dv.scale);
                    break;
                }
                auto m = rescaleDecimal(dv.mantissa, dv.scale, dscale);
                if (!m && dscale == 0)
                    throw FbError(QStringLiteral("La valeur %1 n'est pas un nombre entier : elle ne peut être "
                                                 "enregistrée sans être arrondie.")
                                      .arg(decimalText(dv.mantissa, dv.scale)));
                if (!m)
                    throw FbError(
                        QStringLiteral("La valeur %1 a plus de %2 décimale(s) : elle ne peut être enregistrée "
                                       "sans être arrondie.")
                            .arg(decimalText(dv.mantissa, dv.scale))
                            .arg(-dscale));
                qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
                if (dtype == SQL_SHORT)
                    lo = std::numeric_limits<qint16>::min(), hi = std::numeric_limits<qint16>::max();
                if (dtype == SQL_LONG) lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
                if (*m < lo || *m > hi)
                    throw FbError(
                        QStringLiteral("La valeur %1 dépasse la capacité de la colonne (de %2 à %3).")
                            .arg(decimalText(dv.mantissa, dv.scale), decimalText(lo, dscale), decimalText(hi, dscale)));
                prep[i].integer = *m;
                setFixed(SQL_INT64, sizeof(ISC_INT64), dscale);
                break;
            }
            case Value::Kind::Double:
                prep[i].real = v.toDouble();
                setFixed(SQL_DOUBLE, sizeof(double));
                break;
            case Value::Kind::Text:
            case Value::Kind::Blob: {
                prep[i].bytes = v.kind() == Value::Kind::Text ? v.textPtr()->toUtf8() : v.toBytes();
                if (dtype == SQL_BLOB) {
                    setFixed(SQL_BLOB, sizeof(ISC_QUAD));
                    b->setSubType(&st, i, described->getSubType(&st, i));
                    break;
                }
                if (unsigned(prep[i].bytes.size()) > MaxVarchar)
                    throw FbError(QStringLiteral("Texte trop long (%1 octets) pour un paramètre de requête.")
                                      .arg(prep[i].bytes.size()));
                b->setType(&st, i, SQL_VARYING);
                b->setLength(&st, i, unsigned(prep[i].bytes.size()));
                b->setCharSet(&st, i, v.kind() == Value::Kind::Text ? CharsetUtf8 : CharsetOctets);
                break;
            }
            case Value::Kind::Date:
                setFixed(SQL_TYPE_DATE, sizeof(ISC_DATE));
                break;
            case Value::Kind::Time:
                setFixed(SQL_TYPE_TIME, sizeof(ISC_TIME));
                break;
            case Value::Kind::Timestamp:
                setFixed(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
                break;
            case Value::Kind::Bool:
                setFixed(SQL_BOOLEAN, 1);
                break;
            }
        }

        msg.meta.reset(b->getMetadata(&st));
        msg.buf.assign(msg.meta->getMessageLength(&st), 0);
        for (unsigned i = 0; i < count; ++i) {
            const Value& v = *vals[i];
            unsigned char* field = msg.buf.data() + msg.meta->getOffset(&st, i);
            auto* null = reinterpret_cast<short*>(msg.buf.data() + msg.meta->getNullOffset(&st, i));
            *null = v.isNull() ? -1 : 0;
            if (v.isNull()) continue;
            switch (msg.meta->getType(&st, i) & ~1u) {
            case SQL_INT64: {
                ISC_INT64 x = prep[i].integer;
                std::memcpy(field, &x, sizeof x);
                break;
            }
            case SQL_DOUBLE:
                std::memcpy(field, &prep[i].real, sizeof(double));
                break;
            case SQL_VARYING: {
                auto n = static_cast<unsigned short>(prep[i].bytes.size());
                std::memcpy(field, &n, sizeof n);
                std::memcpy(field + sizeof n, prep[i].bytes.constData(), n);
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                Ref<IBlob> blob(att->createBlob(&st, inUse(), &id, 0, nullptr));
                const QByteArray& bytes = prep[i].bytes;
                for (qsizetype off = 0; off < bytes.size(); off += 32768) {
                    auto n = unsigned(qMin<qsizetype>(32768, bytes.size() - off));
                    blob->putSegment(&st, n, bytes.constData() + off);
                }
                blob->close(&st);
                blob.p = nullptr; // close() released it
                std::memcpy(field, &id, sizeof id);
                break;
            }
            case SQL_TYPE_DATE: {
                QDate d = v.toDate();
                ISC_DATE x = util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
                std::memcpy(field, &x, sizeof x);
                break;
            }
            case SQL_TYPE_TIME: {
                QTime t = v.toTime();
                ISC_TIME x = util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                                unsigned(t.msec()) * 10);
                std::memcpy(field, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                QDateTime dt = v.toVariant().toDateTime();
                ISC_TIMESTAMP x;
                x.timestamp_date = util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                                      unsigned(dt.date().day()));
                x.timestamp_time = util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                      unsigned(dt.time().second()), unsigned(dt.time().msec()) * 10);
                std::memcpy(field, &x, sizeof x);
                break;
            }
            case SQL_BOOLEAN:
                *field = v.toBool() ? 1 : 0;
                break;
            default:
                break;
            }
        }
    }

    QByteArray readBlob(Status& st, const ISC_QUAD& id)
    {
        ISC_QUAD copy = id;
        Ref<IBlob> blob(att->openBlob(&st, inUse(), &copy, 0, nullptr));
        QByteArray out;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
                out.append(chunk, got);
                continue;
            }
            break; // RESULT_NO_DATA
        }
        blob->close(&st);
        blob.p = nullptr;
        return out;
    }

    std::vector<Column> describe(Status& st, IMessageMetadata* meta)
    {
        std::vector<Column> cols;
        const unsigned n = meta->getCount(&st);
        for (unsigned i = 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(meta->getAlias(&st, i));
            c.field = QString::fromUtf8(meta->getField(&st, i));
            c.relation = QString::fromUtf8(meta->getRelation(&st, i));
            c.nullable = meta->isNullable(&st, i);
            c.scale = meta->getScale(&st, i);
            const unsigned type = meta->getType(&st, i) & ~1u;
            const unsigned len = meta->getLength(&st, i);
            switch (type) {
            case SQL_TEXT:
            case SQL_VARYING:
                c.type = Column::Type::Text;
                c.length = int(len) / bytesPerChar(meta->getCharSet(&st, i));
                c.fixedLength = type == SQL_TEXT;
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                c.type = c.scale < 0 ? Column::Type::Decimal : Column::Type::Integer;
                c.length = int(len);
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.type = Column::Type::Double;
                break;
            case SQL_TYPE_DATE:
                c.type = Column::Type::Date;
                break;
            case SQL_TYPE_TIME:
                c.type = Column::Type::Time;
                break;
            case SQL_TIMESTAMP:
                c.type = Column::Type::Timestamp;
                break;
            case SQL_BLOB:
                c.type = meta->getSubType(&st, i) == 1 ? Column::Type::Text : Column::Type::Blob;
                break;
            case SQL_BOOLEAN:
                c.type = Column::Type::Bool;
                break;
            default:
                c.type = Column::Type::Other;
                break;
            }
            cols.push_back(c);
        }
        return cols;
    }

    // Where and how a column lies in the output message, read from the metadata once per statement.
    struct Slot {
        unsigned offset = 0, nullOffset = 0, type = 0, length = 0, charset = 0;
        int scale = 0, subType = 0;
    };
    static std::vector<Slot> slotsOf(Status& st, IMessageMetadata* meta)
    {
        std::vector<Slot> out(meta->getCount(&st));
        for (unsigned i = 0; i < out.size(); ++i)
            out[i] = {meta->getOffset(&st, i), meta->getNullOffset(&st, i), meta->getType(&st, i) & ~1u,
                      meta->getLength(&st, i), meta->getCharSet(&st, i),    meta->getScale(&st, i),
                      meta->getSubType(&st, i)};
        return out;
    }

    static void addText(Rows& rows, const char* p, unsigned n, unsigned charset)
    {
        // The connection speaks UTF-8: its texts are kept as they come.
        if ((charset & 0xFF) == CharsetUtf8) return rows.addText(p, n);
        rows.addText(decodeText(p, n, charset));
    }

    // Appends the column's value in the fetched message to the row being written.
    void decode(Status& st, const Slot& slot, const unsigned char* buf, const Column& col, Rows& rows)
    {
        if (*reinterpret_cast<const short*>(buf + slot.nullOffset)) return rows.addNull();
        const unsigned char* p = buf + slot.offset;
        const int scale = slot.scale;
        auto exact = [&](qint64 m) { scale < 0 ? rows.addDecimal(m, scale) : rows.addInt(m); };
        switch (slot.type) {
        case SQL_TEXT: {
            QString s = decodeText(reinterpret_cast<const char*>(p), slot.length, slot.charset);
            // The buffer holds room for the widest characters; keep the column's own padding only.
            while (s.size() > col.length && s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            return rows.addText(s);
        }
        case SQL_VARYING: {
            unsigned short n;
            std::memcpy(&n, p, sizeof n);
            return addText(rows, reinterpret_cast<const char*>(p) + sizeof n, n, slot.charset);
        }
        case SQL_SHORT: {
            qint16 x;
            std::memcpy(&x, p, sizeof x);
            return exact(x);
        }
        case SQL_LONG: {
            qint32 x;
            std::memcpy(&x, p, sizeof x);
            return exact(x);
        }
        case SQL_INT64: {
            qint64 x;
            std::memcpy(&x, p, sizeof x);
            return exact(x);
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, sizeof x);
            return rows.addDouble(double(x));
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, sizeof x);
            return rows.addDouble(x);
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, sizeof x);
            return rows.addDate(julianDay(x));
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, sizeof x);
            return rows.addTime(msecsOf(x));
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, p, sizeof x);
            return rows.addTimestamp(julianDay(x.timestamp_date), msecsOf(x.timestamp_time));
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            const QByteArray bytes = readBlob(st, id);
            if (slot.subType == 1) return addText(rows, bytes.constData(), unsigned(bytes.size()), slot.charset);
            return rows.addBlob(bytes);
        }
        case SQL_BOOLEAN:
            return rows.addBool(*p != 0);
        default:
            return rows.addNull();
        }
    }

    // The value of each marker, in order; a marker without one is refused (or, for SQL a user
    // typed, bound to null).
    static std::vector<const Value*> valuesOf(const PositionalSql& ps, const Params& params, bool typed)
    {
        static const Value null;
        std::vector<const Value*> vals;
        vals.reserve(size_t(ps.names.size()));
        for (const QString& name : ps.names) {
            const Value* found = nullptr;
            for (const auto& [k, v] : params)
                if (k.compare(name, Qt::CaseInsensitive) == 0) found = &v;
            if (!found && typed) found = &null;
            if (!found) throw FbError(QStringLiteral("Paramètre :%1 sans valeur.").arg(name));
            vals.push_back(found);
        }
        return vals;
    }

    // A PSQL body typed by a user goes to the database untouched: its ":name" are variables.
    static bool isPsqlBody(const QString& sql)
    {
        static const QRegularExpression psql(
            QStringLiteral("^\\s*(EXECUTE\\s+BLOCK|(CREATE|ALTER|RECREATE)(\\s+OR\\s+ALTER)?\\s+(PROCEDURE|TRIGGER|"
                           "FUNCTION|PACKAGE))\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return psql.match(sql).hasMatch();
    }

    Database::StatementKind kindOf(const QString& sql)
    {
        requireConnection();
        const PositionalSql ps = isPsqlBody(sql) ? PositionalSql{sql, {}} : toPositional(sql);
        ITransaction* prepareIn = tra ? tra : readTransaction();
        unsigned type = 0;
        watched([&] {
            Status st;
            Ref<IStatement> stmt(att->prepare(&st, prepareIn, 0, ps.sql.toUtf8().constData(), SQL_DIALECT_V6, 0));
            type = stmt->getType(&st);
        });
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

    // Runs a statement. Outside a write transaction a SELECT runs in the kept read transaction
    // (unless `keptReads` is false: it then runs in a transaction of its own, ended with it); any
    // other statement starts the write transaction, which stays open until commit or rollback.
    qint64 run(const QString& sql, const Params& params, ResultSet* out, TypedSql typed = TypedSql::No,
               bool keptReads = true)
    {
        requireConnection();
        const bool untouched = typed != TypedSql::No && isPsqlBody(sql);
        const PositionalSql ps = untouched ? PositionalSql{sql, {}} : toPositional(sql);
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
                stmt = preparedStatement(st, prepareIn, ps.sql);
            } else {
                own.reset(att->prepare(&st, prepareIn, 0, ps.sql.toUtf8().constData(), SQL_DIALECT_V6,
                                       IStatement::PREPARE_PREFETCH_METADATA));
                stmt = own.get();
            }
            type = stmt->getType(&st);
        });
        if (type == isc_info_sql_stmt_ddl) {
            // A change of the schema: what was prepared before may no longer hold.
            if (keep) {
                own.reset(stmt);
                prepared.pop_back();
                preparedIndex.remove(ps.sql);
            }
            forgetPrepared();
        }
        if (typed == TypedSql::RowsOnly && type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd)
            throw FbError(QStringLiteral("Cette instruction ne renvoie pas de lignes : elle n'a pas été "
                                         "exécutée. Utilisez « Exec » pour l'exécuter."));
        const bool select = type == isc_info_sql_stmt_select;
        ITransaction* t = nullptr;
        bool endAfter = false;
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
        if (!select && !endAfter) wrote = true;
        current = t;
        struct Reset {
            ITransaction*& c;
            ~Reset() { c = nullptr; }
        } reset{current};
        try {
            return watched([&] {
                Status st;
                Message in;
                buildInput(st, stmt, vals, in);
                Ref<IMessageMetadata> outMeta(stmt->getOutputMetadata(&st));
                std::vector<unsigned char> outBuf(outMeta->getMessageLength(&st));
                std::vector<Column> cols = describe(st, outMeta.get());
                const std::vector<Slot> layout = slotsOf(st, outMeta.get());
                auto addRow = [&](ResultSet& rs) {
                    rs.rows.beginRow();
                    for (unsigned i = 0; i < cols.size(); ++i)
                        decode(st, layout[i], outBuf.data(), cols[i], rs.rows);
                };
                ResultSet local;
                ResultSet& rs = out ? *out : local;
                rs.columns = cols;
                if (stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) {
                    Ref<IResultSet> cur(stmt->openCursor(&st, t, in.meta.get(), in.buf.data(), outMeta.get(), 0));
                    while (cur->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK)
                        addRow(rs);
                    cur->close(&st);
                    cur.p = nullptr;
                    if (endAfter) endReadOnly(st);
                    return qint64(rs.rows.size());
                }
                stmt->execute(&st, t, in.meta.get(), in.buf.data(), outMeta.get(),
                              outBuf.empty() ? nullptr : outBuf.data());
                if (!cols.empty()) addRow(rs); // EXECUTE PROCEDURE, RETURNING
                const ISC_UINT64 affected = stmt->getAffectedRecords(&st);
                if (endAfter) endReadOnly(st);
                return qint64(affected);
            });
        } catch (const FbError&) {
            // A kept statement that failed is prepared again next time (its objects may have
            // changed meanwhile).
            if (keep && !own.get()) dropPrepared(ps.sql);
            throw;
        }
    }

    void endReadOnly(Status& st)
    {
        ITransaction* t = tra;
        tra = nullptr;
        try {
            t->commit(&st);
        } catch (...) {
            t->release(); // neither kept nor lost: a commit that failed still frees its handle
            throw;
        }
    }
};

struct Database::Reader::State {
    Impl* db = nullptr;
    quint64 epoch = 0;
    std::vector<Column> columns;
    // Through the kept read transaction, with a statement of its own while the cursor is open:
    QString sql;
    IStatement* stmt = nullptr;
    quint64 schemaEpoch = 0;
    IResultSet* cursor = nullptr;
    Ref<IMessageMetadata> outMeta;
    std::vector<unsigned char> outBuf;
    std::vector<Impl::Slot> layout;
    // Or read whole beforehand (a write transaction was open: its own changes are seen):
    ResultSet whole;
    size_t next = 0;
    bool done = false;

    void close()
    {
        closeCursor();
        if (!stmt) return;
        IStatement* s = stmt;
        stmt = nullptr;
        if (epoch != db->readEpoch || !db->att)
            s->release();
        else
            db->givePrepared(sql, s, schemaEpoch);
    }

    void closeCursor()
    {
        if (!cursor) return;
        IResultSet* c = cursor;
        cursor = nullptr;
        // The read transaction may have ended under it (the attachment gone): then only freed.
        if (epoch != db->readEpoch || !db->att) {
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
    db.current = db.readTra;
    struct Reset {
        ITransaction*& c;
        ~Reset() { c = nullptr; }
    } reset{db.current};
    QElapsedTimer clock;
    clock.start();
    db.watched([&] {
        Status st;
        for (int n = 0; n < maxRows; ++n) {
            if (m->cursor->fetchNext(&st, m->outBuf.data()) != IStatus::RESULT_OK) {
                m->done = true;
                break;
            }
            rows.beginRow();
            for (unsigned i = 0; i < m->columns.size(); ++i)
                db.decode(st, m->layout[i], m->outBuf.data(), m->columns[i], rows);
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
        // A write transaction is open: its rows, own changes included, read whole now.
        d->run(sql, params, &state->whole);
        state->columns = state->whole.columns;
        state->done = state->whole.rows.empty();
        return std::unique_ptr<Reader>(new Reader(std::move(state)));
    }
    const PositionalSql ps = toPositional(sql);
    const std::vector<const Value*> vals = Impl::valuesOf(ps, params, false);
    ITransaction* t = d->readTransaction();
    state->epoch = d->readEpoch;
    d->current = t;
    struct Reset {
        ITransaction*& c;
        ~Reset() { c = nullptr; }
    } reset{d->current};
    state->sql = ps.sql;
    state->schemaEpoch = d->schemaEpoch;
    try {
        d->watched([&] {
            Status st;
            state->stmt = d->takePrepared(st, t, ps.sql);
            IStatement* stmt = state->stmt;
            if (stmt->getType(&st) != isc_info_sql_stmt_select)
                throw FbError(QStringLiteral("Seule une lecture (SELECT) se lit par parties."));
            Impl::Message in;
            d->buildInput(st, stmt, vals, in);
            state->outMeta.reset(stmt->getOutputMetadata(&st));
            state->outBuf.resize(state->outMeta->getMessageLength(&st));
            state->columns = d->describe(st, state->outMeta.get());
            state->layout = d->slotsOf(st, state->outMeta.get());
            state->cursor = stmt->openCursor(&st, t, in.meta.get(), in.buf.data(), state->outMeta.get(), 0);
        });
    } catch (const FbError&) {
        // Not kept: prepared again next time (its objects may have changed).
        if (state->stmt) state->stmt->release();
        state->stmt = nullptr;
        throw;
    }
    return std::unique_ptr<Reader>(new Reader(std::move(state)));
}

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() = default;

namespace {
IXpbBuilder* connectionDpb(Status& st, const ConnectParams& p, bool forCreate)
{
    IXpbBuilder* dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!p.user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty()) dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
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
        att->detach(&st);
    });
}

void Database::attach(const ConnectParams& params)
{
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

namespace {

// Event parameter block: version 1, then each name (length byte, bytes) with its count (4 bytes,
// low byte first).
std::vector<unsigned char> eventBlock(const QList<QByteArray>& names, const std::vector<quint32>& counts)
{
    std::vector<unsigned char> block{1};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray& name = names[i];
        block.push_back(static_cast<unsigned char>(std::min<qsizetype>(name.size(), 255)));
        block.insert(block.end(), name.begin(), name.begin() + std::min<qsizetype>(name.size(), 255));
        const quint32 count = size_t(i) < counts.size() ? counts[size_t(i)] : 0;
        for (int b = 0; b < 4; ++b)
            block.push_back(static_cast<unsigned char>((count >> (8 * b)) & 0xFF));
    }
    return block;
}

std::vector<quint32> blockCounts(const unsigned char* block, unsigned length)
{
    std::vector<quint32> counts;
    unsigned p = 1;
    while (block && p < length) {
        const unsigned nameLength = block[p++];
        p += nameLength;
        if (p + 4 > length) break;
        counts.push_back(quint32(block[p]) | quint32(block[p + 1]) << 8 | quint32(block[p + 2]) << 16 |
                         quint32(block[p + 3]) << 24);
        p += 4;
    }
    return counts;
}

class EventCallback : public IEventCallbackImpl<EventCallback, ThrowStatusWrapper> {
public:
    explicit EventCallback(std::function<void(std::vector<quint32>)> told) : m_told(std::move(told)) {}
    void addRef() override { ++m_refs; }
    int release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned length, const unsigned char* events) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_cancelled || length == 0 || !events) return;
        m_told(blockCounts(events, length));
    }
    void cancel()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
    }

private:
    std::atomic<int> m_refs{1};
    std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void(std::vector<quint32>)> m_told;
};

class FbEventWait : public Database::EventWait {
public:
    FbEventWait(EventCallback* callback, IEvents* events) : m_callback(callback), m_events(events) {}
    ~FbEventWait() override
    {
        cancel();
        m_callback->release();
    }
    void cancel() override
    {
        m_callback->cancel();
        if (!m_events) return;
        try {
            Status st;
            m_events->cancel(&st); // with this interface's version, cancelling does not release
        } catch (const FbException&) {
            // already told, or its connection gone
        }
        m_events->release();
        m_events = nullptr;
    }

private:
    EventCallback* m_callback;
    IEvents* m_events;
};

} // namespace

std::unique_ptr<Database::EventWait> Database::waitForEvents(const QList<QByteArray>& names,
                                                             const std::vector<quint32>& counts,
                                                             std::function<void(std::vector<quint32>)> told)
{
    d->requireConnection();
    const std::vector<unsigned char> block = eventBlock(names, counts);
    auto* callback = new EventCallback(std::move(told));
    try {
        IEvents* events = d->watched([&] {
            Status st;
            return d->att->queEvents(&st, callback, unsigned(block.size()), block.data());
        });
        return std::make_unique<FbEventWait>(callback, events);
    } catch (...) {
        callback->cancel();
        callback->release();
        throw;
    }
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
    stallTimeoutMs.store(milliseconds);
}

void Database::reattach()
{
    const ConnectParams params = d->params;
    attach(params);
}

void Database::detach()
{
    d->close();
    d->name.clear();
}

void Database::swap(Database& other) noexcept
{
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

void Database::commit()
{
    if (!d->tra) return;
    d->watched([&] {
        Status st;
        d->tra->commit(&st);
        d->tra = nullptr;
        d->wrote = false;
    });
}

void Database::rollback()
{
    if (!d->tra) return;
    ITransaction* t = d->tra;
    d->tra = nullptr;
    d->wrote = false;
    d->watched([&] {
        try {
            Status st;
            t->rollback(&st);
        } catch (...) {
            t->release();
            throw;
        }
    });
}

ResultSet Database::select(const QString& sql, const Params& params)
{
    ResultSet rs;
    d->run(sql, params, &rs);
    return rs;
}

ResultSet Database::selectLocked(const QString& sql, const Params& params)
{
    d->transaction();
    d->wrote = true;
    return select(sql, params);
}

Database::StatementKind Database::kindOf(const QString& sql)
{
    return d->kindOf(sql);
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
    c.inserted = rs.rows.at(0).at(0).toInt();
    c.updated = rs.rows.at(0).at(1).toInt();
    c.deleted = rs.rows.at(0).at(2).toInt();
    return c;
}

qint64 Database::runTyped(const QString& sql, TypedSql mode, ResultSet* out)
{
    return d->run(sql, {}, out, mode);
}

qint64 Database::execute(const QString& sql, const Params& params)
{
    return d->run(sql, params, nullptr);
}

qint64 Database::nextValue(const QString& generator)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!ident.match(generator).hasMatch())
        throw FbError(QStringLiteral("Nom de générateur invalide : %1").arg(generator));
    // Not in the read-only transaction: the generator moves.
    ResultSet rs;
    d->run(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(generator), {}, &rs, TypedSql::No, false);
    return rs.rows.at(0).at(0).toInt();
}

void Database::useOwnLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir()
                               ? runtime + QStringLiteral("/firebird")
                               : QStringLiteral("/tmp/roulix-firebird-%1").arg(::getuid());
    QDir().mkpath(folder);
    // Only a folder of this account's own, for it alone.
    struct stat st {};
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
        prov->shutdown(&st, 5000, fb_shutrsn_app_stopped);
    } catch (const FbException&) {
        // Ending anyway.
    }
}

} // namespace fb
