// Inner state shared by the handles of the database layer.
#pragma once

#include "dao/Dao.h"
#include "dao/JetSql.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <unordered_map>

#include <sqlite3.h>

namespace ob::dao::detail {

[[noreturn]] void raise(int number, const QString& description);
// An SQLite failure in the error numbers of this layer.
DaoError sqliteError(sqlite3* db, int rc, const QString& context = {});
[[noreturn]] void raiseSqlite(sqlite3* db, int rc, const QString& context = {});

// Text is bound as UTF-8; with keep, the bytes stay in keep (which the caller
// holds until the statement has run) instead of being copied by SQLite.
void bindValue(sqlite3* db, sqlite3_stmt* st, int index, const QVariant& v, std::vector<QByteArray>* keep = nullptr);
QVariant columnValue(sqlite3_stmt* st, int col);

// A stored value as a field of type f gives it (Field::value, toLong,
// toText), and a value as a field of type f takes it for storing
// (Field::setValue); fieldDefault is a new row's value of the field.
QVariant fieldValue(const FieldDef& f, const QVariant& stored);
qint32 fieldLong(const FieldDef& f, const QVariant& stored);
double fieldDouble(const FieldDef& f, const QVariant& stored);
QString fieldText(const FieldDef& f, const QVariant& stored);
ob::rt::Money fieldMoney(const FieldDef& f, const QVariant& stored);
// The same of a value held in a recordset's rows.
QVariant fieldValue(const FieldDef& f, const StoredValue& stored);
qint32 fieldLong(const FieldDef& f, const StoredValue& stored);
double fieldDouble(const FieldDef& f, const StoredValue& stored);
QString fieldText(const FieldDef& f, const StoredValue& stored);
ob::rt::Money fieldMoney(const FieldDef& f, const StoredValue& stored);
QVariant fieldInput(const FieldDef& f, const QVariant& v);
QVariant fieldDefault(const FieldDef& f);

// Resets a cached statement when it goes out of use.
struct StmtUse {
    sqlite3_stmt* st;
    ~StmtUse()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

struct DbCore {
    sqlite3* db = nullptr;
    QString path;
    QHash<QString, sqlite3_stmt*> stmts;
    quint64 epoch = 1;  // changes whenever cached statements are finalized
    // Per table, case-folded; a node map, so that a recordset can keep the
    // address of its table's entry.
    std::unordered_map<QString, quint64> gens;
    quint64 counter = 1;
    int transDepth = 0;
    // The error with which SQLite itself ended the open transaction (a full
    // disk, a failed write): the levels still begun only unwind, and every
    // write and transaction statement fails with that error until they have.
    std::optional<DaoError> lost;
    // Counts the writes through this connection, of any table, rows added
    // included.
    quint64 writes = 0;
    // Per table, case-folded: the count of writes when the table was last
    // written through this connection (rows added included); and the count
    // when a write may have reached every table (a transaction undone).
    std::unordered_map<QString, quint64> lastWrites;
    quint64 everyTableWrittenAt = 0;
    void noteWrite(const QString& folded) { lastWrites[folded] = writes; }
    quint64 lastWriteTo(const QString& folded) const
    {
        const auto it = lastWrites.find(folded);
        return std::max(it == lastWrites.end() ? 0 : it->second, everyTableWrittenAt);
    }
    std::vector<QByteArray> boundTexts;  // of the statement being run

    ~DbCore() { closeDb(); }
    void closeDb();
    void ensureOpen() const;
    sqlite3_stmt* prepare(const QString& sql);
    // Runs a statement with bound values; returns the number of changed rows.
    int run(const QString& sql, const std::vector<QVariant>& binds = {});
    int run(sqlite3_stmt* st, const std::vector<QVariant>& binds);
    // The same with values of a recordset's rows, a text bound as UTF-8
    // made in one buffer kept from run to run.
    int run(sqlite3_stmt* st, const std::vector<const StoredValue*>& binds);
    std::string boundUtf8;
    void exec(const QString& sql);     // schema changes: cached statements are dropped
    void control(const QString& sql);  // transaction statements
    // Raises an SQLite failure of this connection, noting when it ended the
    // open transaction.
    [[noreturn]] void fail(int rc);
    // Ends transaction level `level` and every level inside it, writing
    // nothing of them, whatever state SQLite left them in; every cached row
    // is read again when next visited. A level already ended is left alone.
    void unwind(int level) noexcept;

