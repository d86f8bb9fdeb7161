// The database layer: databases, stored queries, keyset recordsets and
// table definitions on SQLite, with the behaviour and error numbers that the
// estimating program's database code was written against.
//
// Value conventions of a field:
//  - Null is an invalid QVariant.
//  - Long and Integer fields hold qlonglong values.
//  - Currency fields give their value as Money (in QVariant, or through
//    money()); they are stored as the Money's scaled integer. setValue()
//    takes Money as it is, a whole number as yen, a double to the nearest
//    1/10,000 (ties to even) and a number text exactly.
//  - Double fields hold double, Text and Memo fields QString.
#pragma once

#include "runtime/money.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace ob::dao {

// Error numbers the callers test.
namespace err {
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int Unexpected = 3000;
constexpr int InvalidArgument = 3001;
constexpr int TableExists = 3010;
constexpr int ObjectExists = 3012;
constexpr int UpdateWithoutEdit = 3020;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 3022;
constexpr int FileNotFoundForCompact = 3024;
constexpr int ReadOnly = 3027;
constexpr int NoTransaction = 3034;
constexpr int Corrupted = 3049;
constexpr int TooFewParameters = 3061;
constexpr int CannotExecuteSelect = 3065;
constexpr int UnknownField = 3070;
constexpr int Syntax = 3075;
constexpr int InputTableNotFound = 3078;
constexpr int InvalidName = 3125;
constexpr int InvalidStatement = 3129;
constexpr int FieldTooSmall = 3163;
constexpr int FieldNotUpdatable = 3164;
constexpr int RecordDeleted = 3167;
constexpr int DuplicateFieldName = 3191;
constexpr int DatabaseExists = 3204;
constexpr int Locked = 3218;
constexpr int ItemNotFound = 3265;
constexpr int ZeroLength = 3315;
constexpr int UnrecognizedFormat = 3343;
constexpr int NumericOverflow = 3349;
constexpr int TableOrConstraintNotFound = 3371;
constexpr int TableDoesNotExist = 3376;
constexpr int ObjectInvalid = 3420;
constexpr int ConversionError = 3421;
}  // namespace err

class DaoError : public std::exception {
public:
    DaoError(int number, QString description);
    int number() const { return number_; }
    QString description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

// Field type codes of the original database engine.
enum class FieldType : int { Integer = 3, Long = 4, Currency = 5, Double = 7, Text = 10, Memo = 12 };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Long;
    int size = 0;                // characters, Text only
    QString defaultValue;        // empty: no default
    bool allowZeroLength = false;
    bool autoIncrement = false;  // the table's COUNTER key
};

namespace detail {
struct DbCore;
struct RsCore;
class Row_Values;
}  // namespace detail

// One value of a row as the database holds it, typed: Null, a whole number
// (a Long or Integer field's, a Currency field's scaled integer), a double,
// a text or bytes; 9 bytes, with no alignment, so that a row's values lie 9
// bytes apart: its eight bytes of value (the number, or the address of the
// text or bytes) and its kind. A text is held (as a shared QString) and bytes
// by the row storage the value lies in. Read in place through StoredRow,
// valid as long as that row is.
class StoredValue {
public:
    enum class Kind : unsigned char { Null, Integer, Real, Text, Bytes };

    StoredValue() = default;
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    // The value of its kind: integer() of Integer, real() of Real, text()
    // of Text (empty for any other kind), bytes() of Bytes.
    qint64 integer() const { return read<qint64>(); }
    double real() const { return read<double>(); }
    QStringView text() const { return kind_ == Kind::Text ? QStringView(*textHeld()) : QStringView(); }
    QByteArray bytes() const;
    // As the QVariant of the same value converts it.
    qlonglong toLongLong() const { return kind_ == Kind::Integer ? integer() : toVariant().toLongLong(); }
    double toDouble() const { return kind_ == Kind::Real ? real() : toVariant().toDouble(); }
    QString toString() const { return kind_ == Kind::Text ? *textHeld() : toVariant().toString(); }
    // The value as a QVariant: Null invalid, a whole number qlonglong, a
    // double, a text QString, bytes QByteArray.
    QVariant toVariant() const;
    // The type of toVariant(): QMetaType::UnknownType for Null, LongLong,
    // Double, QString or QByteArray.
    int typeId() const;
    friend bool operator==(const StoredValue& a, const QVariant& b) { return a.toVariant() == b; }
    // The same stored value: both Null, or of one kind and equal (a double
    // to the bit, so that -0 and 0 stay apart).
    bool identical(const StoredValue& o) const;

private:
    friend class detail::Row_Values;
    // The eight bytes as a T (a qint64, a double or an address), copied in
    // and out: they lie at any address.
    template <class T>
    T read() const
    {
        static_assert(sizeof(T) <= sizeof(bits_));
        T x;
        std::memcpy(&x, bits_, sizeof x);
        return x;
    }
    template <class T>
    void write(T x)
    {
        static_assert(sizeof(T) <= sizeof(bits_));
        std::memcpy(bits_, &x, sizeof x);
    }
    // The text's place among the store's texts; the lowest bit of the
    // address marks a place that several values share, which none of them
    // writes into (see Row_Values).
    QString* textHeld() const { return reinterpret_cast<QString*>(read<quintptr>() & ~quintptr(1)); }
    bool textShared() const { return (read<quintptr>() & 1) != 0; }
    // The bytes of a Bytes value, where the row storage holds them.
    QByteArrayView bytesHeld() const;
    unsigned char bits_[8] = {};
    Kind kind_ = Kind::Null;
};
static_assert(sizeof(StoredValue) == 9 && alignof(StoredValue) == 1);

