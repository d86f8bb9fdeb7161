/*
 * Describes each table once as a compact column list and uses that description in two directions:
 * Create_Table turns it into statements and appended fields, and Has_Layout compares the field
 * names of an open database with it. Field puts the default and zero-length rules on the columns
 * of every list, whichever table they belong to. Ensure_Lookup_Indexes works on tables that exist
 * already and shares its statement with Make_Table, so old and new databases get the same index.
 */
#include "DBSchema.h"

#include <algorithm>

using ob::dao::Database;
using ob::dao::FieldDef;
using ob::dao::FieldType;

namespace DBSchema {

namespace {
void Make_Table(Database& db, const Table& table, const std::vector<FieldDef>& extra);
}

FieldDef Field(const QString& name, FieldType type, int size, bool memoZeroLength)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    switch (type) {
    case FieldType::Text:
        f.size = size;
        f.allowZeroLength = true;
        break;
    case FieldType::Memo:
        f.allowZeroLength = memoZeroLength;
        break;
    // Every type other than Text and Memo ends here, so a caller that passes one which is not a
    // number gets the default 0 as well. size is ignored for these types.
    default:
        f.defaultValue = QStringLiteral("0");
    }
    return f;
}

namespace {

constexpr FieldType L = FieldType::Long, I = FieldType::Integer, C = FieldType::Currency, D = FieldType::Double,
                    T = FieldType::Text, M = FieldType::Memo;

struct Col {
    const char* name;
    FieldType type;
    int size;
};

// Turns a column list into a Table; the key is kept apart and does not appear in Fields. {"担当者",
// T, 60} becomes a Text field of size 60, {"工事NO", L, 0} a Long with default 0. memoZeroLength is
// not passed on, so a Memo such as 階層パス refuses the zero-length string.
Table make(const char* name, const char* key, std::initializer_list<Col> cols)
{
    Table t{QString::fromUtf8(name), QString::fromUtf8(key), {}};
    for (const Col& c : cols)
        t.Fields.push_back(Field(QString::fromUtf8(c.name), c.type, c.size));
    return t;
}

}  // namespace

const std::vector<Table>& Sekisan_Tables()
{
    static const std::vector<Table> tables = {
        make("積算1", "見積NO",
             {{"工事NO", L, 0}, {"担当者", T, 60}, {"顧客NO1", L, 0}, {"顧客NO2", L, 0}, {"顧客NO3", L, 0},
              {"工事名称", T, 100}, {"現場地番", T, 200}, {"工事概要", T, 100}, {"支払条件", T, 80},
              {"見積作成日", T, 8}, {"有効期限日", T, 8}, {"工事契約日", T, 8}, {"工事開始予定日", T, 8},
              {"工事完了予定日", T, 8}, {"工事開始日", T, 8}, {"工事完了日", T, 8}, {"引渡日", T, 8},
              {"総工費", C, 0}, {"見積金額", C, 0}, {"原価金額", C, 0}, {"仕入原価金額", C, 0}, {"備考", T, 200},
              {"原価・定価", I, 0}, {"仕入原価", I, 0}}),
        make("積算2", "ID",
             {{"見積NO", L, 0}, {"階層パス", M, 0}, {"階層", L, 0}, {"ソートNO", L, 0}, {"子", L, 0},
              {"材積_FLG", L, 0}, {"名称", T, 100}, {"規格・仕様", T, 100}, {"単位", T, 10}, {"数量", D, 0},
              {"原価", C, 0}, {"原価金額", C, 0}, {"利益率", D, 0}, {"単価", C, 0}, {"売単価", C, 0}, {"金額", C, 0},
              {"利益", C, 0}, {"仕入原価", C, 0}, {"仕入原価金額", C, 0}, {"最終利益率", D, 0}, {"最終利益", C, 0},
              {"備考", T, 100}, {"グループ", L, 0}, {"分類_1", L, 0}, {"分類_2", L, 0}, {"分類_3", L, 0}}),
        make("材積1", "ID",
             {{"見積NO", L, 0}, {"階層パス", M, 0}, {"階層", L, 0}, {"ソートNO", L, 0}, {"子", L, 0},
              {"材種", T, 100}, {"丸太", L, 0}, {"長", D, 0}, {"厚", D, 0}, {"幅", D, 0}, {"材積", D, 0},
              {"等級", T, 30}, {"数量", D, 0}, {"材積合計", D, 0}, {"原価", C, 0}, {"原価金額", C, 0},
              {"利益率", D, 0}, {"単価", C, 0}, {"売単価", C, 0}, {"金額", C, 0}, {"利益", C, 0}, {"仕入原価", C, 0},
              {"仕入原価金額", C, 0}, {"最終利益率", D, 0}, {"最終利益", C, 0}, {"備考", T, 100}, {"グループ", L, 0}}),
        make("顧客", "顧客NO",
             {{"ソートNO", L, 0}, {"会社名ﾌﾘｶﾞﾅ", T, 160}, {"会社名", T, 80}, {"顧客名ﾌﾘｶﾞﾅ", T, 160},
              {"顧客名", T, 80}, {"〒番号", T, 10}, {"住所", T, 120}, {"電話", T, 20}, {"FAX", T, 20},
              {"備考", T, 200}}),
    };
    return tables;
}

// Matches the name exactly, case included, and throws ItemNotFound for any other. The reference
// stays valid because the list behind it is static.
const Table& Table_Of(const QString& name)
{
    for (const Table& t : Sekisan_Tables())
        if (t.Name == name)
            return t;
    throw ob::dao::DaoError(ob::dao::err::ItemNotFound, QStringLiteral("テーブル '%1' がありません。").arg(name));
}