    quint64 floor = 0;  // every table is at least this generation

    QHash<QString, qint64> counters;  // last counter value handed out, per table, case-folded
    qint64 countersVersion = -1;      // the file's data version they were read at

    // The recordsets opened on this database, so that a new one can take
    // the rows another one holds as they are stored now.
    std::vector<std::weak_ptr<RsCore>> recordsets;

    quint64 gen(const QString& table) const { return genKey(table.toCaseFolded()); }
    void bump(const QString& table) { bumpKey(table.toCaseFolded()); }
    quint64 genKey(const QString& folded) const
    {
        const auto it = gens.find(folded);
        return std::max(it == gens.end() ? 0 : it->second, floor);
    }
    void bumpKey(const QString& folded)
    {
        gens[folded] = ++counter;
        ++writes;
        noteWrite(folded);
    }
    void bumpAll();

    // Steps a statement that reads: true at a row, false at its end; any
    // other outcome (the file locked by another program, say) is raised,
    // so that a lookup that could not read is never taken for one that
    // found nothing.
    bool stepRow(sqlite3_stmt* st);
    QString tableName(const QString& name);  // stored spelling, or empty
    bool hasQueryStore();  // the table of stored queries exists
    // Changes whenever another connection has written to the file.
    qint64 dataVersion();
    std::optional<QString> querySql(const QString& name);
    std::vector<FieldDef> tableFields(const QString& table);
    jet::QueryLookup lookup();
    // translateSelect of `sql` with the stored queries as they are now; a
    // translation is kept while no write of this connection or another one
    // can have changed a stored query it reads.
    jet::Translated translate(const QString& sql);

    struct Translation {
        jet::Translated q;
        quint64 epoch = 0, writes = 0;
        qint64 version = -1;
    };
    QHash<QString, Translation> translations;
};

// The values of a recordset's rows, one typed value (StoredValue) per
// column, held in blocks of rows: a few allocations for a whole read instead
// of one per row, and a row's values stay where they are while rows are
// added. The blocks hold 1, 2, 4, ... 64 rows, then 64 each, so that a
// recordset of a few rows stays small. A text is a QString of the store's
// own, which a value keeps while it holds a text, and which the readers
// share; the bytes of a blob lie, after their count, in chunks of the store's, made as they
// fill, where a value written over leaves its old bytes until the store is
// cleared.
// The recordsets that read the same rows share them: a row's values are
// those stored whichever recordset holds it, as long as its generation says
// they are (see RsCore::storedRows).
class Row_Values {
public:
    Row_Values() = default;
    Row_Values(const Row_Values&) = delete;
    Row_Values& operator=(const Row_Values&) = delete;

    // Lets every row go; the rows to come hold width values. The first
    // block and chunk are kept for them when they fit.
    void clear(size_t width);
    // Adds a row of Null values; returns its number.
    size_t appendRow();
    size_t rows() const { return m_rows; }
    StoredValue* row(size_t n) { return const_cast<StoredValue*>(std::as_const(*this).row(n)); }
    const StoredValue* row(size_t n) const
    {
        size_t offset = 0;
        const size_t block = blockOf(n, offset);
        return m_blocks[block].get() + offset * m_width;
    }

