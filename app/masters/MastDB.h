// The master database: the master index インデックス and one table per
// unit-price master, named by the master, in the standard or the timber
// layout (DBSchema::Master_Table). Creating and deleting a master keep the
// index row and the table together: each runs in one transaction.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ob::dao {
class Database;
class Recordset;
}

namespace MastDB {

// Layout codes of 種類.
enum : int { Kind_Sekisan = 1, Kind_Zaiseki = 2 };

// The price codes of 原価_FLG and 仕入原価_FLG: 0 原価1, 1 原価2, 2 原価3,
// 3 仕入原価, 4 none.
enum : int { Code_Genka1 = 0, Code_Genka2 = 1, Code_Genka3 = 2, Code_Shiire = 3, Code_None = 4 };
// The five items of the code lists, in code order.
const QStringList& Price_Code_Items();
// A stored code as the lists show it: anything outside 0 to 4 is 4.
int Shown_Code(const QVariant& stored);

constexpr int Max_Masters = 204;
inline const QString Msg_Max_Masters = QStringLiteral("作成できるマスター数は、204まで、です。");
inline const QString Msg_Same_Name = QStringLiteral("同一名のテーブルが有ります。");

// Why a master may not take this name (already trimmed of half-width
// blanks): the first check that fails, in the dialog's order, or an empty
// text. Besides the index rows (compared exactly) the database's own tables
// are compared without regard to case, and names the database keeps for
// itself are refused, so that no master can stand for the index.
QString Name_Refusal(const QString& name, const ob::dao::Database& db, ob::dao::Recordset& index);

// A name no master table may have: the index table's, or one the database
// reserves.
bool Is_Reserved_Name(const QString& name);

// Adds the index row (ソート = its ID) and creates the master's table, in
// one transaction: both or neither. Database errors reach the caller.
void Create_Master(ob::dao::Database& db, ob::dao::Recordset& index, const QString& name, bool timber, int genka,
                   int shiire);
// Runs inside the creation after the index row is stored (tests).
inline std::function<void()> After_Index_Row;

// Drops the master's table and removes its index row, in one transaction.
// A table that is missing already leaves only the row to remove; a reserved
// name is never dropped. Database errors reach the caller, nothing changed.
void Drop_Master(ob::dao::Database& db, ob::dao::Recordset& index, const QString& name);

// The TBL名称 of every index row, in ソート order (moves the index).
QStringList Index_Names(ob::dao::Recordset& index);

} // namespace MastDB
