/*
 * Runs the database routines of File1, with the parts of File2 and Modu1 they work with, on real
 * SQLite files in a scratch folder. Before a test body starts, both databases have been made from
 * the schema and the estimate database holds the rows of Lines. The test opens them through File1,
 * acts, and looks at the program's shared recordsets and flags as well as at the file itself
 * through separate SQLite connections. Questions to the user are answered from the prompter's
 * scripted answers and recorded there. The program's state is global, so Mitumori_No, KaisouPath
 * and Kaisou have to be set before the query that depends on them is opened.
 */
#include "db_fixture.h"

#include "File2.h"
#include "Hooks.h"
#include "Modu1Tree.h"

#include "forms/KeyedTree.h"

#include "../../support/main_window_fake.h"
#include "../../support/ordinary_user.h"

#include <QFile>
#include <QProcess>

using namespace Declare1;
using ob::forms::Answer;

namespace {

// Estimate 1 in three levels (and a fourth for one timber list):
//   0: 123 (sort 1, below), 12 (sort 2, below), 5 (sort 3, grouped below)
//   0_12: 20 (below), 21 (timber list)      0_12_20: 30
//   0_123: 40 (below)                        0_123_40: 41 (timber list)
//   0_5: 50 (group)
// Timber lines: 1, 2 under 21 (0_12_21, level 3); 3 under 41 (0_123_40_41, level 4).
// Estimate 2: line 60; timber line 4.
const char* const Lines =
    "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 金額, 原価金額, 利益, 仕入原価金額, 最終利益) VALUES "
    "(12, 1, '0', 1, 2, 1, 0, 0, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(123, 1, '0', 1, 1, 1, 0, 0, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(5, 1, '0', 1, 3, 2, 0, 0, 100000000, 80000000, 20000000, 70000000, 30000000),"
    "(20, 1, '0_12', 2, 1, 1, 0, 0, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(21, 1, '0_12', 2, 2, 1, 1, 0, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(30, 1, '0_12_20', 3, 1, 0, 0, 0, 12345000, 10000000, 2345000, 9000000, 3345000),"
    "(40, 1, '0_123', 2, 1, 1, 0, 0, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(41, 1, '0_123_40', 3, 1, 1, 1, 0, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(50, 1, '0_5', 2, 1, 0, 0, 1, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(60, 2, '0', 1, 1, 0, 0, 0, 10000, 10000, 0, 10000, 0);"
    "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, グループ, 金額, 原価金額, 利益, 仕入原価金額, 最終利益) VALUES "
    "(1, 1, '0_12_21', 3, 1, 0, 2000000, 1500000, 500000, 1400000, 600000),"
    "(2, 1, '0_12_21', 3, 2, 0, 1000000, 1000000, 0, 900000, 100000),"
    "(3, 1, '0_123_40_41', 4, 1, 1, 99990000, 99990000, 99990000, 99990000, 99990000),"
    "(4, 2, '0', 1, 1, 0, 10000, 10000, 0, 10000, 0);";

class File1Test : public DbFixture {
protected:
    void SetUp() override
    {
        // The base SetUp sets the paths and table names, so it has to run before anything is
        // written; the rows go in last because they need the tables.
        DbFixture::SetUp();
        makeDatabases();
        sql(DB_Sekisan_Path, QString::fromUtf8(Lines));
    }

    // Mitumori_No is set before the two queries open, since they pick the lines of that estimate.
    // A failed ASSERT_EQ leaves this helper only, and the calling test carries on.
    void openEstimate(int no)
    {
        File1::DB_Open_RTN();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
    }

