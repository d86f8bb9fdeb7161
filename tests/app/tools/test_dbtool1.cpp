// The maintenance commands on real database files: the renumbering and the
// compaction of the optimisation, a failure after each of its steps, the
// repair's deletions, backup and restore with the files they refuse.
#include "maintenance_db.h"

#include "DBSchema.h"
#include "DBTool1.h"
#include "DBTool1_Files.h"
#include "Hooks.h"

#include "dao/Dao.h"
#include "forms/EventGuard.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace Declare1;
using namespace maintest;
using ob::forms::Answer;

namespace {

class Optimise : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        sql(DB_Sekisan_Path, Known_Keys);
        File1::DB_Open_RTN();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
    }
    void TearDown() override
    {
        DBTool1Hooks::Step_Done = nullptr;
        MaintenanceTest::TearDown();
    }
    void Run_Optimisation()
    {
        prompter.answers = {Answer::OK, Answer::OK};
        DBTool1::DB_Saitekika_RTN();
        File1::DB_Close_RTN();
    }
    QString Q(const char* query) const { return Rows(DB_Sekisan_Path, QString::fromUtf8(query)); }
};

TEST_F(Optimise, KeysRunFromOneAndEveryReferenceFollows)
{
    Run_Optimisation();
    EXPECT_EQ(prompter.unexpected, 0);
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts()[0], "データベースの最適化を開始します。");
    EXPECT_EQ(prompter.texts()[1], "データベースの最適化を終了しました。\r\n存在しない顧客への参照 1 件を解除しました。");

    EXPECT_EQ(Q("SELECT 見積NO, 工事名称, 顧客NO1, 顧客NO2 FROM 積算1 ORDER BY 見積NO"),
              "1|三|1|3;2|七|2|0;3|十二|0|0");
    EXPECT_EQ(Q("SELECT ID, 見積NO, 階層パス, 名称 FROM 積算2 ORDER BY ID"), "1|2|0|基礎;2|2|0_1|型枠;3|2|0_1_2|木材;4|3|0|外構");
    EXPECT_EQ(Q("SELECT ID, 見積NO, 階層パス, 材種 FROM 材積1 ORDER BY ID"), "1|2|0_1_2_3|杉;2|2|0_1_2_3|檜");
    EXPECT_EQ(Q("SELECT 顧客NO, ソートNO, 会社名 FROM 顧客 ORDER BY 顧客NO"), "1|10|八社;2|20|九社;3|30|七社");

    // The tables have the program's layout again, nothing of the work is left,
    // and the counters go on after the new numbers.
    EXPECT_EQ(ob::dao::checkDatabase(DB_Sekisan_Path), "ok");
    EXPECT_EQ(Q("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                "LIKE 'sqlite_%' AND name NOT LIKE 'ob.%' ORDER BY name)"),
              "材積1,積算1,積算2,顧客");
    for (const DBSchema::Table& t : DBSchema::Sekisan_Tables()) {
        QStringList expected{t.Key};
        for (const auto& f : t.Fields)
            expected << f.name;
        EXPECT_EQ(Rows(DB_Sekisan_Path, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t.Name)),
                  expected.join(u';'));
    }
    EXPECT_FALSE(QFileInfo::exists(File("tempdb.mdb")));
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (工事名称) VALUES ('新');");
    EXPECT_EQ(Q("SELECT 見積NO FROM 積算1 WHERE 工事名称 = '新'"), "4");
}

TEST_F(Optimise, AnEmptyHeaderTableChangesNothingButTheFileIsCompacted)
{
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, "DELETE FROM 積算1;");
    const QString before = Dump(DB_Sekisan_Path);
    File1::DB_Open_RTN();
    Run_Optimisation();
    EXPECT_EQ(Dump(DB_Sekisan_Path), before);
    EXPECT_EQ(prompter.texts().value(1), "データベースの最適化を終了しました。");
}

// Lines and timber lines that have no place are removed and counted; a
// customer that is referred to nowhere needs nothing.
TEST_F(Optimise, LinesWithoutAPlaceAreRemovedAndCounted)
{
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path,
        "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層) VALUES (200, 5, '0', 1), (201, 7, '0_300', 2);"
        "INSERT INTO 材積1 (ID, 見積NO, 階層パス) VALUES (20, 7, '0_12_57_999'), (21, 12, '0_12');");
    File1::DB_Open_RTN();
    Run_Optimisation();
    EXPECT_EQ(prompter.texts().value(1), "データベースの最適化を終了しました。\r\n所属先のない明細 2 行を削除しました。"
                                         "\r\n所属先のない材積明細 2 行を削除しました。\r\n存在しない顧客への参照 1 件を解除しました。");
    EXPECT_EQ(Q("SELECT group_concat(ID) FROM 積算2"), "1,2,3,4");
    EXPECT_EQ(Q("SELECT group_concat(ID) FROM 材積1"), "1,2");
}

