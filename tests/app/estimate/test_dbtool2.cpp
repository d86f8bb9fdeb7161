// Copy as new: header, lines over three levels and timber lines copied with
// their paths naming the new IDs; one transaction, nothing left on failure.
#include "DBTool2.h"
#include "Declare1.h"
#include "MyMSG1.h"
#include "estimate_db.h"
#include "forms/Prompter.h"
#include "runtime/text.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <tuple>

using namespace estimate_db;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;
using ob::rt::Money;

namespace {


// Checks the copy by running it on a small real database file and reading the rows back. Template
// builds that database once through Fill; SetUp copies it into the test's own folder, opens it and
// reloads the old IDs by name, so changes made by one CopyTest case cannot reach the next. The
// tests then set Mitumori_No, run the copy directly or through the dialog, and compare old and new
// rows by name, since the IDs differ. Messages are caught by the scripted prompter, so their
// number and text can be checked too. The path rewriting is also tested alone, without a database.
struct Line {
    QString path;
    int level, sort, child, timber;
    QString name;
    qint64 amount, cost;
};

class CopyTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Database db;
    ScriptedPrompter prompter;
    // Keys of the two estimates: A is the one copied, B a second one whose lines must stay out of
    // the copy.
    int A = 0, B = 0;
    std::map<QString, qint32> oldId;   // line name -> old ID

    // The fixture is built once and copied for every test.
    static QString Template()
    {
        // Static, so the folder and its finished database last across the tests of one run.
        static QTemporaryDir keep;
        static bool made = false;
        if (!made) {
            made = true;
            Set_Paths(keep.path());
            Make_Databases();
            File1::DB_Open_RTN();
            // A separate fixture object used only for its Fill. Its SetUp is not run, which would
            // call Template again.
            CopyTest t;
            t.db = Declare1::DB_Sekisan;
            t.db.beginTrans();
            t.Fill();
            t.db.commitTrans();
            // Closes the databases before the caller copies their files; SetUp then opens the
            // copies in the test's own folder.
            File1::DB_Close_RTN();
        }
        return keep.path();
    }

    void SetUp() override
    {
        // Fixes the date the new header receives: 2026 is year 8 of the Reiwa era, so the header
        // test expects 08/12/16.
        ob::rt::setTodayForTesting(QDate(2026, 12, 16));
        ASSERT_TRUE(Copy_Databases(Template(), dir.path()));
        Set_Paths(dir.path());
        File1::DB_Open_RTN();
        ASSERT_EQ(Declare1::DB_Sekisan_FLG, 1);
        db = Declare1::DB_Sekisan;
        Recordset rs = db.openRecordset("積算2");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            oldId[rs["名称"].toText()] = rs["ID"].toLong();
        // Fill set the keys on Template's own object, so they are given again here. They follow
        // from its insert order into an empty table: A first, then B. The failure test's trigger
        // also relies on A being 1.
        A = 1;
        B = 2;
        Declare1::Mitumori_No = A;
    }

    void TearDown() override { File1::DB_Close_RTN(); }

    // Makes the fixture a concrete class, so that Template can create one itself; the TEST_F
    // classes override it.
    void TestBody() override {}

    // Parents must be added before their children, because a child's path is built from the ID
    // that Add_Line has just stored in oldId. A name not yet added would read as 0 and give a
    // wrong path without an error.
    void Fill()
    {
        const qint32 k = Add(db, "顧客", {{"会社名", "山田工務店"}});
        A = Add(db, "積算1", {{"工事NO", 7}, {"担当者", "佐藤"}, {"顧客NO1", k}, {"工事名称", "山田邸改修"},
                              {"見積作成日", "05/04/01"}, {"有効期限日", "05/05/01"},
                              {"見積金額", QVariant::fromValue(Money::fromScaled(12345670000))},
                              {"原価金額", QVariant::fromValue(Money::fromScaled(9000000000))}, {"原価・定価", 1}});
        B = Add(db, "積算1", {{"工事名称", "別件"}});
        // Line 1 of A first, ten lines of B, then the rest of A: A holds the
        // old IDs 1 and 12, so replacing 1 must never touch 12.
        Add_Line(A, {"0", 1, 1, 1, 0, "基礎工事", 0, 0});
        for (int i = 0; i < 10; ++i)
            Add_Line(B, {"0", 1, i + 1, 0, 0, "B" + QString::number(i), 10000, 5000});
        const QString p1 = "0_" + QString::number(oldId["基礎工事"]);
        Add_Line(A, {p1, 2, 1, 1, 0, "型枠", 0, 0});
        // B's ten lines took IDs 2 to 11, so 型枠 is 12 and this path is 0_1_12. 木材 then gets 13,
        // and its timber rows below hang under 0_1_12_13.
        const QString p2 = p1 + "_" + QString::number(oldId["型枠"]);
        Add_Line(A, {p2, 3, 1, 1, 1, "木材", 500000, 300000});
        Add_Line(A, {p2, 3, 2, 0, 0, "釘", 20000, 10000});
        Add_Line(A, {"0", 1, 2, 0, 0, "諸経費", 30000, 0});
        const QString pt = p2 + "_" + QString::number(oldId["木材"]);
        // Two timber rows with sort numbers 1 and 2; their amounts, 250000 each, add up to the
        // 500000 of 木材. The failure test relies on the row numbered 2.
        for (int i = 0; i < 2; ++i)
            Add(db, "材積1", {{"見積NO", A}, {"階層パス", pt}, {"階層", 4}, {"ソートNO", i + 1}, {"子", 0},
                              {"材種", i ? "杉" : "桧"}, {"材積", 0.5 + i}, {"金額", qlonglong(250000)}});
    }