    // Gives the IDs in the recordset's own order, so that one comparison checks both the selection
    // and the sorting. The count is tested first to keep moveFirst off an empty recordset, which
    // gives an empty string. The recordset is left behind its last row.
    static QString walk(ob::dao::Recordset& rs)
    {
        QStringList out;
        if (rs.recordCount() > 0)
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                out << QString::number(rs[QStringLiteral("ID")].toLong());
        return out.join(u',');
    }
};

TEST_F(File1Test, TemplateToolWritesTheSchemaAndKeepsLiveData)
{
    // A subfolder of its own, so that the files the tool writes stay apart from the databases
    // SetUp has already made in dir.
    const QString folder = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    auto run = [&] {
        return QProcess::execute(QStringLiteral(OB_BIN_DIR "/ob_template_db"), {folder});
    };
    // The tool is a separate program and takes the folder as its only argument; exit code 0 means
    // it succeeded.
    ASSERT_EQ(run(), 0);
    auto est = ob::dao::Database::open(folder + QStringLiteral("/OBSIni.mdb"));
    EXPECT_EQ(est.tableDefNames(), (QStringList{"積算1", "積算2", "材積1", "顧客"}));
    EXPECT_TRUE(est.queryDefNames().isEmpty());
    // Column lists as the estimate database keeps them: name, type, size.
    auto describe = [&](ob::dao::Database& db, const QString& table) {
        QStringList out;
        for (const auto& f : db.tableDef(table).fields()) {
            QString t;
            switch (f.type) {
            // A Long that counts by itself is shown as COUNTER, so the lists below tell key
            // columns from ordinary Long ones.
            case ob::dao::FieldType::Long: t = f.autoIncrement ? "COUNTER" : "Long"; break;
            case ob::dao::FieldType::Integer: t = "Integer"; break;
            case ob::dao::FieldType::Currency: t = "Money"; break;
            case ob::dao::FieldType::Double: t = "Double"; break;
            case ob::dao::FieldType::Text: t = QStringLiteral("Text(%1)").arg(f.size); break;
            case ob::dao::FieldType::Memo: t = "Memo"; break;
            }
            const bool text = f.type == ob::dao::FieldType::Text || f.type == ob::dao::FieldType::Memo;
            // Number columns must default to 0. The counter is left out because the database gives
            // it its value.
            if (!text && !f.autoIncrement) {
                EXPECT_EQ(f.defaultValue, "0") << f.name.toStdString();
            }
            if (text) {
                EXPECT_TRUE(f.defaultValue.isEmpty()) << f.name.toStdString();
                // 階層パス is the one text column that must refuse an empty string: a line on the top
                // level has the path '0', not an empty one.
                EXPECT_EQ(f.allowZeroLength, f.name != "階層パス") << f.name.toStdString();
            }
            out << f.name + ":" + t;
        }
        return out.join(u' ');
    };
    // The fields are joined in table order, so a column that moves fails here just like one that
    // changes its type or size.
    EXPECT_EQ(describe(est, "積算1"),
              "見積NO:COUNTER 工事NO:Long 担当者:Text(60) 顧客NO1:Long 顧客NO2:Long 顧客NO3:Long 工事名称:Text(100) "
              "現場地番:Text(200) 工事概要:Text(100) 支払条件:Text(80) 見積作成日:Text(8) 有効期限日:Text(8) "
              "工事契約日:Text(8) 工事開始予定日:Text(8) 工事完了予定日:Text(8) 工事開始日:Text(8) 工事完了日:Text(8) "
              "引渡日:Text(8) 総工費:Money 見積金額:Money 原価金額:Money 仕入原価金額:Money 備考:Text(200) "
              "原価・定価:Integer 仕入原価:Integer");
    EXPECT_EQ(describe(est, "積算2"),
              "ID:COUNTER 見積NO:Long 階層パス:Memo 階層:Long ソートNO:Long 子:Long 材積_FLG:Long 名称:Text(100) "
              "規格・仕様:Text(100) 単位:Text(10) 数量:Double 原価:Money 原価金額:Money 利益率:Double 単価:Money "
              "売単価:Money 金額:Money 利益:Money 仕入原価:Money 仕入原価金額:Money 最終利益率:Double 最終利益:Money "
              "備考:Text(100) グループ:Long 分類_1:Long 分類_2:Long 分類_3:Long");
    EXPECT_EQ(describe(est, "材積1"),
              "ID:COUNTER 見積NO:Long 階層パス:Memo 階層:Long ソートNO:Long 子:Long 材種:Text(100) 丸太:Long 長:Double "
              "厚:Double 幅:Double 材積:Double 等級:Text(30) 数量:Double 材積合計:Double 原価:Money 原価金額:Money "
              "利益率:Double 単価:Money 売単価:Money 金額:Money 利益:Money 仕入原価:Money 仕入原価金額:Money "
              "最終利益率:Double 最終利益:Money 備考:Text(100) グループ:Long");
    EXPECT_EQ(describe(est, "顧客"),
              "顧客NO:COUNTER ソートNO:Long 会社名ﾌﾘｶﾞﾅ:Text(160) 会社名:Text(80) 顧客名ﾌﾘｶﾞﾅ:Text(160) "
              "顧客名:Text(80) 〒番号:Text(10) 住所:Text(120) 電話:Text(20) FAX:Text(20) 備考:Text(200)");
    // A template has the tables but no rows, whatever table is looked at.
    for (const QString& t : est.tableDefNames())
        EXPECT_EQ(est.openRecordset(t).recordCount(), 0);
    est.close();
    auto mast = ob::dao::Database::open(folder + QStringLiteral("/OBTIni.mdb"));
    EXPECT_EQ(mast.tableDefNames(), QStringList{"インデックス"});
    EXPECT_EQ(describe(mast, "インデックス"), "ID:COUNTER TBL名称:Text(50) 種類:Long ソート:Long 原価_FLG:Long 仕入原価_FLG:Long");
    mast.close();

    // The live copies: made when missing, never replaced.
    sql(folder + QStringLiteral("/OBSekisan10.mdb"), "INSERT INTO 顧客 (会社名) VALUES ('残す')");
    // The second run meets a live database with one customer in it. That row has to survive,
    // giving 1, while the template OBSIni.mdb still has none, giving 0.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(count(folder + QStringLiteral("/OBSekisan10.mdb"), "SELECT count(*) FROM 顧客"), 1);
    EXPECT_EQ(count(folder + QStringLiteral("/OBSIni.mdb"), "SELECT count(*) FROM 顧客"), 0);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/OBTanka10.mdb")));
}

TEST_F(File1Test, MissingOrDamagedDatabase)
{
    QFile::remove(DB_Sekisan_Path);
    File1::DB_Open_RTN();
    EXPECT_EQ(prompter.texts(), QStringList{"データベースファイルが存在しません。"});
    EXPECT_EQ(prompter.asked.at(0).title, "注　意");
    // SQLite by default creates a file that is not there when asked to open it, so this makes sure
    // that a missing database is reported and not replaced by an empty one.
    EXPECT_FALSE(QFile::exists(DB_Sekisan_Path));
    EXPECT_EQ(DB_Sekisan_FLG, 0);
    EXPECT_EQ(DB_Tanka_FLG, 0);
    // Start-up goes on: the query and close routines do nothing harmful.
    File1::Open_qdMitumori2_1();
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 0);
    // Closed twice on purpose: closing with nothing open must do no harm, and TearDown closes once
    // more after every test.
    File1::DB_Close_RTN();
    File1::DB_Close_RTN();

