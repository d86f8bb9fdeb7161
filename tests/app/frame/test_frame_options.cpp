// The Options, View and Tools menus, the print command, the popup menus,
// the screen navigation, the tree click, the themes and the window's
// minimum size.
#include "FrameTestSupport.h"

#include "Modu1Color.h"

#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QAction>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

using namespace frametest;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {
// Fixture for the frame's menu and screen commands. Each test starts the frame, puts the Declare1
// globals into the state of the open screens, runs a command and compares three kinds of trace:
// the routine names in calls, the messages a ScriptedPrompter recorded, and the enabled state of
// the menu items.
class Options : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
    }
    // The child windows were opened on main, so they are released before the base fixture takes
    // its own part down. The flags are globals that outlive a test; one left at 1 would make the
    // next test see a screen that is not open.
    void TearDown() override
    {
        forms.clear();
        using namespace Declare1;
        SeleM1_FLG = Main001_FLG = Main002_FLG = Main003_FLG = EditMast1_FLG = Mitumori1_FLG = Jikkou1_Open_flg = 0;
        Kaisou = 0;
        Group_FLG = 0;
        FrameTest::TearDown();
    }
    // Replaces each named routine with a stub that only records that it ran. The entry is the bare
    // name, or the name with its first argument, as in Main002.Set_FixedCols(4); further arguments
    // are not recorded. The Main002.Unload stub also clears Main002_FLG, so a test that goes on
    // with the detail screen has to set the flag again.
    void Track(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            const QString name = QString::fromLatin1(n);
            // The name is captured by value because the stub runs long after this loop has ended.
            // Registering the same name again later replaces the stub, which the print test relies
            // on.
            Routines::RegisterVoid(name, [this, name](const QVariantList& args) {
                calls << (args.isEmpty() ? name : name + QLatin1Char('(') + args.first().toString() + QLatin1Char(')'));
                if (name == QLatin1String("Main002.Unload"))
                    Declare1::Main002_FLG = 0;   // as the screen's own closing does
            });
        }
    }
    // Opens a child window under the given name and hands its ownership to forms, so that the
    // commands which look at the active window find it.
    void Activate(const QString& name) { OpenChild(*main, name, forms); }
    // Packs the enabled state of several items into one string, a digit per item in the order
    // given: 1 for enabled, 0 for disabled. One comparison then covers a whole menu, and the
    // position of a wrong digit names the item.
    QString States(std::initializer_list<const char*> items)
    {
        QString s;
        for (const char* i : items)
            s += main->Item(QString::fromLatin1(i))->isEnabled() ? u'1' : u'0';
        return s;
    }
    QStringList calls;
    // Holds the windows in the order they were opened: back() is the latest one, and index 0 the
    // first. Clearing it closes them.
    std::vector<std::unique_ptr<ob::forms::Form>> forms;
};
} // namespace

TEST_F(Options, OptionMenuFollowsTheEstimateAndTheDetailScreen)
{
    Track({"Main002.Main002_Set_vsF1_Zaiseki", "Main002.Set_Group_Color", "Main003.Show", "Mitumori1.Show",
           "Jikkou1.Show", "MOption1.ShowModal", "Color.ShowModal"});
    // The digits expected below follow this order, so adding or moving an item here shifts each of
    // the three strings.
    const auto items = {"mnuOZaiseki", "mnuOGroup",     "mnuOWork_Sele", "mnuOWork_AllData", "mnuOMitumori1",
                        "mnuOJikkou1", "mnuOSokohi",    "mnuOMeisai",    "mnuOColor"};
    // With the estimate alone, positions 3 to 6 and 8 are on: mnuOWork_AllData, mnuOMitumori1,
    // mnuOJikkou1, mnuOSokohi and mnuOColor.
    Declare1::Main001_FLG = 1;
    main->Settle_Option_Menu();
    EXPECT_EQ(States(items), QStringLiteral("000111101"));
    // With the detail screen open as well, the two tables and mnuOWork_AllData go off, while
    // mnuOZaiseki, mnuOGroup and mnuOWork_Sele come on. The check mark set by hand must be gone
    // after settling, since Group_FLG is still 0.
    Declare1::Main002_FLG = 1;
    Declare1::Kaisou = 1;
    main->Item(QStringLiteral("mnuOGroup"))->setChecked(true);
    main->Settle_Option_Menu();
    EXPECT_EQ(States(items), QStringLiteral("111000101"));
    EXPECT_FALSE(main->Item(QStringLiteral("mnuOGroup"))->isChecked());
    // A master screen without an estimate leaves only mnuOZaiseki, mnuOMeisai and mnuOColor
    // enabled.
    Declare1::Main002_FLG = Declare1::Main001_FLG = 0;
    Declare1::EditMast1_FLG = 1;
    main->Settle_Option_Menu();
    EXPECT_EQ(States(items), QStringLiteral("100000011"));
}

