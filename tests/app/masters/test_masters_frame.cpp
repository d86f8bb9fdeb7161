// The masters in the program's main window: the File menu's master items
// live once the windows are registered, the master buttons open and close
// the editor (closing stores the master), the main window's edit commands
// reach the editor, deleting a master re-captions the buttons, and the
// picker and the editor are made again for a later main window.
#include "../frame/FrameTestSupport.h"

#include "EditMast1.h"
#include "MastColumns.h"
#include "MastDB.h"
#include "MastDialogs.h"
#include "Mast_Routines.h"
#include "RoutineNames.h"
#include "SeleMast1.h"
#include "Windows.h"

#include "grid/FlexGrid.h"

#include <QPointer>

#include <functional>

using namespace frametest;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

class MastersInFrame : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Mast_Routines::Register();
    }
    void TearDown() override
    {
        if (Declare1::EditMast1_FLG == 1)
            EditMast1::Instance()->Unload();
        FrameTest::TearDown();
    }
    static void create(const QString& name, bool timber)
    {
        MastDB::Create_Master(Declare1::DB_Tanka, Declare1::RS_Index, name, timber, 0, 3);
    }
};

TEST_F(MastersInFrame, TheMasterItemsOfTheFileMenuAreLive)
{
    MDIForm1& m = Start();
    Declare1::SeleM1_FLG = 0;
    m.Settle_File_Menu();
    for (const char* i : {"mnuFNewMast", "mnuFChaMast", "mnuFDelMast"})
        EXPECT_TRUE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    Declare1::EditMast1_FLG = 1;
    m.Settle_File_Menu();
    for (const char* i : {"mnuFNewMast", "mnuFChaMast", "mnuFDelMast"})
        EXPECT_FALSE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    Declare1::EditMast1_FLG = 0;
}

TEST_F(MastersInFrame, AMasterButtonOpensTheEditorAndClosingStoresTheMaster)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    create(QStringLiteral("内装"), false);
    m.Set_Caption_To_Command4();
    ASSERT_EQ(m.Command4(0).text(), QStringLiteral("内装"));
    Declare1::SeleM1_FLG = 0;
    p.answers = {Answer::OK};
    m.Command4_Click(0);
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("マスターファイル(内装)の編集を行いますか？")});
    ASSERT_EQ(Declare1::EditMast1_FLG, 1);
    EditMast1& editor = *EditMast1::Instance();
    EXPECT_EQ(editor.Caption(), QStringLiteral("内装"));
    editor.vsFlexGrid1->SetTextMatrix(1, 2, QStringLiteral("石膏ボード"));
    editor.vsFlexGrid1->SetTextMatrix(2, 2, QStringLiteral("合板"));
    // The edit commands of the main window reach the active editor.
    m.mdiArea()->setActiveSubWindow(editor.MdiWindow());
    editor.vsFlexGrid1->Select(1, 2);
    m.Edit_Command(MDIForm1::EditCommand::AddItem, MDIForm1::Route::Edit);
    EXPECT_EQ(editor.vsFlexGrid1->TextMatrix(2, 2), QStringLiteral("石膏ボード"));
    // The same button again closes the editor, which stores the master.
    m.Command4_Click(0);
    EXPECT_EQ(Declare1::EditMast1_FLG, 0);
    ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(QStringLiteral("内装"), QStringLiteral("ソート"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("ソート")].toLong(), 2);
    EXPECT_EQ(rs[QStringLiteral("名称")].toText(), QStringLiteral("石膏ボード"));
}