    // 8192 bytes in a fixed pattern beginning 7, 138, 13, which is not the header of a SQLite
    // file. Being computed, it can be compared byte for byte at the end.
    QByteArray junk(8192, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131 + 7) % 256);
    QFile f(DB_Sekisan_Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(junk);
    f.close();
    // Without the main window's failure routine the opening tells it
    // itself; with it, the routine tells it (with what can be done) in one box.
    prompter.asked.clear();
    File1::DB_Open_RTN();
    EXPECT_EQ(prompter.texts(), QStringList{"データベースに異常があります。（OBSekisan10.mdb）"});
    File1::DB_Close_RTN();
    QStringList told;
    Hooks::Database_Failure = [&](const QString& text) { told << text; };
    prompter.asked.clear();
    File1::DB_Open_RTN();
    // The hook is global and holds a reference to the local list told, so it has to be taken off
    // before the test ends.
    Hooks::Database_Failure = nullptr;
    EXPECT_EQ(prompter.texts(), QStringList{});
    EXPECT_EQ(told, QStringList{"データベースに異常があります。（OBSekisan10.mdb）"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Neither attempt to open the damaged file may write to it; its content is still there for a
    // repair.
    EXPECT_EQ(f.readAll(), junk);
}

// A data folder on a read-only medium, or without write permission, holds
// intact databases: the user is told so plainly, nothing is offered for
// repair and nothing stays open for writing.
TEST_F(File1Test, ReadOnlyDataFolderIsNotMistakenForDamage)
{
    // Mode 0755: everyone may read and enter the folder, but only its owner may write, so another
    // user finds the databases readable and the folder closed to changes.
    const auto folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                        | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), folder));
    // The conditions are gathered into one bool that Run hands back. An empty result means that
    // there was no ordinary user to run as, and the test is skipped instead of failed.
    const auto answered = ordinary_user::Run([&] {
        int repairs = 0;
        Hooks::Database_Failure = [&](const QString&) { ++repairs; };
        prompter.asked.clear();
        // Two answers are ready although one message is expected. A second question would be
        // recorded and make the comparison of texts() fail, rather than run out of answers.
        prompter.answers = {Answer::OK, Answer::OK};
        File1::DB_Open_RTN();
        Hooks::Database_Failure = nullptr;
        // A read-only folder must give its own message and must not call the failure routine,
        // which is why repairs has to stay 0. Both flags and both databases are checked, so that
        // nothing remains half open.
        return prompter.texts() == QStringList{File1::Read_Only_Message(QStringLiteral("OBSekisan10.mdb"))}
               && prompter.asked.at(0).title == QStringLiteral("注　意") && repairs == 0 && DB_Sekisan_FLG == 0
               && DB_Tanka_FLG == 0 && !DB_Sekisan.isOpen() && !DB_Tanka.isOpen();
    });
    // Permissions are widened again before the result is looked at, so that this also happens when
    // the test is skipped.
    QFile::setPermissions(dir.path(), folder | QFile::WriteGroup | QFile::WriteOther);
    if (!answered)
        GTEST_SKIP() << "no ordinary user to check permissions with";
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(File1::Read_Only_Message(QStringLiteral("OBTanka10.mdb")).startsWith(QStringLiteral("OBTanka10.mdb に書き込みできません。")));
}