// Without any detail line the timber lines are left exactly as they are:
// neither renumbered nor removed as lines without a place.
TEST_F(Optimise, WithoutDetailLinesTheTimberLinesStayUnchanged)
{
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, "DELETE FROM 積算2;");
    const char* timber = "SELECT * FROM 材積1 ORDER BY ID";
    const QString before = Q(timber);
    ASSERT_EQ(Q("SELECT count(*) FROM 材積1"), "2");
    File1::DB_Open_RTN();
    Run_Optimisation();
    EXPECT_EQ(Q(timber), before);
    EXPECT_EQ(Q("SELECT 見積NO, 工事名称 FROM 積算1 ORDER BY 見積NO"), "1|三;2|七;3|十二");
    EXPECT_EQ(prompter.texts().value(1), "データベースの最適化を終了しました。\r\n存在しない顧客への参照 1 件を解除しました。");
}

// Timber lines hang under their line by its path alone: a line whose
// timber flag is off (0, empty or any other value) keeps its timber lines,
// renumbered under it as under a flagged one, rather than losing them.
TEST_F(Optimise, TimberLinesStayUnderALineWhoseTimberFlagIsOff)
{
    for (const char* flag : {"0", "NULL", "2"}) {
        SCOPED_TRACE(flag);
        File1::DB_Close_RTN();
        QFile::remove(DB_Sekisan_Path);
        QFile::remove(DB_Tanka_Path);
        makeDatabases();
        sql(DB_Sekisan_Path, QString::fromUtf8(Known_Keys) + "UPDATE 積算2 SET 材積_FLG = " + flag + " WHERE ID = 80;");
        File1::DB_Open_RTN();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        prompter.asked.clear();
        Run_Optimisation();
        EXPECT_EQ(prompter.texts().value(1), "データベースの最適化を終了しました。\r\n存在しない顧客への参照 1 件を解除しました。");
        EXPECT_EQ(Q("SELECT ID, 見積NO, 階層パス, 材種 FROM 材積1 ORDER BY ID"), "1|2|0_1_2_3|杉;2|2|0_1_2_3|檜");
    }
}

// A failure right after any step of the renumbering leaves the file as it was.
TEST_F(Optimise, AFailureAfterAnyStepLeavesTheDatabaseUnchanged)
{
    QStringList steps;
    DBTool1Hooks::Step_Done = [&](const QString& s) { steps << s; };
    Run_Optimisation();
    const QStringList expected{"Create_temp_s1", "Copy_temp_s1",     "Create_temp_s2",   "Create_temp_z1",
                               "Copy_temp_s2",   "Copy_temp_z1",     "Replace 材積1",    "Replace 積算2",
                               "Replace 積算1",  "Create_temp_k1",   "Copy_temp_k1",     "Renew_Kokyaku_No",
                               "Replace 顧客",   "旧顧客NO",         "Renumber_RTN",     "Compact 見積",
                               "Compact マスター"};
    ASSERT_EQ(steps, expected);

    for (const QString& failing : expected.mid(0, expected.indexOf("Renumber_RTN"))) {
        SCOPED_TRACE(failing.toStdString());
        TearDown();
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        SetUp();
        File1::DB_Close_RTN();
        const QString before = Dump(DB_Sekisan_Path);
        File1::DB_Open_RTN();
        DBTool1Hooks::Step_Done = [&](const QString& s) {
            if (s == failing)
                throw ob::dao::DaoError(3000, QStringLiteral("test"));
        };
        prompter.asked.clear();
        Run_Optimisation();
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_TRUE(prompter.texts()[1].startsWith("データベースに異常があります。Err = 3000"));
        EXPECT_TRUE(prompter.texts()[1].endsWith("最適化は行われませんでした。"));
        EXPECT_EQ(Dump(DB_Sekisan_Path), before);
        EXPECT_FALSE(QFileInfo::exists(File("tempdb.mdb")));
    }
}

