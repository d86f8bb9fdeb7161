// The estimate list inside the program's main window when the estimate
// database could not be opened at start.
#include "../frame/FrameTestSupport.h"

#include "Estimate_Routines.h"
#include "SeleM1.h"

#include "grid/FlexGrid.h"

using namespace Declare1;

namespace {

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
    // Opening the list again and choosing from it find nothing to open.
    ASSERT_NO_THROW(Routines::Call(QStringLiteral("SeleM1.Open")));
    ASSERT_NO_THROW(SeleM1::Instance()->SeleM1_Command1_RTN(SeleM1::Select));
    EXPECT_EQ(Main001_FLG, 0);
    EXPECT_FALSE(QFileInfo::exists(path("OBSekisan10.mdb")));
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

} // namespace
