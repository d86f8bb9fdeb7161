// The detail-entry screen inside the program's main window: the screen
// buttons, the Edit menu and the toolbar reach its routines by its name.
#include "../frame/FrameTestSupport.h"

#include "Main002.h"
#include "Main002Columns.h"

#include "forms/Runtime.h"
#include "grid/FlexGrid.h"

namespace {

namespace S = Main002Columns::Sekisan;

// Each test starts the main window and reaches the detail screen through the routine table by
// name, so a routine that is not registered under the expected name fails here.
class Main002InFrame : public frametest::FrameTest {
protected:
    // Detail_Routines::Register() has to run before Routines::Call, which finds "Main002.Show" by
    // its text. The Declare1 values are set before the call so that every test opens from the same
    // state. The returned reference is good only until the screen closes.
    Main002& open()
    {
        Start();
        Detail_Routines::Register();
        Declare1::Mitumori_No = 0;
        Declare1::Kaisou_Start_FLG = 1;
        Declare1::Kaisou_Move = 0;
        Routines::Call("Main002.Show");
        QApplication::processEvents();
        EXPECT_NE(Main002::Instance(), nullptr);
        return *Main002::Instance();
    }
};

TEST_F(Main002InFrame, EditCommandsAndScreenButtonsReachTheScreen)
{
    ob::forms::ScriptedPrompter prompter;
    Main002& w = open();
    ASSERT_EQ(Declare1::Main002_FLG, 1);
    EXPECT_TRUE(w.MdiWindow()->isMaximized());
    EXPECT_TRUE(main->TreeView1->isEnabled());
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    g.SetTextMatrix(5, S::Col_Meishou, "a");
    g.SetTextMatrix(5, S::Col_Kikaku, "b");
    g.SetTextMatrix(6, S::Col_Meishou, "c");
    g.SetTextMatrix(6, S::Col_Kikaku, "d");
    // A block of two rows by two columns: the copied text has a tab between cells and CR LF after
    // each row, the last one included.
    g.Select(5, S::Col_Meishou, 6, S::Col_Kikaku);
    main->Edit_Command(MDIForm1::EditCommand::Copy, MDIForm1::Route::Edit);
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    // Row 6 is the last row given text above, and that is where the move to the end must stop.
    main->Toolbar1_ButtonClick("ToolB_MoveLast");
    EXPECT_EQ(g.Row(), 6);
    main->Toolbar1_ButtonClick("ToolB_MoveFirst");
    EXPECT_EQ(g.Row(), 1);
    // "上位" at level 1 stores the level and closes the screen.
    main->Command2_Click(2);
    QApplication::processEvents();
    EXPECT_EQ(Declare1::Main002_FLG, 0);
    EXPECT_EQ(Main002::Instance(), nullptr);
    EXPECT_FALSE(main->TreeView1->isEnabled());
}

} // namespace

namespace {

TEST_F(Main002InFrame, SharingTheClientAreaWithThePicker)
{
    Main002& w = open();
    QMdiSubWindow* sub = w.MdiWindow();
    // The shares below are measured against this height; at 600, "SeleMast1" gives 400 and "Work1"
    // 300, within 2 pixels.
    const int areaHeight = main->mdiArea()->viewport()->height();
    Routines::Call("Main002.Main002_Resize", {QStringLiteral("SeleMast1")});
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_NEAR(sub->height(), areaHeight * 2 / 3, 2);
    Routines::Call("Main002.Main002_Resize", {QStringLiteral("Work1")});
    EXPECT_NEAR(sub->height(), areaHeight / 2, 2);
    Routines::Call("Main002.Maximize");
    EXPECT_TRUE(sub->isMaximized());
    w.Unload();
}

} // namespace

namespace {

// 列固定 and 固定解除 of the View menu on the detail grid.
TEST_F(Main002InFrame, ViewMenuFixesTheColumnsUpToTheCursor)
{
    Main002& w = open();
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    main->Settle_View_Menu();
    QAction* fix = main->Item(QStringLiteral("mnuVFix"));
    QAction* unfix = main->Item(QStringLiteral("mnuVUnFix"));
    ASSERT_TRUE(fix->isEnabled());
    ASSERT_TRUE(unfix->isEnabled());
    EXPECT_EQ(g.FixedCols(), 1);

    // The fixed count is the cursor's column plus one, since columns count from 0: column 5 gives
    // 6.
    g.Select(3, S::Col_Suuryou);
    fix->trigger();
    EXPECT_EQ(g.FixedCols(), 6);
    ASSERT_NE(g.FrozenView(), nullptr);
    // By that rule column 0 would give 1; the count staying at 6 shows that the command is ignored
    // there and does not act as 固定解除.
    g.Select(3, 0);   // the row-number column: nothing changes
    fix->trigger();
    EXPECT_EQ(g.FixedCols(), 6);
    g.Select(3, g.Cols() - 1);
    fix->trigger();
    EXPECT_EQ(g.FixedCols(), g.Cols());
    unfix->trigger();
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FrozenView(), nullptr);

    // Closing the screen ends the fixing; with it closed both items are off.
    g.Select(3, S::Col_Tanni);
    // The columns are left fixed on purpose, so that the count of 1 after reopening proves the
    // fixing went with the closed screen.
    fix->trigger();
    EXPECT_EQ(g.FixedCols(), 5);
    w.Unload();
    QApplication::processEvents();
    ASSERT_EQ(Declare1::Main002_FLG, 0);
    main->Settle_View_Menu();
    EXPECT_FALSE(fix->isEnabled());
    EXPECT_FALSE(unfix->isEnabled());
    Routines::Call("Main002.Show");
    QApplication::processEvents();
    // The screen is looked up afresh because w and g belong to the one that was closed.
    ASSERT_NE(Main002::Instance(), nullptr);
    EXPECT_EQ(Main002::Instance()->vsFlexGrid1->FixedCols(), 1);
    Main002::Instance()->Unload();
}

} // namespace