class Recordset;

class Field {
public:
    QString name() const;
    FieldType type() const;
    int size() const;
    // Whether the field takes an empty text (Text and Memo fields).
    bool allowsZeroLength() const;
    QVariant value() const;
    bool isNull() const;
    qint32 toLong() const;      // Null gives 0
    double toDouble() const;    // Null gives 0
    QString toText() const;     // Null gives ""
    ob::rt::Money money() const;  // Null gives 0
    void setValue(const QVariant& v);
    void setMoney(ob::rt::Money m);
    void setNull();
    // The field's place in its recordset: Recordset::field(index()) and
    // StoredRow[index()] are this field.
    int index() const { return col_; }

private:
    friend class Recordset;
    friend class StoredRow;
    Field(std::shared_ptr<detail::RsCore> rs, int col) : rs_(std::move(rs)), col_(col) {}
    std::shared_ptr<detail::RsCore> rs_;
    int col_;
};

// The values of a recordset's current row, read in place without a copy:
// each as the database holds it (StoredValue), which is what Field::value()
// gives except for a Currency field, held as its scaled integer and not as
// Money; while a row is edited or added, the values set and not yet updated.
// Taking it checks once what reading a field checks every time: an open
// recordset, and (unless a row is being added) a current row not deleted,
// failing as Field::value() does. It is valid until the recordset moves,
// changes a row, is read again or closed.
class StoredRow {
public:
    // index: a field of the recordset (Field::index()).
    const StoredValue& operator[](int index) const
    {
        return changed_ && changed_[index] ? set_[index] : row_[index];
    }
    // Field f of this row (a field of the same recordset) as f gives it:
    // Field::isNull, toLong, toDouble, toText and money, without their checks.
    bool isNull(const Field& f) const { return (*this)[f.index()].isNull(); }
    qint32 toLong(const Field& f) const;
    double toDouble(const Field& f) const;
    QString toText(const Field& f) const;
    ob::rt::Money money(const Field& f) const;

private:
    friend class Recordset;
    StoredRow(const StoredValue* row, const StoredValue* set, const char* changed) : row_(row), set_(set), changed_(changed) {}
    const StoredValue* row_;
    const StoredValue* set_;
    const char* changed_;
};

// A keyset recordset: the keys (and values) of the rows are read once at
// opening; a row changed through another recordset is read again when it is
// next visited, a row deleted meanwhile counts as deleted.
class Recordset {
public:
    enum class EditMode { None, Edit, AddNew };

    Recordset() = default;
    bool isOpen() const;
    void close();
    bool updatable() const;

    QString sort() const;
    void setSort(const QString& sort);
    // A new recordset on the same source with the sort text set before.
    Recordset openRecordset() const;

    int recordCount() const;
    // Nonzero while nothing has been written since the rows were read that
    // could change them: for the rows of one table, nothing to that table
    // through this connection (by any recordset or statement, rows added
    // included); for any other query, nothing to any table; and nothing to
    // the file through another connection. The rows are then what reading
    // them again would give. Each read has its own value.
    quint64 stableMark() const;
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // Finds by equality of one field with a bound value.
    void findFirst(const QString& field, const QVariant& value);
    void findNext(const QString& field, const QVariant& value);
    void findLast(const QString& field, const QVariant& value);
    void findPrevious(const QString& field, const QVariant& value);
    bool noMatch() const;

    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteRecord();
    EditMode editMode() const;