TEST_F(Options, GroupingSwitchesBelowTheTopLevelOnly)
{
    Track({"Main002.Set_Group_Color"});
    // The prompter answers each message box with the next entry of answers and keeps what was
    // asked. A plain notice uses up an answer just as a question does, so the two notices below
    // need two entries.
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    Declare1::Main002_FLG = 1;
    Declare1::Kaisou = 1;
    // Qt toggles a checkable action before its handler runs, so the mark is set first to give the
    // state a real click leaves. At level 1 the command has to take the mark back, leave Group_FLG
    // at 0 and colour nothing.
    main->Item(QStringLiteral("mnuOGroup"))->setChecked(true);
    main->mnuOGroup_Click();
    EXPECT_FALSE(main->Item(QStringLiteral("mnuOGroup"))->isChecked());
    EXPECT_EQ(Declare1::Group_FLG, 0);
    EXPECT_TRUE(calls.isEmpty());
    // One level down, the first click switches grouping on and the second switches it off. Each
    // gives its own message and recolours once, hence two calls and Group_FLG back at 0.
    Declare1::Kaisou = 2;
    main->mnuOGroup_Click();
    main->mnuOGroup_Click();
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("グループ化しました。"), QStringLiteral("グループ化を解除しました。")}));
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(Declare1::Group_FLG, 0);
}

TEST_F(Options, TimberTableIsTheDetailScreensBelowTheTopLevel)
{
    // Whether the level may become a timber list is the detail screen's to
    // decide (it knows the level's stored lines).
    Track({"Main002.Zaiseki_Table_RTN"});
    ScriptedPrompter p;
    // Two conditions guard the command: the level must be below the top, and Sekisan_Mode must not
    // already be zaiseki. The first click fails the one, the second fails the other, and only the
    // third meets both. The frame asks nothing itself, as the empty p.asked shows.
    Declare1::Main002_FLG = 1;
    Declare1::Sekisan_Mode = QStringLiteral("sekisan");
    Declare1::Kaisou = 1;
    main->mnuOZaiseki_Click();   // top level: nothing
    EXPECT_TRUE(calls.isEmpty());
    Declare1::Kaisou = 2;
    Declare1::Sekisan_Mode = QStringLiteral("zaiseki");
    main->mnuOZaiseki_Click();   // already a timber list: nothing
    EXPECT_TRUE(calls.isEmpty());
    Declare1::Sekisan_Mode = QStringLiteral("sekisan");
    main->mnuOZaiseki_Click();
    EXPECT_EQ(calls, QStringList{"Main002.Zaiseki_Table_RTN"});
    EXPECT_TRUE(p.asked.empty());
}

TEST_F(Options, RecalculationAsksBeforeClosingTheDetailScreen)
{
    Track({"Main002.Unload", "Main003_Shoukei_Keisan"});
    ScriptedPrompter p;
    main->mnuOSokohi_Click();   // no estimate: nothing
    EXPECT_TRUE(p.asked.empty());
    // With Main003 open the command hands over to that screen's own calculation, without a
    // question.
    Declare1::Main001_FLG = 1;
    Declare1::Main003_FLG = 1;
    main->mnuOSokohi_Click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("Main003_Shoukei_Keisan")});
    EXPECT_TRUE(p.asked.empty());
    Declare1::Main003_FLG = 0;
    Declare1::Main002_FLG = 1;
    // The first answer refuses to close the detail screen, so calls stays at one entry. The second
    // click takes the other two: OK to the same question, then OK to the closing notice. That is
    // why the question stands twice in the expected texts.
    p.answers = {Answer::Cancel, Answer::OK, Answer::OK};
    main->mnuOSokohi_Click();
    EXPECT_EQ(calls.size(), 1);
    main->mnuOSokohi_Click();
    EXPECT_EQ(calls.last(), QStringLiteral("Main002.Unload"));
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("明細入力ウィンドーを閉じます。"), QStringLiteral("明細入力ウィンドーを閉じます。"),
                                      QStringLiteral("終了しました。")}));
    EXPECT_EQ(p.asked.back().title, QStringLiteral("総計再計算"));
    // The totals were summed afresh into the status bar (no lines: ¥0).
    EXPECT_EQ(main->StatusBar1->PanelText(2), QStringLiteral("¥0"));
}

