// The tables of the estimate database and the master index, column by column,
// and the three-stage way every table is made: the table with its counter
// key, the unique primary index 主キー, then the other columns one by one
// (numbers default 0, Text allows the zero-length string, Memo as given).
#pragma once

#include "dao/Dao.h"

#include <vector>

namespace DBSchema {

struct Table {
    QString Name;
    QString Key;                              // the COUNTER column
    std::vector<ob::dao::FieldDef> Fields;    // the columns after the key, in order
};

// 積算1, 積算2, 材積1, 顧客 in this order.
const std::vector<Table>& Sekisan_Tables();
const Table& Table_Of(const QString& name);   // one of the four above
const Table& Index_Table();                   // インデックス of the master database
// The table of a unit-price master named `name`: the standard layout (10
// columns: ID, ソート, 名称, 規格・仕様, 単位, 仕入原価, 原価1 to 原価3, 備考)
// or the timber layout (14 columns: ID, ソート, 材種, 丸太, 長, 厚, 幅, 材積,
// 等級, 仕入原価, 原価1 to 原価3, 備考).
Table Master_Table(const QString& name, bool timber);

// Whether the open database holds the table with its key and every one of
// its columns (further columns do not matter); a table missing or lacking a
// column gives false.
bool Has_Layout(ob::dao::Database& db, const Table& table);
// The same for every table of the estimate database (Sekisan_Tables) or of
// the master database (Index_Table).
bool Has_Sekisan_Layout(ob::dao::Database& db);
bool Has_Tanka_Layout(ob::dao::Database& db);

// Creates the table in the open database the way the program creates its
// tables (statements "Create Table [T]  ([Key] COUNTER )" and
// "Create Unique Index [主キー] On [T] ([Key]) WITH PRIMARY DISALLOW NULL",
// then the fields appended one by one). Extra fields are appended after them.
void Create_Table(ob::dao::Database& db, const Table& table, const std::vector<ob::dao::FieldDef>& extra = {});

// The lookup index of the estimate's line tables (積算2, 材積1): every
// query of an estimate selects by 見積NO and a level by its path, so the
// index keeps their cost flat as the file fills with other estimates. It is
// no part of the original layout: Create_Table makes it with the table and
// Ensure_Lookup_Indexes adds it to a database made without it.
inline constexpr const char16_t* Lookup_Index_Name = u"見積NO";
bool Has_Lookup_Index(const Table& table);
void Ensure_Lookup_Indexes(ob::dao::Database& db);

// A field with the program's rules: numbers default 0, Text(n) allows the
// zero-length string, Memo allows it only when memoZeroLength is true.
ob::dao::FieldDef Field(const QString& name, ob::dao::FieldType type, int size = 0, bool memoZeroLength = false);

}  // namespace DBSchema
