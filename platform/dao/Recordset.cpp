/*
 * Reads a query's rows into memory and serves them as a recordset with a current position,
 * searches and, for a simple query, changes written back by rowid. load() fills the rows, keeping
 * numbers inside the values and texts and bytes in a Row_Values store that recordsets of the same
 * table may share. Each simple row carries a stamp of the table's write generation, and current(),
 * settle() and findFrom() read a row again when its stamp is out of date. addNew() or edit() must
 * come first, then the Field setters, which fill a buffer and mark fields dirty, then update(),
 * which writes only the dirty fields. Values pass through convert() on the way in and through the
 * field functions on the way out; a Currency field is kept as an integer count of ten-thousandths.
 */
#include "dao/Core.h"

#include "runtime/errors.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ob::dao {
namespace detail {

namespace {

// Only the kinds listed count as whole. One left out, such as UShort, is not numeric() either, so
// wholeNumber() and convert() go through its text.
bool integral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

// The value of a variant holding a qlonglong, a double or a QString, read
// in place.
qint64 asInt(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(v.constData()) : v.toLongLong();
}
double asDouble(const QVariant& v)
{
    return v.typeId() == QMetaType::Double ? *static_cast<const double*>(v.constData()) : v.toDouble();
}
// The pointer leads into v itself, so it holds only as long as v lives and is not changed.
const QString* stringIn(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

bool numeric(const QVariant& v)
{
    return integral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

[[noreturn]] void conversion(const FieldDef& f, const QVariant& v)
{
    raise(err::ConversionError, QStringLiteral("データ型の変換エラーです。(%1 = %2)").arg(f.name, v.toString()));
}

[[noreturn]] void overflow(const FieldDef& f)
{
    raise(err::NumericOverflow, QStringLiteral("数値フィールドのオーバーフローです。(%1)").arg(f.name));
}

// Whole kinds are taken exactly, without a detour through double, which would lose digits above
// 2^53. Doubles and number texts are rounded: 2.5 gives 2 and 3.5 gives 4. Text that is no number
// is a conversion error, while a number too large is an overflow.
qint64 wholeNumber(const FieldDef& f, const QVariant& v)
{
    if (v.typeId() == QMetaType::Int)
        return *static_cast<const int*>(v.constData());
    if (integral(v))
        return asInt(v);
    double d;
    if (numeric(v)) {
        d = v.toDouble();
    } else {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            conversion(f, v);
    }
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        overflow(f);
    return qint64(std::nearbyint(d));  // ties to even
}

bool isMoney(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<ob::rt::Money>();
}

// A value for a Currency field: Money as it is, a whole number as yen, a
// double to the nearest ten-thousandth, a number text read exactly.
qint64 scaledOf(const FieldDef& f, const QVariant& v)
{
    // The result counts ten-thousandths: the whole number 3 gives 30000 and the double 1.5 gives
    // 15000.
    ob::rt::Money m;
    try {
        if (isMoney(v))
            return v.value<ob::rt::Money>().scaled();
        if (integral(v))
            return ob::rt::Money::fromInt(v.toLongLong()).scaled();
        if (numeric(v))
            return ob::rt::Money::fromDouble(v.toDouble()).scaled();
    } catch (const ob::rt::RuntimeError&) {
        // A Money range error of the runtime becomes the field's own overflow error, so that
        // callers such as sameValue() have only DaoError to handle.
        overflow(f);
    }
    if (!ob::rt::Money::parse(v.toString().trimmed(), m))
        conversion(f, v);
    return m.scaled();
}

// Brings a value into the form the field is stored in: qlonglong for Long, Integer and Currency
// (scaled), double for Double, QString for Text and Memo. Null or invalid input gives an invalid
// QVariant, which is stored as null. Length is not checked here but in fieldInput().
QVariant convert(const FieldDef& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (isMoney(v) && f.type != FieldType::Currency) {
        const ob::rt::Money m = v.value<ob::rt::Money>();
        // The recursion goes one level deep, as the value passed on is a text or a double and no
        // longer Money.
        return convert(f, f.type == FieldType::Text || f.type == FieldType::Memo ? QVariant(m.toString())
                                                                                 : QVariant(m.toDouble()));
    }
    switch (f.type) {
    case FieldType::Long:
    case FieldType::Integer: {
        const qint64 x = wholeNumber(f, v);
        // The lower bound is one further from zero than the upper: for Integer, lim is 32767 and
        // -32768 is still accepted.
        const qint64 lim = f.type == FieldType::Long ? std::numeric_limits<qint32>::max() : 32767;
        if (x > lim || x < -lim - 1)
            overflow(f);
        return QVariant(qlonglong(x));
    }
    case FieldType::Currency:
        return QVariant(qlonglong(scaledOf(f, v)));
    case FieldType::Double: {
        if (numeric(v))
            return QVariant(v.toDouble());
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            conversion(f, v);
        return QVariant(d);
    }
    case FieldType::Text:
    case FieldType::Memo:
        if (v.typeId() == QMetaType::QString)
            return v;
        break;
    }
    // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 becomes 0.3 and
    // not 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QVariant(QString::number(v.toDouble(), 'g', 15));
    return QVariant(v.toString());
}

// An empty default text means no default and gives null. A text default is taken as it stands,
// without the length check of fieldInput(); for the other types a default that does not parse
// raises the errors of convert().
QVariant defaultOf(const FieldDef& f)
{
    if (f.defaultValue.isEmpty())
        return QVariant();
    if (f.type == FieldType::Text || f.type == FieldType::Memo)
        return QVariant(f.defaultValue);
    return convert(f, QVariant(f.defaultValue));
}

}  // namespace

// A stored 125000 in a Currency field comes back as Money 12.5; any other field gives the stored
// value unchanged.
QVariant fieldValue(const FieldDef& f, const QVariant& stored)
{
    if (f.type == FieldType::Currency && !stored.isNull())
        return QVariant::fromValue(ob::rt::Money::fromScaled(stored.toLongLong()));
    return stored;
}

namespace {

// Raises the runtime's overflow error and not a DaoError, unlike overflow() above, which reports a
// value being put into a field.
[[noreturn]] void longOverflow()
{
    throw ob::rt::RuntimeError(ob::rt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
}

// A stored value as a whole number: a double (as a file written elsewhere
// may hold in any field) only when it fits 64 bits.
qint64 storedWhole(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::Double) {
        const double d = asDouble(stored);
        // The comparison is negated so that NaN, for which every comparison is false, also ends in
        // the overflow.
        if (!(std::fabs(d) < 9.2e18))
            longOverflow();
    }
    return asInt(stored);
}

// A whole number read as a Long: one beyond its range is an overflow, never
// a wrap.
qint32 longOf(qint64 x)
{
    if (x > std::numeric_limits<qint32>::max() || x < std::numeric_limits<qint32>::min())
        longOverflow();
    return qint32(x);
}

} // namespace

// A Currency value is scaled down and rounded with ties to even: 25000 gives 2 and 35000 gives 4.
// The range is checked after the scaling, so a scaled integer far beyond 32 bits can still be a
// valid Long. Null reads as 0.
qint32 fieldLong(const FieldDef& f, const QVariant& stored)
{
    if (f.type == FieldType::Currency)
        return longOf(qint64(std::nearbyint(double(storedWhole(stored)) / 10000.0)));
    return longOf(storedWhole(stored));
}

double fieldDouble(const FieldDef& f, const QVariant& stored)
{
    return f.type == FieldType::Currency ? double(asInt(stored)) / 10000.0 : asDouble(stored);
}

ob::rt::Money fieldMoney(const FieldDef& f, const QVariant& stored)
{
    if (f.type == FieldType::Currency)
        return ob::rt::Money::fromScaled(asInt(stored));
    return stored.isNull() ? ob::rt::Money() : ob::rt::Money::fromDouble(asDouble(stored));
}

// Null gives a null QString. Currency goes through Money, so that the text shows the amount and
// not the scaled integer.
QString fieldText(const FieldDef& f, const QVariant& stored)
{
    if (stored.isNull())
        return QString();
    if (const QString* s = stringIn(stored))
        return *s;
    return f.type == FieldType::Currency ? ob::rt::Money::fromScaled(asInt(stored)).toString() : stored.toString();
}

// The length is measured after the conversion, so a number put into a Text field counts by its
// digits: 12345 does not fit a size of 4. Length is counted in UTF-16 units, and Memo has no limit
// here.
QVariant fieldInput(const FieldDef& f, const QVariant& v)
{
    QVariant x = convert(f, v);
    if (f.type == FieldType::Text && x.isValid() && x.toString().size() > f.size)
        raise(err::FieldTooSmall, QStringLiteral("フィールド '%1' が小さすぎます。").arg(f.name));
    return x;
}

QVariant fieldDefault(const FieldDef& f) { return defaultOf(f); }

// The same readings of a value held in a recordset's rows: the common kinds
// read in place, any other through the QVariant of the value, so that both
// give the same.
namespace {
qint64 storedInt(const StoredValue& v)
{
    switch (v.kind()) {
    case StoredValue::Kind::Integer: return v.integer();
    case StoredValue::Kind::Null: return 0;
    default: return v.toLongLong();
    }
}
double storedDouble(const StoredValue& v)
{
    switch (v.kind()) {
    case StoredValue::Kind::Real: return v.real();
    case StoredValue::Kind::Integer: return double(v.integer());
    case StoredValue::Kind::Null: return 0;
    default: return v.toDouble();
    }
}
// The range test comes before the conversion in storedInt(), because a Real beyond 64 bits has no
// qint64 to convert to. The other kinds need no test here.
qint64 storedWhole(const StoredValue& v)
{
    if (v.kind() == StoredValue::Kind::Real && !(std::fabs(v.real()) < 9.2e18))
        longOverflow();
    return storedInt(v);
}
}  // namespace

QVariant fieldValue(const FieldDef& f, const StoredValue& stored)
{
    if (f.type == FieldType::Currency && !stored.isNull())
        return QVariant::fromValue(ob::rt::Money::fromScaled(storedInt(stored)));
    return stored.toVariant();
}

qint32 fieldLong(const FieldDef& f, const StoredValue& stored)
{
    if (f.type == FieldType::Currency)
        return longOf(qint64(std::nearbyint(double(storedWhole(stored)) / 10000.0)));
    return longOf(storedWhole(stored));
}

double fieldDouble(const FieldDef& f, const StoredValue& stored)
{
    return f.type == FieldType::Currency ? double(storedInt(stored)) / 10000.0 : storedDouble(stored);
}

ob::rt::Money fieldMoney(const FieldDef& f, const StoredValue& stored)
{
    if (f.type == FieldType::Currency)
        return ob::rt::Money::fromScaled(storedInt(stored));
    return stored.isNull() ? ob::rt::Money() : ob::rt::Money::fromDouble(storedDouble(stored));
}

// Answers Text and Integer, the common kinds, without building a QVariant.
QString fieldText(const FieldDef& f, const StoredValue& stored)
{
    switch (stored.kind()) {
    case StoredValue::Kind::Null: return QString();
    case StoredValue::Kind::Text: return stored.toString();
    case StoredValue::Kind::Integer:
        // The text the QVariant of a whole number gives.
        return f.type == FieldType::Currency ? ob::rt::Money::fromScaled(stored.integer()).toString()
                                             : QString::number(stored.integer());
    default:
        return f.type == FieldType::Currency ? ob::rt::Money::fromScaled(storedInt(stored)).toString()
                                             : stored.toVariant().toString();
    }
}

// ---- Row storage ----------------------------------------------------------

void Row_Values::clear(size_t width)
{
    // The first block and the first chunk are kept for the next read, so loading again with the
    // same width need not allocate them anew. A width of 0 is raised to 1, so that a block never
    // has zero values.
    const size_t w = std::max<size_t>(width, 1);
    // A block is laid out as rows times width, so blocks made for another width cannot be used
    // again.
    if (w != m_width || m_blocks.empty())
        m_blocks.clear();
    else
        m_blocks.resize(1);
    m_width = w;
    m_rows = 0;
    if (m_chunks.size() > 1)
        m_chunks.resize(1);
    m_used = 0;
    m_texts.clear();
    m_lastTexts.clear();   // their shared places went with the texts
}

// Returns the number of the new row, whose values all start as null. Growth adds a block and
// leaves the earlier ones where they are, so pointers to values handed out before stay good until
// clear().
size_t Row_Values::appendRow()
{
    size_t offset = 0;
    const size_t block = blockOf(m_rows, offset);
    if (block == m_blocks.size())
        m_blocks.push_back(std::make_unique<StoredValue[]>(rowsIn(block) * m_width));
    else   // a block kept by clear(): the row's values are written anew (the texts they held went with it)
        for (size_t i = 0; i < m_width; ++i)
            m_blocks[block][offset * m_width + i].kind_ = StoredValue::Kind::Null;
    return m_rows++;
}

// Hands out room for n char16_t from the end of the last chunk. A full chunk is followed by one of
// twice its size, up to Largest_Chunk, or of exactly n when n is larger than that. What was left
// in the old chunk stays unused, and room already given out never moves.
char16_t* Row_Values::room(size_t n)
{
    if (m_chunks.empty() || m_chunks.back().size - m_used < n) {
        // The last size is read before the kept chunk may be dropped below, so the doubling goes
        // on from it.
        const size_t last = m_chunks.empty() ? First_Chunk / 2 : m_chunks.back().size;
        const size_t size = std::max(n, std::min(last * 2, Largest_Chunk));
        // A kept chunk that is too small for the text is let go.
        if (m_chunks.size() == 1 && m_used == 0)
            m_chunks.clear();
        m_chunks.push_back(Chunk{std::make_unique_for_overwrite<char16_t[]>(size), size});
        m_used = 0;
    }
    char16_t* p = m_chunks.back().chars.get() + m_used;
    m_used += n;
    return p;
}

// Values hold the address of an element of m_texts, so its elements must not move while it grows.
void Row_Values::setText(StoredValue& v, QString text)
{
    // A value holding a text of its own keeps its place; one that does not
    // takes a new one.
    if (v.kind_ == StoredValue::Kind::Text && !v.textShared()) {
        *v.textHeld() = std::move(text);
        return;
    }
    m_texts.push_back(std::move(text));
    v.write(&m_texts.back());
    v.kind_ = StoredValue::Kind::Text;
}

// Each call takes new room, and the old bytes stay behind until clear(). The room is counted in
// char16_t: 5 bytes need (8 + 5 + 1) / 2 = 7 units, 14 bytes. An empty array takes no room and is
// stored as a null pointer, which bytesHeld() reads as length 0.
void Row_Values::setBytes(StoredValue& v, const char* bytes, size_t n)
{
    dropText(v);
    // The count of bytes first, then the bytes.
    const quint64 count = n;
    char* p = n ? reinterpret_cast<char*>(room((sizeof count + n + 1) / 2)) : nullptr;
    if (n) {
        // The count is copied and not assigned, because the room is aligned for char16_t only.
        std::memcpy(p, &count, sizeof count);
        std::memcpy(p + sizeof count, bytes, n);
    }
    v.write(static_cast<const char*>(p));
    v.kind_ = StoredValue::Kind::Bytes;
}

// Short texts are remembered per column, so that a column repeating a few values keeps one QString
// for many rows. With the same text in three new rows, the first takes a place of its own, the
// second makes the shared place, and the third only points at it.
void Row_Values::setColumn(StoredValue& v, sqlite3_stmt* st, int col)
{
    // The column's value read once: the readers of a value take no lock of
    // the connection, as each sqlite3_column_ call does. The value is read
    // here, on the connection's own thread, while the row is current.
    sqlite3_value* x = sqlite3_column_value(st, col);
    switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER: setInteger(v, sqlite3_value_int64(x)); return;
    case SQLITE_FLOAT: setReal(v, sqlite3_value_double(x)); return;
    case SQLITE_TEXT: {
        // The text is asked for before its length: sqlite3_value_text() may convert the value to
        // UTF-8, and the byte count has to be that of the converted form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(x));
        const size_t n = size_t(sqlite3_value_bytes(x));
        if (n > Kept_Text_Bytes)
            return setText(v, QString::fromUtf8(p, qsizetype(n)));
        // The index is the statement's column, with rowid at 0. load() and refresh() both select
        // rowid first for a simple query, so they use the same slot for the same field.
        if (size_t(col) >= m_lastTexts.size())
            m_lastTexts.resize(size_t(col) + 1);
        Column_Texts& column = m_lastTexts[size_t(col)];
        const auto same = [&](const Column_Text& t) {
            // A null text marks a slot not used yet. Comparing the raw UTF-8 bytes spares the
            // conversion to QString when the text is found.
            return !t.text.isNull() && t.utf8.size() == n && std::memcmp(t.utf8.data(), p, n) == 0;
        };
        Column_Text* found = std::find_if(std::begin(column.kept), std::end(column.kept), same);
        if (found == std::end(column.kept)) {
            // Slots are replaced in turn, so the one filled longest ago goes first, however often
            // it was found.
            Column_Text& last = column.kept[column.next];
            column.next = (column.next + 1) % Kept_Texts;
            last.utf8.assign(p, n);
            last.text = QString::fromUtf8(p, qsizetype(n));
            // Only the slot forgets its shared place; the element stays in m_texts for the values
            // that point at it.
            last.shared = nullptr;
            return setText(v, last.text);   // shared
        }
        Column_Text& last = *found;
        // The text read again: a value holding a text of its own keeps its
        // place (written in place, as setText does); any other shares the
        // place of the others that read it again.
        if (v.kind_ == StoredValue::Kind::Text && !v.textShared())
            return setText(v, last.text);
        if (!last.shared) {
            m_texts.push_back(last.text);
            last.shared = &m_texts.back();
        }
        // An address of a QString then has its lowest bit clear, which leaves that bit free to
        // mark the place as shared.
        static_assert(alignof(QString) > 1);
        // Nothing has to be dropped before this write: a value holding a text of its own has
        // already returned above.
        v.write(reinterpret_cast<quintptr>(last.shared) | quintptr(1));
        v.kind_ = StoredValue::Kind::Text;
        return;
    }
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(x);
        // SQLite gives a null pointer for a blob of length 0, which setBytes() does not read in
        // that case.
        setBytes(v, static_cast<const char*>(p), size_t(sqlite3_value_bytes(x)));
        return;
    }
    default: setNull(v); return;
    }
}

// Money is stored by its scaled integer whatever the field is, so for a field that is not Currency
// the value must have gone through convert() first. Kinds without a form of their own are kept as
// text.
void Row_Values::setVariant(StoredValue& v, const QVariant& x)
{
    if (!x.isValid() || x.isNull())
        return setNull(v);
    if (isMoney(x))
        return setInteger(v, x.value<ob::rt::Money>().scaled());
    if (integral(x))
        return setInteger(v, asInt(x));
    switch (x.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return setReal(v, x.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = x.toByteArray();
        return setBytes(v, b.constData(), size_t(b.size()));
    }
    case QMetaType::QString: return setText(v, *stringIn(x));   // shared
    default: return setText(v, x.toString());
    }
}

// Texts and bytes lie in the store that owns the source value, so they are copied into this one.
// Numbers and null sit in the value itself and are copied bit for bit.
void Row_Values::setCopy(StoredValue& v, const StoredValue& from)
{
    switch (from.kind()) {
    case StoredValue::Kind::Text: return setText(v, from.toString());   // shared
    case StoredValue::Kind::Bytes: {
        const QByteArrayView b = from.bytesHeld();
        return setBytes(v, b.data(), size_t(b.size()));
    }
    default:
        dropText(v);
        std::memcpy(v.bits_, from.bits_, sizeof v.bits_);
        v.kind_ = from.kind_;
        return;
    }
}

namespace {

// The comparison used by the Find methods. Null matches nothing, not even null, and texts must
// agree exactly, case included. Otherwise the value sought is brought to the field's terms: a Long
// holding 5 matches the text "5 ", which is trimmed and read as 5.0.
bool sameValue(const FieldDef& f, const StoredValue& stored, const QVariant& v)
{
    if (stored.isNull() || !v.isValid() || v.isNull())
        return false;
    if (stored.kind() == StoredValue::Kind::Text && (f.type == FieldType::Text || f.type == FieldType::Memo)) {
        if (const QString* s = stringIn(v))
            return stored.text() == *s;
        return stored.text() == v.toString();
    }
    if (stored.kind() == StoredValue::Kind::Integer && f.type == FieldType::Currency) {
        try {
            return stored.integer() == scaledOf(f, v);
        } catch (const DaoError&) {
            // A value that cannot be converted to Currency is simply not found; the search does
            // not stop with an error.
            return false;
        }
    }
    const QVariant a = stored.toVariant();
    if (f.type == FieldType::Text || f.type == FieldType::Memo || a.typeId() == QMetaType::QString)
        return a.toString() == v.toString();
    if (f.type == FieldType::Currency) {
        try {
            return a.toLongLong() == scaledOf(f, v);
        } catch (const DaoError&) {
            return false;
        }
    }
    if (isMoney(v))
        return a.toDouble() == v.value<ob::rt::Money>().toDouble();
    if (integral(a) && integral(v))
        return a.toLongLong() == v.toLongLong();
    bool ok = true;
    const double d = numeric(v) ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
    return ok && a.toDouble() == d;
}

// Marks of reads, unique in the process: a read of a database opened anew
// (whose own counter starts again) never takes the mark of an earlier read.
quint64 nextReadMark()
{
    // The first mark is 1, which leaves 0 to mean no mark in stableMark().
    static std::atomic<quint64> last{0};
    return ++last;
}

}  // namespace

void RsCore::ensureOpen() const
{
    if (!open || !db->db)
        raise(err::ObjectInvalid, QStringLiteral("レコードセットが閉じられています。"));
}

QString RsCore::rowSql() const
{
    // rowid comes first, so field i of the table is column i + 1 of the statement.
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + quoteName(q.base);
    if (!q.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + q.where;
    return sql;
}

// Runs the query and replaces all rows. A simple query takes its columns from the table; any other
// takes them from the prepared statement. Rows that another open recordset already holds up to
// date are taken from it instead of being copied out of SQLite again. Afterwards the first row is
// current, or pos is -1 when there are none.
void RsCore::load()
{
    db->ensureOpen();
    QString unsorted;
    int first = 0;
    if (q.simple) {
        const QString table = db->tableName(q.base);
        if (table.isEmpty())
            raise(err::InputTableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。").arg(q.base));
        q.base = table;
        baseKey = table.toCaseFolded();
        genSlot = nullptr;
        unsorted = rowSql();
        cols = db->tableFields(table);
        first = 1;
    } else {
        unsorted = q.general;
        sqlite3_stmt* st = db->prepare(unsorted);
        cols.clear();
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // SQLite has a declared type only for a result column that comes straight from a table
            // column; an expression gives a null pointer, passed on as an empty type.
            const char* decl = sqlite3_column_decltype(st, i);
            cols.push_back(jet::fieldFromDecl(QString::fromUtf8(sqlite3_column_name(st, i)),
                                              decl ? QString::fromUtf8(decl) : QString(), QString(), false));
        }
    }
    colIndex.clear();
    colExact.clear();
    pkCol = -1;
    // When a join returns two columns of one name, the first keeps the name in both maps; the
    // later one is reached by index only.
    for (int i = 0; i < int(cols.size()); ++i) {
        if (!colExact.contains(cols[size_t(i)].name))
            colExact.insert(cols[size_t(i)].name, i);
        const QString key = cols[size_t(i)].name.toCaseFolded();
        if (!colIndex.contains(key))
            colIndex.insert(key, i);
        if (cols[size_t(i)].autoIncrement)
            pkCol = i;
    }
    QString sql = unsorted;
    if (!sort.trimmed().isEmpty()) {
        QStringList names;
        const QString order = jet::translateSort(sort, &names);
        for (const QString& n : names) {
            if (!colIndex.contains(n.toCaseFolded()))
                raise(err::UnknownField, QStringLiteral("'%1' は有効なフィールド名ではありません。").arg(n));
        }
        // rowid as the last key gives rows with equal sort values a fixed order. A general query
        // is wrapped as a subquery, so that the sort names refer to its result columns and a
        // clause already at its end is not disturbed.
        sql = q.simple ? unsorted + QStringLiteral(" ORDER BY ") + order + QStringLiteral(", rowid")
                       : QStringLiteral("SELECT * FROM (") + unsorted + QStringLiteral(") ORDER BY ") + order;
    } else if (q.simple) {
        sql += QStringLiteral(" ORDER BY rowid");
    }
    sqlite3_stmt* st = db->prepare(sql);
    StmtUse use{st};
    for (size_t i = 0; i < paramValues.size(); ++i)
        bindValue(db->db, st, int(i) + 1, paramValues[i]);
    // The generation is taken before the first row is read, so a write counted after this point
    // leaves the rows out of date and not wrongly marked as current.
    const quint64 g = q.simple ? gen() : 0;
    stampBase = g;
    readMark = nextReadMark();
    readGen = g;
    readWrites = db->writes;
    readVersion = db->dataVersion();
    rows.clear();
    resetValues(cols.size());
    // The map points at the store handles inside other recordsets, so it is good for this loop
    // only and must not be kept. For a general query it is empty, and every row is read from the
    // statement.
    const QHash<qint64, Held_Row> known = q.simple ? storedRows() : QHash<qint64, Held_Row>();
    const int n = int(cols.size());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row r;
        if (q.simple)
            r.rowid = sqlite3_column_int64(st, 0);
        if (const auto it = known.constFind(r.rowid); it != known.constEnd()) {
            // take() gives the number under which this recordset knows the store. When no number
            // is left, the values are copied into its own store.
            if (const int s = take(*it->store); s >= 0) {
                r.store = quint32(s);
                r.at = Row::atOf(it->at);
            } else {
                r.at = appendValues((*it->store)->row(it->at));
            }
        } else {
            r.at = Row::atOf(values->appendRow());
            StoredValue* v = values->row(r.at);
            for (int i = 0; i < n; ++i)
                values->setColumn(v[i], st, i + first);
        }
        setStamp(r, g);
        rows.push_back(r);
    }
    if (rc != SQLITE_DONE)
        db->fail(rc);
    copyFewTaken();
    allValidAt = g;
    live = int(rows.size());
    pos = rows.empty() ? -1 : 0;
    mode = Recordset::EditMode::None;
}

// Finds the rows of this table that other open recordsets hold and that are still up to date, by
// rowid. The columns must agree in name, type and order, since values are found by position alone.
// When several recordsets hold a row, the last one wins, which makes no difference as all of them
// are fresh.
QHash<qint64, RsCore::Held_Row> RsCore::storedRows()
{
    QHash<qint64, Held_Row> out;
    // Rows read before another connection wrote to the file are not taken.
    dataVersion = db->dataVersion();
    auto& all = db->recordsets;
    std::erase_if(all, [](const std::weak_ptr<RsCore>& w) { return w.expired(); });
    bool listed = false;
    for (const std::weak_ptr<RsCore>& w : all) {
        const std::shared_ptr<RsCore> o = w.lock();
        if (o.get() == this) {
            listed = true;
            continue;
        }
        if (!o || !o->open || !o->q.simple || o->baseKey != baseKey || o->dataVersion != dataVersion
            || o->cols.size() != cols.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < cols.size() && same; ++i)
            same = o->cols[i].name == cols[i].name && o->cols[i].type == cols[i].type;
        if (!same)
            continue;
        for (Row& r : o->rows)
            if (!r.deleted && o->fresh(r))
                out.insert(r.rowid, Held_Row{&o->storeOf(r), r.at});
    }
    // Added only after the loop, because growing the list would invalidate its iterators.
    // weak_from_this() needs a shared_ptr to own this object already, so load() must not be called
    // on a bare RsCore.
    if (!listed)
        all.push_back(weak_from_this());
    return out;
}

// A row is up to date when the whole set was valid at the current generation, or when its own
// stamp names that generation. With stampBase 100 and generation 103 the matching stamp is 4; a
// stamp of 0 matches none. Rows of a general query count as fresh for good, as they have no rowid
// to be read again by.
bool RsCore::fresh(const Row& r)
{
    if (!q.simple)
        return true;
    const quint64 g = gen();
    return allValidAt == g || (r.stamp != 0 && g >= stampBase && g - stampBase + 1 == r.stamp);
}

// Stamps are offsets from stampBase, to fit the small field of a Row. When the generation leaves
// the range, the base moves to it and all other stamps are cleared; those rows are then read again
// on next use, unless allValidAt still covers them.
void RsCore::setStamp(Row& r, quint64 g)
{
    if (g < stampBase || g - stampBase >= Row::Max_Stamp) {
        for (Row& o : rows)
            o.stamp = 0;
        stampBase = g;
    }
    r.stamp = quint32(g - stampBase + 1);
}

quint32 Row::atOf(size_t n)
{
    // A row number too large for its field is reported as memory exhausted, since a shortened
    // number would point at another row's values.
    if (n > Max_At)
        throw std::bad_alloc();
    return quint32(n);
}

// Reads one row again by its rowid and returns false when it is gone. The condition of the query
// is not applied, so a row changed to no longer meet it stays in the set. Values are written where
// they lie, so a recordset sharing the store sees them as well.
bool RsCore::refresh(Row& r)
{
    sqlite3_stmt* st = db->prepare(QStringLiteral("SELECT rowid, * FROM ") + quoteName(q.base) + QStringLiteral(" WHERE rowid = ?1"));
    StmtUse use{st};
    sqlite3_bind_int64(st, 1, r.rowid);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        Row_Values& store = *storeOf(r);
        StoredValue* v = store.row(r.at);
        for (int i = 0; i < int(cols.size()); ++i)
            store.setColumn(v[i], st, i + 1);
        setStamp(r, gen());
        return true;
    }
    if (rc != SQLITE_DONE)
        db->fail(rc);
    // A row already marked as deleted must not lower the count a second time.
    if (!r.deleted) {
        r.deleted = true;
        --live;
    }
    return false;
}

