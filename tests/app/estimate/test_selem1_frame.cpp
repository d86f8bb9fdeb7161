// The estimate list inside the program's main window when the estimate
// database could not be opened at start.
#include "listed_names.h"
#include "../frame/FrameTestSupport.h"

#include "Estimate_Routines.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"

#include "grid/FlexGrid.h"
#include "runtime/errors.h"
#include "small_disk.h"

#include <sqlite3.h>

using namespace Declare1;

namespace {

namespace Columns = SeleM1Columns;

using frametest::ReadAll;
using frametest::WriteAll;

class SeleM1Frame : public frametest::FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;
};

TEST_F(SeleM1Frame, MissingEstimateDatabaseLeavesAnEmptyListInsteadOfEndingTheProgram)
{
    QFile::remove(path("OBSekisan10.mdb"));
    Estimate_Routines::Register();
    prompter.answers = {ob::forms::Answer::OK};
    ASSERT_NO_THROW(Start());
    EXPECT_EQ(DB_Sekisan_FLG, 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("データベースファイルが存在しません。")});
    EXPECT_EQ(SeleM1_FLG, 1);
    ASSERT_NE(SeleM1::Instance(), nullptr);
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->Rows(), 1);   // the header row alone
    // Opening the list again works; starting, opening or copying an
    // estimate is refused, so that nothing is typed that could not be stored.
    ASSERT_NO_THROW(Routines::Call(QStringLiteral("SeleM1.Open")));
    for (int button : {SeleM1::New, SeleM1::Select, SeleM1::Copy}) {
        prompter.asked.clear();
        prompter.answers = {ob::forms::Answer::OK};
        SeleM1::Instance()->Command1(button).click();
        ASSERT_EQ(prompter.asked.size(), 1u) << button;
        EXPECT_EQ(prompter.asked[0].text,
                  QStringLiteral("見積データベース（OBSekisan10.mdb）が開かれていないため、見積の作成・表示はできません。"));
        EXPECT_EQ(Main001_FLG, 0) << button;
        EXPECT_EQ(SeleM1_FLG, 1) << button;   // the list stays shown
        EXPECT_EQ(SeleM1_RTN_FLG, 0) << button;
    }
    EXPECT_FALSE(QFileInfo::exists(path("OBSekisan10.mdb")));
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

// Runs one statement on a database file outside the program's layer.
void Raw(const QString& file, const char* sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

// Three estimates in the estimate database, and no stored list query yet
// (as before a first start).
void Three_Estimates_Without_List_Query(const QString& file)
{
    Raw(file, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '一番'), (2, '二番'), (3, '三番');");
    ob::dao::Database db = ob::dao::Database::open(file);
    if (db.queryDefNames().contains(QStringLiteral("Main001")))
        db.execute(QStringLiteral("DROP TABLE Main001"));
    db.close();
}

using listtest::Listed_Names;

// A sound estimate database is listed whole at a start that cannot store
// the list query (a first start on a full disk) and at a start whose master
// database is damaged; one message tells the cause, none names the query's
// absence.
TEST_F(SeleM1Frame, ASoundEstimateDatabaseIsListedWhateverKeepsTheListQueryFromBeingStored)
{
    {
        SCOPED_TRACE("damaged master database");
        Three_Estimates_Without_List_Query(path("OBSekisan10.mdb"));
        QFile tanka(path("OBTanka10.mdb"));
        ASSERT_TRUE(tanka.open(QIODevice::ReadWrite));
        tanka.seek(0);
        tanka.write(QByteArray(100, 'x'));
        tanka.close();
        Estimate_Routines::Register();
        prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::Cancel};
        ASSERT_NO_THROW(Start());
        EXPECT_TRUE(prompter.texts().value(0).startsWith(QStringLiteral("データベースに異常があります。（OBTanka10.mdb）")));
        for (const QString& t : prompter.texts())
            EXPECT_FALSE(t.contains(QStringLiteral("Main001")) || t.contains(QStringLiteral("ErrNo"))) << t.toStdString();
        EXPECT_EQ(DB_Sekisan_FLG, 1);
        ASSERT_NE(SeleM1::Instance(), nullptr);
        EXPECT_EQ(Listed_Names(), (QStringList{"一番", "二番", "三番"}));
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
    }
    {
        SCOPED_TRACE("full disk");
        Declare1::Reset();
        FrameDb::Reset_Run_State();
        prompter.asked.clear();
        ob::testsupport::Small_Disk disk(8 * 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no file system of the test's own to fill";
        for (const char* f : {"OBSekisan10.mdb", "OBTanka10.mdb"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(OB_PRISTINE_DATA_DIR)).filePath(QString::fromUtf8(f)),
                                    disk.file(QString::fromUtf8(f))));
        Three_Estimates_Without_List_Query(disk.file("OBSekisan10.mdb"));
        QDir::setCurrent(disk.path());
        disk.fill();
        Estimate_Routines::Register();
        prompter.answers = {ob::forms::Answer::OK};
        ASSERT_NO_THROW(Start());
        EXPECT_EQ(DB_Sekisan_FLG, 1);
        ASSERT_EQ(prompter.texts().size(), 1) << prompter.texts().join(" / ").toStdString();
        EXPECT_EQ(prompter.texts()[0], QStringLiteral("OBSekisan10.mdb に書き込みできません。\r\n") + ob::rt::diskFullText()
                                           + QStringLiteral("\r\n見積の一覧はそのまま表示します。"))
            << prompter.texts()[0].toStdString();
        ASSERT_NE(SeleM1::Instance(), nullptr);
        EXPECT_EQ(Listed_Names(), (QStringList{"一番", "二番", "三番"}));
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
        QDir::setCurrent(dir.path());
        disk.free();
    }
}