// Only the master database read-only: the estimate database, opened first,
// is closed again, so that no half of the data is in use.
TEST_F(File1Test, ReadOnlyMasterDatabaseClosesTheEstimateDatabaseToo)
{
    // Mode 0666 for the estimate file, and with the execute bits 0777 for the folder. Only the
    // master file, at 0444, is then left to stop the opening.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                     | QFile::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), all | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(DB_Sekisan_Path, all));
    ASSERT_TRUE(QFile::setPermissions(DB_Tanka_Path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const auto answered = ordinary_user::Run([&] {
        prompter.asked.clear();
        prompter.answers = {Answer::OK};
        File1::DB_Open_RTN();
        // The one message names the master file, and the estimate database has to be closed with
        // its flag back at 0 although it could be opened without trouble.
        return prompter.texts() == QStringList{File1::Read_Only_Message(QStringLiteral("OBTanka10.mdb"))}
               && DB_Sekisan_FLG == 0 && DB_Tanka_FLG == 0 && !DB_Sekisan.isOpen();
    });
    QFile::setPermissions(DB_Tanka_Path, QFile::ReadOwner | QFile::WriteOwner);
    if (!answered)
        GTEST_SKIP() << "no ordinary user to check permissions with";
    EXPECT_TRUE(*answered);
}

TEST_F(File1Test, QueriesOfTheOpenEstimate)
{
    // Queries left in the file by an earlier run, with other texts.
    {
        auto db = ob::dao::Database::open(DB_Sekisan_Path);
        db.createQueryDef("Main001", "SELECT * FROM 顧客");
        db.createQueryDef("qdMitumori2_1", "SELECT * FROM 積算2");
        db.createQueryDef("qdMitumori2_2", "SELECT * FROM 積算2");
    }
    openEstimate(1);
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 1);
    EXPECT_EQ(walk(RS_qdMitumori2_1), "123,12,5,20,40,50,21,30,41");  // 階層, ソートNO
    EXPECT_EQ(walk(RS_qdZaiseki1_1), "1,2,3");

    // The node query reads the path and the level when it is opened, so both are set first and the
    // query is opened again for each node.
    KaisouPath = "0";
    Kaisou = 1;
    File1::Open_qdMitumori2_2();
    EXPECT_EQ(RS_qdMitumori2_2_FLG, 1);
    EXPECT_EQ(walk(RS_qdMitumori2_2), "123,12,5");
    KaisouPath = "0_12";
    Kaisou = 2;
    File1::Open_qdMitumori2_2();
    // Only lines whose path is exactly '0_12' belong here: not 30, which lies deeper under
    // '0_12_20', and not 40, whose path '0_123' merely begins with the same characters.
    EXPECT_EQ(walk(RS_qdMitumori2_2), "20,21");
    KaisouPath = "0_12_21";
    Kaisou = 3;
    File2::Open_qdZaiseki1_2();
    EXPECT_EQ(walk(RS_qdZaiseki1_2), "1,2");

    // Opening again closes the first recordset.
    ob::dao::Recordset first = RS_qdMitumori2_1;
    Mitumori_No = 2;
    File1::Open_qdMitumori2_1();
    // The copy in first refers to the same recordset as the global did, so it shows that the old
    // one was really closed and not just replaced.
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 1);
    EXPECT_EQ(walk(RS_qdMitumori2_1), "60");
    Mitumori_No = 7;  // no lines: empty, still open
    File1::Open_qdMitumori2_1();
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 1);
    EXPECT_EQ(RS_qdMitumori2_1.recordCount(), 0);

    // Closing the all-lines query closes the node query first.
    File1::Close_qdMitumori2_1();
    EXPECT_EQ(RS_qdMitumori2_2_FLG, 0);
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 0);
    // This time the node query is asked for while the all-lines query is closed; closing
    // afterwards must still leave both flags at 0.
    File1::Open_qdMitumori2_2();
    File1::Close_qdMitumori2_1();
    EXPECT_EQ(RS_qdMitumori2_2_FLG, 0);
    EXPECT_EQ(RS_qdMitumori2_1_FLG, 0);

    // The list query lists every header with its first customer, or none.
    sql(DB_Sekisan_Path, "INSERT INTO 顧客 (顧客NO, 会社名) VALUES (7, '山田工務店');"
                         "INSERT INTO 積算1 (見積NO, 顧客NO1, 工事名称) VALUES (1, 7, 'A'), (2, 0, 'B');");
    // Estimate 1 refers to customer 7 and shows that name. Estimate 2 has customer number 0, which
    // no customer carries, so its row must stay in the list with 会社名 null instead of dropping out.
    ob::dao::Recordset list = QD_Main001.openRecordset("見積NO");
    ASSERT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list["会社名"].toText(), "山田工務店");
    list.moveNext();
    EXPECT_TRUE(list["会社名"].isNull());
    EXPECT_EQ(list["工事名称"].toText(), "B");
    EXPECT_TRUE(prompter.asked.empty());
}