    // Values written into a value of this store (or, for a value holding no
    // text, of any: a text it held is let go, its place kept).
    static void setNull(StoredValue& v)
    {
        dropText(v);
        v.kind_ = StoredValue::Kind::Null;
    }
    static void setInteger(StoredValue& v, qint64 x)
    {
        dropText(v);
        v.write(x);
        v.kind_ = StoredValue::Kind::Integer;
    }
    static void setReal(StoredValue& v, double x)
    {
        dropText(v);
        v.write(x);
        v.kind_ = StoredValue::Kind::Real;
    }
    void setText(StoredValue& v, QString text);
    void setBytes(StoredValue& v, const char* p, size_t n);
    // Column col of the statement's current row.
    void setColumn(StoredValue& v, sqlite3_stmt* st, int col);
    // A value as this layer converts it for a field (a qlonglong, a double,
    // a QString, bytes or Null; Money as its scaled integer).
    void setVariant(StoredValue& v, const QVariant& x);
    // The value of another store (or of this one), its characters copied.
    void setCopy(StoredValue& v, const StoredValue& from);

private:
    static constexpr size_t Small_Blocks = 7;                        // 1 ... 64 rows
    static constexpr size_t Block_Rows = size_t(1) << (Small_Blocks - 1);
    static constexpr size_t Small_Rows = 2 * Block_Rows - 1;         // rows in the small blocks
    static size_t rowsIn(size_t block) { return block < Small_Blocks ? size_t(1) << block : Block_Rows; }
    static size_t blockOf(size_t n, size_t& offset)
    {
        if (n < Small_Rows) {
            const size_t block = size_t(std::bit_width(n + 1)) - 1;
            offset = n + 1 - (size_t(1) << block);
            return block;
        }
        offset = (n - Small_Rows) % Block_Rows;
        return Small_Blocks + (n - Small_Rows) / Block_Rows;
    }
    // Room for n pairs of bytes that stays where it is until the store is
    // cleared.
    char16_t* room(size_t n);
    // A value holding a text of its own keeps its place among the store's
    // texts, empty; a place shared with other values keeps their text.
    static void dropText(StoredValue& v)
    {
        if (v.kind_ == StoredValue::Kind::Text && !v.textShared())
            *v.textHeld() = QString();
    }

    struct Chunk {
        std::unique_ptr<char16_t[]> chars;
        size_t size = 0;
    };
    static constexpr size_t First_Chunk = 64, Largest_Chunk = 16384;   // characters

    std::vector<std::unique_ptr<StoredValue[]>> m_blocks;
    size_t m_rows = 0;
    size_t m_width = 1;    // values a row holds
    std::vector<Chunk> m_chunks;   // the last one is being filled
    size_t m_used = 0;             // characters of the last chunk taken
    // Each the text of one value, or the place one held, or a text that
    // several values read by setColumn share: a shared place is never
    // written; a value holding one that takes another text or kind takes a
    // place of its own, so that the others keep theirs.
    std::deque<QString> m_texts;
    // The last few texts setColumn read into each column of a statement, as
    // their UTF-8 bytes and the text made of them: the same text read again
    // (a unit, the path of a level's lines) shares it instead of being made
    // anew, and the values that read it again share one place (shared)
    // among the store's texts. Only short texts are kept.
    struct Column_Text {
        std::string utf8;
        QString text;
        QString* shared = nullptr;
    };
    static constexpr size_t Kept_Text_Bytes = 64, Kept_Texts = 4;
    struct Column_Texts {
        Column_Text kept[Kept_Texts];
        size_t next = 0;   // the one a text not kept replaces
    };
    std::vector<Column_Texts> m_lastTexts;
};

// A row of a recordset; its values are row number at of the store numbered
// store among the recordset's (see RsCore::storeOf). 16 bytes: a recordset
// holds one for every row it read. Its stamp tells the base table's
// generation when its values were last read or written, as an offset from
// the recordset's stamp base (see RsCore::setStamp); 0 for none.
struct Row {
    static constexpr size_t Max_At = (size_t(1) << 24) - 1;   // the rows of a store
    static constexpr size_t Max_Store = 255;                  // the stores taken
    static constexpr quint64 Max_Stamp = (quint64(1) << 31) - 1;
    // Row number n of a store, as a row holds it; a store of more rows
    // than a row can tell is refused (std::bad_alloc).
    static quint32 atOf(size_t n);