// The row at pos, read again first if it is out of date. The reference points into rows, so it
// must not be used after a row has been added.
Row& RsCore::current()
{
    ensureOpen();
    if (pos < 0 || pos >= int(rows.size()) || live == 0)
        raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    Row& r = rows[size_t(pos)];
    if (r.deleted || (!fresh(r) && !refresh(r)))
        raise(err::RecordDeleted, QStringLiteral("レコードは削除されています。"));
    return r;
}

// While a row is being added every field comes from the buffer, and no current row is needed.
// While one is being edited only the fields already set do; the others show the row as stored.
const StoredValue& RsCore::valueAt(int col)
{
    ensureOpen();
    if (mode == Recordset::EditMode::AddNew || (mode == Recordset::EditMode::Edit && dirty[size_t(col)]))
        return buf()[col];
    return valuesOf(current())[col];
}

// Tries the rows from start onward, in steps of 1 or -1, and gives the index of the first match or
// -1. pos is left alone; found() moves it. A start outside the rows, as on an empty set, ends the
// search at once.
int RsCore::findFrom(int start, int step, int col, const QVariant& v)
{
    ensureOpen();
    // The counter key is the row's own number, which no write through this
    // layer changes: rows are told apart by it without reading them again,
    // the one found is checked to be still there.
    if (col == pkCol && q.simple && integral(v)) {
        const qint64 key = v.toLongLong();
        for (int i = start; i >= 0 && i < int(rows.size()); i += step) {
            Row& r = rows[size_t(i)];
            // The key is compared before freshness, so at most the row with that number costs a
            // query, and not each row passed on the way.
            if (r.rowid != key || r.deleted || (!fresh(r) && !refresh(r)))
                continue;
            if (sameValue(cols[size_t(col)], valuesOf(r)[col], v))
                return i;
        }
        return -1;
    }
    for (int i = start; i >= 0 && i < int(rows.size()); i += step) {
        Row& r = rows[size_t(i)];
        if (r.deleted || (!fresh(r) && !refresh(r)))
            continue;
        if (sameValue(cols[size_t(col)], valuesOf(r)[col], v))
            return i;
    }
    return -1;
}

