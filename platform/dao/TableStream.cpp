/*
 * Reads a table row by row through one prepared SELECT and adds rows through one prepared INSERT
 * that is run again for each row. With a reader, next() has to return true before columns are
 * read; with a writer, values are set by column index and insert() then stores the row, filling
 * unset columns with defaults. copyValue() and copyText() join the two: a stored value that
 * already fits the target is bound directly, and anything else goes through the field conversions
 * of setValue(). Both classes own their statement and finalize it in the destructor.
 */
#include "dao/Core.h"

#include <limits>

namespace ob::dao {

using namespace detail;

namespace {

QString storedTable(DbCore& db, const QString& name)
{
    const QString table = db.tableName(name);
    if (table.isEmpty())
        raise(err::InputTableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。").arg(name));
    return table;
}

// Takes the first match, ignoring case, and raises when there is none, so callers need no check
// for a missing index.
int fieldIndex(const std::vector<FieldDef>& cols, const QString& name)
{
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    raise(err::ItemNotFound, QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
}

}  // namespace

// ---- TableReader ---------------------------------------------------------------

TableReader::TableReader(const Database& db, const QString& table, const QStringList& fields, const QString& sort)
    : db_(db.d_)
{
    DbCore& c = openedCore(db_);
    const QString stored = storedTable(c, table);
    const std::vector<FieldDef> all = c.tableFields(stored);
    QStringList select;
    if (fields.isEmpty()) {
        cols_ = all;
        select << QStringLiteral("*");
    } else {
        for (const QString& f : fields) {
            // cols_ and the select list grow together because one index serves both as position in
            // cols_ and as SQLite column number. Asking for B, A gives B index 0 and A index 1.
            cols_.push_back(all[size_t(fieldIndex(all, f))]);
            select << quoteName(cols_.back().name);
        }
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY ").arg(select.join(u", "), quoteName(stored));
    if (!sort.trimmed().isEmpty()) {
        QStringList names;
        const QString order = jet::translateSort(sort, &names);
        // Sort names are checked against all columns of the table, not just the selected ones, so
        // rows can be ordered by a field that is not read.
        for (const QString& n : names)
            if (std::none_of(all.begin(), all.end(),
                             [&](const FieldDef& f) { return f.name.compare(n, Qt::CaseInsensitive) == 0; }))
                raise(err::UnknownField, QStringLiteral("'%1' は有効なフィールド名ではありません。").arg(n));
        sql += order + QStringLiteral(", ");
    }
    // The rowid comes last in the ordering: it settles ties in the sort, and without a sort it is
    // the whole order.
    sql += QStringLiteral("rowid");
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(c.db, u.constData(), int(u.size()), &st_, nullptr);
    if (rc != SQLITE_OK)
        c.fail(rc);
}

TableReader::~TableReader() { sqlite3_finalize(st_); }

// Stop at the first false: stepping a finished statement again makes SQLite start the query over.
bool TableReader::next()
{
    DbCore& c = openedCore(db_);
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        c.fail(rc);
    return true;
}

int TableReader::indexOf(const QString& name) const { return fieldIndex(cols_, name); }
// The value as SQLite holds it; value(), toLong() and toText() convert it by the field definition
// at the same index.
QVariant TableReader::stored(int index) const { return columnValue(st_, index); }
QVariant TableReader::value(int index) const { return fieldValue(cols_[size_t(index)], stored(index)); }
bool TableReader::isNull(int index) const { return sqlite3_column_type(st_, index) == SQLITE_NULL; }
qint32 TableReader::toLong(int index) const { return fieldLong(cols_[size_t(index)], stored(index)); }
QString TableReader::toText(int index) const { return fieldText(cols_[size_t(index)], stored(index)); }

// ---- TableWriter ---------------------------------------------------------------

TableWriter::TableWriter(Database& db, const QString& table) : db_(db.d_)
{
    DbCore& c = openedCore(db_);
    table_ = storedTable(c, table);
    // Folded once here, since insert() and remove() pass it to bumpKey() on each call.
    folded_ = table_.toCaseFolded();
    cols_ = c.tableFields(table_);
    QStringList names, marks;
    for (size_t i = 0; i < cols_.size(); ++i) {
        names << quoteName(cols_[i].name);
        // Parameters are numbered from 1, so column i is bound as ?i+1; bind() and takeStored()
        // rely on this.
        marks << QStringLiteral("?%1").arg(i + 1);
        defaults_.push_back(cols_[i].autoIncrement ? QVariant() : fieldDefault(cols_[i]));
        if (cols_[i].autoIncrement)
            keyCol_ = int(i);
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoteName(table_), names.join(u", "), marks.join(u", "))
                               .toUtf8();
    if (const int rc = sqlite3_prepare_v3(c.db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
        rc != SQLITE_OK)
        c.fail(rc);
    // Built only when there is an autoIncrement column; remove() takes an empty string to mean
    // that the table has no such key.
    if (keyCol_ >= 0)
        deleteSql_ = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(quoteName(table_), quoteName(cols_[size_t(keyCol_)].name));
    // Sized once and not resized later, because bound texts point into these strings.
    texts_.resize(cols_.size());
    set_.assign(cols_.size(), 0);
    holdsDefault_.assign(cols_.size(), 0);
}

TableWriter::~TableWriter() { sqlite3_finalize(insert_); }

void TableWriter::bind(size_t index, const QVariant& v)
{
    bindValue(sqlite3_db_handle(insert_), insert_, int(index) + 1, v);
}

int TableWriter::indexOf(const QString& name) const { return fieldIndex(cols_, name); }

void TableWriter::setValue(int index, const QVariant& v)
{
    // Conversion and binding come before the flags, so a value that is refused with an exception
    // does not mark the column as set.
    bind(size_t(index), fieldInput(cols_[size_t(index)], v));
    set_[size_t(index)] = 1;
    holdsDefault_[size_t(index)] = 0;
}

namespace {

// The length of UTF-8 text as a QString counts it: in UTF-16 code units.
qsizetype utf16Length(const unsigned char* p, int bytes)
{
    qsizetype n = 0;
    for (int i = 0; i < bytes; ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the first byte of each one
        // counts.
        if ((p[i] & 0xc0) != 0x80)
            ++n;
        // A first byte from 0xf0 up starts a four-byte character, which takes two UTF-16 units.
        // One "a", one three-byte kana and one such character are 8 bytes and give 1 + 1 + 2 = 4.
        if (p[i] >= 0xf0)
            ++n;
    }
    return n;
}

}  // namespace

// Whether the value read is one the field stores as it is: a whole number
// within a Long or Integer field's range or in a Currency field, a double in
// a Double field, a text in a Text field that holds it or in a Memo field,
// each read from a field of the same type. Then it is taken over unconverted.
bool TableWriter::takeStored(int index, const TableReader& from, int fromIndex, bool asText)
{
    const FieldDef& f = cols_[size_t(index)];
    const FieldDef& source = from.cols_[size_t(fromIndex)];
    sqlite3_stmt* st = from.st_;
    const int type = sqlite3_column_type(st, fromIndex);
    bool same = false;
    // For a copy as text, Text and Memo sources are alike, but other types must first be formatted
    // by toText().
    if (asText) {
        same = type == SQLITE_TEXT && (source.type == FieldType::Text || source.type == FieldType::Memo);
    } else if (source.type == f.type) {
        switch (f.type) {
        case FieldType::Long:
        case FieldType::Integer: {
            const qint64 lim = f.type == FieldType::Long ? std::numeric_limits<qint32>::max() : 32767;
            const qint64 v = type == SQLITE_INTEGER ? sqlite3_column_int64(st, fromIndex) : 0;
            // For an Integer field this accepts -32768 to 32767; a stored 40000 is left to
            // setValue().
            same = type == SQLITE_INTEGER && v <= lim && v >= -lim - 1;
            break;
        }
        case FieldType::Currency: same = type == SQLITE_INTEGER; break;
        case FieldType::Double: same = type == SQLITE_FLOAT; break;
        case FieldType::Text:
        case FieldType::Memo: same = type == SQLITE_TEXT; break;
        }
    }
    // With asText the target can be of another type: the text "12" meant for a Long field has to
    // be converted, not bound as text.
    if (!same || (type == SQLITE_TEXT && f.type != FieldType::Text && f.type != FieldType::Memo))
        return false;
    if (type == SQLITE_TEXT && f.type == FieldType::Text) {
        const unsigned char* text = sqlite3_column_text(st, fromIndex);
        if (utf16Length(text, sqlite3_column_bytes(st, fromIndex)) > f.size)
            raise(err::FieldTooSmall, QStringLiteral("フィールド '%1' が小さすぎます。").arg(f.name));
    }
    int rc;
    switch (type) {
    case SQLITE_INTEGER: rc = sqlite3_bind_int64(insert_, index + 1, sqlite3_column_int64(st, fromIndex)); break;
    case SQLITE_FLOAT: rc = sqlite3_bind_double(insert_, index + 1, sqlite3_column_double(st, fromIndex)); break;
    default: {
        std::string& text = texts_[size_t(index)];
        // SQLite's pointer is good only until the reader moves on, so the bytes are copied into
        // the writer's own string. SQLITE_STATIC then spares a second copy, and the string must
        // stay unchanged until the insert has run.
        text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, fromIndex)), size_t(sqlite3_column_bytes(st, fromIndex)));
        rc = sqlite3_bind_text(insert_, index + 1, text.data(), int(text.size()), SQLITE_STATIC);
    }
    }
    if (rc != SQLITE_OK)
        raiseSqlite(sqlite3_db_handle(insert_), rc);
    set_[size_t(index)] = 1;
    holdsDefault_[size_t(index)] = 0;
    return true;
}

void TableWriter::copyValue(int index, const TableReader& from, int fromIndex)
{
    if (!takeStored(index, from, fromIndex, false))
        setValue(index, from.value(fromIndex));
}

void TableWriter::copyText(int index, const TableReader& from, int fromIndex)
{
    if (!takeStored(index, from, fromIndex, true))
        setValue(index, from.toText(fromIndex));
}

void TableWriter::setNull(int index) { setValue(index, QVariant()); }

qint64 TableWriter::insert()
{
    DbCore& c = openedCore(db_);
    if (c.lost)
        throw *c.lost;
    // A statement belongs to the connection it was prepared on, so the writer is refused once the
    // core holds a different one.
    if (sqlite3_db_handle(insert_) != c.db)
        raise(err::ObjectInvalid, QStringLiteral("オブジェクトが無効です。"));
    ++c.writes;
    for (size_t i = 0; i < cols_.size(); ++i) {
        // A default is bound only if the parameter does not hold it already. A column set for row
        // 1 but not for rows 2 and 3 gets its default bound at row 2, and row 3 reuses it.
        if (!set_[i] && !holdsDefault_[i]) {
            bind(i, defaults_[i]);
            holdsDefault_[i] = 1;
        }
    }
    {
        // Reset, not cleared: the values bound stay for a retry, the
        // defaults for the next row.
        struct Reset {
            sqlite3_stmt* st;
            // Needed after a failed step too, as SQLite rejects new bindings on a statement that
            // has been stepped and not reset.
            ~Reset() { sqlite3_reset(st); }
        } reset{insert_};
        if (const int rc = sqlite3_step(insert_); rc != SQLITE_DONE)
            c.fail(rc);
    }
    // Read straight after the step, before another insert on this connection can replace it.
    const qint64 key = sqlite3_last_insert_rowid(c.db);
    // The counter of the table and the rows other recordsets hold of it
    // are read again.
    c.counters.clear();
    c.bumpKey(folded_);
    // Only set_ is cleared; holdsDefault_ stays, matching the defaults still bound.
    std::fill(set_.begin(), set_.end(), 0);
    return key;
}

bool TableWriter::remove(qint64 key)
{
    DbCore& c = openedCore(db_);
    if (deleteSql_.isEmpty())
        raise(err::ItemNotFound, QStringLiteral("テーブル '%1' にはカウンタ型のキーがありません。").arg(table_));
    // False means no row had this key; the table is bumped either way.
    const bool removed = c.run(deleteSql_, {QVariant(key)}) > 0;
    c.bumpKey(folded_);
    return removed;
}

}  // namespace ob::dao