TEST_F(Options, TablesNeedAnAmountAndExcludeEachOther)
{
    Track({"Mitumori1.Show", "Mitumori1.Set_Data_RTN_Sekisan", "Jikkou1.Show", "Jikkou1.Set_Data_RTN_Sekisan",
           "Jikkou1_Change_Genka"});
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    // The amount box is still empty here, so the command stops at the message and runs no table
    // routine.
    Declare1::Main001_FLG = 1;
    main->mnuOMitumori1_Click();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("見積金額を入力して下さい。")});
    // An amount left in the box that does not read is told as a missing one;
    // no table opens on it.
    p.answers = {Answer::OK, Answer::OK};
    p.asked.clear();
    // The text 1e999 has the form of a number but lies beyond the range of a double, which ends
    // near 1.8e308, so it is reported as too large. The text abc is no number at all and gets the
    // other message. One goes through each table command, so both are shown to make the check.
    main->Text1(0).setText(QStringLiteral("1e999"));
    main->mnuOMitumori1_Click();
    main->Text1(0).setText(QStringLiteral("abc"));
    main->mnuOJikkou1_Click();
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("「見積金額」の値が大きすぎます。"),
                                      QStringLiteral("「見積金額」には数値を入力して下さい。")}));
    EXPECT_TRUE(calls.isEmpty());
    p.answers = {Answer::OK};
    // An amount in its displayed form, with currency sign and thousands comma, is accepted. What
    // stops this click is the other table being open: Mitumori1_FLG blocks mnuOJikkou1 until it is
    // cleared.
    main->Text1(0).setText(QStringLiteral("¥1,000"));
    Declare1::Mitumori1_FLG = 1;
    main->mnuOJikkou1_Click();
    EXPECT_EQ(p.texts().last(), QStringLiteral("見積書画面を閉じて下さい。"));
    Declare1::Mitumori1_FLG = 0;
    Declare1::MOption_Data[8] = QStringLiteral("0");
    Declare1::Genka_Mode = QStringLiteral("仕入原価");   // as the build leaves it
    main->mnuOJikkou1_Click();
    // The order matters: the table is shown, then filled, and only then switched to the other cost
    // basis.
    EXPECT_EQ(calls, (QStringList{"Jikkou1.Show", "Jikkou1.Set_Data_RTN_Sekisan", "Jikkou1_Change_Genka"}));
    // The switch names the basis it leaves; the frame does not set it first
    // (which made the switch flip it back to the purchase cost).
    EXPECT_EQ(Declare1::Genka_Mode, QStringLiteral("仕入原価"));
    EXPECT_TRUE(main->Item(QStringLiteral("mnuFile"))->isEnabled());   // the menu lock is undone
    // The busy pointer must be released by the time the command returns, or the application would
    // go on showing it.
    EXPECT_FALSE(ob::forms::BusyPointer::isBusy());
}