    int fieldCount() const;
    QString fieldName(int index) const;
    Field field(const QString& name) const;
    Field field(int index) const;
    Field operator[](const QString& name) const { return field(name); }
    StoredRow storedRow() const;

private:
    friend class Database;
    friend class QueryDef;
    explicit Recordset(std::shared_ptr<detail::RsCore> d) : d_(std::move(d)) {}
    detail::RsCore& core() const;
    std::shared_ptr<detail::RsCore> d_;
};

class QueryDef {
public:
    QueryDef() = default;
    bool isOpen() const { return bool(db_); }
    void close() { db_.reset(); }
    QString name() const { return name_; }
    QString sql() const { return sql_; }
    QStringList parameterNames() const;
    void setParameter(const QString& name, const QVariant& value);
    Recordset openRecordset(const QString& sort = {}) const;

private:
    friend class Database;
    std::shared_ptr<detail::DbCore> db_;
    QString name_, sql_;
    struct Param { QString name; QString type; QVariant value; bool set = false; };
    std::vector<Param> params_;
};

class TableDef {
public:
    TableDef() = default;
    QString name() const { return name_; }
    std::vector<FieldDef> fields() const;
    FieldDef createField(const QString& name, FieldType type, int size = 0) const;
    // Adds the column to the stored table at once.
    void appendField(const FieldDef& field);
    void deleteField(const QString& name);
    void rename(const QString& newName);

private:
    friend class Database;
    std::shared_ptr<detail::DbCore> db_;
    QString name_;
};

class Database {
public:
    Database() = default;
    // Opens an existing database; never creates one. A missing file is
    // error 53, a file that is not a database 3343, one whose header or
    // schema is damaged 3049, one that cannot be written (see writeAccess)
    // or read 70. Only the header and the schema are read: damage elsewhere
    // is error 3049 where it is read (checkDatabase finds all of it).
    static Database open(const QString& path);
    // Creates a new, empty database; an existing file is error 3204.
    static Database create(const QString& path);

    bool isOpen() const;
    void close();
    QString path() const;

    // Runs one statement of the original SQL dialect: CREATE TABLE,
    // CREATE [UNIQUE] INDEX ... [WITH PRIMARY] [DISALLOW NULL], DROP TABLE
    // (of a table or a stored query).
    void execute(const QString& sql);

    // A table name, a stored query name or a SELECT statement.
    Recordset openRecordset(const QString& source, const QString& sort = {}) const;

    QueryDef createQueryDef(const QString& name, const QString& sql);
    QueryDef queryDef(const QString& name) const;
    QStringList queryDefNames() const;

    TableDef tableDef(const QString& name) const;
    QStringList tableDefNames() const;
    bool hasTable(const QString& name) const;
    // Whether the table has an index of this name (made by CREATE INDEX).
    bool hasIndex(const QString& table, const QString& index) const;

    // The engine's full check of this database (every page, every index,
    // every row against each of its indexes): "ok", or the first problems
    // found. A read that fails outright is its error. What the check reads
    // stays in this connection's page cache for the work that follows.
    QString check() const;
    // The engine's quick check: every page and every row read, the indexes
    // not compared with their rows. "ok", or the first problems found.
    QString quickCheck() const;

    // Transactions nest (savepoints); only the outermost commit writes.
    // Prefer Transaction or inTransaction to calling these by hand.
    void beginTrans();
    void commitTrans();
    // Ends the innermost level without writing it; never fails on a level
    // that SQLite has already rolled back itself.
    void rollback();
    // The levels begun and not yet ended.
    int transactionDepth() const;

private:
    friend class Transaction;
    friend class TableReader;
    friend class TableWriter;
    friend void compactDatabase(const QString& source, const QString& target);
    explicit Database(std::shared_ptr<detail::DbCore> d) : d_(std::move(d)) {}
    detail::DbCore& core() const;
    std::shared_ptr<detail::DbCore> d_;
};

