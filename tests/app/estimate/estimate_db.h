// A small estimate database for the list and copy tests: the four tables
// with the program's columns and the list query, filled by helpers.
#pragma once

#include "dao/Dao.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

namespace estimate_db {

using namespace ob::dao;

inline FieldDef Fd(const QString& name, FieldType t, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = t;
    f.size = size;
    const bool text = t == FieldType::Text || t == FieldType::Memo;
    f.defaultValue = text ? QString() : QStringLiteral("0");
    f.allowZeroLength = t == FieldType::Text;
    return f;
}

inline void Make_Table(Database& db, const QString& name, const QString& key, const std::vector<FieldDef>& fields)
{
    db.execute("Create Table [" + name + "]  ([" + key + "] COUNTER )");
    db.execute("Create Unique Index [主キー] On [" + name + "] ([" + key + "]) WITH PRIMARY DISALLOW NULL");
    TableDef td = db.tableDef(name);
    for (const FieldDef& f : fields)
        td.appendField(f);
}

using T = FieldType;

inline std::vector<FieldDef> Money_Columns(std::initializer_list<const char*> names)
{
    std::vector<FieldDef> v;
    for (const char* n : names)
        v.push_back(Fd(QString::fromUtf8(n), T::Currency));
    return v;
}

inline std::vector<FieldDef> Join(std::initializer_list<std::vector<FieldDef>> parts)
{
    std::vector<FieldDef> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Creates the estimate database with its four tables and the list query.
inline Database Create(const QString& path)
{
    Database db = Database::create(path);
    std::vector<FieldDef> s1 = {Fd("工事NO", T::Long), Fd("担当者", T::Text, 60), Fd("顧客NO1", T::Long),
                                Fd("顧客NO2", T::Long), Fd("顧客NO3", T::Long), Fd("工事名称", T::Text, 100),
                                Fd("現場地番", T::Text, 200), Fd("工事概要", T::Text, 100),
                                Fd("支払条件", T::Text, 80)};
    for (const char* d : {"見積作成日", "有効期限日", "工事契約日", "工事開始予定日", "工事完了予定日", "工事開始日",
                          "工事完了日", "引渡日"})
        s1.push_back(Fd(QString::fromUtf8(d), T::Text, 8));
    s1 = Join({s1, Money_Columns({"総工費", "見積金額", "原価金額", "仕入原価金額"}),
               {Fd("備考", T::Text, 200), Fd("原価・定価", T::Integer), Fd("仕入原価", T::Integer)}});
    Make_Table(db, "積算1", "見積NO", s1);

    const std::vector<FieldDef> head = {Fd("見積NO", T::Long), Fd("階層パス", T::Memo), Fd("階層", T::Long),
                                        Fd("ソートNO", T::Long), Fd("子", T::Long)};
    const std::vector<FieldDef> money = Join({Money_Columns({"原価", "原価金額"}), {Fd("利益率", T::Double)},
                                              Money_Columns({"単価", "売単価", "金額", "利益", "仕入原価", "仕入原価金額"}),
                                              {Fd("最終利益率", T::Double)}, Money_Columns({"最終利益"})});
    Make_Table(db, "積算2", "ID",
               Join({head,
                     {Fd("材積_FLG", T::Long), Fd("名称", T::Text, 100), Fd("規格・仕様", T::Text, 100),
                      Fd("単位", T::Text, 10), Fd("数量", T::Double)},
                     money,
                     {Fd("備考", T::Text, 100), Fd("グループ", T::Long), Fd("分類_1", T::Long), Fd("分類_2", T::Long),
                      Fd("分類_3", T::Long)}}));
    Make_Table(db, "材積1", "ID",
               Join({head,
                     {Fd("材種", T::Text, 100), Fd("丸太", T::Long), Fd("長", T::Double), Fd("厚", T::Double),
                      Fd("幅", T::Double), Fd("材積", T::Double), Fd("等級", T::Text, 30), Fd("数量", T::Double),
                      Fd("材積合計", T::Double)},
                     money,
                     {Fd("備考", T::Text, 100), Fd("グループ", T::Long)}}));
    Make_Table(db, "顧客", "顧客NO",
               {Fd("ソートNO", T::Long), Fd("会社名ﾌﾘｶﾞﾅ", T::Text, 160), Fd("会社名", T::Text, 80),
                Fd("顧客名ﾌﾘｶﾞﾅ", T::Text, 160), Fd("顧客名", T::Text, 80), Fd("〒番号", T::Text, 10),
                Fd("住所", T::Text, 120), Fd("電話", T::Text, 20), Fd("FAX", T::Text, 20), Fd("備考", T::Text, 200)});
    db.createQueryDef("Main001",
                      "SELECT 積算1.見積NO,積算1.工事NO,積算1.見積作成日,積算1.工事名称,積算1.現場地番,積算1.工事概要,"
                      "積算1.顧客NO1,顧客.顧客NO,顧客.会社名,顧客.顧客名,顧客.住所,顧客.電話 "
                      "FROM 積算1 LEFT JOIN 顧客 "
                      "ON 積算1.顧客NO1 = 顧客.顧客NO ;");
    return db;
}

using Values = std::vector<std::pair<QString, QVariant>>;

// Adds a row; gives its key.
inline qint32 Add(Database& db, const QString& table, const Values& values)
{
    Recordset rs = db.openRecordset(table);
    rs.addNew();
    const qint32 key = rs.field(0).toLong();
    for (const auto& [name, v] : values)
        rs[name].setValue(v);
    rs.update();
    return key;
}

inline int Count(Database& db, const QString& table, int mitumoriNo)
{
    Recordset rs = db.openRecordset(table);
    int n = 0;
    if (rs.recordCount() == 0)
        return 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        n += rs["見積NO"].toLong() == mitumoriNo;
    return n;
}

} // namespace estimate_db