    void Add_Line(int no, const Line& l)
    {
        oldId[l.name] = Add(db, "積算2", {{"見積NO", no}, {"階層パス", l.path}, {"階層", l.level}, {"ソートNO", l.sort},
                                          {"子", l.child}, {"材積_FLG", l.timber}, {"名称", l.name},
                                          {"金額", qlonglong(l.amount)}, {"原価金額", qlonglong(l.cost)}});
    }

    // 名称 -> (ID, 階層パス) of the lines of an estimate.
    std::map<QString, std::pair<qint32, QString>> Lines(int no, const QString& table = "積算2",
                                                         const QString& nameField = "名称")
    {
        // Keyed by name, so two lines of one estimate with the same name would fall together and
        // the size checks would come out short.
        std::map<QString, std::pair<qint32, QString>> m;
        Recordset rs = db.openRecordset(table);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (rs["見積NO"].toLong() == no)
                m[rs[nameField].toText()] = {rs["ID"].toLong(), rs["階層パス"].toText()};
        return m;
    }

    Money Sum(int no, const QString& table, const QString& field)
    {
        Money s;
        Recordset rs = db.openRecordset(table);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (rs["見積NO"].toLong() == no)
                s += rs[field].money();
        return s;
    }

    // The number of tables is counted along with the rows, so a work table left behind shows up as
    // a difference.
    std::tuple<int, int, int, int> Counts()
    {
        auto all = [&](const QString& t) { return db.openRecordset(t).recordCount(); };
        return {all("積算1"), all("積算2"), all("材積1"), int(db.tableDefNames().size())};
    }
};

TEST_F(CopyTest, NewEstimateHasEveryLineUnderItsNewAncestors)
{
    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    const int N = DBTool2::New_Mitumori_No;
    EXPECT_GT(N, B);
    // The copy must leave the old estimate selected; the test of two copies relies on this to copy
    // A again.
    EXPECT_EQ(Declare1::Mitumori_No, A);
    EXPECT_TRUE(prompter.asked.empty());

    auto lines = Lines(N);
    // Checked before the look-ups by name, as operator[] would quietly add an empty entry for a
    // missing line.
    ASSERT_EQ(lines.size(), 5u);
    const QString k = QString::number(lines["基礎工事"].first), f = QString::number(lines["型枠"].first),
                  w = QString::number(lines["木材"].first);
    EXPECT_EQ(lines["基礎工事"].second, "0");
    EXPECT_EQ(lines["諸経費"].second, "0");
    EXPECT_EQ(lines["型枠"].second, "0_" + k);
    EXPECT_EQ(lines["木材"].second, "0_" + k + "_" + f);
    EXPECT_EQ(lines["釘"].second, "0_" + k + "_" + f);
    auto timber = Lines(N, "材積1", "材種");
    ASSERT_EQ(timber.size(), 2u);
    for (const auto& [name, t] : timber)
        EXPECT_EQ(t.second, "0_" + k + "_" + f + "_" + w) << name.toStdString();

    // The old estimate is untouched.
    EXPECT_EQ(Lines(A)["木材"].second, "0_1_12");

    for (const char* field : {"金額", "原価金額"})
        EXPECT_EQ(Sum(N, "積算2", field), Sum(A, "積算2", field)) << field;
    EXPECT_EQ(Sum(N, "材積1", "金額"), Sum(A, "材積1", "金額"));
    EXPECT_FALSE(db.hasTable("Temp_S2"));
    EXPECT_FALSE(db.hasTable("Temp_Z1"));
}