TEST_F(Options, PrintNeedsAnEstimateAndAnAmount)
{
    Track({"Main003.Unload", "Main002.Unload", "Jikkou1.Show", "Jikkou1.Set_Data_RTN_Sekisan", "PFont1.Show"});
    ScriptedPrompter p;
    main->mnuFPrint_Click();
    EXPECT_TRUE(calls.isEmpty());
    // Both input screens are closed before the amount is looked at, Main003 first. The unloads are
    // therefore recorded even though the command then ends at the missing amount.
    Declare1::Main001_FLG = Declare1::Main002_FLG = Declare1::Main003_FLG = 1;
    p.answers = {Answer::OK};
    main->mnuFPrint_Click();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("見積金額を入力して下さい。")});
    EXPECT_EQ(calls, (QStringList{"Main003.Unload", "Main002.Unload"}));
    calls.clear();
    // The Main003.Unload stub only records and leaves its flag set, so the test clears the flags
    // itself. Otherwise the next print would try to close the screens again.
    Declare1::Main002_FLG = Declare1::Main003_FLG = 0;
    Declare1::MOption_Data[8] = QStringLiteral("1");
    main->Text1(0).setText(QStringLiteral("¥1,000"));
    // A table that refuses to open: the chooser does not open either.
    main->mnuFPrint_Click();
    EXPECT_EQ(calls, (QStringList{"Jikkou1.Show", "Jikkou1.Set_Data_RTN_Sekisan"}));
    calls.clear();
    // This stub also sets Jikkou1_Open_flg, which tells the print command that the table did open.
    // With the plain stub the flag stayed 0 and PFont1.Show was not reached; now it follows as the
    // third call.
    Routines::RegisterVoid(QStringLiteral("Jikkou1.Show"), [this](const QVariantList&) {
        calls << QStringLiteral("Jikkou1.Show");
        Declare1::Jikkou1_Open_flg = 1;
    });
    main->mnuFPrint_Click();
    EXPECT_EQ(calls, (QStringList{"Jikkou1.Show", "Jikkou1.Set_Data_RTN_Sekisan", "PFont1.Show"}));
}

TEST_F(Options, CalculatorValueGoesToTheEstimateAmount)
{
    // Stands in for the calculator dialog: it leaves a value and sets Dentaku_FLG as if the user
    // had accepted it. The flag thus also serves as proof of whether the dialog was shown at all.
    Routines::RegisterVoid(QStringLiteral("Dentaku.ShowModal"), [](const QVariantList&) {
        Declare1::Dentaku_Value = 1234.5;
        Declare1::Dentaku_FLG = 1;
    });
    ScriptedPrompter p;
    p.answers = {Answer::Cancel, Answer::OK};
    main->mnuTDentaku_Click();   // no active window: not even shown
    EXPECT_EQ(Declare1::Dentaku_FLG, 0);
    // Two runs with the cover window active: Cancel leaves the amount box empty, OK writes 1234.5
    // in display form as ¥1,234.5. Text1(2) must then be filled too, although nothing in the test
    // writes to it.
    Activate(QStringLiteral("Main001"));
    main->mnuTDentaku_Click();
    EXPECT_TRUE(main->Text1(0).text().isEmpty());
    main->mnuTDentaku_Click();
    EXPECT_EQ(p.texts(), QStringList(2, QStringLiteral("見積金額にセットします。")));
    EXPECT_EQ(p.asked[0].title, QStringLiteral("電卓"));
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,234.5"));
    EXPECT_FALSE(main->Text1(2).text().isEmpty());
    // The list is not a window the calculator serves, even from the toolbar.
    forms.clear();
    Activate(QStringLiteral("SeleM1"));
    // The flag is still 1 from the earlier runs and has to be reset, or the check below could not
    // tell whether the dialog was shown.
    Declare1::Dentaku_FLG = 0;
    main->Toolbar1_ButtonClick(QStringLiteral("ToolB_Dentaku"));
    EXPECT_EQ(Declare1::Dentaku_FLG, 0);
}

TEST_F(Options, CalculatorValueGoesIntoTheMasterGridButNotItsKeyColumns)
{
    Routines::RegisterVoid(QStringLiteral("Dentaku.ShowModal"), [](const QVariantList&) {
        Declare1::Dentaku_Value = 1500;
        Declare1::Dentaku_FLG = 1;
    });
    Activate(QStringLiteral("EditMast1"));
    // The window is the grid's Qt parent and deletes it, so the raw pointer must not be used after
    // forms is cleared.
    auto* grid = new ob::grid::FlexGrid(forms.back().get());
    grid->setObjectName(QStringLiteral("vsFlexGrid1"));
    grid->SetRows(5);
    grid->SetCols(10);
    Declare1::EditMast1_FLG = 1;
    struct Case {
        int col;
        const char* written;
    };
    // The same value is offered to three cells of row 2. Column 5 takes it as plain 1500, without
    // currency sign or comma; columns 4 and 1 are key columns and must stay empty.
    for (const Case& c : {Case{5, "1500"}, Case{4, ""}, Case{1, ""}}) {
        grid->Select(2, c.col);
        main->mnuTDentaku_Click();
        EXPECT_EQ(grid->TextMatrix(2, c.col), QString::fromLatin1(c.written)) << c.col;
    }
}