// Letting go of the open estimate closes every recordset the program keeps
// on the estimate database, and only those: the database stays open and
// the estimate opens again on it.
TEST_F(File1Test, ClosingTheEstimateRecordsetsKeepsTheDatabaseOpen)
{
    openEstimate(1);
    KaisouPath = "0";
    Kaisou = 1;
    File1::Open_qdMitumori2_2();
    File1::Open_Sekisan1_TBL();
    File1::Open_Sekisan2_TBL();
    File1::Open_Zaiseki1_TBL();
    File1::Open_Kokyaku_TBL();
    // The copies are taken before closing, so that each recordset can be asked afterwards and not
    // just its flag.
    const std::vector<ob::dao::Recordset> held{RS_qdMitumori2_1, RS_qdMitumori2_2, RS_qdZaiseki1_1, RS_Sekisan1,
                                               RS_Sekisan2,      RS_Zaiseki1,      RS_Kokyaku};
    File1::Close_Estimate_Recordsets();
    for (const ob::dao::Recordset& rs : held)
        EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(RS_qdMitumori2_1_FLG + RS_qdMitumori2_2_FLG + RS_qdZaiseki1_1_FLG + RS_Sekisan1_FLG + RS_Sekisan2_FLG
                  + RS_Zaiseki1_FLG + RS_Kokyaku_FLG,
              0);
    EXPECT_EQ(DB_Sekisan_FLG, 1);
    ASSERT_TRUE(DB_Sekisan.isOpen());
    // RS_Index is on the master database, so letting go of the estimate must leave it open.
    EXPECT_TRUE(RS_Index.isOpen());
    File1::Open_qdMitumori2_1();
    EXPECT_EQ(walk(RS_qdMitumori2_1), "123,12,5,20,40,50,21,30,41");
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(File1Test, DeletingALineTakesExactlyItsSubtree)
{
    openEstimate(1);
    ob::forms::KeyedTree tree;
    // The program keeps a bare pointer to this local tree, so it is set back to null at the end of
    // the test, before the tree is gone.
    Modu1::TreeView1 = &tree;
    ob::testsupport::Main_Window_Fake mainWindow;
    mainWindow.windowFlags["Main001"] = 1;
    Modu1::Set_Tree_RTN();
    EXPECT_TRUE(Modu1::Tree_Node_Keys.contains("s0_12"));
    KaisouPath = "0";
    Kaisou = 1;
    File1::Open_qdMitumori2_2();

    prompter.answers = {Answer::Cancel};
    int Deleted = 0;
    File1::Delete_Sekisan2_RTN(12, Deleted);
    EXPECT_EQ(Deleted, 0);
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算2"), "5,12,20,21,30,40,41,50,60,123");

    // A leaf goes without a question.
    File1::Delete_Sekisan2_RTN(30, Deleted);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(prompter.asked.size(), 1u);

    prompter.answers = {Answer::OK};
    // The assignment yields Deleted itself, so the call gets the variable by reference, freshly
    // set to 0.
    File1::Delete_Sekisan2_RTN(12, Deleted = 0);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(prompter.texts(), (QStringList{"下位のﾚｺｰﾄﾞも削除されます。", "下位のﾚｺｰﾄﾞも削除されます。"}));
    EXPECT_EQ(prompter.asked.at(1).title, "注　意");
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算2"), "5,40,41,50,60,123");  // 0_123... stays
    EXPECT_EQ(ids(DB_Sekisan_Path, "材積1"), "3,4");
    // The tree is built anew without the line.
    EXPECT_FALSE(Modu1::Tree_Node_Keys.contains("s0_12"));
    EXPECT_TRUE(Modu1::Tree_Node_Keys.contains("s0_123"));
    EXPECT_EQ(walk(RS_qdMitumori2_2), "123,5");  // the node recordset no longer holds it

    // A grouped lower level (子 2) goes with its line as well.
    prompter.answers = {Answer::OK};
    Deleted = 0;
    File1::Delete_Sekisan2_RTN(5, Deleted);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算2"), "40,41,60,123");

    // The last timber line of the estimate goes with its line; an unknown
    // line changes nothing.
    prompter.answers = {Answer::OK};
    File1::Delete_Sekisan2_RTN(41, Deleted = 0);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(ids(DB_Sekisan_Path, "材積1"), "4");
    File1::Delete_Sekisan2_RTN(999, Deleted = 0);
    EXPECT_EQ(Deleted, 0);
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算2"), "40,60,123");
    Modu1::TreeView1 = nullptr;
}

TEST_F(File1Test, TimberLineResetsItsParentOnlyWhenTheLastGoes)
{
    openEstimate(1);
    auto flags = [&] {
        // Packs both columns into one number: 子 1 and 材積_FLG 1 give 11, and 0 means that both are
        // cleared.
        return count(DB_Sekisan_Path, "SELECT 子 * 10 + 材積_FLG FROM 積算2 WHERE ID = 21");
    };
    int Deleted = 0;
    File2::Delete_Zaiseki1_RTN(1, Deleted);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(flags(), 11);
    File2::Delete_Zaiseki1_RTN(2, Deleted = 0);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(flags(), 0);
    EXPECT_EQ(ids(DB_Sekisan_Path, "材積1"), "3,4");
    File2::Delete_Zaiseki1_RTN(3, Deleted = 0);  // level 4 under 41
    EXPECT_EQ(count(DB_Sekisan_Path, "SELECT 子 * 10 + 材積_FLG FROM 積算2 WHERE ID = 41"), 0);
    File2::Delete_Zaiseki1_RTN(99, Deleted = 0);
    EXPECT_EQ(Deleted, 0);
}

TEST_F(File1Test, DeletingACustomerClearsItsReferences)
{
    sql(DB_Sekisan_Path, "INSERT INTO 顧客 (顧客NO, ソートNO, 会社名) VALUES (7, 1, 'A'), (8, 2, 'B');"
                         "INSERT INTO 積算1 (見積NO, 顧客NO1, 顧客NO2, 顧客NO3) VALUES (1, 8, 7, 0), (2, 7, 8, 7), (3, 8, 8, 8);");
    File1::DB_Open_RTN();
    File1::Open_Kokyaku_TBL();
    int Deleted = 0;
    File1::Delete_Kokyaku_RTN(7, Deleted);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(ids(DB_Sekisan_Path, "顧客", "顧客NO"), "8");
    sqlite3* raw = nullptr;
    sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &raw);
    sqlite3_stmt* st = nullptr;
    // Joins the three customer numbers of each header into one text. Deleting customer 7 turns
    // 8,7,0 into 800 and 7,8,7 into 080, while 8,8,8 stays 888: each of the three columns is
    // cleared by itself, and other customers are kept.
    sqlite3_prepare_v2(raw, "SELECT group_concat(顧客NO1 || 顧客NO2 || 顧客NO3, ',') FROM (SELECT * FROM 積算1 ORDER BY 見積NO)",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "800,080,888");
    sqlite3_finalize(st);
    sqlite3_close(raw);
    // An unknown customer number must leave Deleted at 0.
    File1::Delete_Kokyaku_RTN(99, Deleted = 0);
    EXPECT_EQ(Deleted, 0);
}