// A prepared statement is good only for the epoch it was prepared in and is made again from its
// text after that, so c.sql must be filled in before the call.
sqlite3_stmt* RsCore::statement(Cached& c)
{
    if (!c.st || c.epoch != db->epoch) {
        c.st = db->prepare(c.sql);
        c.epoch = db->epoch;
    }
    return c.st;
}

// first must point at one value for each column. It may lie in this same store, since adding a row
// does not move the values already there.
quint32 RsCore::appendValues(const StoredValue* first)
{
    const size_t at = values->appendRow();
    StoredValue* v = values->row(at);
    for (size_t i = 0; i < cols.size(); ++i)
        values->setCopy(v[i], first[i]);
    return Row::atOf(at);
}

void RsCore::resetValues(size_t width)
{
    taken.clear();
    // Other recordsets may have taken rows from this store; clearing it would empty theirs, so
    // they keep the old one and this recordset starts another.
    if (values.use_count() > 1)
        values = std::make_shared<Row_Values>();
    values->clear(width);
}

// A taken store stays in memory whole, however few of its rows are used here. It is kept when at
// least half of its rows are: of 100 rows, 50 are enough, while 49 are copied into the own store
// and the other is let go.
void RsCore::copyFewTaken()
{
    if (taken.empty())
        return;
    // Index 0 stands for the recordset's own store and k for taken[k - 1], the same numbering as
    // Row::store.
    std::vector<size_t> held(taken.size() + 1, 0);
    for (const Row& r : rows)
        ++held[r.store];
    // The new number of each store, 0 for one whose rows are copied.
    std::vector<quint32> number(taken.size() + 1, 0);
    std::vector<std::shared_ptr<Row_Values>> kept;
    for (size_t k = 1; k < number.size(); ++k) {
        if (held[k] * 2 >= taken[k - 1]->rows()) {
            kept.push_back(taken[k - 1]);
            // The stores kept close ranks: if the second of three goes, the new numbers are 1, 0
            // and 2, and the rows copied from the second get 0, the own store.
            number[k] = quint32(kept.size());
        }
    }
    if (kept.size() == taken.size())
        return;
    const size_t n = cols.size();
    for (Row& r : rows) {
        if (r.store == 0)
            continue;
        if (number[r.store] == 0) {
            const StoredValue* from = taken[r.store - 1]->row(r.at);
            const size_t at = values->appendRow();
            StoredValue* v = values->row(at);
            for (size_t i = 0; i < n; ++i)
                values->setCopy(v[i], from[i]);
            r.at = Row::atOf(at);
        }
        r.store = number[r.store];
    }
    taken = std::move(kept);
}