// Fixing the columns and the calculator's value work on the grid the active
// window answers; a window that answers none is left alone.
TEST_F(Options, FixingAndTheCalculatorIgnoreAWindowWithoutAGrid)
{
    Track({"Main002.Set_FixedCols"});
    Routines::RegisterVoid(QStringLiteral("Dentaku.ShowModal"), [](const QVariantList&) {
        Declare1::Dentaku_Value = 42;
        Declare1::Dentaku_FLG = 1;
    });
    Declare1::Main002_FLG = 1;
    Declare1::EditMast1_FLG = 1;
    Activate(QStringLiteral("Main002"));
    main->mnuVFix_Click();
    EXPECT_TRUE(calls.isEmpty());
    Activate(QStringLiteral("EditMast1"));
    main->mnuTDentaku_Click();   // nothing to write into, nothing thrown

    // The same windows once they answer a grid.
    std::vector<ob::grid::FlexGrid*> grids;
    // The grids follow the order of opening: grids[0] belongs to Main002 and grids[1] to
    // EditMast1.
    for (const auto& form : forms) {
        auto* g = new ob::grid::FlexGrid(form.get());
        g->SetRows(4);
        g->SetCols(8);
        grids.push_back(g);
    }
    // The routine takes a number of columns, not an index. Column 3 is selected, so columns 0 to 3
    // are fixed and the argument is 4.
    grids[0]->Select(2, 3);
    main->mnuVFix_Click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("Main002.Set_FixedCols(4)")});
    // The value must land in the master's selected cell only; the same cell of the detail screen's
    // grid is checked to be still empty.
    grids[1]->Select(1, 6);
    main->mnuTDentaku_Click();
    EXPECT_EQ(grids[1]->TextMatrix(1, 6), QStringLiteral("42"));
    EXPECT_TRUE(grids[0]->TextMatrix(1, 6).isEmpty());
}

// The columns themselves are the detail screen's (test_main002columns).
TEST_F(Options, PurchaseCostCommandsRunTheDetailScreensSwitch)
{
    Track({"Main002.Set_Shiire_Visible"});
    main->mnuVShiire1_Click();   // no detail screen: nothing
    main->mnuVShiire2_Click();
    EXPECT_TRUE(calls.isEmpty());
    // The two commands share one routine and differ only in its argument: mnuVShiire1 passes false
    // to hide the columns, mnuVShiire2 passes true to show them.
    Declare1::Main002_FLG = 1;
    main->mnuVShiire1_Click();
    main->mnuVShiire2_Click();
    EXPECT_EQ(calls, (QStringList{"Main002.Set_Shiire_Visible(false)", "Main002.Set_Shiire_Visible(true)"}));
}

TEST_F(Options, ViewMenuFollowsTheListAndThePurchaseCosts)
{
    Track({"Main002.Set_FixedCols", "Main002.Show"});
    const auto items = {"mnuVFix", "mnuVUnFix", "mnuVShiire1", "mnuVShiire2"};
    // While the list is open the whole menu is off. With the detail screen instead, the two fixing
    // commands are on in both cases below, and only the purchase cost pair depends on
    // MOption_Data[7].
    Declare1::SeleM1_FLG = 1;
    main->Settle_View_Menu();
    EXPECT_EQ(States(items), QStringLiteral("0000"));
    Declare1::SeleM1_FLG = 0;
    Declare1::Main002_FLG = 1;
    Declare1::MOption_Data[8] = QStringLiteral("1");
    Declare1::MOption_Data[7] = QStringLiteral("0");
    main->Settle_View_Menu();
    EXPECT_EQ(States(items), QStringLiteral("1111"));
    Declare1::MOption_Data[7] = QStringLiteral("1");   // list-price base
    main->Settle_View_Menu();
    EXPECT_EQ(States(items), QStringLiteral("1100"));
}

TEST_F(Options, ToolsMenuOffersTheCalculatorWithAnEstimateOrAMaster)
{
    Track({"Dentaku.ShowModal"});
    // Nothing is open yet, so the calculator is off; the master flag alone is enough to turn it
    // on. The state changes only when the menu is settled, hence the second call.
    main->Settle_Tool_Menu();
    EXPECT_FALSE(main->Item(QStringLiteral("mnuTDentaku"))->isEnabled());
    Declare1::EditMast1_FLG = 1;
    main->Settle_Tool_Menu();
    EXPECT_TRUE(main->Item(QStringLiteral("mnuTDentaku"))->isEnabled());
}