// A pass over the rows of a table, one row at a time, holding none of them:
// for work over tables too large to be read whole. It reads the `fields`
// given (all of them when none is), in the order of `sort` (field names
// separated by commas, as a recordset's Sort; empty: the order of the rows'
// keys). The values are the ones a recordset's fields give.
class TableReader {
public:
    TableReader(const Database& db, const QString& table, const QStringList& fields = {}, const QString& sort = {});
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Moves to the next row (the first, on the first call); false after the last.
    bool next();
    // The index of a field among those read; error 3265 for another name.
    int indexOf(const QString& name) const;
    QVariant value(int index) const;
    bool isNull(int index) const;
    qint32 toLong(int index) const;   // Null gives 0
    QString toText(int index) const;  // Null gives ""

private:
    friend class TableWriter;
    QVariant stored(int index) const;
    std::shared_ptr<detail::DbCore> db_;
    std::vector<FieldDef> cols_;
    ::sqlite3_stmt* st_ = nullptr;
};

// Rows written to a table without a recordset: each value taken as a
// recordset's field takes it (converted to the field's type, a text checked
// against its size); a field left unset gets its default, the counter key
// the next number, as in a row made by AddNew. Unlike a recordset, the key
// may be given.
class TableWriter {
public:
    TableWriter(Database& db, const QString& table);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    int indexOf(const QString& name) const;   // error 3265 for a name the table lacks
    void setValue(int index, const QVariant& v);
    void setNull(int index);
    // The same as setValue(index, from.value(fromIndex)) and
    // setValue(index, from.toText(fromIndex)); a value the field stores as it
    // is read is taken over without being converted.
    void copyValue(int index, const TableReader& from, int fromIndex);
    void copyText(int index, const TableReader& from, int fromIndex);
    // Adds the row of the values set and returns its key; then every field
    // is unset again.
    qint64 insert();
    // Deletes the row of this key; false when there is none.
    bool remove(qint64 key);

private:
    std::shared_ptr<detail::DbCore> db_;
    QString table_, folded_;
    std::vector<FieldDef> cols_;
    bool takeStored(int index, const TableReader& from, int fromIndex, bool asText);
    void bind(size_t index, const QVariant& v);
    // The insert statement, prepared once and kept for every row: a value is
    // bound as it is set (a text taken over through the field's own buffer,
    // which keeps its room from row to row), a field a row leaves unset is
    // bound to its default, so that a row costs no allocation.
    ::sqlite3_stmt* insert_ = nullptr;
    std::vector<QVariant> defaults_;
    std::vector<std::string> texts_;   // texts taken over as stored, bound in place
    std::vector<char> set_;            // set for the row being made
    std::vector<char> holdsDefault_;   // the statement holds the field's default
    int keyCol_ = -1;
    QString deleteSql_;
};

// One transaction level as a scope: begun when made, written by commit(),
// and otherwise rolled back when the scope ends, whatever ended it (a
// database error, a run-time error, any exception). Rolling back never fails
// and never replaces the error being unwound: when SQLite has already rolled
// the transaction back itself (a full disk), the levels are only counted
// back, and the levels around this one fail on their next write or commit
// with that first error. Either way every recordset reads its rows again
// when they are next visited, so that a retry writes every field afresh.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Commits this level; it must be the innermost one open.
    void commit();

private:
    Database db_;
    int level_ = 0;
};

// Runs fn in one transaction of db: all of it is written, or nothing.
template <class Fn>
void inTransaction(Database& db, Fn&& fn)
{
    Transaction t(db);
    std::forward<Fn>(fn)();
    t.commit();
}

// Whether a database file can be written where it lies: the file itself and
// its folder, where the journal of every write is made. Permissions and
// read-only media both count (for the administrator only media do).
enum class WriteAccess { Writable, FileReadOnly, FolderReadOnly };
WriteAccess writeAccess(const QString& path);

// Compacts a closed database into a new file. A missing source is error
// 3024, an existing target 3204; the source is never changed.
void compactDatabase(const QString& source, const QString& target);

// Database::check of a closed database file, on a connection of its own: a
// file that does not open gives the opening's error.
QString checkDatabase(const QString& path);
// The same with Database::quickCheck.
QString quickCheckDatabase(const QString& path);

// What the tables of a closed database file hold, read on a connection of
// its own that writes nothing: whether any of them holds a row, and a
// digest of their definitions and rows (the layer's own store of query
// texts, rewritten at every opening, left out). Two files with the same
// digest hold the same data. A file that does not read gives the engine's
// error.
struct Contents {
    bool empty = true;
    QByteArray digest;
};
Contents contentsOf(const QString& path);

// Checks a table, query or field name: not empty, at most 64 characters, no
// leading blank, none of . ! ` [ ] or control characters. Error 3125.
void checkName(const QString& name);
// The name checked and quoted as an SQLite identifier.
QString quoteName(const QString& name);

}  // namespace ob::dao
