/*
 * Carries table, query, recordset and transaction calls over to an SQLite connection and turns its
 * error codes into DaoError. Handles made from one opening share a DbCore, so closing it through
 * one of them ends it for the others. The core keeps prepared statements by their text, and its
 * epoch and write count tell the translation cache when a kept result is stale. Transactions are
 * numbered savepoints; when SQLite has dropped the whole transaction by itself, the reason is kept
 * in lost and thrown at later writes until the outermost level ends. Separate functions compact,
 * check and digest a database file.
 */
#include "dao/Core.h"
#include "dao/FileClaim.h"

#include <QStringEncoder>

#include "runtime/errors.h"
#include "runtime/faultpoint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace ob::dao {
namespace detail {

namespace {
const QString kQueryStore = QStringLiteral("ob.querydefs");
}

void raise(int number, const QString& description)
{
    throw DaoError(number, description);
}

namespace {
// Another program holds the file (or a connection of this one does): told
// with the file's name where the connection knows it.
DaoError lockedError(sqlite3* db)
{
    // SQLite gives an empty name for an in-memory or temporary database, so both null and empty
    // fall back to the text without a name.
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!file || !*file)
        return DaoError(err::Locked, QStringLiteral("ロックされています。"));
    return DaoError(err::Locked, inUseText(QString::fromUtf8(file)));
}
} // namespace

// Picks the error by the primary result code first and by SQLite's message text only where the
// code is too general. With a connection the message comes from its last error, so this has to run
// before another call on that connection replaces it; without one, the fixed text for rc is used.
DaoError sqliteError(sqlite3* db, int rc, const QString& context)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const QString where = context.isEmpty() ? msg : context + QStringLiteral(": ") + msg;
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // Extended codes keep the primary code in the low byte: SQLITE_CONSTRAINT_CHECK is 275, and
    // 275 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
    case SQLITE_FULL: return DaoError(err::DiskFull, ob::rt::diskFullText());
    case SQLITE_READONLY:
    case SQLITE_PERM: return DaoError(err::PermissionDenied, QStringLiteral("書き込みできません。(%1)").arg(where));
    case SQLITE_CANTOPEN: return DaoError(err::PathFileAccess, QStringLiteral("ファイルを開けません。(%1)").arg(where));
    case SQLITE_NOTADB: return DaoError(err::UnrecognizedFormat, QStringLiteral("データベースの形式を認識できません。"));
    case SQLITE_CORRUPT: return DaoError(err::Corrupted, QStringLiteral("データベースが壊れています。"));
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return lockedError(db);
    case SQLITE_CONSTRAINT:
        // SQLite's message for a failed CHECK carries the constraint's name, so a table's
        // constraints must keep ob.nonempty and ob.size in their names to be told apart here.
        if (ext == SQLITE_CONSTRAINT_CHECK && msg.contains(u"ob.nonempty"))
            return DaoError(err::ZeroLength, QStringLiteral("長さ 0 の文字列は使用できません。"));
        if (ext == SQLITE_CONSTRAINT_CHECK && msg.contains(u"ob.size"))
            return DaoError(err::FieldTooSmall, QStringLiteral("フィールドが小さすぎます。"));
        return DaoError(err::DuplicateKey, QStringLiteral("重複する値です。(%1)").arg(where));
    default: break;
    }
    // A missing table or column has no code of its own, only the general SQLITE_ERROR, so the
    // start of the English message decides.
    if (msg.startsWith(u"no such table"))
        return DaoError(err::InputTableNotFound, QStringLiteral("入力テーブルまたはクエリが見つかりません。(%1)").arg(where));
    if (msg.startsWith(u"no such column"))
        return DaoError(err::TooFewParameters, QStringLiteral("パラメータが少なすぎます。(%1)").arg(where));
    if ((rc & 0xff) == SQLITE_IOERR) {
        // A write the file system refused for want of space.
        if (db && sqlite3_system_errno(db) == ENOSPC)
            return DaoError(err::DiskFull, ob::rt::diskFullText());
        return DaoError(err::PathFileAccess, QStringLiteral("ファイルの入出力に失敗しました。(%1)").arg(where));
    }
    return DaoError(err::Unexpected, where);
}

void raiseSqlite(sqlite3* db, int rc, const QString& context)
{
    throw sqliteError(db, rc, context);
}

// Binds one value at a 1-based index. With keep, the text is handed to that vector and bound
// without a copy, so the vector must stay untouched until the statement is reset; without it
// SQLite takes its own copy.
void bindValue(sqlite3* db, sqlite3_stmt* st, int index, const QVariant& v, std::vector<QByteArray>* keep)
{
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else if (v.metaType() == QMetaType::fromType<ob::rt::Money>()) {
        // Money is bound as its scaled integer, so no binary fraction comes into it.
        rc = sqlite3_bind_int64(st, index, v.value<ob::rt::Money>().scaled());
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Types not listed above are bound as the text toString() gives.
        default: {
            QByteArray u = v.toString().toUtf8();
            if (keep) {
                // When the vector grows it moves the QByteArray objects, not their character data,
                // so pointers bound for earlier texts stay good.
                keep->push_back(std::move(u));
                rc = sqlite3_bind_text(st, index, keep->back().constData(), int(keep->back().size()), SQLITE_STATIC);
            } else {
                rc = sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
        }
    }
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc);
}