TEST_F(Options, MenusStandInTheirOrderWithTheirSeparators)
{
    // Lists one menu level, with a dash for each separator, so a lost or moved separator fails as
    // well as a wrong text. A submenu counts as a single entry under its title.
    auto texts = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    struct Case {
        const char* menu;
        QStringList items;
    };
    const Case cases[] = {
        {"mnuOption",
         {"材積ﾃｰﾌﾞﾙ", "-", "グループ化", "-", "ワークシート", "-", "見積書", "実行予算書", "-", "IME起動オプション", "-",
          "再計算", "-", "明細入力オプション", "-", "画面イメージの変更"}},
        {"mnuVisible",
         {"列固定", "-", "固定解除", "-", "仕入原価の非表示", "仕入原価の表示", "-", "ツールバーの非表示",
          "ツールバーの表示"}},
        {"mnuTool",
         {"見積データバックアップ", "見積データバックアップよりコピー", "-", "マスターデータバックアップ",
          "マスターデータバックアップよりコピー", "-", "データファイル最適化", "データファイル修復", "-", "電卓"}},
    };
    // Both lists are joined and turned into std::string, which GoogleTest prints as readable text
    // when they differ.
    for (const Case& c : cases)
        EXPECT_EQ(texts(main->Menu(QString::fromLatin1(c.menu))).join(u'|').toStdString(),
                  c.items.join(u'|').toStdString())
            << c.menu;
}

TEST_F(Options, PopupMenusHoldTheirItems)
{
    auto texts = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    EXPECT_EQ(texts(main->Menu(QStringLiteral("PopM1_mnuFile"))),
              (QStringList{"コピー", "切り取り", "貼り付け", "整理", "ソート", "行挿入", "行削除"}));
    EXPECT_EQ(texts(main->Menu(QStringLiteral("PopM1_Sort"))), (QStringList{"昇順", "降順", "複数Key指定"}));
    EXPECT_EQ(texts(main->Menu(QStringLiteral("PopM2_mnuFile"))), (QStringList{"原価", "仕入原価"}));
    EXPECT_EQ(texts(main->Menu(QStringLiteral("PopM3_mnuFile"))), (QStringList{"ソート昇順", "ソート降順", "複数Key指定"}));
    EXPECT_EQ(texts(main->Menu(QStringLiteral("mnuEdit"))),
              (QStringList{"コピー", "切り取り", "貼り付け", "整理", "ソート", "行挿入", "行削除", "先頭の行に移動", "最後の行に移動"}));
    // Popup menu 1 from a grid reaches the active window.
    Track({"Main002_RemoveItem"});
    Activate(QStringLiteral("Main002"));
    // Triggering the action, rather than calling a handler, also tests that the item is connected.
    // The call must arrive under the name of the active window, here Main002.
    main->Item(QStringLiteral("PopM1_RemoveItem"))->trigger();
    EXPECT_EQ(calls, QStringList{QStringLiteral("Main002_RemoveItem")});
}

TEST_F(Options, ScreenButtonsSwitchBetweenCoverAndDetail)
{
    Track({"Main002.Unload", "Main002.Main002_Up_Kaisou", "Main002.Main002_Tree_Click", "SeleM1.Open"});
    main->Command2_Click(0);   // only the cover screen, or nothing: no change
    main->Command2_Click(2);
    EXPECT_TRUE(calls.isEmpty());
    Declare1::Main001_FLG = Declare1::Main002_FLG = 1;
    // Button 2 goes up a level within the detail screen; button 0 returns to the cover by closing
    // it, and the stub then clears Main002_FLG.
    main->Command2_Click(2);
    main->Command2_Click(0);
    EXPECT_EQ(calls, (QStringList{"Main002.Main002_Up_Kaisou", "Main002.Unload"}));
    calls.clear();
    Declare1::Main002_FLG = 1;   // open again
    // A node key such as s0_12 is passed on unchanged to the detail screen, while the key k closes
    // that screen instead.
    main->TreeView1_NodeClick(QStringLiteral("s0_12"));
    main->TreeView1_NodeClick(QStringLiteral("k"));
    EXPECT_EQ(calls, (QStringList{"Main002.Main002_Tree_Click(s0_12)", "Main002.Unload"}));
    calls.clear();
    Declare1::Main002_FLG = 0;
    main->TreeView1_NodeClick(QStringLiteral("s"));   // detail screen closed: nothing
    // Button 3 opens the list. Its entry being the only one in calls also proves that the tree
    // click before it did nothing.
    main->Command2_Click(3);
    EXPECT_EQ(calls, QStringList{QStringLiteral("SeleM1.Open")});
    EXPECT_EQ(Declare1::Syori_FLG, 0);
}

