/*
 * Carries values between the program and Firebird's message buffers. On the way in, valuesOf()
 * pairs the SQL's markers with the given parameters, and buildInput() picks a type for each value,
 * checks exact numbers against their column and fills the buffer. On the way out,
 * Output::describe() reads a statement's columns and sizes the buffer once, then Output::addRow()
 * decodes the buffer into a Rows for each fetched row. Blob fields hold only an id, so both ways
 * need the attachment and the transaction to reach the contents.
 */
#include "Binding.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>
#include <limits>
#include <optional>

using namespace Firebird;

namespace fb {

namespace {

constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;
constexpr unsigned MaxVarchar = 32765;

// Firebird counts dates in days from 17 November 1858 (Julian day 2 400 001) and times in
// ten-thousandths of a second from midnight.
qint64 julianDay(ISC_DATE days)
{
    return qint64(days) + 2400001;
}
int msecsOf(ISC_TIME units)
{
    // Whole milliseconds, the remainder cut: 12345 units (1.2345 s) give 1234.
    return int(units / 10);
}

// Turns bytes into text by character set. OCTETS goes through Latin-1, which maps each byte to one
// character, so no byte is lost. For the sets handled last, UTF-8 is tried first, and only NONE,
// whose content the database does not vouch for, falls back to Latin-1 on an error.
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

// Widest character of a set in bytes, by the low byte of the charset number; it turns a column's
// length in bytes into one in characters.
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
    // The sign is taken off the text, not the number, so the lowest 64-bit value works too.
    QString digits = QString::number(mantissa).remove(QLatin1Char('-'));
    if (scale < 0) {
        // Padding leaves at least one digit before the point: 5 at scale -3 becomes 0005, then
        // 0.005. Trailing zeros go next, so 1250 at scale -2 reads 12.5.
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
    // The shortest text that reads back as the same double is used, so 0.1 is taken as 0.1 and not
    // as its long binary expansion.
    QString text = v.kind() == Value::Kind::Double ? QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest)
                   : v.textPtr()                   ? v.textPtr()->trimmed()
                                                   : QString();
    // Plain digits only: an exponent, a grouping blank or a comma does not match. A lone sign or
    // point matches but has no digit, and is refused below.
    static const QRegularExpression number(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    QString frac = m.captured(3);
    // Trailing zeros carry no value; dropping them lets 12.500 (125 at scale -1) into a column
    // with one decimal.
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Eighteen digits always fit in 64 bits, and the scale stays within the -18 that
    // rescaleDecimal() accepts.
    if (whole.size() + frac.size() > 18) return std::nullopt;
    bool ok = false;
    qint64 mantissa = (whole + frac).toLongLong(&ok);
    // Both parts are empty for a text such as .0, where toLongLong() fails but the value is simply
    // zero.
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

// A value of the message's buffer (which keeps no alignment).
template <class T> T readAt(const unsigned char* p)
{
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

QByteArray readBlob(Status& st, IAttachment* att, ITransaction* t, const ISC_QUAD& id)
{
    ISC_QUAD copy = id;
    Ref<IBlob> blob(att->openBlob(&st, t, &copy, 0, nullptr));
    QByteArray out;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        // RESULT_SEGMENT means the segment is longer than the chunk: this part is kept and the
        // next call brings the rest.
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

void addText(Rows& rows, const char* p, unsigned n, unsigned charset)
{
    // The connection speaks UTF-8: its texts are kept as they come.
    if ((charset & 0xFF) == CharsetUtf8) return rows.addText(p, n);
    rows.addText(decodeText(p, n, charset));
}

} // namespace

// Input message: each parameter is sent in the form of its value (the database converts
// and refuses what does not fit), except exact numbers, which are checked here against
// the column's range and decimals so that nothing is ever rounded or wrapped.
void buildInput(Status& st, IAttachment* att, ITransaction* t, IStatement* stmt, const std::vector<const Value*>& vals,
                Message& msg)
{
    // vals must hold a value for each marker, in the same order, as valuesOf() returns them. The
    // builder starts from the statement's own description, so whatever is not overridden below
    // stays as described.
    Ref<IMessageMetadata> described(stmt->getInputMetadata(&st));
    const unsigned count = described->getCount(&st);
    Ref<IMetadataBuilder> b(described->getBuilder(&st));
    // Values converted in the first pass wait here, because the offsets in the buffer are known
    // only once every type and length is set.
    struct Prepared {
        QByteArray bytes; // text or blob contents
        qint64 integer = 0;
        double real = 0;
    };
    std::vector<Prepared> prep(count);

    for (unsigned i = 0; i < count; ++i) {
        const Value& v = *vals[i];
        // The low bit of a Firebird type code only says that null is allowed; it is cleared before
        // comparing.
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
            // Without an exact column there is no range or scale to check: the number goes with
            // its own scale and the database converts it.
            if (!exactColumn) {
                prep[i].integer = dv.mantissa;
                setFixed(SQL_INT64, sizeof(ISC_INT64), dv.scale);
                break;
            }
            // For a column with two decimals, 12.5 (125 at scale -1) becomes 1250, while 12.505
            // (12505 at scale -3) would lose a digit and is refused.
            auto m = rescaleDecimal(dv.mantissa, dv.scale, dscale);
            if (!m && dscale == 0)
                throw FbError(QStringLiteral("La valeur %1 n'est pas un nombre entier : elle ne peut être "
                                             "enregistrée sans être arrondie.")
                                  .arg(decimalText(dv.mantissa, dv.scale)));
            if (!m)
                throw FbError(QStringLiteral("La valeur %1 a plus de %2 décimale(s) : elle ne peut être enregistrée "
                                             "sans être arrondie.")
                                  .arg(decimalText(dv.mantissa, dv.scale))
                                  .arg(-dscale));
            // Limits in the column's own units: a SMALLINT with two decimals takes -32768 to
            // 32767, that is -327.68 to 327.67. The check is made here because the value is sent
            // as 64 bits, whatever the column's width.
            qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
            if (dtype == SQL_SHORT) lo = std::numeric_limits<qint16>::min(), hi = std::numeric_limits<qint16>::max();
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
            // Only the contents are kept for now; the second pass creates the blob and puts its id
            // in the field. The sub-type is the column's, so a text blob stays one.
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
            // OCTETS marks raw bytes, which the server must not convert from one character set to
            // another.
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

    // Types and lengths are final from here: this fixes the offsets and the buffer size. The
    // buffer starts at zero, so the field of a null value holds zeros.
    msg.meta.reset(b->getMetadata(&st));
    msg.buf.assign(msg.meta->getMessageLength(&st), 0);
    for (unsigned i = 0; i < count; ++i) {
        const Value& v = *vals[i];
        unsigned char* field = msg.buf.data() + msg.meta->getOffset(&st, i);
        // Firebird's null flag is a 16-bit integer of its own, apart from the field: -1 for null,
        // 0 for a value.
        auto* null = reinterpret_cast<short*>(msg.buf.data() + msg.meta->getNullOffset(&st, i));
        *null = v.isNull() ? -1 : 0;
        if (v.isNull()) continue;
        // Goes by the type chosen in the first pass, not by the kind of value: an Int and a text
        // read as a number both arrive here as SQL_INT64.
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
            // A VARCHAR field is a 16-bit length followed by the bytes; the MaxVarchar check above
            // keeps the size within it.
            auto n = static_cast<unsigned short>(prep[i].bytes.size());
            std::memcpy(field, &n, sizeof n);
            std::memcpy(field + sizeof n, prep[i].bytes.constData(), n);
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            // The blob belongs to transaction t, so the statement must run in that same
            // transaction.
            Ref<IBlob> blob(att->createBlob(&st, t, &id, 0, nullptr));
            const QByteArray& bytes = prep[i].bytes;
            // Written in pieces because a segment's length is limited to 16 bits: 70000 bytes go
            // as 32768, 32768 and 4464. Empty contents write no segment and still give a blob that
            // is not null.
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
            x.timestamp_date =
                util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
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

// Turns the message's metadata into the columns the program sees. Its list of types must stay in
// step with decode(): one known here only would be described with a type and then read as null.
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
            // The length comes in bytes: a VARCHAR(20) in UTF-8 has 80, and dividing by 4 gives 20
            // characters.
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

// Copies out of the metadata what decode() needs for each column, so that reading a row asks the
// metadata nothing more.
std::vector<Slot> slotsOf(Status& st, IMessageMetadata* meta)
{
    std::vector<Slot> out(meta->getCount(&st));
    for (unsigned i = 0; i < out.size(); ++i)
        out[i] = {meta->getOffset(&st, i), meta->getNullOffset(&st, i), meta->getType(&st, i) & ~1u,
                  meta->getLength(&st, i), meta->getCharSet(&st, i),    meta->getScale(&st, i),
                  meta->getSubType(&st, i)};
    return out;
}

// Appends the column's value in the fetched message to the row being written.
void decode(Status& st, IAttachment* att, ITransaction* t, const Slot& slot, const unsigned char* buf,
            const Column& col, Rows& rows)
{
    if (*reinterpret_cast<const short*>(buf + slot.nullOffset)) return rows.addNull();
    const unsigned char* p = buf + slot.offset;
    const int scale = slot.scale;
    auto exact = [&](qint64 m) { scale < 0 ? rows.addDecimal(m, scale) : rows.addInt(m); };
    switch (slot.type) {
    case SQL_TEXT: {
        // A CHAR arrives padded to its full byte length: "ab" in a CHAR(3) in UTF-8 fills 12
        // bytes, so 12 characters are decoded and cut back to 3, leaving one blank.
        QString s = decodeText(reinterpret_cast<const char*>(p), slot.length, slot.charset);
        // The buffer holds room for the widest characters; keep the column's own padding only.
        while (s.size() > col.length && s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return rows.addText(s);
    }
    case SQL_VARYING:
        return addText(rows, reinterpret_cast<const char*>(p) + sizeof(quint16), readAt<quint16>(p), slot.charset);
    case SQL_SHORT:
        return exact(readAt<qint16>(p));
    case SQL_LONG:
        return exact(readAt<qint32>(p));
    case SQL_INT64:
        return exact(readAt<qint64>(p));
    case SQL_FLOAT:
        return rows.addDouble(double(readAt<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return rows.addDouble(readAt<double>(p));
    case SQL_TYPE_DATE:
        return rows.addDate(julianDay(readAt<ISC_DATE>(p)));
    case SQL_TYPE_TIME:
        return rows.addTime(msecsOf(readAt<ISC_TIME>(p)));
    case SQL_TIMESTAMP: {
        const auto x = readAt<ISC_TIMESTAMP>(p);
        return rows.addTimestamp(julianDay(x.timestamp_date), msecsOf(x.timestamp_time));
    }
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(st, att, t, readAt<ISC_QUAD>(p));
        if (slot.subType == 1) return addText(rows, bytes.constData(), unsigned(bytes.size()), slot.charset);
        return rows.addBlob(bytes);
    }
    case SQL_BOOLEAN:
        return rows.addBool(*p != 0);
    default:
        return rows.addNull();
    }
}

// Must run before addRow(), and again for another statement: it sizes the buffer that a fetch
// fills, and builds `columns` and `layout` from the same metadata, so one index serves both.
void Output::describe(Status& st, IStatement* stmt)
{
    meta.reset(stmt->getOutputMetadata(&st));
    buf.assign(meta->getMessageLength(&st), 0);
    // The fb:: is needed: inside this method the plain name finds the member, not the function.
    columns = fb::describe(st, meta.get());
    layout = slotsOf(st, meta.get());
}

void Output::addRow(Status& st, IAttachment* att, ITransaction* t, Rows& rows)
{
    rows.beginRow();
    for (size_t i = 0; i < columns.size(); ++i)
        decode(st, att, t, layout[i], buf.data(), columns[i], rows);
}

// The value of each marker, in order; a marker without one is refused (or, for SQL a user
// typed, bound to null).
std::vector<const Value*> valuesOf(const PositionalSql& ps, const Params& params, bool typed)
{
    // Static, because the result may hold pointers to it. The others point into `params`, which
    // must outlive the returned list.
    static const Value null;
    std::vector<const Value*> vals;
    vals.reserve(size_t(ps.names.size()));
    for (const QString& name : ps.names) {
        const Value* found = nullptr;
        // The search runs to the end, so when names differ only by case the last one wins. A
        // marker that occurs twice gets the same value twice.
        for (const auto& [k, v] : params)
            if (k.compare(name, Qt::CaseInsensitive) == 0) found = &v;
        if (!found && typed) found = &null;
        if (!found) throw FbError(QStringLiteral("Paramètre :%1 sans valeur.").arg(name));
        vals.push_back(found);
    }
    return vals;
}

} // namespace fb