// Gives the number of a store for Row::store: 0 for the own one, otherwise its place in taken plus
// 1, adding it if it is new. -1 means that the field of a Row can hold no further number.
int RsCore::take(const std::shared_ptr<Row_Values>& s)
{
    if (s == values)
        return 0;
    for (size_t i = 0; i < taken.size(); ++i)
        if (taken[i] == s)
            return int(i + 1);
    if (taken.size() >= Row::Max_Store)
        return -1;
    taken.push_back(s);
    return int(taken.size());
}

// To be called after bumpGen(), with the generation from before the write. If all rows were valid
// then, they still are, as the caller sees to the one row it wrote; otherwise nothing is changed,
// and rows written elsewhere are still read again.
void RsCore::afterOwnWrite(quint64 before)
{
    if (allValidAt == before)
        allValidAt = gen();
}

}  // namespace detail

using namespace detail;

// Reads the layout written by setBytes(), so the value must be of kind Bytes. The view points into
// the store and does not outlast it; bytes() makes a copy.
QByteArrayView StoredValue::bytesHeld() const
{
    const char* p = read<const char*>();
    if (!p)
        return QByteArrayView();
    quint64 count;
    std::memcpy(&count, p, sizeof count);
    return QByteArrayView(p + sizeof count, qsizetype(count));
}