TEST_F(CopyTest, PathsNamingLinesCopiedLaterOrNotCopiedAreRewrittenAsTheOthers)
{
    // Lines are copied levels first: these name lines copied after them,
    // a line of the other estimate, and no line at all.
    const QString w = QString::number(oldId["木材"]), f = QString::number(oldId["型枠"]),
                  b = QString::number(oldId["B0"]);
    const struct {
        const char* name;
        QString path;
        int level;
    } odd[] = {
        {"先行", "0_" + w, 1},                 // names a level-3 line
        {"同階層", "0_" + f + "_" + w, 2},     // names a later line of its own level
        {"他見積", "0_" + b, 2},               // a line of B: not copied, kept
        {"混在", "0_" + b + "_" + w, 1},       // kept and rewritten parts
        {"欠番", "0_9999", 1},                 // no such line
    };
    // Added to this test's database only: five more lines, so the copy must hold ten.
    for (const auto& o : odd)
        Add_Line(A, {o.path, o.level, 9, 0, 0, o.name, 0, 0});
    // A timber line naming a detail line copied after the first detail lines.
    Add(db, "材積1", {{"見積NO", A}, {"階層パス", "0_" + w + "_" + b}, {"階層", 4}, {"ソートNO", 3}, {"子", 0},
                      {"材種", "松"}, {"材積", 1.0}, {"金額", qlonglong(1000)}});

    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    const int N = DBTool2::New_Mitumori_No;
    auto lines = Lines(N);
    ASSERT_EQ(lines.size(), 10u);
    const QString nw = QString::number(lines["木材"].first), nf = QString::number(lines["型枠"].first);
    const std::map<QString, QString> expected = {
        {"先行", "0_" + nw},
        {"同階層", "0_" + nf + "_" + nw},
        {"他見積", "0_" + b},
        {"混在", "0_" + b + "_" + nw},
        {"欠番", "0_9999"},
    };
    for (const auto& [name, path] : expected)
        EXPECT_EQ(lines[name].second, path) << name.toStdString();
    EXPECT_EQ(Lines(N, "材積1", "材種")["松"].second, "0_" + nw + "_" + b);
    // The old estimate keeps its paths.
    EXPECT_EQ(Lines(A)["先行"].second, "0_" + w);
}

TEST_F(CopyTest, HeaderKeepsTextsAndTotalsButNoCustomerOrDates)
{
    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    Recordset h = db.openRecordset("積算1");
    h.findFirst("見積NO", DBTool2::New_Mitumori_No);
    ASSERT_FALSE(h.noMatch());
    EXPECT_EQ(h["工事名称"].toText(), "山田邸改修");
    EXPECT_EQ(h["担当者"].toText(), "佐藤");
    EXPECT_EQ(h["見積金額"].money(), Money::fromScaled(12345670000));
    EXPECT_EQ(h["原価・定価"].toLong(), 1);
    EXPECT_EQ(h["仕入原価"].toLong(), 0);
    // Fill gave 工事NO and 顧客NO1 values other than zero, so these two show that the copy clears
    // them; 顧客NO2 and 顧客NO3 were never filled.
    for (const char* f : {"工事NO", "顧客NO1", "顧客NO2", "顧客NO3"})
        EXPECT_EQ(h[f].toLong(), 0) << f;
    EXPECT_EQ(h["見積作成日"].toText(), "08/12/16");
    EXPECT_EQ(h["有効期限日"].toText(), "00/00/00");
    EXPECT_EQ(h["引渡日"].toText(), "00/00/00");
}

TEST_F(CopyTest, TwoCopiesAreSeparateEstimates)
{
    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    const int first = DBTool2::New_Mitumori_No;
    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    EXPECT_NE(DBTool2::New_Mitumori_No, first);
    EXPECT_EQ(Count(db, "積算2", first), 5);
    EXPECT_EQ(Count(db, "積算2", DBTool2::New_Mitumori_No), 5);
}

TEST_F(CopyTest, EstimateWithoutLinesCopiesTheHeaderOnly)
{
    Declare1::Mitumori_No = B;
    // Only B's lines are deleted. A's lines and timber stay in the tables, so a count of zero also
    // shows that none of them were taken into the copy.
    Recordset rs = db.openRecordset("積算2");
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        if (rs["見積NO"].toLong() == B)
            rs.deleteRecord();
    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    EXPECT_EQ(Count(db, "積算2", DBTool2::New_Mitumori_No), 0);
    EXPECT_EQ(Count(db, "材積1", DBTool2::New_Mitumori_No), 0);
}

