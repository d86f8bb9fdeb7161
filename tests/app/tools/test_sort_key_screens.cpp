// The six-key sort dialog from the main window's Edit menu on the real
// detail-entry screen of a new estimate and on the real master editor: the
// grid tidied, sorted by value or text, renumbered, and the order kept when
// the master is stored.
#include "../estimate/DetailScreen.h"
#include "sort_key_dialogs.h"

#include "EditMast1.h"
#include "Main002Columns.h"
#include "MastColumns.h"
#include "MastDB.h"
#include "Mast_Routines.h"
#include "Sort_Key.h"

using namespace detailtest;
using sortkeytest::Answer_Next;
using sortkeytest::Column;
using Cmd = MDIForm1::EditCommand;
using Route = MDIForm1::Route;

namespace {

namespace S = Main002Columns::Sekisan;
namespace EZ = MastColumns::Edit_Zaiseki;

class SortKeyOnDetail : public DetailScreen {
protected:
    void SetUp() override
    {
        DetailScreen::SetUp();
        Sort_Key::Register_Routines();
        if (QMdiSubWindow* sub = Main002::Instance()->MdiWindow())
            main->mdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
        // A gap between the lines, as left by a user.
        line(1, "土台", "10");
        line(2, "柱", "100");
        line(4, "梁", "9");
        line(5, "桁", "");
    }
    void line(int r, const char* name, const char* qty)
    {
        grid().SetTextMatrix(r, S::Col_Meishou, QString::fromUtf8(name));
        grid().SetTextMatrix(r, S::Col_Suuryou, QString::fromUtf8(qty));
    }
    void sort(int button, const QStringList& keys, Route route = Route::Edit)
    {
        Answer_Next<Sort_Key>(button, keys);
        main->Edit_Command(Cmd::SortKey, route);
        QApplication::processEvents();
    }
    QStringList names(int to) { return Column(grid(), S::Col_Meishou, 1, to); }
};

} // namespace

TEST_F(SortKeyOnDetail, QuantityByValueAfterTidyingAndRenumbering)
{
    sort(0, {QStringLiteral("数量")});
    // The gap is gone; 9, 10, 100 by value, the empty quantity as 0 first.
    EXPECT_EQ(names(5), (QStringList{"桁", "梁", "土台", "柱", ""}));
    EXPECT_EQ(Column(grid(), S::Col_Sort_1, 1, 4), (QStringList{"0", "9", "10", "100"}));
    EXPECT_EQ(Column(grid(), 0, 1, 4), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Main002::Instance()->Sort_Change_FLG, 1);   // the order goes into the next save
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(grid().Col(), 1);
    // Descending from the grid's popup menu.
    sort(1, {QStringLiteral("数量")}, Route::Popup1);
    EXPECT_EQ(names(4), (QStringList{"柱", "土台", "梁", "桁"}));
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
}

TEST_F(SortKeyOnDetail, AnEmptyFirstKeyChangesNothingAnUnknownOneOnlyTidies)
{
    sort(0, {QString(), QStringLiteral("名称")});
    EXPECT_EQ(names(5), (QStringList{"土台", "柱", "", "梁", "桁"}));
    EXPECT_EQ(Main002::Instance()->Sort_Change_FLG, 0);
    sort(0, {QStringLiteral("数 量"), QStringLiteral("名称")});
    EXPECT_EQ(names(4), (QStringList{"土台", "柱", "梁", "桁"}));
    EXPECT_EQ(Main002::Instance()->Sort_Change_FLG, 0);
    // キャンセル: nothing at all.
    sort(2, {QStringLiteral("名称")});
    EXPECT_EQ(names(4), (QStringList{"土台", "柱", "梁", "桁"}));
}

namespace {

class SortKeyOnMaster : public frametest::FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        Mast_Routines::Register();
        Sort_Key::Register_Routines();
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (Declare1::EditMast1_FLG == 1)
            EditMast1::Instance()->Unload();
        FrameTest::TearDown();
    }
    // Opens the timber master on the first master button.
    EditMast1& open(const QString& name)
    {
        MastDB::Create_Master(Declare1::DB_Tanka, Declare1::RS_Index, name, true, 0, 3);
        main->Set_Caption_To_Command4();
        Declare1::SeleM1_FLG = 0;
        prompter.answers.push_back(ob::forms::Answer::OK);
        main->Command4_Click(0);
        EditMast1& editor = *EditMast1::Instance();
        main->mdiArea()->setActiveSubWindow(editor.MdiWindow());
        QApplication::processEvents();
        return editor;
    }
};

} // namespace

TEST_F(SortKeyOnMaster, ATimberMasterByItsSecondCostDescendingIsStoredInThatOrder)
{
    EditMast1& editor = open(QStringLiteral("構造材"));
    ASSERT_EQ(Declare1::EditMast1_FLG, 1);
    ASSERT_EQ(Declare1::Mast_Mode, QStringLiteral("zaiseki"));
    ob::grid::FlexGrid& g = *editor.vsFlexGrid1;
    const char* species[] = {"杉", "桧", "松"};
    const char* cost2[] = {"900", "12000", "45000"};
    for (int r = 1; r <= 3; ++r) {
        g.SetTextMatrix(r, EZ::Col_Zaishu, QString::fromUtf8(species[r - 1]));
        g.SetTextMatrix(r, EZ::Col_Genka2, QString::fromUtf8(cost2[r - 1]));
    }
    // The dialog offers the timber master's eleven keys.
    int offered = 0;
    QTimer::singleShot(0, [&offered] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Sort_Key*>(w); d && d->IsLoaded()) {
                offered = d->Combo1(0).count();
                EXPECT_EQ(d->Combo1(1).itemText(0), QStringLiteral("Key なし"));
            }
    });
    Answer_Next<Sort_Key>(1, {QStringLiteral("原価２")});
    main->Edit_Command(Cmd::SortKey, Route::Edit);
    EXPECT_EQ(offered, 11);
    EXPECT_EQ(Column(g, EZ::Col_Zaishu, 1, 3), (QStringList{"松", "桧", "杉"}));
    EXPECT_EQ(Column(g, EZ::Col_Sort_1, 1, 3), (QStringList{"45000", "12000", "900"}));
    // The same master button closes the editor, which stores the rows in the grid's order.
    main->Command4_Click(0);
    ASSERT_EQ(Declare1::EditMast1_FLG, 0);
    ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(QStringLiteral("構造材"), QStringLiteral("ソート"));
    QStringList stored;
    for (; !rs.eof(); rs.moveNext())
        stored << rs[QStringLiteral("材種")].toText();
    EXPECT_EQ(stored, (QStringList{"松", "桧", "杉"}));
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(u'|').toStdString();
}