// Copies the current row's value out, so the result outlives the next step or reset. NULL comes
// back as an invalid QVariant, which bindValue turns into NULL again.
QVariant columnValue(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
        // The text pointer is fetched before the byte count, because the conversion to UTF-8 may
        // change the length.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(st, col)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
        return QVariant(QByteArray(p, sqlite3_column_bytes(st, col)));
    }
    default: return QVariant();
    }
}

// Ends the connection for every holder of this core. A second call finds db null and only clears
// state that is already empty.
void DbCore::closeDb()
{
    // Statements go first: sqlite3_close_v2 would otherwise keep the connection alive until the
    // last of them was finalized.
    for (sqlite3_stmt* st : std::as_const(stmts))
        sqlite3_finalize(st);
    stmts.clear();
    ++epoch;
    counters.clear();
    if (db) {
        // Levels still begun are undone together; a plain ROLLBACK ends all savepoints at once.
        if (transDepth > 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    transDepth = 0;
    lost.reset();
}

void DbCore::ensureOpen() const
{
    if (!db)
        raise(err::ObjectInvalid, QStringLiteral("オブジェクトが無効です。"));
}

// Returns the cached statement for this exact text, or compiles and keeps it. The cache owns it:
// callers reset it through StmtUse and must not finalize it, and the pointer holds only until
// exec, closeDb or a full cache clears the store.
sqlite3_stmt* DbCore::prepare(const QString& sql)
{
    ensureOpen();
    if (sqlite3_stmt* st = stmts.value(sql))
        return st;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    // A new text arriving when 201 are kept empties the store. The new statement is not in it yet
    // and so survives, while pointers handed out earlier are dead, which the raised epoch marks.
    if (stmts.size() > 200) {
        for (sqlite3_stmt* old : std::as_const(stmts))
            sqlite3_finalize(old);
        stmts.clear();
        ++epoch;
    }
    stmts.insert(sql, st);
    return st;
}

int DbCore::run(const QString& sql, const std::vector<QVariant>& binds)
{
    return run(prepare(sql), binds);
}

// Runs a statement to its end and returns the number of rows changed. After SQLite has dropped the
// transaction the kept reason is thrown instead, since a write now would commit on its own.
int DbCore::run(sqlite3_stmt* st, const std::vector<QVariant>& binds)
{
    if (lost)
        throw *lost;
    std::vector<QByteArray>& texts = boundTexts;
    texts.clear();
    // Counted before the step, so a write that fails also makes kept translations stale.
    ++writes;
    StmtUse use{st};  // resets the statement before the texts are let go
    for (size_t i = 0; i < binds.size(); ++i)
        bindValue(db, st, int(i) + 1, binds[i], &texts);
    int rc;
    // Rows the statement returns are passed over; its work is complete only at SQLITE_DONE.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    // SQLite counts INSERT, UPDATE and DELETE here; after another kind of statement the number is
    // left over from an earlier write.
    return sqlite3_changes(db);
}

// The same run for StoredValue rows, with the texts encoded into one reused buffer rather than a
// QByteArray each.
int DbCore::run(sqlite3_stmt* st, const std::vector<const StoredValue*>& binds)
{
    if (lost)
        throw *lost;
    ++writes;
    StmtUse use{st};  // resets the statement before the texts are written over
    // Every text of the row in one buffer, made large enough first, so that
    // no text moves once bound.
    size_t room = 0;
    // Three bytes for each UTF-16 unit is the most UTF-8 needs: two kanji are 2 units and 6 bytes,
    // and a surrogate pair is 2 units but only 4 bytes.
    for (const StoredValue* v : binds)
        if (v->kind() == StoredValue::Kind::Text)
            room += size_t(v->text().size()) * 3;
    // The buffer only grows, so later rows of like size need no allocation.
    if (boundUtf8.size() < room)
        boundUtf8.resize(room);
    char* out = boundUtf8.data();
    // Stateless, so that an unpaired surrogate at the end of one text is not carried into the
    // next.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (size_t i = 0; i < binds.size(); ++i) {
        const StoredValue& v = *binds[i];
        const int index = int(i) + 1;
        int rc = SQLITE_OK;
        switch (v.kind()) {
        case StoredValue::Kind::Null: rc = sqlite3_bind_null(st, index); break;
        case StoredValue::Kind::Integer: rc = sqlite3_bind_int64(st, index, v.integer()); break;
        case StoredValue::Kind::Real: rc = sqlite3_bind_double(st, index, v.real()); break;
        case StoredValue::Kind::Text: {
            char* end = utf8.appendToBuffer(out, v.text());
            // Texts lie end to end without a terminator, so the length must be given; out then
            // moves on to where the next one starts.
            rc = sqlite3_bind_text(st, index, out, int(end - out), SQLITE_STATIC);
            out = end;
            break;
        }
        case StoredValue::Kind::Bytes: {
            const QByteArray b = v.bytes();
            // The byte array is local to this case and gone before the step, so SQLite has to copy
            // it.
            rc = sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            raiseSqlite(db, rc);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc);
    return sqlite3_changes(db);
}

// Runs SQL text that may hold several statements and change the schema. Cached statements,
// counters and, through epoch, translations are dropped beforehand, even if the SQL then fails.
void DbCore::exec(const QString& sql)
{
    ensureOpen();
    if (lost)
        throw *lost;
    // Schema changes make cached statements stale.
    for (sqlite3_stmt* st : std::as_const(stmts))
        sqlite3_finalize(st);
    stmts.clear();
    ++epoch;
    counters.clear();
    ++writes;
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    // The message is freed unread: fail takes the same text from the connection.
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        fail(rc);
}

// Like exec but leaves the cached statements and counters alone, which suits savepoint commands:
// they change neither schema nor rows by being begun or released.
void DbCore::control(const QString& sql)
{
    ensureOpen();
    if (lost)
        throw *lost;
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK)
        fail(rc);
}

// Throws the connection's last error in every case. Autocommit being on while levels are begun
// shows that SQLite has ended the transaction itself.
void DbCore::fail(int rc)
{
    DaoError e = sqliteError(db, rc);
    // SQLite rolls a whole transaction back on some failures (a full disk
    // among them): what it held is gone, and the levels still begun must
    // not write outside a transaction.
    if (transDepth > 0 && db && sqlite3_get_autocommit(db)) {
        // The first reason is kept; it is the one that undid the work.
        if (!lost)
            lost = e;
        bumpAll();
    }
    throw e;
}

// Undoes the given level with the levels begun inside it. At depth 3, unwind(2) rolls back to
// ob_t2, which takes ob_t3 along, and leaves depth 1. It is called from a destructor, so failures
// are kept in lost for the outer levels and not thrown.
void DbCore::unwind(int level) noexcept
{
    // A level that has already ended is passed over, so a Transaction destroyed after an explicit
    // rollback does nothing.
    if (level < 1 || transDepth < level)
        return;
    // With lost set or autocommit on there is no savepoint left to go back to; only the
    // bookkeeping below remains.
    if (db && !lost && !sqlite3_get_autocommit(db)) {
        // ROLLBACK TO undoes the changes but leaves the savepoint standing, so RELEASE has to
        // follow.
        const QByteArray sql = QStringLiteral("ROLLBACK TO ob_t%1; RELEASE ob_t%1").arg(level).toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            // The level cannot be undone alone: the whole transaction goes,
            // and the levels around it fail with the reason.
            DaoError e = sqliteError(db, sqlite3_extended_errcode(db));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // Level 1 has no level around it that would need to learn the reason.
            if (level > 1)
                lost = std::move(e);
        }
    }
    // A transaction SQLite ended without this layer seeing the failure.
    if (db && !lost && level > 1 && sqlite3_get_autocommit(db))
        lost = DaoError(err::NoTransaction, QStringLiteral("トランザクションは既に取り消されています。"));
    transDepth = level - 1;
    // With the outermost level gone, writes are allowed again.
    if (transDepth == 0)
        lost.reset();
    bumpAll();
}

// Marks every table as written, for use after a rollback that may have changed any of them back.
// The raised write count also makes kept translations stale.
void DbCore::bumpAll()
{
    floor = ++counter;
    ++writes;
    everyTableWrittenAt = writes;
    counters.clear();
}

// Finds the stored spelling for a name, or an empty string if there is none. Callers go on with
// the stored spelling, since hasIndex, for one, compares it exactly. Reserved names are filtered
// out and count as not found.
QString DbCore::tableName(const QString& name)
{
    // The engine folds ASCII letters only; names are told apart without
    // regard to case in every script (Ａ and ａ, Ä and ä name one table),
    // the stored spelling of an exact match first.
    {
        // The block ends this use before the next prepare, which may empty the cache and finalize
        // this statement.
        sqlite3_stmt* st = prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'ob.%'"));
        StmtUse use{st};
        bindValue(db, st, 1, name);
        if (stepRow(st))
            return columnValue(st, 0).toString();
    }
    // Second pass, comparing in Qt: a search for ä misses Ä under NOCASE but finds it here.
    sqlite3_stmt* st = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' "
        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'ob.%'"));
    StmtUse use{st};
    while (stepRow(st)) {
        const QString stored = columnValue(st, 0).toString();
        if (stored.compare(name, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return {};
}

// These are the prefixes the table lookups leave out; a table created under one of them could not
// be found again by name.
bool isReservedTableName(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("ob."), Qt::CaseInsensitive);
}

// True with a row ready, false at the end; any other result throws through fail.
bool DbCore::stepRow(sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    return false;
}

// This number changes when another connection commits to the file, not for writes of this one,
// which the writes count covers.
qint64 DbCore::dataVersion()
{
    sqlite3_stmt* st = prepare(QStringLiteral("PRAGMA data_version"));
    StmtUse use{st};
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW)
        fail(rc);
    return sqlite3_column_int64(st, 0);
}

bool DbCore::hasQueryStore()
{
    sqlite3_stmt* st = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'ob.querydefs'"));
    StmtUse use{st};
    return stepRow(st);
}

// The store exists only once a query has been saved, and preparing a SELECT on a missing table
// would fail, hence the test first. The name column is declared NOCASE, so ASCII case does not
// matter here.
std::optional<QString> DbCore::querySql(const QString& name)
{
    if (!hasQueryStore())
        return std::nullopt;
    sqlite3_stmt* st = prepare(QStringLiteral("SELECT sql FROM \"ob.querydefs\" WHERE name = ?1"));
    StmtUse use{st};
    bindValue(db, st, 1, name);
    if (stepRow(st))
        return columnValue(st, 0).toString();
    return std::nullopt;
}

std::vector<FieldDef> DbCore::tableFields(const QString& table)
{
    sqlite3_stmt* st = prepare(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?1)"));
    StmtUse use{st};
    bindValue(db, st, 1, table);
    std::vector<FieldDef> out;
    while (stepRow(st)) {
        // pk is the column's 1-based place in the primary key and 0 outside it, so anything above
        // 0 marks a key column.
        out.push_back(jet::fieldFromDecl(columnValue(st, 0).toString(), columnValue(st, 1).toString(),
                                         columnValue(st, 2).toString(), columnValue(st, 3).toInt() > 0));
    }
    return out;
}

// The returned function holds a bare this and must not outlive the core.
jet::QueryLookup DbCore::lookup()
{
    return [this](const QString& name) { return querySql(name); };
}

// Returns the kept translation only if epoch, write count and data version are all as they were.
// An entry made at writes 7 is passed over once a run has raised the count to 8, as a saved query
// it draws on may have changed.
jet::Translated DbCore::translate(const QString& sql)
{
    // Read before translating, so a commit by another connection meanwhile makes the new entry
    // stale and not wrongly current.
    const qint64 version = dataVersion();
    if (const auto it = translations.constFind(sql); it != translations.constEnd()) {
        const Translation& t = it.value();
        if (t.epoch == epoch && t.writes == writes && t.version == version)
            return t.q;
    }
    jet::Translated q = jet::translateSelect(sql, lookup());
    if (translations.size() > 64)
        translations.clear();
    translations.insert(sql, {q, epoch, writes, version});
    return q;
}

namespace {

std::shared_ptr<DbCore> openCore(const QString& path, int flags)
{
    auto core = std::make_shared<DbCore>();
    core->path = path;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &core->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it must still be
        // closed. The extended code is read first, as it goes with the handle.
        sqlite3* db = core->db;
        core->db = nullptr;
        const int ext = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        if ((rc & 0xff) == SQLITE_CANTOPEN && !QFileInfo(path).isWritable())
            raise(err::PermissionDenied, QStringLiteral("書き込みできません。(%1)").arg(path));
        // The handle is closed by now, so the error is built without it, from the code's fixed
        // text.
        raiseSqlite(nullptr, ext ? ext : rc, path);
    }
    // Results now carry the detailed code, which is why sqliteError masks rc before comparing.
    sqlite3_extended_result_codes(core->db, 1);
    // Double-quoted text is always an identifier, never a string.
    sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Waits up to two seconds for another connection's lock before the busy error comes back.
    sqlite3_busy_timeout(core->db, 2000);
    // A page cache large enough for a database of many years' estimates
    // (64 MiB at most, taken only as pages are read): what has been read is
    // served from memory however much else the file holds. Setting it reads
    // the schema: a file that fails there is told by the opening's own check.
    sqlite3_exec(core->db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    return core;
}

// What the opening tells without reading every page: the engine takes the
// file's header for a database's (or the open fails as a file that is not
// one), the schema reads whole and parses, and every table and index it
// names starts on a page the file holds. Damage further in the file is met
// where it is read: that read fails as a damaged database (3049) and a
// write that meets it changes nothing; checkDatabase reads every page.
void checkSchema(DbCore& core, const QString& path)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(core.db, "SELECT max(rootpage), (SELECT page_count FROM pragma_page_count) FROM sqlite_schema",
                                -1, &st, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(core.db, rc, path);
    rc = sqlite3_step(st);
    // Both values are taken before the finalize, and rc is tested after it, so a failed step frees
    // the statement too.
    const qint64 lastRoot = sqlite3_column_int64(st, 0), pages = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        raiseSqlite(core.db, rc, path);
    // A root page of 12 in a file of 10 pages is refused. A database without tables gives NULL,
    // read as 0, and passes.
    if (lastRoot > pages)
        raise(err::Corrupted, QStringLiteral("データベースが壊れています。(%1)").arg(path));
}

}  // namespace
}  // namespace detail

using namespace detail;

// Tests the path from the outside in, so each cause gets its own error before SQLite touches the
// file: missing, a folder, unreadable, not a database, not writable.
Database Database::open(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        raise(err::FileNotFound, QStringLiteral("ファイルが見つかりません。(%1)").arg(path));
    if (fi.isDir())
        raise(err::PathFileAccess, QStringLiteral("パスまたはファイル名が無効です。(%1)").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raise(err::PermissionDenied, QStringLiteral("ファイルを読めません。(%1)").arg(path));
    const QByteArray head = f.read(16);
    f.close();
    // The header is 16 bytes with its closing zero, and 512 is SQLite's smallest page size. An
    // empty file, which SQLite itself would accept as a new database, is refused here.
    if (fi.size() < 512 || head != QByteArray("SQLite format 3\0", 16))
        raise(err::UnrecognizedFormat, QStringLiteral("データベースの形式を認識できません。(%1)").arg(path));
    // A database that cannot be written (the file, or the folder where its
    // journal goes, read-only by permission or medium) is not opened at all.
    switch (writeAccess(path)) {
    case WriteAccess::FileReadOnly:
        raise(err::PermissionDenied, QStringLiteral("書き込みできません。(%1)").arg(path));
    case WriteAccess::FolderReadOnly:
        raise(err::PermissionDenied, QStringLiteral("フォルダーに書き込みできません。(%1)").arg(fi.absolutePath()));
    case WriteAccess::Writable:
        break;
    }
    // NOMUTEX leaves out the connection's own lock, so two threads must not use it at the same
    // time.
    auto core = openCore(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    checkSchema(*core, path);
    return Database(core);
}

// A file that does not exist yet is not reported as read-only; the folder then decides.
WriteAccess writeAccess(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isWritable())
        return WriteAccess::FileReadOnly;
    const QFileInfo folder(fi.absolutePath());
    if (!folder.isWritable())
        return WriteAccess::FolderReadOnly;
    return WriteAccess::Writable;
}

Database Database::create(const QString& path)
{
    if (QFileInfo::exists(path))
        raise(err::DatabaseExists, QStringLiteral("データベースは既に存在します。(%1)").arg(path));
    if (!QFileInfo(path).dir().exists())
        raise(err::PathNotFound, QStringLiteral("パスが見つかりません。(%1)").arg(path));
    auto core = openCore(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // Setting the application id writes the first page. Without a write the new file would stay
    // empty, and open would refuse it.
    core->exec(QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA application_id = 1329746757"));
    return Database(core);
}

// The way in for the other methods. It tests db as well as d_, because another handle on the same
// core may have closed it.
DbCore& Database::core() const
{
    if (!d_ || !d_->db)
        raise(err::ObjectInvalid, QStringLiteral("データベースが開かれていません。"));
    return *d_;
}

bool Database::isOpen() const { return d_ && d_->db; }

// Closes the connection for everything that shares the core, then lets go of this handle's share;
// a QueryDef made earlier will find db null and raise.
void Database::close()
{
    if (d_)
        d_->closeDb();
    d_.reset();
}

QString Database::path() const { return d_ ? d_->path : QString(); }

bool Database::hasTable(const QString& name) const { return !core().tableName(name).isEmpty(); }

// Index names are one namespace for the whole SQLite file, so execute stores them with the table
// in front: index byDate on Orders is Orders_byDate, and that is what is looked up.
bool Database::hasIndex(const QString& table, const QString& index) const
{
    DbCore& c = core();
    const QString stored = c.tableName(table);
    if (stored.isEmpty())
        return false;
    sqlite3_stmt* st = c.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND name = ?2 COLLATE NOCASE"));
    StmtUse use{st};
    bindValue(c.db, st, 1, stored, nullptr);
    // The joined name is a temporary, so it is bound without a keep vector and SQLite copies it.
    bindValue(c.db, st, 2, stored + u'_' + index, nullptr);
    return c.stepRow(st);
}

QStringList Database::tableDefNames() const
{
    DbCore& c = core();
    sqlite3_stmt* st = c.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'ob.%' ORDER BY rowid"));
    StmtUse use{st};
    QStringList out;
    while (c.stepRow(st))
        out << columnValue(st, 0).toString();
    return out;
}

QStringList Database::queryDefNames() const
{
    DbCore& c = core();
    QStringList out;
    if (!c.hasQueryStore())
        return out;
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT name FROM \"ob.querydefs\" ORDER BY rowid"));
    StmtUse use{st};
    while (c.stepRow(st))
        out << columnValue(st, 0).toString();
    return out;
}

// Parses the statement and runs it by kind. Names are resolved and checked first, so that a wrong
// table or field raises its own error and not SQLite's general one.
void Database::execute(const QString& sql)
{
    DbCore& c = core();
    const jet::Statement s = jet::parseStatement(sql);
    if (const auto* ct = std::get_if<jet::CreateTable>(&s)) {
        checkName(ct->table);
        if (isReservedTableName(ct->table))
            raise(err::InvalidName, QStringLiteral("'%1' は無効な名前です。").arg(ct->table));
        // Tables and saved queries share one set of names, because openRecordset takes either by
        // name alone.
        if (!c.tableName(ct->table).isEmpty() || c.querySql(ct->table))
            raise(err::TableExists, QStringLiteral("テーブル '%1' は既に存在します。").arg(ct->table));
        QStringList cols;
        for (const FieldDef& f : ct->columns)
            cols << jet::columnSql(f);
        c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(ct->table), cols.join(u", ")));
        c.bump(ct->table);
    } else if (const auto* ci = std::get_if<jet::CreateIndex>(&s)) {
        const QString table = c.tableName(ci->table);
        if (table.isEmpty())
            raise(err::TableOrConstraintNotFound, QStringLiteral("テーブル '%1' が見つかりません。").arg(ci->table));
        const auto fields = c.tableFields(table);
        for (const QString& col : ci->columns) {
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const FieldDef& f) { return f.name.compare(col, Qt::CaseInsensitive) == 0; }))
                raise(err::UnknownField, QStringLiteral("フィールド '%1' が見つかりません。").arg(col));
        }
        // A primary index on the counter key is the key itself.
        if (ci->primary && ci->columns.size() == 1) {
            for (const FieldDef& f : fields)
                if (f.autoIncrement && f.name.compare(ci->columns[0], Qt::CaseInsensitive) == 0)
                    return;
        }
        checkName(ci->index);
        QStringList cols;
        for (const QString& col : ci->columns)
            cols << quoteName(col);
        // A primary index becomes a plain UNIQUE index under the joined name that hasIndex looks
        // for.
        c.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ci->unique || ci->primary ? u"UNIQUE "_qs : QString(), quoteName(table + u'_' + ci->index),
                        quoteName(table), cols.join(u", ")));
    } else if (const auto* dt = std::get_if<jet::DropTable>(&s)) {
        checkName(dt->name);
        // A saved query is looked for first and only its row is deleted, with no schema change.
        // The store's own table cannot be dropped below, since tableName leaves out reserved
        // names.
        if (c.querySql(dt->name)) {
            c.run(QStringLiteral("DELETE FROM \"ob.querydefs\" WHERE name = ?1"), {dt->name});
            return;
        }
        const QString table = c.tableName(dt->name);
        if (table.isEmpty())
            raise(err::TableDoesNotExist, QStringLiteral("テーブル '%1' が存在しません。").arg(dt->name));
        c.exec(QStringLiteral("DROP TABLE %1").arg(quoteName(table)));
        c.bump(table);
    }
}

