// The line conditions of the whole-estimate worksheet, case by case.
#include "Main003Jouken.h"

#include <gtest/gtest.h>

#include <map>

using Main003Jouken::Conditions;
using Main003Jouken::Record;

namespace {

using Fields = std::map<QString, QVariant>;

Record recordOf(const Fields& f)
{
    return [f](const QString& name) {
        auto it = f.find(name);
        return it == f.end() ? QVariant() : it->second;
    };
}

Conditions value(const char* field, const char* op, const char* key)
{
    Conditions c;
    c.Jouken_Koumoku = QString::fromUtf8(field);
    c.Jouken_Enzan = QString::fromUtf8(op);
    c.Jouken_Key = QString::fromUtf8(key);
    return c;
}

TEST(Jouken, TheValueConditionOfDetailLines)
{
    struct Case {
        Conditions c;
        Fields line;
        bool kept;
    };
    const Case cases[] = {
        // A key of letters against a number (the dialog refuses one) drops
        // nothing; it never compares as 0.
        {value("金額", ">", "abc"), {{"金額", 1500.0}}, true},
        {value("金額", ">", "abc"), {{"金額", 0.0}}, true},
        {value("金額", ">", "abc"), {{"金額", -10.0}}, true},
        {value("金額", ">", "12abc"), {{"金額", 0.0}}, true},
        // The key reads as typed numbers do: separators, full-width digits.
        {value("金額", "=", "1,500"), {{"金額", 1.0}}, false},
        {value("金額", "=", "1,500"), {{"金額", 1500.0}}, true},
        {value("金額", "=", "１，５００"), {{"金額", 1500.0}}, true},
        {value("金額", "<", "－１０"), {{"金額", -20.0}}, true},
        {value("金額", "<", "－１０"), {{"金額", 0.0}}, false},
        {value("金額", ">", "1e3"), {{"金額", 1500.0}}, true},
        {value("金額", ">", "1e3"), {{"金額", 999.0}}, false},
        // Text compares by character code, even when it holds digits.
        {value("名称", "<", "9"), {{"名称", QStringLiteral("10本")}}, true},
        {value("名称", ">=", "9"), {{"名称", QStringLiteral("10本")}}, false},
        {value("名称", "=", "ab"), {{"名称", QStringLiteral("AB")}}, false},
        {value("名称", "<", "abc"), {{"名称", QStringLiteral("ab")}}, true},
        // 部分一致: text only; an empty key finds nothing.
        {value("名称", "部分一致", "板"), {{"名称", QStringLiteral("合板張り")}}, true},
        {value("名称", "部分一致", "板"), {{"名称", QStringLiteral("床材")}}, false},
        {value("名称", "部分一致", ""), {{"名称", QStringLiteral("床材")}}, false},
        {value("数量", "部分一致", "7"), {{"数量", 3.0}}, true},
        // An empty key on 備考 under "=": the empty and the missing remark stay.
        {value("備考", "=", ""), {{"備考", QString()}}, true},
        {value("備考", "=", ""), {}, true},
        {value("備考", "=", ""), {{"備考", QStringLiteral("済")}}, false},
        // A field without a value is never dropped by a comparison.
        {value("単価", ">", "100"), {}, true},
        {value("単価", "<>", "100"), {{"単価", 100.0}}, false},
        {value("単価", "<=", "100"), {{"単価", 100.5}}, false},
        // An operator or field outside the tables lets the line through.
        {value("名称", "~", "x"), {{"名称", QStringLiteral("y")}}, true},
        {value("長", ">", "1"), {{"長", 0.0}}, true},   // 長 is a timber field
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Main003Jouken::Keep_Sekisan(c.c, recordOf(c.line)), c.kept)
            << c.c.Jouken_Koumoku.toStdString() << " " << c.c.Jouken_Enzan.toStdString() << " "
            << c.c.Jouken_Key.toStdString();
    }
}