TEST_F(CopyTest, MissingEstimateIsRefusedAndNothingWritten)
{
    // 0 stands for no selection, and 99 is a key no estimate has. Both must give the one message
    // and leave the selection at 0.
    for (int no : {0, 99}) {
        const auto before = Counts();
        Declare1::Mitumori_No = no;
        prompter.asked.clear();
        EXPECT_FALSE(DBTool2::Copy_Mitumori_RTN());
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "選択が無効です。");
        EXPECT_EQ(prompter.asked[0].title, "注　意");
        EXPECT_EQ(Declare1::Mitumori_No, 0);
        EXPECT_EQ(Counts(), before);
    }
}

TEST_F(CopyTest, FailureHalfWayLeavesTheDatabaseAsItWas)
{
    // The second timber line of the copy cannot be stored.
    const auto before = Counts();
    const auto oldLines = Lines(A);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.filePath("OBSekisan10.mdb").toUtf8(), &raw), SQLITE_OK);
    // The trigger spares rows of estimate 1 and stops the new estimate's timber row with sort
    // number 2. RAISE(ABORT) undoes only the failing insert and leaves the transaction's earlier
    // ones, so the equal counts below depend on the copy rolling back its own work.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER fail_copy BEFORE INSERT ON 材積1 WHEN NEW.見積NO <> 1 AND NEW.ソートNO = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'disk I/O'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    EXPECT_FALSE(DBTool2::Copy_Mitumori_RTN());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith("データベースに異常があります。Err = "));
    EXPECT_TRUE(prompter.asked[0].text.contains("コピー新規は行われませんでした。"));
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(Lines(A), oldLines);
    EXPECT_EQ(DBTool2::New_Mitumori_No, 0);
    // The database goes on working.
    Add(db, "積算1", {{"工事名称", "後"}});
}

TEST_F(CopyTest, WorkTablesOfAnInterruptedCopyAreRemoved)
{
    // The leftover table has only an ID column, so the copy must replace it rather than use it as
    // it stands.
    db.execute("Create Table [Temp_S2]  ([ID] COUNTER )");
    ASSERT_TRUE(DBTool2::Copy_Mitumori_RTN());
    EXPECT_FALSE(db.hasTable("Temp_S2"));
}

TEST(RewritePath, AncestorsAreReplacedByPlace)
{
    // The entries 5 to 7 and 7 to 8 form a chain: replacing one after the other over the whole
    // text would turn 0_5_7 into 0_8_8 instead of 0_7_8. Likewise, 1 and 12 catch a replacement
    // that matches part of a number.
    const DBTool2::Id_Map map = {{1, 30}, {12, 31}, {5, 7}, {7, 8}};
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"0", "0"},
        {"0_1", "0_30"},
        {"0_1_12", "0_30_31"},
        {"0_12_1", "0_31_30"},
        {"0_5_7", "0_7_8"},   // each component once, never replaced again
        {"0_ 1", "0_30"},
        {"0_2", "0_2"},       // no entry: unchanged
        {"0_1x", "0_1x"},
        {"1_1", "1_30"},      // the root stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBTool2::Rewrite_Path(c.from, map), QString(c.to)) << c.from;
}

TEST_F(CopyTest, DialogCopiesThenReportsAndCloses)
{
    MyMSG1 dlg;
    dlg.Load();
    EXPECT_EQ(dlg.Label1->text(), "コピー新規");
    EXPECT_EQ(dlg.Label2->text(), "処理を開始します");
    dlg.Copy_FLG = 1;
    EXPECT_FALSE(dlg.Unload());   // refused while the copy runs
    dlg.Copy_FLG = 0;

    // The answer has to be queued before the click, because the closing message is asked within
    // it.
    prompter.answers.push_back(Answer::OK);
    dlg.Command1_Click(0);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "選択画面を再表示します。。");
    EXPECT_EQ(prompter.asked[0].title, "終了");
    // The dialog has closed itself by now, but the object lives to the end of the test, so its
    // label can still be read.
    EXPECT_EQ(dlg.Label1->text(), "処 理 終 了");
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_EQ(Count(db, "積算2", DBTool2::New_Mitumori_No), 5);
}

TEST_F(CopyTest, DialogCancelCopiesNothing)
{
    const auto before = Counts();
    MyMSG1 dlg;
    dlg.Load();
    // Button 1 cancels, where button 0 starts the copy; it must close the dialog without a
    // question and without writing.
    dlg.Command1_Click(1);
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_EQ(Counts(), before);
    EXPECT_TRUE(prompter.asked.empty());
}

} // namespace