// Takes SQL text, a saved query or a table, tried in that order. The recordset holds a share of
// the core, which therefore stays in memory while it is in use.
Recordset Database::openRecordset(const QString& source, const QString& sort) const
{
    DbCore& c = core();
    auto rs = std::make_shared<RsCore>();
    rs->db = d_;
    rs->sort = sort;
    const QString s = source.trimmed();
    if (s.startsWith(u"SELECT", Qt::CaseInsensitive) || s.startsWith(u"PARAMETERS", Qt::CaseInsensitive)) {
        rs->q = jet::translateSelect(s, c.lookup());
    } else if (auto sql = c.querySql(s)) {
        // A saved query goes through the translation cache; SQL given directly is translated at
        // each call.
        rs->q = c.translate(*sql);
    } else {
        const QString table = c.tableName(s);
        if (table.isEmpty())
            raise(err::InputTableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。").arg(s));
        rs->q.simple = true;
        rs->q.base = table;
    }
    // There is no way to give values here, so a query with parameters must be opened through its
    // QueryDef.
    if (!rs->q.params.empty())
        raise(err::TooFewParameters, QStringLiteral("パラメータが少なすぎます。%1 を指定してください。")
                                         .arg(rs->q.params.size()));
    rs->load();
    return Recordset(rs);
}

QueryDef Database::createQueryDef(const QString& name, const QString& sql)
{
    DbCore& c = core();
    checkName(name);
    if (c.querySql(name) || !c.tableName(name).isEmpty())
        raise(err::ObjectExists, QStringLiteral("オブジェクト '%1' は既に存在します。").arg(name));
    // The result is dropped; the call is there to throw before anything is written.
    jet::translateSelect(sql, c.lookup());  // refuses what cannot be read
    // Creating the store is a schema change, which drops every prepared
    // statement: only done the first time.
    if (!c.hasQueryStore())
        c.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"ob.querydefs\" (name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL)"));
    c.run(QStringLiteral("INSERT INTO \"ob.querydefs\" (name, sql) VALUES (?1, ?2)"), {name, sql});
    return queryDef(name);
}