TEST_F(Optimise, ALeftOverTemporaryFileIsRemovedFirst)
{
    QFile stale(File("tempdb.mdb"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left by a run that was stopped");
    stale.close();
    Run_Optimisation();
    EXPECT_EQ(prompter.texts().value(1).left(18), "データベースの最適化を終了しました。");
    EXPECT_FALSE(prompter.texts().value(1).contains("圧縮できませんでした"));
    EXPECT_FALSE(QFileInfo::exists(File("tempdb.mdb")));
    EXPECT_EQ(Q("SELECT group_concat(見積NO) FROM 積算1"), "1,2,3");
}

TEST_F(Optimise, CancelAtTheQuestionChangesNothing)
{
    File1::DB_Close_RTN();
    const QByteArray before = Bytes(DB_Sekisan_Path);
    File1::DB_Open_RTN();
    prompter.answers = {Answer::Cancel};
    DBTool1::DB_Saitekika_RTN();
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    File1::DB_Close_RTN();
    EXPECT_EQ(Bytes(DB_Sekisan_Path), before);
}

// ---- Hierarchy paths --------------------------------------------------------

TEST(PathAncestors, NamesEachAncestorOnce)
{
    struct Case {
        const char* path;
        std::optional<std::vector<int>> ancestors;
    };
    const Case cases[] = {
        {"0", std::vector<int>{}},
        {"0_12", std::vector<int>{12}},
        {"0_7_1234", std::vector<int>{7, 1234}},
        {"", std::nullopt},
        {"0_", std::nullopt},
        {"0__3", std::nullopt},
        {"0_5_5", std::nullopt},
        {"0_12a", std::nullopt},
        {"1_2", std::nullopt},
        {"00_1", std::nullopt},
        {"0_ 5", std::nullopt},
        {"0_0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBTool1::Path_Ancestors(QString::fromUtf8(c.path)), c.ancestors) << c.path;
}

// ---- Repair ----------------------------------------------------------------------

class Repair : public MaintenanceTest {
protected:
    void TearDown() override
    {
        Hooks::PProgress_Value = nullptr;
        Hooks::Database_Failure = nullptr;
        MaintenanceTest::TearDown();
    }
};

// Each broken line goes, with the lines below it; the sound ones stay.
TEST_F(Repair, DeletesEveryLineWithoutAPlace)
{
    sql(DB_Sekisan_Path,
        "INSERT INTO 積算1 (見積NO) VALUES (1), (2);"
        "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層) VALUES "
        "(5, 1, '0', 1), (6, 1, '0_5', 2),"        // sound
        "(7, 9, '0', 1),"                          // no header 9
        "(8, 1, NULL, 1),"                         // no path
        "(9, 1, '0_5_5', 3),"                      // an ancestor twice
        "(10, 1, '0__3', 3),"                      // an empty segment
        "(20, 2, '0_5', 2), (21, 2, '0_5_20', 3)," // another estimate's line, and its child
        "(30, 2, '0_31', 2), (31, 2, '0_30', 2);"  // each other's parents
    );
    File1::DB_Open_RTN();
    prompter.answers = {Answer::OK, Answer::OK, Answer::Cancel};
    DBTool1::DB_Shuufuku_RTN();
    ASSERT_EQ(prompter.texts().size(), 3);
    EXPECT_EQ(prompter.texts()[1], "データベースの修復を終了しました。\r\n所属先のない明細 8 行を削除しました。");
    EXPECT_EQ(prompter.texts()[2], "データベースの最適化を開始します。");
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    File1::DB_Close_RTN();
    EXPECT_EQ(Rows(DB_Sekisan_Path, "SELECT group_concat(ID) FROM 積算2"), "5,6");
}

TEST_F(Repair, TheBarStaysWithinItsRange)
{
    QString text;
    for (int h = 1; h <= 11; ++h)
        text += QStringLiteral("INSERT INTO 積算1 (見積NO) VALUES (%1);"
                               "INSERT INTO 積算2 (見積NO, 階層パス, 階層) VALUES (%1, '0', 1);")
                    .arg(h);
    sql(DB_Sekisan_Path, text + "INSERT INTO 積算2 (見積NO, 階層パス, 階層) VALUES (1, '0', 1), (1, '0', 1), (1, '0', 1);");
    std::vector<int> values;
    Hooks::PProgress_Value = [&](int v) { values.push_back(v); };
    File1::DB_Open_RTN();
    prompter.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
    DBTool1::DB_Shuufuku_RTN();
    ASSERT_FALSE(values.empty());
    EXPECT_LE(*std::max_element(values.begin(), values.end()), 100);
    EXPECT_GE(*std::min_element(values.begin(), values.end()), 0);
    EXPECT_EQ(values.back(), 100);
}

// A file that does not open cannot be repaired; its exit copy takes its place
// and the damaged file is kept beside it.
TEST_F(Repair, ADatabaseThatDoesNotOpenOffersTheExitCopy)
{
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (4, '控え');");
    ASSERT_TRUE(QFile::copy(DB_Sekisan_Path, BK_Sekisan_Path));
    const QByteArray damaged("not a database at all, but long enough to be looked at");
    {
        QFile f(DB_Sekisan_Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    prompter.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
    File1::DB_Open_RTN();   // fails: the program's own message, then no repair hook here
    ASSERT_EQ(DB_Sekisan_FLG, 0);
    prompter.asked.clear();
    DBTool1::DB_Shuufuku_RTN();
    // No question of a repair that cannot run: the copy is offered at once.
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts()[0].startsWith("OBSekisan10.mdb を開けないため、修復できません。"));
    EXPECT_TRUE(prompter.texts()[0].endsWith("このコピーから元に戻しますか？"));
    const QString kept = Kept("OBSekisan10_復元前");
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(prompter.texts()[1], "コピーが終了しました。\r\n開けなかったファイルは " + kept + " として残してあります。");
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    File1::DB_Close_RTN();
    EXPECT_EQ(Rows(DB_Sekisan_Path, "SELECT 見積NO, 工事名称 FROM 積算1"), "4|控え");
    EXPECT_EQ(Bytes(File(kept)), damaged);
}

// The opening reads a file's header and schema only: a file damaged further
// in opens, and the repair finds the damage before it changes anything and
// offers the exit copy in its place: a page of lines overwritten, or the
// lines' index disagreeing with their rows (reading through it would miss
// lines, and no read of the rows meets it).
TEST_F(Repair, DamageBeyondTheSchemaIsFoundAndTheExitCopyOffered)
{
    QString text = "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (4, '控え');";
    for (int i = 1; i <= 400; ++i)
        text += QStringLiteral("INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称) VALUES (4, '0', 1, %1, '明細%1の名称');").arg(i);
    sql(DB_Sekisan_Path, text);
    const QString lookup = QStringLiteral("積算2_") + QString::fromUtf16(DBSchema::Lookup_Index_Name);
    const QString definition = Rows(DB_Sekisan_Path, "SELECT sql FROM sqlite_master WHERE name = '" + lookup + "'");
    ASSERT_TRUE(definition.contains("ソートNO")) << definition.toStdString();
    const QByteArray sound = Bytes(DB_Sekisan_Path);
    ASSERT_GT(sound.size(), 8 * 4096);
    const QByteArray page(4096, '\x5a');
    struct Case {
        const char* damage;
        std::function<void()> make;
        std::function<void(const QString& kept)> still_damaged;
    };
    const Case cases[] = {
        {"the last lines' page overwritten",
         [&] {
             QByteArray damaged = sound;
             damaged.replace(damaged.size() - 4096, 4096, page);
             QFile f(DB_Sekisan_Path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(damaged);
         },
         // With what its opening stored in it.
         [&](const QString& kept) { EXPECT_EQ(Bytes(kept).mid(sound.size() - 4096, 4096), page); }},
        {"the lines' index described with its fields in another order",
         [&] {
             const QString reordered = "CREATE INDEX \"" + lookup + "\" ON \"積算2\" (\"ソートNO\", \"見積NO\", \"階層パス\", \"階層\")";
             ASSERT_NE(reordered, definition);
             sql(DB_Sekisan_Path, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '" + reordered + "' WHERE name = '" + lookup + "';");
         },
         [&](const QString& kept) { EXPECT_NE(ob::dao::checkDatabase(kept), "ok"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        QFile::remove(BK_Sekisan_Path);
        for (const QString& k : Kept_Copies("OBSekisan10_復元前"))
            QFile::remove(File(k));
        {
            QFile f(DB_Sekisan_Path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        ASSERT_TRUE(QFile::copy(DB_Sekisan_Path, BK_Sekisan_Path));
        c.make();
        File1::DB_Open_RTN();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        prompter.asked.clear();
        prompter.answers = {Answer::OK, Answer::OK, Answer::OK};
        DBTool1::DB_Shuufuku_RTN();
        EXPECT_EQ(prompter.unexpected, 0);
        ASSERT_EQ(prompter.texts().size(), 3);
        EXPECT_TRUE(prompter.texts()[1].startsWith("OBSekisan10.mdb は壊れているため、修復できません。"));
        const QString kept = Kept("OBSekisan10_復元前");
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(prompter.texts()[2], "コピーが終了しました。\r\n壊れていたファイルは " + kept + " として残してあります。");
        EXPECT_EQ(DB_Sekisan_FLG, 1);
        File1::DB_Close_RTN();
        EXPECT_EQ(Rows(DB_Sekisan_Path, "SELECT count(*) FROM 積算2"), "400");
        EXPECT_EQ(ob::dao::checkDatabase(DB_Sekisan_Path), "ok");
        // The damaged file is kept as it was.
        c.still_damaged(File(kept));
    }
}

// A file that opens but is of another layout is damaged, and what follows
// turns to that file alone: its exit copy is offered and put back, the
// damaged file kept; the other database is not touched, least of all
// repaired and renumbered.
TEST_F(Repair, AFileOfAnotherLayoutIsDamagedAndOnlyItsExitCopyIsOffered)
{
    // Two lines the repair would delete, to show that it does not run.
    sql(DB_Sekisan_Path, QString::fromUtf8(Known_Keys)
                             + "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層) VALUES (200, 99, '0', 1), (201, 7, '0_555', 2);");
    sql(DB_Tanka_Path, "INSERT INTO インデックス (TBL名称, 種類, ソート) VALUES ('基本', 1, 1);");
    struct Case {
        const char* file;
        const char* damage;
    };
    const Case cases[] = {
        {"OBTanka10.mdb", "DROP TABLE インデックス; CREATE TABLE 別 (ID INTEGER PRIMARY KEY, 名称 TEXT); INSERT INTO 別 VALUES (1, '基本');"},
        {"OBTanka10.mdb", "ALTER TABLE インデックス DROP COLUMN 種類;"},
        {"OBSekisan10.mdb", "DROP TABLE 顧客;"},
        {"OBSekisan10.mdb", "ALTER TABLE 積算2 DROP COLUMN 名称;"},
    };
    DBTool1::Register_Routines();
    Hooks::Database_Failure = Frame::Database_Failure_RTN;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.damage);
        const bool tanka = QString::fromUtf8(c.file) == "OBTanka10.mdb";
        const QString live = File(QString::fromUtf8(c.file));
        const QString other = tanka ? DB_Sekisan_Path : DB_Tanka_Path;
        const QString copy = tanka ? BK_Tanka_Path : BK_Sekisan_Path;
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(live, copy));
        const QString good = Dump(live);
        sql(live, QString::fromUtf8(c.damage));
        const QByteArray damaged = Bytes(live);
        const QString untouched = Dump(other);
        prompter.asked.clear();
        prompter.answers = {Answer::OK, Answer::OK, Answer::OK};
        File1::DB_Open_RTN();
        const QString name = QString::fromUtf8(c.file);
        const QString kept = Kept(QFileInfo(live).completeBaseName() + "_復元前");
        EXPECT_EQ(prompter.texts(),
                  (QStringList{"データベースに異常があります。（" + name + "）\r\n終了時のコピーがあります：\r\n" + copy
                                   + "\r\nこのコピーから元に戻しますか？",
                               "コピーが終了しました。\r\n開けなかったファイルは " + kept + " として残してあります。"}));
        EXPECT_EQ(DB_Sekisan_FLG, 1);
        EXPECT_EQ(DB_Tanka_FLG, 1);
        File1::DB_Close_RTN();
        EXPECT_EQ(Dump(live), good);
        EXPECT_EQ(Bytes(File(kept)), damaged);
        EXPECT_EQ(Dump(other), untouched);
        QFile::remove(File(kept));
    }
}

// The repair from the menu while the master database does not open offers
// the master's exit copy and leaves the estimate data as it is.
TEST_F(Repair, WhileTheMasterDoesNotOpenTheRepairOffersItsCopy)
{
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO) VALUES (1); INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層) VALUES (5, 9, '0', 1);");
    ASSERT_TRUE(QFile::copy(DB_Tanka_Path, BK_Tanka_Path));
    sql(DB_Tanka_Path, "DROP TABLE インデックス;");
    prompter.answers = {Answer::OK};
    File1::DB_Open_RTN();   // no failure routine bound: the message only
    ASSERT_EQ(DB_Sekisan_FLG, 1);
    ASSERT_EQ(DB_Tanka_FLG, 0);
    const QString estimate = Dump(DB_Sekisan_Path);
    prompter.asked.clear();
    prompter.answers = {Answer::OK, Answer::OK, Answer::OK};
    DBTool1::DB_Shuufuku_RTN();
    // No question of a repair that cannot run: the copy is offered at once.
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts()[0], "OBTanka10.mdb を開けないため、修復できません。\r\n終了時のコピーがあります：\r\n" + BK_Tanka_Path
                                       + "\r\nこのコピーから元に戻しますか？");
    // The file put aside held no table with a row: nothing of it is kept.
    EXPECT_EQ(prompter.texts()[1], "コピーが終了しました。\r\n開けなかったファイルは空だったため、コピーは残していません。");
    EXPECT_TRUE(Kept_Copies("OBTanka10_復元前").isEmpty());
    EXPECT_EQ(DB_Tanka_FLG, 1);
    File1::DB_Close_RTN();
    EXPECT_EQ(Rows(DB_Sekisan_Path, "SELECT group_concat(ID) FROM 積算2"), "5");
    EXPECT_EQ(Dump(DB_Sekisan_Path), estimate);
    EXPECT_EQ(Rows(DB_Tanka_Path, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'インデックス'"), "1");
}

// ---- Copies left unfinished --------------------------------------------------------

// A copy killed before its rename leaves "<target>.obtmp-XXXXXX": the next
// copy to that target and the next start remove it, unless a copy that
// still runs holds it; files of other names stay.
TEST_F(Repair, UnfinishedCopiesAreRemovedAndNothingElse)
{
    auto write = [&](const QString& name) {
        QFile f(File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    };
    const QStringList stale{"SBackUp1.mit.obtmp-a1B2c3", "BKSekisan10.mdb.obtmp-zzzzzz", "temprs.mdb.obtmp-000000"};
    const QStringList others{"SBackUp1.mit.backup", "SBackUp1.mit.obtmp-12345", "SBackUp1.mit.obtmp-1234567",
                             "obtmp-abcdef", "メモ.txt"};
    for (const QString& n : stale + others + QStringList{"held.mit.obtmp-HELD00"})
        write(n);
    // A copy that is still being written holds its temporary.
    const int fd = ::open(QFile::encodeName(File("held.mit.obtmp-HELD00")).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);

    // The next copy to one target removes only that target's.
    ASSERT_EQ(FrameDb::Copy_DB_File(DB_Sekisan_Path, File("SBackUp1.mit")), 0);
    EXPECT_FALSE(QFileInfo::exists(File(stale[0])));
    EXPECT_TRUE(QFileInfo::exists(File(stale[1])));

    EXPECT_EQ(FrameDb::Remove_Stale_Copies(Data_Path), 2);
    for (const QString& n : stale)
        EXPECT_FALSE(QFileInfo::exists(File(n))) << n.toStdString();
    for (const QString& n : others + QStringList{"held.mit.obtmp-HELD00"})
        EXPECT_TRUE(QFileInfo::exists(File(n))) << n.toStdString();
    ::close(fd);
    EXPECT_EQ(FrameDb::Remove_Stale_Copies(Data_Path), 1);
    EXPECT_EQ(Bytes(File("SBackUp1.mit")), Bytes(DB_Sekisan_Path));
}

// ---- Backup and restore -------------------------------------------------------------

class BackupRestore : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        sql(DB_Sekisan_Path, Known_Keys);
        File1::DB_Open_RTN();
    }
    void Back_Up(DBTool1::Kind kind, const QString& chosen)
    {
        prompter.files.push_back(chosen);
        prompter.answers.push_back(Answer::OK);
        kind == DBTool1::Kind::Sekisan ? DBTool1::BackUp_Sekisan_RTN() : DBTool1::BackUp_Tanka_RTN();
    }
    void Restore(DBTool1::Kind kind, const QString& chosen, std::deque<Answer> answers)
    {
        prompter.files.push_back(chosen);
        prompter.answers = std::move(answers);
        kind == DBTool1::Kind::Sekisan ? DBTool1::ReStore_Sekisan_RTN() : DBTool1::ReStore_Tanka_RTN();
    }
    QByteArray Closed_Bytes(const QString& path)
    {
        File1::DB_Close_RTN();
        const QByteArray b = Bytes(path);
        File1::DB_Open_RTN();
        return b;
    }
};

TEST_F(BackupRestore, RoundTripBringsTheOldDataBack)
{
    const QByteArray live = Closed_Bytes(DB_Sekisan_Path);
    Back_Up(DBTool1::Kind::Sekisan, File("X"));
    EXPECT_EQ(prompter.texts(), QStringList{"バックアップが終了しました。"});
    EXPECT_EQ(prompter.fileRequests.at(0).fileName, File("SBackUp1.mit"));
    EXPECT_EQ(prompter.fileRequests.at(0).title, "バックアップの作成");
    EXPECT_EQ(Bytes(File("X.mit")), live);
    EXPECT_EQ(DB_Sekisan_FLG, 1);

    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, "UPDATE 積算1 SET 工事名称 = '変更' WHERE 見積NO = 3;");
    const QByteArray changed = Bytes(DB_Sekisan_Path);
    File1::DB_Open_RTN();
    prompter.asked.clear();
    Restore(DBTool1::Kind::Sekisan, File("X.mit"), {Answer::OK, Answer::OK});
    const QString kept = Kept("OBSekisan10_復元前");
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(prompter.texts(), (QStringList{"現在、使用しているデータは上書き消去されます。",
                                             "コピーが終了しました。\r\nコピー前のデータは " + kept + " として残してあります。"}));
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    EXPECT_EQ(Closed_Bytes(DB_Sekisan_Path), live);
    EXPECT_EQ(Bytes(File(kept)), changed);
    EXPECT_FALSE(QFileInfo::exists(File("temprs.mdb")));
}

TEST_F(BackupRestore, TheExtensionIsAddedOnlyToANameWithoutADot)
{
    struct Case {
        DBTool1::Kind kind;
        const char* chosen;
        const char* written;
    };
    for (const Case c : {Case{DBTool1::Kind::Sekisan, "A", "A.mit"}, Case{DBTool1::Kind::Tanka, "B", "B.mst"},
                         Case{DBTool1::Kind::Sekisan, "C.bak", "C.bak"}, Case{DBTool1::Kind::Tanka, "D.x.y", "D.x.y"}}) {
        SCOPED_TRACE(c.chosen);
        Back_Up(c.kind, File(QString::fromUtf8(c.chosen)));
        EXPECT_TRUE(QFileInfo::exists(File(QString::fromUtf8(c.written))));
    }
    EXPECT_FALSE(QFileInfo::exists(File("A")));
}

TEST_F(BackupRestore, AnExistingBackupIsReplacedOnlyAfterAsking)
{
    QFile old(File("X.mit"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older backup");
    old.close();
    prompter.files.push_back(File("X"));
    prompter.answers = {Answer::Cancel};
    DBTool1::BackUp_Sekisan_RTN();
    EXPECT_EQ(prompter.texts(), QStringList{"X.mit は既に存在します。\r\n上書きしますか？"});
    EXPECT_EQ(prompter.asked.at(0).defaultButton, ob::forms::DefaultButton::Second);
    EXPECT_EQ(Bytes(File("X.mit")), "older backup");
    EXPECT_EQ(DB_Sekisan_FLG, 1);
}

TEST_F(BackupRestore, TheProgramsOwnFilesAreNoBackupTarget)
{
    ASSERT_TRUE(QFile::copy(DB_Sekisan_Path, BK_Sekisan_Path));
    for (const QString& target : {DB_Sekisan_Path, DB_Tanka_Path, BK_Sekisan_Path}) {
        const QByteArray before = Bytes(target);
        prompter.asked.clear();
        Back_Up(DBTool1::Kind::Sekisan, target);
        EXPECT_EQ(prompter.texts(), QStringList{"使用中のデータベースファイルにはバックアップできません。"});
        EXPECT_EQ(Bytes(target), before);
    }
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    EXPECT_EQ(DB_Tanka_FLG, 1);
}

TEST_F(BackupRestore, CancelledDialogOrWarningChangesNothing)
{
    const QByteArray live = Closed_Bytes(DB_Sekisan_Path);
    prompter.files.push_back(std::nullopt);
    DBTool1::BackUp_Sekisan_RTN();
    prompter.files.push_back(std::nullopt);
    DBTool1::ReStore_Sekisan_RTN();
    EXPECT_TRUE(prompter.texts().isEmpty());
    Back_Up(DBTool1::Kind::Sekisan, File("X.mit"));
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, "DELETE FROM 積算2;");
    const QByteArray changed = Bytes(DB_Sekisan_Path);
    File1::DB_Open_RTN();
    prompter.asked.clear();
    Restore(DBTool1::Kind::Sekisan, File("X.mit"), {Answer::Cancel});
    EXPECT_EQ(prompter.texts(), QStringList{"現在、使用しているデータは上書き消去されます。"});
    EXPECT_EQ(Closed_Bytes(DB_Sekisan_Path), changed);
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    EXPECT_FALSE(QFileInfo::exists(File("temprs.mdb")));
    (void)live;
}

// A file that is not a database of that kind is refused before the warning:
// the live file stays byte for byte and the databases open again.
TEST_F(BackupRestore, FilesThatAreNoDatabaseOfTheKindAreRefused)
{
    Back_Up(DBTool1::Kind::Sekisan, File("good.mit"));
    Back_Up(DBTool1::Kind::Tanka, File("good.mst"));
    const QByteArray db = Bytes(File("good.mit"));
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(File(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("text.mit", QByteArray("見積NO,工事名称\r\n1,新築\r\n").repeated(100));
    write("cut.mit", db.left(db.size() / 2));
    QByteArray garbled = db;
    for (qsizetype i = 2048; i < garbled.size(); i += 97)
        garbled[i] = char(garbled[i] ^ 0x5a);
    write("garbled.mit", garbled);

    struct Case {
        DBTool1::Kind kind;
        const char* file;
        const char* refusal;
    };
    const Case cases[] = {
        {DBTool1::Kind::Sekisan, "text.mit", "選択されたファイルは見積データのファイルではありません。"},
        {DBTool1::Kind::Sekisan, "cut.mit", "選択されたファイルは壊れています。"},
        {DBTool1::Kind::Sekisan, "garbled.mit", "選択されたファイルは壊れています。"},
        {DBTool1::Kind::Sekisan, "good.mst", "選択されたファイルは見積データのファイルではありません。"},
        {DBTool1::Kind::Tanka, "good.mit", "選択されたファイルはマスターデータのファイルではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString live = c.kind == DBTool1::Kind::Sekisan ? DB_Sekisan_Path : DB_Tanka_Path;
        const QByteArray before = Closed_Bytes(live);
        prompter.asked.clear();
        Restore(c.kind, File(QString::fromUtf8(c.file)), {Answer::OK});
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.refusal) + "\r\nコピーは行われませんでした。"});
        EXPECT_EQ(prompter.unexpected, 0);
        EXPECT_EQ(DB_Sekisan_FLG, 1);
        EXPECT_EQ(DB_Tanka_FLG, 1);
        EXPECT_EQ(Closed_Bytes(live), before);
        EXPECT_FALSE(QFileInfo::exists(File("temprs.mdb")));
    }
}

TEST_F(BackupRestore, AMasterRestoreBringsItsIndexBack)
{
    Back_Up(DBTool1::Kind::Tanka, File("m"));
    File1::DB_Close_RTN();
    sql(DB_Tanka_Path, "INSERT INTO インデックス (TBL名称, 種類, ソート) VALUES ('追加', 1, 1);");
    File1::DB_Open_RTN();
    ASSERT_EQ(FrameDb::Index_Names(), QStringList{"追加"});
    Restore(DBTool1::Kind::Tanka, File("m.mst"), {Answer::OK, Answer::OK});
    EXPECT_EQ(FrameDb::Index_Names(), QStringList());
    EXPECT_FALSE(Kept("OBTanka10_復元前").isEmpty());
}

} // namespace

namespace {

// While a maintenance command runs, a database that fails to reopen is
// reported but no repair is started inside it, and no second command runs.
TEST_F(Repair, NothingStartsInsideARunningCommand)
{
    int repairs = 0;
    Hooks::Database_Failure = [&](const QString&) { ++repairs; };
    {
        QFile f(DB_Sekisan_Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    prompter.answers = {Answer::OK, Answer::OK};
    {
        ob::forms::ScopedFlag<int> running(DBTool1_FLG);
        File1::DB_Open_RTN();
        EXPECT_EQ(repairs, 0);
        DBTool1::DB_Shuufuku_RTN();
        DBTool1::BackUp_Sekisan_RTN();
    }
    EXPECT_EQ(prompter.texts(), QStringList{"データベースに異常があります。（OBSekisan10.mdb）"});
    File1::DB_Open_RTN();
    EXPECT_EQ(repairs, 1);
}

} // namespace