// The header recordset of one estimate holds that header alone, among
// others, and a header added through it is stored beside them.
TEST_F(File1Test, HeaderOfOneEstimateAmongOthers)
{
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '一'), (2, '二'), (7, '七')");
    File1::DB_Open_RTN();
    struct Case {
        int no;
        int rows;
        const char* name;
    };
    // Number 5 has no header. Its recordset must still open with the flag at 1, hold no rows, and
    // let the search report 0.
    for (const Case& c : {Case{2, 1, "二"}, Case{7, 1, "七"}, Case{5, 0, ""}}) {
        File1::Open_Sekisan1_Header(c.no);
        ASSERT_EQ(RS_Sekisan1_FLG, 1);
        ASSERT_EQ(RS_Sekisan1.recordCount(), c.rows) << c.no;
        int found = 0;
        File1::Find_Sekisan1_No(c.no, found);
        EXPECT_EQ(found, c.rows) << c.no;
        if (c.rows) {
            EXPECT_EQ(RS_Sekisan1[QStringLiteral("工事名称")].toText(), QString::fromUtf8(c.name));
        }
    }
    // The recordset holds header 2 alone, so counting on from its own rows would give 3. The
    // highest number in the file is 7, and the new header must get 8.
    File1::Open_Sekisan1_Header(2);
    RS_Sekisan1.addNew();
    // Read before update(), so the number has to be there as soon as addNew has run.
    const int added = RS_Sekisan1[QStringLiteral("見積NO")].toLong();
    RS_Sekisan1[QStringLiteral("工事名称")].setValue(QStringLiteral("八"));
    RS_Sekisan1.update();
    File1::Close_Sekisan1_TBL();
    EXPECT_EQ(added, 8) << "the next number after every header of the file";
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算1", "見積NO"), "1,2,7,8");
    EXPECT_EQ(RS_Sekisan1_FLG, 0);
}