    qint64 rowid = 0;
    quint32 at : 24 = 0;
    quint32 store : 8 = 0;
    quint32 stamp : 31 = 0;
    quint32 deleted : 1 = 0;
};
static_assert(sizeof(Row) == 16);

// The connection a handle was made on, checked to be still open.
inline DbCore& openedCore(const std::shared_ptr<DbCore>& db)
{
    if (!db || !db->db)
        raise(err::ObjectInvalid, QStringLiteral("データベースが開かれていません。"));
    return *db;
}

struct RsCore : std::enable_shared_from_this<RsCore> {
    std::shared_ptr<DbCore> db;
    bool open = true;
    jet::Translated q;
    std::vector<QVariant> paramValues;
    QString sort;
    std::vector<FieldDef> cols;
    QString baseKey;               // the table's name, case-folded
    QHash<QString, int> colExact;
    QHash<QString, int> colIndex;  // case-folded
    struct Cached {
        QString sql;
        sqlite3_stmt* st = nullptr;
        quint64 epoch = 0;
    };
    QHash<QByteArray, Cached> insertSql, updateSql;  // by the pattern of changed columns
    sqlite3_stmt* statement(Cached& c);
    int pkCol = -1;
    std::vector<Row> rows;
    // Where the rows' values are: store 0 is the recordset's own, where the
    // rows it reads and adds go; store k is taken[k - 1], one of another
    // recordset's, whose rows it took when it read its own rows.
    std::shared_ptr<Row_Values> values = std::make_shared<Row_Values>();
    std::vector<std::shared_ptr<Row_Values>> taken;
    const std::shared_ptr<Row_Values>& storeOf(const Row& r) const { return r.store == 0 ? values : taken[r.store - 1]; }
    StoredValue* valuesOf(const Row& r) { return storeOf(r)->row(r.at); }
    const StoredValue* valuesOf(const Row& r) const { return storeOf(r)->row(r.at); }
    // Appends a row to the own store, its values copied from first ...
    // first + cols.size().
    quint32 appendValues(const StoredValue* first);
    // Lets every row's values go and makes the own store an empty one of
    // rows of width values; a store other recordsets hold rows of stays
    // theirs.
    void resetValues(size_t width);
    // The number of store s among this recordset's, taken when it is not;
    // -1 when it is not and no more can be taken (Row::Max_Store).
    int take(const std::shared_ptr<Row_Values>& s);
    // Copies the rows held in a store taken of which they are fewer than
    // half the rows into the own store, and lets that store go: a few rows
    // taken from another recordset never keep its rows alive after it.
    void copyFewTaken();
    int pos = -1;
    int live = 0;
    bool noMatch = false;
    Recordset::EditMode mode = Recordset::EditMode::None;
    std::vector<QVariant> defaults;  // of a new row, per column
    // The row being edited or added: the values set (of an edited row, only
    // those marked dirty), in a store of one row whose room is kept from
    // one edit to the next.
    Row_Values edited;
    StoredValue* buf() { return edited.row(0); }
    void resetBuffer()
    {
        edited.clear(cols.size());
        edited.appendRow();
    }
    std::vector<char> dirty;
    std::vector<const StoredValue*> binds;   // of the update being made
    StoredValue keyBind;                     // the row's key among them
    QByteArray pattern;
    quint64 allValidAt = 0;
    qint64 newRowid = 0;
    quint64* genSlot = nullptr;  // the base table's entry of db->gens
    qint64 dataVersion = -1;     // of the file when the rows were read
    // The read the rows come from (a value of db->counter), and the base
    // table's generation and db->writes then; see Recordset::stableMark().
    quint64 readMark = 0;
    quint64 readGen = 0;
    quint64 readWrites = 0;
    qint64 readVersion = -1;

    // The generation of the base table now; bumpGen() marks a write to it.
    quint64 gen()
    {
        if (!genSlot)
            genSlot = &db->gens[baseKey];
        return std::max(*genSlot, db->floor);
    }
    void bumpGen()
    {
        gen();
        *genSlot = ++db->counter;
        db->noteWrite(baseKey);
    }

    void load();
    // A row of another recordset: row at of *store.
    struct Held_Row {
        const std::shared_ptr<Row_Values>* store = nullptr;
        size_t at = 0;
    };
    // The rows of the other open recordsets on the same table whose values
    // are the stored ones, by rowid.
    QHash<qint64, Held_Row> storedRows();
    void ensureOpen() const;
    bool fresh(const Row& r);
    // Stamps r with generation g. A generation too far past the stamp base
    // for a row's stamp moves the base to it and takes every other row's
    // stamp away (such a row is read again when next used, unless all rows
    // are valid then).
    void setStamp(Row& r, quint64 g);
    quint64 stampBase = 0;
    // Reads the row again when another recordset has written to the table.
    // Returns false when the row no longer exists.
    bool refresh(Row& r);
    Row& current();
    const StoredValue& valueAt(int col);
    int findFrom(int start, int step, int col, const QVariant& v);
    QString rowSql() const;
    void afterOwnWrite(quint64 before);
};

// Names the engine and this layer keep for themselves ("sqlite_…", "ob.…"):
// no table of the program's may take one.
bool isReservedTableName(const QString& name);

}  // namespace ob::dao::detail