QByteArray StoredValue::bytes() const
{
    if (kind_ != Kind::Bytes)
        return QByteArray();
    const QByteArrayView b = bytesHeld();
    return QByteArray(b.data(), b.size());
}

QVariant StoredValue::toVariant() const
{
    switch (kind_) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(qlonglong(integer()));
    case Kind::Real: return QVariant(real());
    case Kind::Text: return QVariant(toString());
    case Kind::Bytes: return QVariant(bytes());
    }
    return QVariant();
}

int StoredValue::typeId() const
{
    switch (kind_) {
    case Kind::Null: return QMetaType::UnknownType;
    case Kind::Integer: return QMetaType::LongLong;
    case Kind::Real: return QMetaType::Double;
    case Kind::Text: return QMetaType::QString;
    case Kind::Bytes: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

bool StoredValue::identical(const StoredValue& o) const
{
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case Kind::Null: return true;
    case Kind::Integer:
    case Kind::Real: return integer() == o.integer();   // a double to the bit
    case Kind::Text: return text() == o.text();
    case Kind::Bytes: {
        const QByteArrayView a = bytesHeld(), b = o.bytesHeld();
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
    }
    }
    return false;
}

RsCore& Recordset::core() const
{
    if (!d_)
        raise(err::ObjectInvalid, QStringLiteral("レコードセットが設定されていません。"));
    d_->ensureOpen();
    return *d_;
}

bool Recordset::isOpen() const { return d_ && d_->open && d_->db->db; }

void Recordset::close()
{
    if (d_) {
        // The rows and their room go now: a copy of the handle, or a field
        // of it, keeps the recordset itself.
        d_->open = false;
        d_->rows = std::vector<Row>();
        d_->taken.clear();
        // A new store is put in place and the old one not cleared, because other recordsets may
        // still read rows from it.
        d_->values = std::make_shared<Row_Values>();
        d_->live = 0;
    }
}

bool Recordset::updatable() const { return core().q.simple; }
QString Recordset::sort() const { return core().sort; }
// Takes effect in a recordset made by openRecordset(); the rows held here keep their order.
void Recordset::setSort(const QString& sort) { core().sort = sort; }

// Runs the same query anew with the present sort, as a recordset with its own position and edit
// state. make_shared() comes before load(), which registers the object by weak_from_this().
Recordset Recordset::openRecordset() const
{
    RsCore& c = core();
    auto rs = std::make_shared<RsCore>();
    rs->db = c.db;
    rs->q = c.q;
    rs->paramValues = c.paramValues;
    rs->sort = c.sort;
    rs->load();
    return Recordset(rs);
}

// Rows deleted by another connection are counted until a move, a search or a read comes upon them.
int Recordset::recordCount() const { return core().live; }

// A number that stands for the rows as read, as long as a new read would give the same, and 0 once
// that is no longer certain. A change of the data version means another connection has written to
// the file.
quint64 Recordset::stableMark() const
{
    RsCore& c = core();
    if (c.readMark == 0 || c.db->dataVersion() != c.readVersion)
        return 0;
    // Rows of one table stay what a new read gives while nothing wrote to
    // that table; the rows of a join or a grouped query may come from any.
    const bool unwritten = c.q.simple ? c.gen() == c.readGen && c.db->lastWriteTo(c.baseKey) <= c.readWrites
                                      : c.db->writes == c.readWrites;
    return unwritten ? c.readMark : 0;
}

// On a row deleted through this recordset neither EOF nor BOF holds, even
// when it was the last row; the next move reaches the end.
bool Recordset::eof() const
{
    const RsCore& c = core();
    const bool inRange = c.pos >= 0 && c.pos < int(c.rows.size());
    // An empty set has pos -1 and no live rows, so EOF and BOF both hold there.
    return c.pos >= int(c.rows.size()) || (!inRange && c.live == 0);
}

bool Recordset::bof() const
{
    const RsCore& c = core();
    const bool inRange = c.pos >= 0 && c.pos < int(c.rows.size());
    return c.pos < 0 || (!inRange && c.live == 0);
}

namespace {
// Moves from pos in direction step past deleted rows.
void settle(RsCore& c, int step)
{
    // Stops at a usable row, at the row count (EOF) or at -1 (BOF). refresh() marks the rows it
    // finds gone, so a later pass skips them without a query.
    while (c.pos >= 0 && c.pos < int(c.rows.size())) {
        Row& r = c.rows[size_t(c.pos)];
        if (!r.deleted && (c.fresh(r) || c.refresh(r)))
            return;
        c.pos += step;
    }
}
[[noreturn]] void noCurrent()
{
    raise(err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
}
}  // namespace

void Recordset::moveFirst()
{
    RsCore& c = core();
    // A move drops a row being added or edited without storing it.
    c.mode = EditMode::None;
    if (c.live == 0)
        noCurrent();
    c.pos = 0;
    settle(c, 1);
}

void Recordset::moveLast()
{
    RsCore& c = core();
    c.mode = EditMode::None;
    if (c.live == 0)
        noCurrent();
    c.pos = int(c.rows.size()) - 1;
    settle(c, -1);
}

void Recordset::moveNext()
{
    RsCore& c = core();
    // Checked before the mode is reset, so a move refused at EOF leaves a pending edit as it is.
    if (eof())
        noCurrent();
    c.mode = EditMode::None;
    ++c.pos;
    settle(c, 1);
}

void Recordset::movePrevious()
{
    RsCore& c = core();
    if (bof())
        noCurrent();
    c.mode = EditMode::None;
    --c.pos;
    settle(c, -1);
}

namespace {
// The exact spelling is tried first, which spares the case folding; names differing only in case
// still find the column.
int colOf(const RsCore& c, const QString& name)
{
    if (const auto exact = c.colExact.find(name); exact != c.colExact.end())
        return exact.value();
    const auto it = c.colIndex.find(name.toCaseFolded());
    if (it == c.colIndex.end())
        raise(err::ItemNotFound, QStringLiteral("コレクションにアイテム '%1' が見つかりません。").arg(name));
    return it.value();
}
// A search that fails leaves the position and any pending edit untouched and only sets noMatch.
void found(RsCore& c, int idx)
{
    c.noMatch = idx < 0;
    if (idx >= 0) {
        c.pos = idx;
        c.mode = Recordset::EditMode::None;
    }
}
}  // namespace

void Recordset::findFirst(const QString& field, const QVariant& value)
{
    RsCore& c = core();
    found(c, c.findFrom(0, 1, colOf(c, field), value));
}

void Recordset::findNext(const QString& field, const QVariant& value)
{
    RsCore& c = core();
    found(c, c.findFrom(std::max(c.pos + 1, 0), 1, colOf(c, field), value));
}

void Recordset::findLast(const QString& field, const QVariant& value)
{
    RsCore& c = core();
    found(c, c.findFrom(int(c.rows.size()) - 1, -1, colOf(c, field), value));
}

void Recordset::findPrevious(const QString& field, const QVariant& value)
{
    RsCore& c = core();
    // From EOF, where pos equals the row count, the search begins at the last row; from the first
    // row or BOF the start is negative and nothing is found.
    found(c, c.findFrom(std::min(c.pos - 1, int(c.rows.size()) - 1), -1, colOf(c, field), value));
}

bool Recordset::noMatch() const { return core().noMatch; }

namespace {
void needUpdatable(const RsCore& c)
{
    if (!c.q.simple)
        raise(err::ReadOnly, QStringLiteral("更新できません。データベースまたはオブジェクトは読み取り専用です。"));
}

// Takes the next counter value of the table at once, as the row is begun;
// a number handed out is not handed out again, whether its row is stored or not.
qint64 reserveCounter(DbCore& db, const QString& table, const QString& key)
{
    // Numbers another connection has taken meanwhile are not handed out.
    if (const qint64 version = db.dataVersion(); version != db.countersVersion) {
        db.counters.clear();
        db.countersVersion = version;
    }
    auto it = db.counters.find(key);
    // The first use of a table starts from the larger of SQLite's own sequence and the highest
    // rowid: with 12 and 10 the next number is 13. Either one missing reads as 0, so an empty
    // table begins at 1.
    if (it == db.counters.end()) {
        sqlite3_stmt* st = db.prepare(QStringLiteral(
            "SELECT (SELECT seq FROM sqlite_sequence WHERE name = ?1), (SELECT max(rowid) FROM %1)").arg(quoteName(table)));
        StmtUse use{st};
        bindValue(db.db, st, 1, table);
        if (sqlite3_step(st) != SQLITE_ROW)
            db.fail(sqlite3_errcode(db.db));
        it = db.counters.insert(key, std::max(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)));
    }
    return ++it.value();
}
}  // namespace

void Recordset::addNew()
{
    RsCore& c = core();
    needUpdatable(c);
    // The defaults are converted once and kept for the following addNew() calls.
    if (c.defaults.size() != c.cols.size()) {
        c.defaults.clear();
        for (const FieldDef& f : c.cols)
            c.defaults.push_back(defaultOf(f));
    }
    c.resetBuffer();
    for (size_t i = 0; i < c.cols.size(); ++i)
        c.edited.setVariant(c.buf()[i], c.defaults[i]);
    // Defaults do not count as set: the INSERT names only dirty fields and leaves the rest to the
    // table's own defaults. The buffer must hold the same ones, since it becomes the row in memory
    // after update().
    c.dirty.assign(c.cols.size(), 0);
    // 0 means that no number was reserved and SQLite picks the rowid.
    c.newRowid = 0;
    if (c.pkCol >= 0) {
        c.newRowid = reserveCounter(*c.db, c.q.base, c.baseKey);
        Row_Values::setInteger(c.buf()[c.pkCol], c.newRowid);
    }
    c.mode = EditMode::AddNew;
}

void Recordset::edit()
{
    RsCore& c = core();
    needUpdatable(c);
    // Called for its checks: it raises when there is no current row or the row has been deleted,
    // and brings an outdated one up to date.
    c.current();
    // The buffer holds the fields set; the others are read from the row.
    c.resetBuffer();
    c.dirty.assign(c.cols.size(), 0);
    c.mode = EditMode::Edit;
}

void Recordset::cancelUpdate() { core().mode = EditMode::None; }

Recordset::EditMode Recordset::editMode() const { return core().mode; }

// Checks the fields set, drops those that change nothing, then runs an INSERT or UPDATE built for
// exactly the remaining ones and brings the row in memory into line. The checks raise before the
// mode changes, so the caller can correct the field and call again.
void Recordset::update()
{
    RsCore& c = core();
    if (c.mode == EditMode::None)
        raise(err::UpdateWithoutEdit, QStringLiteral("AddNew または Edit がない Update です。"));
    for (size_t i = 0; i < c.cols.size(); ++i) {
        if (!c.dirty[i])
            continue;
        const FieldDef& f = c.cols[i];
        const StoredValue& v = c.buf()[i];
        if ((f.type == FieldType::Text || f.type == FieldType::Memo) && !f.allowZeroLength
            && (v.kind() == StoredValue::Kind::Text ? v.text().isEmpty() : !v.isNull() && v.toString().isEmpty()))
            raise(err::ZeroLength, QStringLiteral("フィールド '%1' に長さ 0 の文字列は使用できません。").arg(f.name));
    }
    // An edited row writes only the fields whose value differs from the one
    // stored: a field set to what it already holds changes nothing.
    Row* edited = nullptr;
    if (c.mode == EditMode::Edit) {
        // current() has read an outdated row again by now, so the comparison is with what the
        // table holds and not with an old copy.
        edited = &c.current();
        bool any = false;
        for (size_t i = 0; i < c.cols.size(); ++i) {
            if (c.dirty[i] && c.valuesOf(*edited)[i].identical(c.buf()[i]))
                c.dirty[i] = 0;
            any = any || c.dirty[i];
        }
        if (!any) {
            c.mode = EditMode::None;
            return;
        }
    }
    // Kept by the recordset from one update to the next.
    std::vector<const StoredValue*>& binds = c.binds;
    binds.clear();
    // The pattern is the key to the kept statements: with the second and fourth of four fields set
    // it is 0101, and an insert with a reserved number adds k. The same set of fields thus uses
    // the same prepared statement again.
    QByteArray& pattern = c.pattern;
    pattern.fill('0', qsizetype(c.cols.size()));
    for (size_t i = 0; i < c.cols.size(); ++i) {
        if (!c.dirty[i])
            continue;
        pattern[qsizetype(i)] = '1';
        binds.push_back(&c.buf()[i]);
    }
    auto names = [&] {
        QStringList out;
        for (size_t i = 0; i < c.cols.size(); ++i)
            if (c.dirty[i])
                out << quoteName(c.cols[i].name);
        return out;
    };
    DbCore& db = *c.db;
    const quint64 before = c.gen();
    auto table = [&] { return quoteName(c.q.base); };
    if (c.mode == EditMode::AddNew) {
        if (c.newRowid) {
            pattern.append('k');
            Row_Values::setInteger(c.keyBind, c.newRowid);
            // The key goes in front because rowid is the first column named in the INSERT below.
            binds.insert(binds.begin(), &c.keyBind);
        }
        RsCore::Cached& cached = c.insertSql[pattern];
        QString& sql = cached.sql;
        if (sql.isEmpty()) {
            QStringList cols = names();
            if (c.newRowid)
                cols.prepend(QStringLiteral("rowid"));
            QStringList marks;
            for (int i = 1; i <= cols.size(); ++i)
                marks << QStringLiteral("?%1").arg(i);
            // With a reserved number and two fields set, the columns are rowid and the two names,
            // with marks ?1, ?2, ?3. With no columns at all SQLite needs the DEFAULT VALUES form,
            // as an empty list is not valid SQL.
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table())
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table(), cols.join(u", "), marks.join(u", "));
        }
        db.run(c.statement(cached), binds);
        db.noteWrite(c.baseKey);
        // A new row is in no other recordset's keyset: the rows they hold
        // stay as stored, and are not read again.
        (void)before;
        c.mode = EditMode::None;
        // The stored row is the buffer: defaults and the values set.
        Row r;
        // When SQLite chose the number, it has to be asked for before this connection inserts
        // another row.
        r.rowid = c.newRowid ? c.newRowid : sqlite3_last_insert_rowid(db.db);
        r.at = c.appendValues(c.buf());
        if (c.pkCol >= 0)
            Row_Values::setInteger(c.valuesOf(r)[c.pkCol], r.rowid);
        c.setStamp(r, c.gen());
        // The new row goes to the end whatever the sort, and pos is not moved, so the row that was
        // current stays so.
        c.rows.push_back(std::move(r));
        ++c.live;
        return;
    }
    Row& r = *edited;
    c.mode = EditMode::None;
    if (binds.empty())
        return;
    RsCore::Cached& cached = c.updateSql[pattern];
    QString& sql = cached.sql;
    if (sql.isEmpty()) {
        const QStringList cols = names();
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(cols[i]).arg(i + 1);
        // The rowid takes the mark after the last field: with two fields set it is ?3, matching
        // the key pushed last onto binds.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(table(), sets.join(u", ")).arg(cols.size() + 1);
    }
    Row_Values::setInteger(c.keyBind, r.rowid);
    binds.push_back(&c.keyBind);
    const int changed = db.run(c.statement(cached), binds);
    // The generation must rise before afterOwnWrite(), which carries the validity of the other
    // rows over to it, and before the setStamp() at the end, which marks this row with it.
    c.bumpGen();
    c.afterOwnWrite(before);
    // No row changed means that the row has gone from the table since it was read, so it leaves
    // the count here too.
    if (changed == 0) {
        r.deleted = true;
        --c.live;
        raise(err::RecordDeleted, QStringLiteral("レコードは削除されています。"));
    }
    Row_Values& store = *c.storeOf(r);
    StoredValue* stored = store.row(r.at);
    for (size_t i = 0; i < c.cols.size(); ++i)
        if (c.dirty[i])
            store.setCopy(stored[i], c.buf()[i]);
    c.setStamp(r, c.gen());
}

