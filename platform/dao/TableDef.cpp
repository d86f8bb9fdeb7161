/*
 * Reads and changes the columns and the name of one table through SQL. The calls that touch the
 * table first get the opened DbCore and address the table by name_, so name_ has to follow a
 * rename. createField() only builds a definition; nothing reaches the table until appendField()
 * has checked it and run the ALTER TABLE. After a change the table's name is bumped in DbCore.
 */
#include "dao/Core.h"

namespace ob::dao {

using namespace detail;


std::vector<FieldDef> TableDef::fields() const { return openedCore(db_).tableFields(name_); }

FieldDef TableDef::createField(const QString& name, FieldType type, int size) const
{
    FieldDef f;
    f.name = name;
    f.type = type;
    // A Text field without a positive size gets 255; other types get 0, whatever size was passed.
    f.size = type == FieldType::Text ? (size > 0 ? size : 255) : 0;
    return f;
}

void TableDef::appendField(const FieldDef& field)
{
    DbCore& db = openedCore(db_);
    checkName(field.name);
    for (const FieldDef& f : db.tableFields(name_))
        if (f.name.compare(field.name, Qt::CaseInsensitive) == 0)
            raise(err::DuplicateFieldName, QStringLiteral("フィールド '%1' は既に定義されています。").arg(field.name));
    if (field.autoIncrement)
        raise(err::InvalidArgument, QStringLiteral("カウンタ型のフィールドは追加できません。"));
    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(name_), jet::columnSql(field)));
    db.bump(name_);
}

void TableDef::deleteField(const QString& name)
{
    DbCore& db = openedCore(db_);
    for (const FieldDef& f : db.tableFields(name_)) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteName(name_), quoteName(f.name)));
            db.bump(name_);
            return;
        }
    }
    raise(err::ItemNotFound, QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
}

void TableDef::rename(const QString& newName)
{
    DbCore& db = openedCore(db_);
    checkName(newName);
    const QString other = db.tableName(newName);
    if ((!other.isEmpty() && other.compare(name_, Qt::CaseInsensitive) != 0) || db.querySql(newName))
        raise(err::TableExists, QStringLiteral("テーブル '%1' は既に存在します。").arg(newName));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(name_), quoteName(newName)));
    // Both names are bumped, the old one while name_ still holds it.
    db.bump(name_);
    db.bump(newName);
    name_ = newName;
}

}  // namespace ob::dao