// A file that lacks one of its tables is told as damaged when it is opened
// (not later by the list), and the program stays up without it.
TEST_F(SeleM1Frame, AnEstimateDatabaseWithoutItsHeaderTableIsToldAndTheProgramStaysUp)
{
    Raw(path("OBSekisan10.mdb"), "DROP TABLE 積算1");
    Estimate_Routines::Register();
    prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK};
    ASSERT_NO_THROW(Start());
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(" / ").toStdString();
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("データベースに異常があります。（OBSekisan10.mdb）\r\n終了時のコピーはありません。\r\n"
                                                     "「見積データバックアップよりコピー」で元に戻してください。"));
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 0);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(SeleM1_FLG, 1);
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->Rows(), 1);
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->Cols(), Columns::Cols);   // laid out, empty
    // Every resize lays the list out again: the same error is not told again.
    main->showNormal();
    main->resize(900, 700);
    QCoreApplication::processEvents();
    main->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(" / ").toStdString();
    // A database without its tables is not in use: no new estimate is started in it.
    prompter.answers = {ob::forms::Answer::OK};
    SeleM1::Instance()->Command1(SeleM1::New).click();
    EXPECT_EQ(Main001_FLG, 0);
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_TRUE(prompter.asked[1].text.startsWith(QStringLiteral("見積データベース（OBSekisan10.mdb）が開かれていない")));
    // Nor does its exit copy replace the copy of an earlier, good run.
    WriteAll(path("BKSekisan10.mdb"), "good copy");
    prompter.answers = {ob::forms::Answer::OK};
    main->munFEND_Click();
    EXPECT_EQ(ReadAll(path("BKSekisan10.mdb")), QByteArray("good copy"));
    EXPECT_EQ(prompter.unexpected, 0);
}

TEST_F(SeleM1Frame, AFailingDeletionIsToldAndTheListStaysUsable)
{
    {
        auto db = ob::dao::Database::open(path("OBSekisan10.mdb"));
        for (const char* name : {"一件目", "二件目"}) {
            auto rs = db.openRecordset(QStringLiteral("積算1"));
            rs.addNew();
            rs[QStringLiteral("工事名称")].setValue(QString::fromUtf8(name));
            rs.update();
        }
    }
    Raw(path("OBSekisan10.mdb"),
        "CREATE TRIGGER no_delete BEFORE DELETE ON 積算1 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Estimate_Routines::Register();
    Start();
    SeleM1& list = *SeleM1::Instance();
    ASSERT_EQ(list.vsFlexGrid1->Rows(), 3);
    list.vsFlexGrid1->Select(1, Columns::Col_Kouji_No);
    prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK, ob::forms::Answer::OK};
    ASSERT_NO_THROW(list.Command1(SeleM1::Delete).click());
    const QStringList texts = prompter.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(" / ").toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("選択されたデータを削除します。")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("エラーが発生しました。(SeleM1:Delete_Mitumori_RTN)")))
        << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("ErrNo = ")));
    EXPECT_EQ(texts[2], QStringLiteral("選択画面を再表示します。"));
    // The list is shown again with both estimates, and takes the next command.
    EXPECT_EQ(SeleM1_FLG, 1);
    EXPECT_EQ(SeleM1_RTN_FLG, 0);
    EXPECT_EQ(list.vsFlexGrid1->Rows(), 3);
    EXPECT_EQ(list.vsFlexGrid1->TextMatrix(1, Columns::Col_Kouji_Meishou), QStringLiteral("一件目"));
    list.vsFlexGrid1->Select(2, Columns::Col_Kouji_No);
    list.Command1(SeleM1::Select).click();
    EXPECT_EQ(Main001_FLG, 1);
    EXPECT_EQ(Mitumori_No, 2);
    Routines::Call(QStringLiteral("Main001.Unload"));
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