void Recordset::deleteRecord()
{
    RsCore& c = core();
    needUpdatable(c);
    // The row stays in rows, only marked as deleted, so the indexes of the others and pos do not
    // shift.
    Row& r = c.current();
    c.mode = EditMode::None;
    DbCore& db = *c.db;
    const quint64 before = c.gen();
    const int changed = db.run(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteName(c.q.base)),
                               {QVariant(qlonglong(r.rowid))});
    c.bumpGen();
    c.afterOwnWrite(before);
    r.deleted = true;
    --c.live;
    // Raised after the bookkeeping, so the row counts as deleted here even when another connection
    // removed it first.
    if (changed == 0)
        raise(err::RecordDeleted, QStringLiteral("レコードは削除されています。"));
}

int Recordset::fieldCount() const { return int(core().cols.size()); }

QString Recordset::fieldName(int index) const
{
    const RsCore& c = core();
    if (index < 0 || index >= int(c.cols.size()))
        raise(err::ItemNotFound, QStringLiteral("コレクションにアイテムが見つかりません。"));
    return c.cols[size_t(index)].name;
}

Field Recordset::field(const QString& name) const { return Field(d_, colOf(core(), name)); }

Field Recordset::field(int index) const
{
    // Called only for its range check, which raises ItemNotFound.
    fieldName(index);
    return Field(d_, index);
}