TEST_F(File1Test, DeletingEstimatesShowsSteadyProgress)
{
    QString rows;
    for (int no = 1; no <= 9; ++no)
        rows += QStringLiteral("(%1),").arg(no);
    // Takes off the comma after the last value, which SQL would not accept.
    rows.chop(1);
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO) VALUES " + rows + ";"
                         "INSERT INTO 顧客 (顧客NO) VALUES (1);");
    File1::DB_Open_RTN();
    std::vector<int> values;
    QStringList shown;
    Hooks::PProgress_Show = [&](const QString& c, const QString& m) { shown << c << m; };
    Hooks::PProgress_Value = [&](int v) { values.push_back(v); };
    Hooks::PProgress_Unload = [&] { shown << "unload"; };
    // The first call is cancelled, the second confirmed.
    prompter.answers = {Answer::Cancel, Answer::OK};
    // Rows 1 to 8, both included, stand for estimates 1 and 3 to 9. Estimate 2 is left out, so row
    // numbers and estimate numbers differ and mixing them up would show.
    const std::vector<int> list = {0, 1, 3, 4, 5, 6, 7, 8, 9};  // list row -> 見積NO
    auto rowNo = [&](int r) { return list.at(size_t(r)); };
    File1::Delete_Mitumori_RTN(1, 8, rowNo);
    ASSERT_FALSE(prompter.asked.empty());
    EXPECT_EQ(prompter.asked.back().text, QStringLiteral("選択されたデータを削除します。\r\n（見積 8 件）"))
        << "the question says how many estimates go";
    // After Cancel no progress is reported and no header has gone.
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算1", "見積NO"), "1,2,3,4,5,6,7,8,9");
    File1::Delete_Mitumori_RTN(1, 8, rowNo);
    // After the k-th of 8 estimates the bar shows 100 * k / 8 rounded down: 12 for the first, 37
    // for the third, 100 for the eighth. One more 100 closes the run.
    EXPECT_EQ(values, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100, 100}));
    EXPECT_EQ(shown, (QStringList{"削除", "しばらくお待ち下さい。", "unload"}));
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算1", "見積NO"), "2");
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算2"), "60");  // estimate 2 was not selected
    EXPECT_EQ(ids(DB_Sekisan_Path, "材積1"), "4");
    // Customers are shared between estimates, so deleting estimates leaves them alone.
    EXPECT_EQ(ids(DB_Sekisan_Path, "顧客", "顧客NO"), "1");
    EXPECT_EQ(RS_Sekisan1_FLG + RS_Sekisan2_FLG + RS_Zaiseki1_FLG, 0);

    // Far more estimates than steps: the bar still climbs.
    values.clear();
    QString many;
    for (int no = 100; no < 350; ++no)
        many += QStringLiteral("(%1),").arg(no);
    many.chop(1);
    // The program lets go of the file before the new rows are put in through another connection,
    // and opens it again afterwards.
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO) VALUES " + many);
    File1::DB_Open_RTN();
    prompter.answers = {Answer::OK};
    File1::Delete_Mitumori_RTN(0, 249, [](int r) { return 100 + r; });
    // 250 estimates and the closing 100 make 251 values. The first is 100 * 1 / 250, rounded down
    // to 0, and the 125th, at index 124, is exactly 50.
    ASSERT_EQ(values.size(), 251u);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[124], 50);
    EXPECT_EQ(values[249], 100);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    // A failure in the middle takes the progress window away and keeps the
    // estimate at hand whole.
    shown.clear();
    File1::DB_Close_RTN();
    sql(DB_Sekisan_Path, "INSERT INTO 積算1 (見積NO) VALUES (500), (501);"
                         "INSERT INTO 積算2 (ID, 見積NO, 階層パス) VALUES (900, 501, '0');");
    File1::DB_Open_RTN();
    prompter.answers = {Answer::OK};
    EXPECT_THROW(File1::Delete_Mitumori_RTN(0, 1, [](int r) -> int {
                     // The number of row 1 is asked for after estimate 500 has been deleted, so a
                     // trigger made at this point stops only the header of 501.
                     if (r == 1) {
                         // The lines of 501 go, then its header fails to go.
                         sql(DB_Sekisan_Path, "CREATE TRIGGER keep BEFORE DELETE ON 積算1 BEGIN "
                                              "SELECT RAISE(ABORT, 'kept'); END;");
                     }
                     return 500 + r;
                 }),
                 ob::dao::DaoError);
    EXPECT_EQ(shown.back(), "unload");
    EXPECT_EQ(RS_Sekisan1_FLG + RS_Sekisan2_FLG + RS_Zaiseki1_FLG, 0);
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算1", "見積NO"), "2,501");
    EXPECT_EQ(ids(DB_Sekisan_Path, "積算2"), "60,900");
    // The hooks refer to local variables of this test and must not outlive them.
    Hooks::PProgress_Show = nullptr;
    Hooks::PProgress_Value = nullptr;
    Hooks::PProgress_Unload = nullptr;
}