const Table& Index_Table()
{
    // TBL名称 holds a master name of at most 15 characters; the room beyond
    // that costs nothing and keeps names typed elsewhere readable.
    static const Table t = make("インデックス", "ID",
                                {{"TBL名称", T, 50}, {"種類", L, 0}, {"ソート", L, 0}, {"原価_FLG", L, 0},
                                 {"仕入原価_FLG", L, 0}});
    return t;
}

Table Master_Table(const QString& name, bool timber)
{
    static const Table standard = make("", "ID",
                                       {{"ソート", L, 0}, {"名称", T, 60}, {"規格・仕様", T, 60}, {"単位", T, 10},
                                        {"仕入原価", C, 0}, {"原価1", C, 0}, {"原価2", C, 0}, {"原価3", C, 0},
                                        {"備考", T, 100}});
    static const Table wood = make("", "ID",
                                   {{"ソート", L, 0}, {"材種", T, 60}, {"丸太", L, 0}, {"長", D, 0}, {"厚", D, 0},
                                    {"幅", D, 0}, {"材積", D, 0}, {"等級", T, 30}, {"仕入原価", C, 0},
                                    {"原価1", C, 0}, {"原価2", C, 0}, {"原価3", C, 0}, {"備考", T, 100}});
    // The two layouts are shared and have no name; the name goes into a copy, so one call cannot
    // affect the next.
    Table t = timber ? wood : standard;
    t.Name = name;
    return t;
}

// Compares names only, with case: a column of the right name but another type or size still
// passes. The key is looked up separately because Fields leaves it out.
bool Has_Layout(Database& db, const Table& table)
{
    if (!db.hasTable(table.Name))
        return false;
    QStringList names;
    for (const FieldDef& f : db.tableDef(table.Name).fields())
        names << f.name;
    if (!names.contains(table.Key))
        return false;
    return std::all_of(table.Fields.begin(), table.Fields.end(), [&](const FieldDef& f) { return names.contains(f.name); });
}

bool Has_Sekisan_Layout(Database& db)
{
    const std::vector<Table>& tables = Sekisan_Tables();
    return std::all_of(tables.begin(), tables.end(), [&](const Table& t) { return Has_Layout(db, t); });
}

bool Has_Tanka_Layout(Database& db) { return Has_Layout(db, Index_Table()); }

void Create_Table(Database& db, const Table& table, const std::vector<FieldDef>& extra)
{
    // One transaction: the table is made whole or not at all.
    ob::dao::inTransaction(db, [&] { Make_Table(db, table, extra); });
}

namespace {
QString Lookup_Index_Sql(const Table& table)
{
    // The column order counts: with 見積NO first, the index also serves a query that selects by the
    // estimate alone, and the path and level then narrow it further. The columns must agree with
    // the list in Ensure_Lookup_Indexes.
    return QStringLiteral("Create Index [") + QString::fromUtf16(Lookup_Index_Name) + QStringLiteral("] On [")
           + table.Name + QStringLiteral("] ([見積NO], [階層パス], [階層], [ソートNO])");
}

void Make_Table(Database& db, const Table& table, const std::vector<FieldDef>& extra)
{
    db.execute(QStringLiteral("Create Table [") + table.Name + QStringLiteral("] ") + QStringLiteral(" ([")
               + table.Key + QStringLiteral("] COUNTER )"));
    db.execute(QStringLiteral("Create Unique Index [主キー] On [") + table.Name + QStringLiteral("] ([") + table.Key
               + QStringLiteral("]) ") + QStringLiteral("WITH PRIMARY DISALLOW NULL"));
    ob::dao::TableDef td = db.tableDef(table.Name);
    for (const FieldDef& f : table.Fields)
        td.appendField(f);
    for (const FieldDef& f : extra)
        td.appendField(f);
    // Comes last because the index names columns that exist only once the fields above have been
    // appended.
    if (Has_Lookup_Index(table))
        db.execute(Lookup_Index_Sql(table));
}
}  // namespace

// Decides by name alone. A table given one of these names must therefore carry the four index
// columns, or Make_Table's index statement fails and takes the whole creation with it.
bool Has_Lookup_Index(const Table& table)
{
    return table.Name == QStringLiteral("積算2") || table.Name == QStringLiteral("材積1");
}

void Ensure_Lookup_Indexes(Database& db)
{
    for (const Table& t : Sekisan_Tables()) {
        // Tables that already have the index are passed over, so calling this again on the same
        // database does no harm.
        if (!Has_Lookup_Index(t) || !db.hasTable(t.Name) || db.hasIndex(t.Name, QString::fromUtf16(Lookup_Index_Name)))
            continue;
        // A table that lacks a column of the index is left as it is: the
        // queries then fail with their own message.
        const auto fields = db.tableDef(t.Name).fields();
        const QStringList needed{QStringLiteral("見積NO"), QStringLiteral("階層パス"), QStringLiteral("階層"),
                                 QStringLiteral("ソートNO")};
        const bool complete = std::all_of(needed.begin(), needed.end(), [&](const QString& n) {
            // Case is ignored here, unlike in Has_Layout, so a column whose name differs only in
            // case still counts as present.
            return std::any_of(fields.begin(), fields.end(),
                               [&](const FieldDef& f) { return f.name.compare(n, Qt::CaseInsensitive) == 0; });
        });
        if (complete)
            db.execute(Lookup_Index_Sql(t));
    }
}

}  // namespace DBSchema