// The checks of RsCore::valueAt, made once for the row.
StoredRow Recordset::storedRow() const
{
    RsCore& c = core();
    switch (c.mode) {
    case EditMode::AddNew:
        return StoredRow(c.buf(), nullptr, nullptr);
    case EditMode::Edit:
        // The stored values, the buffer and the dirty flags go along together, so that a field
        // already set can be told from one still as stored. These are pointers into the recordset
        // and go out of date when it changes.
        return StoredRow(c.valuesOf(c.current()), c.buf(), c.dirty.data());
    case EditMode::None:
        break;
    }
    return StoredRow(c.valuesOf(c.current()), nullptr, nullptr);
}

QString Field::name() const { return rs_->cols[size_t(col_)].name; }
FieldType Field::type() const { return rs_->cols[size_t(col_)].type; }
int Field::size() const { return rs_->cols[size_t(col_)].size; }
bool Field::allowsZeroLength() const { return rs_->cols[size_t(col_)].allowZeroLength; }
// The readers go through valueAt(), so they see values set but not yet stored and raise on a
// closed recordset or when there is no current row.
QVariant Field::value() const { return fieldValue(rs_->cols[size_t(col_)], rs_->valueAt(col_)); }
bool Field::isNull() const { return rs_->valueAt(col_).isNull(); }
qint32 Field::toLong() const { return fieldLong(rs_->cols[size_t(col_)], rs_->valueAt(col_)); }
double Field::toDouble() const { return fieldDouble(rs_->cols[size_t(col_)], rs_->valueAt(col_)); }
QString Field::toText() const { return fieldText(rs_->cols[size_t(col_)], rs_->valueAt(col_)); }
ob::rt::Money Field::money() const { return fieldMoney(rs_->cols[size_t(col_)], rs_->valueAt(col_)); }