TEST_F(Options, ThemeColoursTheMainWindowButtonsAndLabels)
{
    // Color_No counts from 1 while the table counts from 0, so theme 1 is Color_Themes[0]. Its
    // first colour goes to the buttons, its second to the labels.
    Declare1::Color_No = QStringLiteral("1");
    Modu1::Set_Color_Theme_RTN(QString());
    const auto& t = Modu1::Color_Themes[0];
    EXPECT_EQ(ob::forms::BackColor(&main->Command2(0)), QColor(t.R1, t.G1, t.B1));
    EXPECT_EQ(ob::forms::BackColor(&main->Command4(5)), QColor(t.R1, t.G1, t.B1));
    EXPECT_EQ(ob::forms::BackColor(&main->Label1(3)), QColor(t.R2, t.G2, t.B2));
    // Under theme 4 the buttons return to the standard button face colour.
    Declare1::Color_No = QStringLiteral("4");
    Modu1::Set_Color_Theme_RTN(QString());
    EXPECT_EQ(ob::forms::BackColor(&main->Command2(0)), ob::forms::buttonFaceColor());
}

TEST_F(Options, ColourDialogOpensModalOverTheMainWindow)
{
    bool seen = false;
    // The timer has to be queued before the click, because the modal dialog holds mnuOColor_Click
    // in its own event loop. The timer fires inside that loop, finds the dialog by its caption and
    // unloads it, which lets the click return. The local seen may be captured by reference because
    // it is still alive then.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<ob::forms::Form*>(w); dlg && dlg->isVisible() && dlg->IsLoaded()
                                                               && dlg->Caption() == QStringLiteral("画面イメージの変更")) {
                seen = true;
                dlg->Unload();
            }
    });
    main->mnuOColor_Click();
    EXPECT_TRUE(seen);
}

TEST_F(Options, RestoredWindowKeepsItsMinimumSize)
{
    main->showNormal();
    // The requested height of 5000 twips is below the minimum of 6000, so the window must come out
    // taller than asked. The tolerances allow one pixel for rounding the height and 40 pixels for
    // the frame around the width.
    main->resize(ob::forms::twipsToPixels(8000), ob::forms::twipsToPixels(5000));
    // Pending events are processed first, so the geometry is read after the resize has taken
    // effect.
    ob::forms::DoEvents();
    EXPECT_GE(main->frameGeometry().height(), ob::forms::twipsToPixels(6000) - 1);
    EXPECT_LE(main->frameGeometry().width(), ob::forms::twipsToPixels(8000) + 40);
    // The left pane is laid out from its current size.
    EXPECT_LT(main->TreeView1->geometry().bottom(), main->Frame1->y());
    EXPECT_EQ(Declare1::Resize_Form, QString());
    EXPECT_NE(main->Pane_Geometry()[3], Declare1::Picture1_Pos[3].toDouble());
    // Maximised again with the toolbar shown: the geometry recorded at start-up.
    main->showMaximized();
    ob::forms::DoEvents();
    // The six recorded values are kept as text, so they are converted before being compared with
    // the current geometry.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(main->Pane_Geometry()[i], Declare1::Picture1_Pos[i].toDouble()) << i;
    // Minimised: nothing is laid out, and the list layout waits.
    main->showMinimized();
    // Calling the handler directly keeps the check independent of whether the platform sends a
    // resize event on minimising. Resize_Form must still read mdiform afterwards, the sign that
    // the layout did not run through.
    main->MDIForm_Resize();
    EXPECT_EQ(Declare1::Resize_Form, QStringLiteral("mdiform"));
}
