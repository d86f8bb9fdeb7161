// The maintenance commands from the real main window's Tools menu.
#include "../frame/FrameTestSupport.h"

#include "DBTool1.h"
#include "Estimate_Routines.h"
#include "SeleM1.h"

#include "grid/FlexGrid.h"

#include <QFileInfo>

#include <sqlite3.h>

using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

using Maintenance = frametest::FrameTest;

const char* const Items[] = {"mnuTBkup11", "mnuTBkup12", "mnuTBkup21", "mnuTBkup22", "mnuTDBComp", "mnuTDBRep"};

TEST_F(Maintenance, ToolsItemsAreLiveOnceTheCommandsRegister)
{
    MDIForm1& m = Start();
    m.Settle_Tool_Menu();
    for (const char* i : Items)
        EXPECT_FALSE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    DBTool1::Register_Routines();
    m.Settle_Tool_Menu();
    for (const char* i : Items)
        EXPECT_TRUE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
}

// The optimisation closes the estimate list, renumbers and shows the list
// again with the new numbers.
TEST_F(Maintenance, OptimisationShowsTheRenumberedList)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("OBSekisan10.mdb").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (5, '五'), (9, '九');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Estimate_Routines::Register();
    DBTool1::Register_Routines();
    MDIForm1& m = Start();
    ASSERT_EQ(Declare1::SeleM1_FLG, 1);
    ob::grid::FlexGrid& list = *SeleM1::Instance()->vsFlexGrid1;
    ASSERT_EQ(list.TextMatrix(2, 1), "9");

    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    m.Item(QStringLiteral("mnuTDBComp"))->trigger();
    EXPECT_EQ(p.texts(), (QStringList{"データベースの最適化を開始します。", "データベースの最適化を終了しました。"}));
    EXPECT_EQ(p.unexpected, 0);
    EXPECT_EQ(Declare1::SeleM1_FLG, 1);
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
    EXPECT_EQ(Declare1::DB_Tanka_FLG, 1);
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->TextMatrix(1, 1), "1");
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->TextMatrix(2, 1), "2");
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->TextMatrix(2, 4), "九");
}

// A backup or exit copy killed before its rename leaves its temporary
// beside the target; the program removes it when it next starts.
TEST_F(Maintenance, TheStartRemovesCopiesAnEarlierRunLeftUnfinished)
{
    for (const char* name : {"SBackUp1.mit.obtmp-Xy12Zq", "BKTanka10.mdb.obtmp-abcdef", "SBackUp1.mit.backup"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    Start();
    EXPECT_FALSE(QFileInfo::exists(path("SBackUp1.mit.obtmp-Xy12Zq")));
    EXPECT_FALSE(QFileInfo::exists(path("BKTanka10.mdb.obtmp-abcdef")));
    EXPECT_TRUE(QFileInfo::exists(path("SBackUp1.mit.backup")));
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
}

} // namespace