TEST(Jouken, TheValueConditionOfTimberLines)
{
    struct Case {
        Conditions c;
        Fields line;
        bool kept;
    };
    const Case cases[] = {
        {value("長", "<", "10"), {{"長", 4.0}}, true},
        {value("長", "<", "10"), {{"長", 9.5}}, true},
        {value("長", "<", "10"), {{"長", 12.0}}, false},
        {value("丸太", "=", "anything"), {{"丸太", 1.0}}, true},
        {value("丸太", "=", "anything"), {{"丸太", 0.0}}, false},
        {value("丸太", "<>", ""), {{"丸太", 1.0}}, false},
        {value("丸太", "<>", ""), {{"丸太", 0.0}}, true},
        {value("丸太", ">", "5"), {{"丸太", 0.0}}, true},
        {value("丸太", "部分一致", "1"), {{"丸太", 0.0}}, true},
        {value("等級", "部分一致", "特"), {{"等級", QStringLiteral("特一等")}}, true},
        {value("規格・仕様", "=", "x"), {{"規格・仕様", QStringLiteral("y")}}, true},   // not a timber field
    };
    for (const Case& c : cases)
        EXPECT_EQ(Main003Jouken::Keep_Zaiseki(c.c, recordOf(c.line)), c.kept)
            << c.c.Jouken_Koumoku.toStdString() << " " << c.c.Jouken_Enzan.toStdString();
}

TEST(Jouken, ClassificationsAndLevels)
{
    Conditions bunrui;
    bunrui.Bunrui_FLG = {1, 1, 0, 0};   // 分類なし + 分類＿１
    const Fields none{{"分類_1", 0.0}, {"分類_2", 0.0}, {"分類_3", 0.0}};
    const Fields first{{"分類_1", 1.0}, {"分類_2", 0.0}, {"分類_3", 0.0}};
    const Fields second{{"分類_1", 0.0}, {"分類_2", 1.0}, {"分類_3", 0.0}};
    const Fields fiveIsNotSet{{"分類_1", 0.0}, {"分類_2", 5.0}, {"分類_3", 0.0}};
    const Fields missing{{"分類_1", 0.0}, {"分類_3", 0.0}};
    EXPECT_TRUE(Main003Jouken::Keep_Sekisan(bunrui, recordOf(none)));
    EXPECT_TRUE(Main003Jouken::Keep_Sekisan(bunrui, recordOf(first)));
    EXPECT_FALSE(Main003Jouken::Keep_Sekisan(bunrui, recordOf(second)));
    EXPECT_TRUE(Main003Jouken::Keep_Sekisan(bunrui, recordOf(fiveIsNotSet)));
    EXPECT_FALSE(Main003Jouken::Keep_Sekisan(bunrui, recordOf(missing)));

    // A group line (子 2), its grouped lines, an ordinary subtotal line (子 1)
    // and a plain line.
    const Fields groupLine{{"子", 2.0}, {"グループ", 0.0}};
    const Fields grouped{{"子", 0.0}, {"グループ", 1.0}};
    const Fields subtotalLine{{"子", 1.0}, {"グループ", 0.0}};
    const Fields plain{{"子", 0.0}, {"グループ", 0.0}};
    const Fields noKo{{"グループ", 1.0}};
    struct Case {
        int level;
        Fields line;
        bool kept;
    };
    const Case cases[] = {
        {2, groupLine, true}, {2, grouped, false}, {2, subtotalLine, false}, {2, plain, true}, {2, noKo, true},
        {1, groupLine, false}, {1, grouped, true}, {1, subtotalLine, false}, {1, plain, true}, {1, noKo, true},
        {0, subtotalLine, true},
    };
    for (const Case& c : cases) {
        Conditions k;
        k.Kaisou_Sele_FLG = c.level;
        EXPECT_EQ(Main003Jouken::Keep_Sekisan(k, recordOf(c.line)), c.kept) << c.level;
    }
    // All three must hold: a kept value, a chosen classification, the level.
    Conditions all = value("名称", "部分一致", "板");
    all.Bunrui_FLG = {0, 1, 0, 0};
    all.Kaisou_Sele_FLG = 1;
    Fields line{{"名称", QStringLiteral("合板")}, {"分類_1", 1.0}, {"分類_2", 0.0}, {"分類_3", 0.0}, {"子", 0.0}};
    EXPECT_TRUE(Main003Jouken::Keep_Sekisan(all, recordOf(line)));
    line["子"] = 1.0;
    EXPECT_FALSE(Main003Jouken::Keep_Sekisan(all, recordOf(line)));
    // Timber lines know only the value condition.
    Conditions timber;
    timber.Bunrui_FLG = {0, 0, 1, 0};
    timber.Kaisou_Sele_FLG = 1;
    EXPECT_TRUE(Main003Jouken::Keep_Zaiseki(timber, recordOf({{"子", 1.0}})));
}

} // namespace
