#include "dao/Core.h"

namespace ob::dao {

using namespace detail;

namespace {

DbCore& openCore(const std::shared_ptr<DbCore>& db)
{
    if (!db || !db->db)
        raise(err::ObjectInvalid, QStringLiteral("データベースが開かれていません。"));
    return *db;
}

QString storedTable(DbCore& db, const QString& name)
{
    const QString table = db.tableName(name);
    if (table.isEmpty())
        raise(err::InputTableNotFound, QStringLiteral("入力テーブルまたはクエリ '%1' が見つかりません。").arg(name));
    return table;
}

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
    DbCore& c = openCore(db_);
    const QString stored = storedTable(c, table);
    const std::vector<FieldDef> all = c.tableFields(stored);
    QStringList select;
    if (fields.isEmpty()) {
        cols_ = all;
        select << QStringLiteral("*");
    } else {
        for (const QString& f : fields) {
            cols_.push_back(all[size_t(fieldIndex(all, f))]);
            select << quoteName(cols_.back().name);
        }
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY ").arg(select.join(u", "), quoteName(stored));
    if (!sort.trimmed().isEmpty()) {
        QStringList names;
        const QString order = jet::translateSort(sort, &names);
        for (const QString& n : names)
            if (std::none_of(all.begin(), all.end(),
                             [&](const FieldDef& f) { return f.name.compare(n, Qt::CaseInsensitive) == 0; }))
                raise(err::UnknownField, QStringLiteral("'%1' は有効なフィールド名ではありません。").arg(n));
        sql += order + QStringLiteral(", ");
    }
    sql += QStringLiteral("rowid");
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(c.db, u.constData(), int(u.size()), &st_, nullptr);
    if (rc != SQLITE_OK)
        c.fail(rc);
    row_.resize(cols_.size());
}

TableReader::~TableReader() { sqlite3_finalize(st_); }

bool TableReader::next()
{
    DbCore& c = openCore(db_);
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        c.fail(rc);
    for (size_t i = 0; i < row_.size(); ++i)
        row_[i] = columnValue(st_, int(i));
    return true;
}

int TableReader::indexOf(const QString& name) const { return fieldIndex(cols_, name); }
QVariant TableReader::value(int index) const { return fieldValue(cols_[size_t(index)], row_[size_t(index)]); }
bool TableReader::isNull(int index) const { return row_[size_t(index)].isNull(); }
qint32 TableReader::toLong(int index) const { return fieldLong(cols_[size_t(index)], row_[size_t(index)]); }
QString TableReader::toText(int index) const { return fieldText(cols_[size_t(index)], row_[size_t(index)]); }

// ---- TableWriter ---------------------------------------------------------------

TableWriter::TableWriter(Database& db, const QString& table) : db_(db.d_)
{
    DbCore& c = openCore(db_);
    table_ = storedTable(c, table);
    folded_ = table_.toCaseFolded();
    cols_ = c.tableFields(table_);
    QStringList names, marks;
    for (size_t i = 0; i < cols_.size(); ++i) {
        names << quoteName(cols_[i].name);
        marks << QStringLiteral("?%1").arg(i + 1);
        defaults_.push_back(cols_[i].autoIncrement ? QVariant() : fieldDefault(cols_[i]));
        if (cols_[i].autoIncrement)
            keyCol_ = int(i);
    }
    insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(table_), names.join(u", "), marks.join(u", "));
    if (keyCol_ >= 0)
        deleteSql_ = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(quoteName(table_), quoteName(cols_[size_t(keyCol_)].name));
    values_ = defaults_;
    set_.assign(cols_.size(), 0);
}

TableWriter::~TableWriter() = default;

int TableWriter::indexOf(const QString& name) const { return fieldIndex(cols_, name); }

void TableWriter::setValue(int index, const QVariant& v)
{
    values_[size_t(index)] = fieldInput(cols_[size_t(index)], v);
    set_[size_t(index)] = 1;
}

void TableWriter::setNull(int index) { setValue(index, QVariant()); }

qint64 TableWriter::insert()
{
    DbCore& c = openCore(db_);
    c.run(insertSql_, values_);
    const qint64 key = sqlite3_last_insert_rowid(c.db);
    // The counter of the table and the rows other recordsets hold of it
    // are read again.
    c.counters.clear();
    c.bumpKey(folded_);
    for (size_t i = 0; i < values_.size(); ++i)
        if (set_[i]) {
            values_[i] = defaults_[i];
            set_[i] = 0;
        }
    return key;
}

bool TableWriter::remove(qint64 key)
{
    DbCore& c = openCore(db_);
    if (deleteSql_.isEmpty())
        raise(err::ItemNotFound, QStringLiteral("テーブル '%1' にはカウンタ型のキーがありません。").arg(table_));
    const bool removed = c.run(deleteSql_, {QVariant(key)}) > 0;
    c.bumpKey(folded_);
    return removed;
}

}  // namespace ob::dao