QueryDef Database::queryDef(const QString& name) const
{
    DbCore& c = core();
    const auto sql = c.querySql(name);
    if (!sql)
        raise(err::ItemNotFound, QStringLiteral("クエリ '%1' が見つかりません。").arg(name));
    QueryDef q;
    q.db_ = d_;
    q.name_ = name;
    q.sql_ = *sql;
    // Parameters start with set false, and openRecordset counts those as missing. The flag is
    // apart from the value, so a parameter set to null counts as given.
    for (const jet::Param& p : c.translate(*sql).params)
        q.params_.push_back({p.name, p.type, QVariant(), false});
    return q;
}

TableDef Database::tableDef(const QString& name) const
{
    DbCore& c = core();
    const QString table = c.tableName(name);
    if (table.isEmpty())
        raise(err::ItemNotFound, QStringLiteral("テーブル '%1' が見つかりません。").arg(name));
    TableDef t;
    t.db_ = d_;
    t.name_ = table;
    return t;
}

// Level n is the savepoint ob_tn, the name unwind also builds. The first one, outside a
// transaction, starts one as BEGIN would.
void Database::beginTrans()
{
    DbCore& c = core();
    c.control(QStringLiteral("SAVEPOINT ob_t%1").arg(c.transDepth + 1));
    // Raised only once the savepoint exists, so a failure leaves the depth true.
    ++c.transDepth;
}