TEST_F(File1Test, MastersAreFoundByBoundNames)
{
    sql(DB_Tanka_Path, "INSERT INTO インデックス (ID, TBL名称, 種類, ソート) VALUES (1, '外部足場', 1, 1), (2, 'O''型', 1, 2);"
                       "CREATE TABLE \"外部足場\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, ソート LONG INTEGER DEFAULT 0);"
                       "INSERT INTO \"外部足場\" (ID, ソート) VALUES (1, 2), (2, 1);");
    File1::DB_Open_RTN();
    int Found = 0;
    // The quote is part of the stored name and has to be compared as it stands. The next name
    // contains SQL words and must likewise be looked up as a name, which does not exist.
    File1::Find_Index_TBL("O'型", Found);
    EXPECT_EQ(Found, 1);
    EXPECT_EQ(RS_Index["ID"].toLong(), 2);
    File1::Find_Index_TBL("外部足場' OR '1'='1", Found);
    EXPECT_EQ(Found, 0);
    File1::Find_Index_TBL("無い", Found);
    EXPECT_EQ(Found, 0);

    Mast_TBL = "外部足場";
    File1::Open_Master_TBL();
    // Row 2 has sort number 1 and row 1 has 2, so the recordset starts on ID 2 and not on the
    // lowest ID.
    EXPECT_EQ(RS_Mast["ID"].toLong(), 2);  // ソート order
    int Deleted = 0;
    File1::Delete_Master_RTN(1, Deleted);
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(ids(DB_Tanka_Path, "外部足場"), "2");
    // Refused names: empty, with a half-width or a full-width space, with a bracket or a point,
    // and one of 16 characters. The check after the loop shows that 15 characters are still
    // accepted.
    for (const char* bad : {"", "外部 足場", "外部　足場", "a]b", "a.b", "１２３４５６７８９０１２３４５６"}) {
        Mast_TBL = QString::fromUtf8(bad);
        EXPECT_FALSE(File1::Master_Name_OK(Mast_TBL)) << bad;
        // Opening must refuse the same names by throwing, so a caller that did not check the name
        // first is stopped too.
        EXPECT_THROW(File1::Open_Master_TBL(), ob::dao::DaoError) << bad;
    }
    EXPECT_TRUE(File1::Master_Name_OK("１２３４５６７８９０１２３４５"));
}

}  // namespace

// The line tables' lookup index: made with the tables, added on open to a
// database made without it, and taken by the level query.
TEST_F(File1Test, LineTablesCarryTheLookupIndex)
{
    const auto indexes = [&] {
        return count(DB_Sekisan_Path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                      "AND name IN ('積算2_見積NO', '材積1_見積NO')");
    };
    EXPECT_EQ(indexes(), 2);

    // Brings the file into the state of a database made without the indexes; opening it has to add
    // both again.
    sql(DB_Sekisan_Path, "DROP INDEX \"積算2_見積NO\"; DROP INDEX \"材積1_見積NO\";");
    ASSERT_EQ(indexes(), 0);
    openEstimate(1);
    EXPECT_EQ(indexes(), 2);

    // The rows the level query finds are the same with the index.
    KaisouPath = QStringLiteral("0_12");
    Kaisou = 2;
    File1::Open_qdMitumori2_2();
    ASSERT_EQ(RS_qdMitumori2_2_FLG, 1);
    EXPECT_EQ(walk(RS_qdMitumori2_2), "20,21");
    // The program's connection is closed before the file is looked at through a separate one.
    File1::DB_Close_RTN();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DB_Sekisan_Path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "EXPLAIN QUERY PLAN SELECT * FROM 積算2 WHERE 見積NO = 1 AND 階層パス = '0_12' "
                                 "AND 階層 = 2 ORDER BY ソートNO",
                                 -1, &st, nullptr),
              SQLITE_OK);
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
    // Column 3 of the query plan is its readable text; the loop has gathered one line for each
    // step.
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_TRUE(plan.contains(QStringLiteral("積算2_見積NO"))) << plan.toStdString();
    // SQLite names a TEMP B-TREE when it has to sort rows itself. Without one, the index delivers
    // the rows already in ソートNO order.
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
}

TEST_F(File1Test, TemplateDatabaseCarriesTheLookupIndex)
{
    const QString folder = dir.filePath(QStringLiteral("tpl"));
    QDir().mkpath(folder);
    ASSERT_EQ(QProcess::execute(QStringLiteral(OB_BIN_DIR "/ob_template_db"), {folder}), 0);
    // The tool makes its template in a process of its own, so it is checked apart from the tables
    // SetUp makes; both line tables must have their index there.
    EXPECT_EQ(count(folder + QStringLiteral("/OBSIni.mdb"),
                    "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN ('積算2_見積NO', '材積1_見積NO')"),
              2);
}