TEST_F(SeleM1Frame, AnEstimateThatFailsToOpenBringsTheListBack)
{
    {
        auto db = ob::dao::Database::open(path("OBSekisan10.mdb"));
        auto rs = db.openRecordset(QStringLiteral("積算1"));
        rs.addNew();
        rs[QStringLiteral("工事名称")].setValue(QStringLiteral("一件目"));
        rs.update();
    }
    Estimate_Routines::Register();
    Start();
    Routines::RegisterVoid(QStringLiteral("Main001.Show"), [](const QVariantList&) {
        throw ob::dao::DaoError(3021, QStringLiteral("カレント レコードがありません。"));
    });
    SeleM1& list = *SeleM1::Instance();
    list.vsFlexGrid1->Select(1, Columns::Col_Kouji_No);
    prompter.answers = {ob::forms::Answer::OK};
    ASSERT_NO_THROW(list.Command1(SeleM1::Select).click());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("エラーが発生しました。(SeleM1:Command1_Click)")));
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("ErrNo = 3021")));
    EXPECT_EQ(SeleM1_FLG, 1);
    EXPECT_EQ(SeleM1_RTN_FLG, 0);
    EXPECT_EQ(list.vsFlexGrid1->TextMatrix(1, Columns::Col_Kouji_Meishou), QStringLiteral("一件目"));
    EXPECT_EQ(prompter.unexpected, 0);
}

TEST_F(SeleM1Frame, AnUnloadErrorOtherThan3420IsToldByNumberAndEndsTheProgram)
{
    // 3420 (the list already closed by the hide routine) skips its step;
    // any other error is told with its number and ends the program, the
    // steps after it left undone.
    struct Case {
        const char* what;
        std::function<void()> failing;
        QString message;   // empty: none, the unload goes on
    };
    const Case cases[] = {
        {"object no longer valid", [] { throw ob::dao::DaoError(ob::dao::err::ObjectInvalid, QStringLiteral("x")); }, {}},
        {"no current record", [] { throw ob::dao::DaoError(ob::dao::err::NoCurrentRecord, QStringLiteral("x")); },
         QStringLiteral("エラーが発生しました。SeleM1.Form_Unload : No = 3021")},
        {"run-time error", [] { throw ob::rt::RuntimeError(91, QStringLiteral("x")); },
         QStringLiteral("エラーが発生しました。SeleM1.Form_Unload : No = 91")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.asked.clear();
        quits = 0;
        bool after = false;
        const bool done = SeleM1::Run_Unload_Steps({c.failing, [&] { after = true; }});
        EXPECT_EQ(done, c.message.isEmpty());
        EXPECT_EQ(after, c.message.isEmpty());
        EXPECT_EQ(quits, c.message.isEmpty() ? 0 : 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.asked.empty());
        } else {
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, c.message);
            EXPECT_EQ(prompter.asked[0].title, QStringLiteral("警　告"));
        }
    }
    // The list's own unload runs every step and tells nothing.
    prompter.asked.clear();
    quits = 0;
    Estimate_Routines::Register();
    Start();
    ASSERT_EQ(SeleM1_FLG, 1);
    ASSERT_TRUE(SeleM1::Instance()->Unload());
    EXPECT_EQ(SeleM1_FLG, 0);
    EXPECT_FALSE(Declare1::RS_Main001.isOpen());
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(quits, 0);
}

} // namespace