// Releasing an inner level only merges it into the one around it; releasing the outermost commits
// to the file. If the release fails, the depth stays and the level can still be rolled back.
void Database::commitTrans()
{
    DbCore& c = core();
    if (c.transDepth == 0)
        raise(err::NoTransaction, QStringLiteral("トランザクションが開始されていません。"));
    // Noted now, since the depth has already gone down when it is tested again.
    const bool outermost = c.transDepth == 1;
    if (outermost)
        ob::rt::faultPoint(ob::rt::fault::Commit);
    c.control(QStringLiteral("RELEASE ob_t%1").arg(c.transDepth));
    --c.transDepth;
    if (outermost)
        ob::rt::faultPoint(ob::rt::fault::Committed);
}

void Database::rollback()
{
    DbCore& c = core();
    if (c.transDepth == 0)
        raise(err::NoTransaction, QStringLiteral("トランザクションが開始されていません。"));
    c.unwind(c.transDepth);
}

int Database::transactionDepth() const { return d_ ? d_->transDepth : 0; }

// Begins a level and remembers its number. If beginning throws, the destructor does not run and
// there is nothing to undo.
Transaction::Transaction(Database& db) : db_(db)
{
    db_.beginTrans();
    level_ = db_.core().transDepth;
}

// Rolls back unless commit has set level_ to 0, and takes along levels begun inside and left open.
// After a close through this handle d_ is null and nothing is done.
Transaction::~Transaction()
{
    if (level_ > 0 && db_.d_)
        db_.d_->unwind(level_);
}