qint32 StoredRow::toLong(const Field& f) const { return fieldLong(f.rs_->cols[size_t(f.col_)], (*this)[f.col_]); }
double StoredRow::toDouble(const Field& f) const { return fieldDouble(f.rs_->cols[size_t(f.col_)], (*this)[f.col_]); }
QString StoredRow::toText(const Field& f) const { return fieldText(f.rs_->cols[size_t(f.col_)], (*this)[f.col_]); }
ob::rt::Money StoredRow::money(const Field& f) const { return fieldMoney(f.rs_->cols[size_t(f.col_)], (*this)[f.col_]); }

namespace {
// The field of the row being edited or added, checked to take a value.
const FieldDef& settable(RsCore& c, int col)
{
    c.ensureOpen();
    if (c.mode == Recordset::EditMode::None)
        raise(err::UpdateWithoutEdit, QStringLiteral("AddNew または Edit がない Update です。"));
    const FieldDef& f = c.cols[size_t(col)];
    // The counter number is reserved by addNew() and equals the rowid by which the row is found
    // again, so it cannot be set.
    if (col == c.pkCol)
        raise(err::FieldNotUpdatable, QStringLiteral("フィールド '%1' は更新できません。").arg(f.name));
    return f;
}
}  // namespace

void Field::setValue(const QVariant& v)
{
    RsCore& c = *rs_;
    const FieldDef& f = settable(c, col_);
    // A text for a text field is stored as it is, once its length is checked.
    if (const QString* text = stringIn(v); text && (f.type == FieldType::Text || f.type == FieldType::Memo)) {
        if (f.type == FieldType::Text && text->size() > f.size)
            raise(err::FieldTooSmall, QStringLiteral("フィールド '%1' が小さすぎます。").arg(f.name));
        c.edited.setText(c.buf()[col_], *text);
    } else {
        // fieldInput() raises before the buffer is touched, so a refused value leaves the field
        // and its dirty flag as they were.
        c.edited.setVariant(c.buf()[col_], fieldInput(f, v));
    }
    c.dirty[size_t(col_)] = 1;
}

void Field::setMoney(ob::rt::Money m)
{
    RsCore& c = *rs_;
    // For any other type the Money goes through convert(): as text for Text and Memo, as a double
    // for the numeric ones, with their range and length checks.
    if (settable(c, col_).type != FieldType::Currency)
        return setValue(QVariant::fromValue(m));
    // A Currency field stores the scaled integer as it is.
    Row_Values::setInteger(c.buf()[col_], m.scaled());
    c.dirty[size_t(col_)] = 1;
}

void Field::setNull() { setValue(QVariant()); }

}  // namespace ob::dao