// The calculator's value goes into the cursor cell of the editor's own grid,
// but not into the row numbers, the key or the unit.
TEST_F(MastersInFrame, TheCalculatorWritesIntoTheEditorsGrid)
{
    namespace E = MastColumns::Edit_Sekisan;
    MDIForm1& m = Start();
    ScriptedPrompter p;
    create(QStringLiteral("内装"), false);
    m.Set_Caption_To_Command4();
    Declare1::SeleM1_FLG = 0;
    p.answers = {Answer::OK};
    m.Command4_Click(0);
    ASSERT_EQ(Declare1::EditMast1_FLG, 1);
    EditMast1& editor = *EditMast1::Instance();
    m.mdiArea()->setActiveSubWindow(editor.MdiWindow());
    Routines::RegisterVoid(QStringLiteral("Dentaku.ShowModal"), [](const QVariantList&) {
        Declare1::Dentaku_Value = 1500;
        Declare1::Dentaku_FLG = 1;
    });
    ob::grid::FlexGrid& g = *editor.vsFlexGrid1;
    struct Case {
        int col;
        const char* written;
    };
    for (const Case& c : {Case{E::Col_Shiire, "1500"}, Case{E::Col_Genka1, "1500"}, Case{E::Col_Tanni, ""},
                          Case{E::Col_ID, ""}, Case{0, "1"}}) {
        g.Select(1, c.col);
        m.mnuTDentaku_Click();
        EXPECT_EQ(g.TextMatrix(1, c.col), QString::fromLatin1(c.written)) << c.col;
    }
    EXPECT_EQ(p.texts().size(), 1);   // only the question of the master button
}

TEST_F(MastersInFrame, DeletingTheOnlyMasterOfThePageLeavesItsButtonsUnset)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    create(QStringLiteral("外装"), false);
    m.Set_Caption_To_Command4();
    ASSERT_EQ(m.Command4(0).text(), QStringLiteral("外装"));
    DelMast1 d(&m);
    d.Load();
    d.Combo1_Choose(0);
    p.answers = {Answer::OK};
    d.Command1_Click(0);
    EXPECT_FALSE(Declare1::DB_Tanka.hasTable(QStringLiteral("外装")));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.Command4(i).text(), QStringLiteral("未設定")) << i;
    d.Unload();
}

} // namespace

// The picker and the editor are held once: their frames go with the main
// window, and the next main window gets new, live ones.
TEST_F(MastersInFrame, ThePickerAndTheEditorAreMadeAgainAfterTheMainWindowTookTheirFrames)
{
    ScriptedPrompter p;
    Start();
    create(QStringLiteral("内装"), false);
    Declare1::Mast_TBL = QStringLiteral("内装");
    struct Held {
        QString name;
        std::function<ob::forms::Form*()> instance, existing;
    };
    const Held windows[] = {
        {QStringLiteral("SeleMast1"), [] { return SeleMast1::Instance(); }, [] { return Windows::Existing<SeleMast1>(); }},
        {QStringLiteral("EditMast1"), [] { return EditMast1::Instance(); }, [] { return Windows::Existing<EditMast1>(); }},
    };
    std::vector<QPointer<ob::forms::Form>> first;
    for (const Held& w : windows) {
        ob::forms::Form* made = w.instance();
        ASSERT_NE(made, nullptr) << w.name.toStdString();
        EXPECT_EQ(w.existing(), made) << w.name.toStdString();
        EXPECT_EQ(w.instance(), made) << w.name.toStdString();
        Windows::Show_Child(*made);
        EXPECT_TRUE(Windows::Is_Shown(w.name)) << w.name.toStdString();
        first.emplace_back(made);
    }
    main.reset();
    for (size_t i = 0; i < std::size(windows); ++i) {
        EXPECT_TRUE(first[i].isNull()) << windows[i].name.toStdString();
        EXPECT_EQ(windows[i].existing(), nullptr) << windows[i].name.toStdString();
        EXPECT_FALSE(Windows::Is_Open(windows[i].name)) << windows[i].name.toStdString();
    }
    Start();
    for (const Held& w : windows) {
        ob::forms::Form* again = w.instance();
        ASSERT_NE(again, nullptr) << w.name.toStdString();
        Windows::Show_Child(*again);
        EXPECT_TRUE(again->IsLoaded()) << w.name.toStdString();
        ASSERT_NE(again->MdiWindow(), nullptr) << w.name.toStdString();
        EXPECT_EQ(again->MdiWindow()->mdiArea(), main->mdiArea()) << w.name.toStdString();
    }
    Routines::Call(Routine_Names::SeleMast1_Unload);
}