void Transaction::commit()
{
    DbCore& c = db_.core();
    // A level begun inside this one and left open, or this one already
    // rolled back, is no transaction to commit.
    if (level_ == 0 || c.transDepth != level_)
        raise(err::NoTransaction, QStringLiteral("トランザクションが開始されていません。"));
    db_.commitTrans();
    // Reached only when the commit succeeded; after a failed one the destructor still rolls back.
    level_ = 0;
}

QStringList QueryDef::parameterNames() const
{
    QStringList out;
    for (const Param& p : params_)
        out << p.name;
    return out;
}

void QueryDef::setParameter(const QString& name, const QVariant& value)
{
    for (Param& p : params_) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            p.set = true;
            return;
        }
    }
    raise(err::ItemNotFound, QStringLiteral("パラメータ '%1' が見つかりません。").arg(name));
}

Recordset QueryDef::openRecordset(const QString& sort) const
{
    if (!db_ || !db_->db)
        raise(err::ObjectInvalid, QStringLiteral("クエリが開かれていません。"));
    auto rs = std::make_shared<RsCore>();
    rs->db = db_;
    rs->sort = sort;
    // Translated anew from the text held here, so the parameters below are those of the current
    // translation, matched by name to the values that were set.
    rs->q = db_->translate(sql_);
    int missing = 0;
    for (const jet::Param& p : rs->q.params) {
        auto it = std::find_if(params_.begin(), params_.end(),
                               [&](const Param& x) { return x.name.compare(p.name, Qt::CaseInsensitive) == 0; });
        if (it == params_.end() || !it->set) {
            ++missing;
            // The gap is filled so that each value keeps the place of its parameter; all missing
            // ones are counted before the error is raised.
            rs->paramValues.push_back(QVariant());
            continue;
        }
        QVariant v = it->value;
        // Text types take the value's string, and the whole-number types round halves away from
        // zero: 2.5 becomes 3 and -2.5 becomes -3. Null stays null, and other types pass
        // unchanged.
        if (p.type == u"TEXT" || p.type == u"MEMO")
            v = v.isNull() ? QVariant() : QVariant(v.toString());
        else if (p.type == u"LONG" || p.type == u"INTEGER" || p.type == u"SHORT" || p.type == u"BYTE")
            v = v.isNull() ? QVariant() : QVariant(qlonglong(std::llround(v.toDouble())));
        rs->paramValues.push_back(v);
    }
    if (missing)
        raise(err::TooFewParameters, QStringLiteral("パラメータが少なすぎます。%1 を指定してください。").arg(missing));
    rs->load();
    return Recordset(rs);
}

// Writes a compacted copy to target and leaves the source's contents as they are.
void compactDatabase(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        raise(err::FileNotFoundForCompact, QStringLiteral("ファイル '%1' が見つかりません。").arg(source));
    // As the target must not exist beforehand, the removal after a failure can only meet a file
    // that appeared during this call.
    if (QFileInfo::exists(target))
        raise(err::DatabaseExists, QStringLiteral("データベースは既に存在します。(%1)").arg(target));
    Database src = Database::open(source);
    ob::rt::faultPoint(ob::rt::fault::Compact);
    try {
        src.core().run(QStringLiteral("VACUUM INTO ?1"), {target});
    } catch (...) {
        src.close();
        QFile::remove(target);
        throw;
    }
    src.close();
}

namespace {
QString Run_Check(DbCore& c, const char* pragma)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(c.db, pragma, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(c.db, rc, c.path);
    QStringList found;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        found << columnValue(st, 0).toString();
    // Finalized before the result is tested, so the error path frees it too.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        raiseSqlite(c.db, rc, c.path);
    return found.join(u'\n');
}
} // namespace

// The 20 limits how many findings SQLite reports before it stops.
QString Database::check() const
{
    // Not quick_check: that one leaves out whether every row is in each of
    // its table's indexes, and work that reads a table through a damaged
    // index would miss rows.
    return Run_Check(core(), "PRAGMA integrity_check(20)");
}

QString Database::quickCheck() const { return Run_Check(core(), "PRAGMA quick_check(20)"); }

// Goes through Database::open, so a file that cannot be written is refused here as well, although
// checking only reads.
QString checkDatabase(const QString& path)
{
    Database db = Database::open(path);
    const QString found = db.check();
    db.close();
    return found;
}

QString quickCheckDatabase(const QString& path)
{
    Database db = Database::open(path);
    const QString found = db.quickCheck();
    db.close();
    return found;
}

namespace {
// Runs `sql` on a connection of its own; `row` takes each row's statement.
template <class Row>
void Each_Row(sqlite3* db, const QString& sql, const QString& path, Row row)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc, path);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        raiseSqlite(db, rc, path);
}
} // namespace

// Digests table definitions and rows, not the file's bytes, so page layout and free space do not
// count. Indexes, saved queries and SQLite's own tables are left out.
Contents contentsOf(const QString& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Built before rc is tested, so the handle of a failed open is closed too. Closing also ends
    // the read transaction begun below.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{db};
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc, path);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // One read of the whole file: what another connection writes meanwhile
    // is either all in it or not at all.
    if (const int b = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); b != SQLITE_OK)
        raiseSqlite(db, b, path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Feeds one value as kind, length and bytes. The kind keeps integer 1 apart from text 1, and
    // the length keeps the pair ab, c apart from a, bc.
    auto add = [&](sqlite3_stmt* st, int col) {
        // Read before the text conversion below, after which SQLite no longer defines the column's
        // type.
        const int type = sqlite3_column_type(st, col);
        const char kind = char('0' + type);
        hash.addData(QByteArrayView(&kind, 1));
        if (type == SQLITE_NULL)
            return;
        const auto* bytes = static_cast<const char*>(type == SQLITE_BLOB ? sqlite3_column_blob(st, col)
                                                                          : static_cast<const void*>(sqlite3_column_text(st, col)));
        // Taken after the conversion, so for a number it is the length of its text form.
        const qint64 n = sqlite3_column_bytes(st, col);
        // The length goes in with the machine's own byte order, so digests compare only between
        // machines that share it.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        hash.addData(QByteArrayView(bytes, n));
    };
    QStringList tables;
    Each_Row(db,
             QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite^_%' ESCAPE '^' "
                            "AND name NOT LIKE 'ob.%' ORDER BY name"),
             path, [&](sqlite3_stmt* st) {
                 tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                 add(st, 0);
                 add(st, 1);
             });
    Contents c;
    for (const QString& t : tables) {
        QString quoted = t;
        // A quote inside an identifier is doubled: a"b is written as "a""b".
        quoted.replace(u'"', QStringLiteral("\"\""));
        Each_Row(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(quoted), path, [&](sqlite3_stmt* st) {
            c.empty = false;
            // Marks the start of a row, as the form feed below marks the end of a table, so a row
            // moved from one table to the next changes the digest.
            hash.addData(QByteArrayView("\n", 1));
            for (int col = 0; col < sqlite3_column_count(st); ++col)
                add(st, col);
        });
        hash.addData(QByteArrayView("\f", 1));
    }
    c.digest = hash.result();
    return c;
}

}  // namespace ob::dao
