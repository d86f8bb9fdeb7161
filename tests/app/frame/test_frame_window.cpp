// The main window as a real widget: start-up, master buttons, totals panel,
// program end with the exit copies, and the File menu's initialisation.
#include "FrameTestSupport.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "full_disk_copies.h"

#include "forms/Runtime.h"
#include "help/HtmlHelp.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

using namespace frametest;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {
const QString Unset = QStringLiteral("未設定");

// A table of our own in a database, to tell whether its data survived.
void Mark(const QString& path)
{
    auto db = ob::dao::Database::open(path);
    db.execute(QStringLiteral("CREATE TABLE [目印] ([ID] COUNTER)"));
    {   // a row: data a kept copy is made of
        auto rs = db.openRecordset(QStringLiteral("目印"));
        rs.addNew();
        rs.update();
    }
    db.close();
}

bool Marked(const QString& path)
{
    auto db = ob::dao::Database::open(path);
    const bool marked = db.hasTable(QStringLiteral("目印"));
    db.close();
    return marked;
}

QStringList Captions(MDIForm1& m)
{
    QStringList out;
    for (int i = 0; i < 6; ++i)
        out << m.Command4(i).text();
    return out;
}
} // namespace

using StartUp = FrameTest;

TEST_F(StartUp, FreshDataFolderGivesTheMainWindowWithEmptyMasters)
{
    ScriptedPrompter p;
    MDIForm1& m = Start();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"));
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(Captions(m), QStringList(6, Unset));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.Command4(i).toolTip(), Unset);
    EXPECT_TRUE(m.TreeView1->isVisible());
    EXPECT_TRUE(m.Frame1->isVisible());
    EXPECT_GT(m.TreeView1->height(), 0);
    EXPECT_EQ(m.Label1(0).text(), QStringLiteral("見積金額"));
    EXPECT_EQ(m.Label1(4).text(), QStringLiteral("値　引"));
    EXPECT_EQ(m.Label1(2).text(), QStringLiteral("見積金額（税込み）"));
    // The totals panel sits under the tree, at the bottom of the pane.
    EXPECT_LT(m.TreeView1->geometry().bottom(), m.Frame1->y());
    EXPECT_EQ(m.Command2(3).text(), QStringLiteral("一覧"));
    EXPECT_EQ(m.Command2(0).text(), QStringLiteral("表紙"));
    EXPECT_EQ(m.Command2(1).text(), QStringLiteral("内訳"));
    EXPECT_EQ(m.Command2(2).text(), QStringLiteral("上位"));
    ASSERT_EQ(m.StatusBar1->PanelCount(), 10);
    EXPECT_EQ(m.StatusBar1->PanelText(1), QStringLiteral("総額"));
    EXPECT_EQ(m.StatusBar1->PanelText(7), QStringLiteral("原価(仕入)"));
    EXPECT_EQ(m.StatusBar1->PanelText(9), QStringLiteral("最終利益"));
    const char* keys[] = {"ToolB_Sele", "ToolB_Prt",   "ToolB_Yu",    "ToolB_CSV",       "ToolB_Copy",     "ToolB_Cut",
                          "ToolB_Paste", "ToolB_Array", "ToolB_SortA", "ToolB_SortD",    "ToolB_Add",      "ToolB_Del",
                          "ToolB_MoveFirst", "ToolB_MoveLast", "ToolB_Dentaku", "ToolB_ReCalc"};
    for (const char* k : keys)
        EXPECT_NE(m.Toolbar1->Button(QString::fromLatin1(k)), nullptr) << k;
    EXPECT_EQ(m.Toolbar1->Button(QStringLiteral("ToolB_Paste"))->toolTip(), QStringLiteral("張り付け"));
    EXPECT_EQ(p.asked.size(), 0u);
    EXPECT_EQ(Declare1::Mast_Page, 1);
    // Until the estimate list is part of the program the client area is empty.
    EXPECT_TRUE(m.mdiArea()->subWindowList().isEmpty());
}

TEST_F(StartUp, MenusCarryTheirCaptionsAndShortcuts)
{
    MDIForm1& m = Start();
    struct Case {
        const char* item;
        const char16_t* caption;
        const char* shortcut;
    };
    const Case cases[] = {
        {"mnuFile", u"ファイル(&F)", ""},  {"mnuEdit", u"編集(&E)", ""},      {"mnuVisible", u"表示(&V)", ""},
        {"mnuOption", u"オプション(&O)", ""}, {"mnuTool", u"ツール(&T)", ""}, {"mnuHelp", u"ヘルプ(&H)", ""},
        {"mnuECopy", u"コピー", "Ctrl+C"}, {"mnuECut", u"切り取り", "Ctrl+X"}, {"mnuEPaste", u"貼り付け", "Ctrl+V"},
        {"munFEND", u"終了", "Ctrl+Q"},    {"mnuESKey", u"複数 Key 指定", ""}, {"PopM1_SKey", u"複数Key指定", ""},
        {"mnuFRead1", u"ORBELホーム　構造", ""}, {"mnuHHelp", u"ぺるもか　ヘルプ", ""},
        {"mnuOIME_OFF(1)", u"規格・仕様欄 OFF", ""}, {"PopM3_SAsc", u"ソート昇順", ""}, {"PopM2_SGenka", u"仕入原価", ""},
    };
    for (const Case& c : cases) {
        QAction* a = m.Item(QString::fromLatin1(c.item));
        ASSERT_NE(a, nullptr) << c.item;
        EXPECT_EQ(a->text(), QString::fromUtf16(c.caption)) << c.item;
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(c.shortcut)) << c.item;
    }
    // The popup menus are not on the menu bar.
    for (QAction* a : m.menuBar()->actions())
        EXPECT_FALSE(a->menu() && a->menu()->objectName().startsWith(QStringLiteral("PopM")));
}

TEST_F(StartUp, MasterButtonsPageThroughTheIndex)
{
    QStringList names;
    for (int i = 1; i <= 13; ++i)
        names << QStringLiteral("マスター%1").arg(i);
    names[0] = QStringLiteral("九文字のマスター名前");   // longer than a button shows
    MakeTanka(path("OBTanka10.mdb"), names);
    MDIForm1& m = Start();
    EXPECT_EQ(m.Command4(0).text(), QStringLiteral("九文字のマス"));
    EXPECT_EQ(m.Command4(0).toolTip(), names[0] + QStringLiteral(" (Ctrl+1)"));
    EXPECT_EQ(m.Command4(5).text(), QStringLiteral("マスター6"));
    m.Command3_Click(0);   // previous on page 1
    EXPECT_EQ(Declare1::Mast_Page, 1);
    m.Command3_Click(1);
    m.Command3_Click(1);
    EXPECT_EQ(Declare1::Mast_Page, 3);
    EXPECT_EQ(Captions(m), (QStringList{QStringLiteral("マスター13"), Unset, Unset, Unset, Unset, Unset}));
    m.Command3_Click(1);   // no fourth page
    EXPECT_EQ(Declare1::Mast_Page, 3);
    m.Command3_Click(0);
    EXPECT_EQ(Declare1::Mast_Page, 2);
    EXPECT_EQ(m.Command4(0).text(), QStringLiteral("マスター7"));
}

TEST_F(StartUp, TwelveMastersGiveTwoPages)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("M%1").arg(i);
    MakeTanka(path("OBTanka10.mdb"), names);
    MDIForm1& m = Start();
    m.Command3_Click(1);
    m.Command3_Click(1);
    EXPECT_EQ(Declare1::Mast_Page, 2);
    EXPECT_EQ(m.Command4(5).text(), QStringLiteral("M12"));
}

TEST_F(StartUp, MissingEstimateDatabaseIsToldOnceAndTheMenusStayUsable)
{
    QFile::remove(path("OBSekisan10.mdb"));
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    MDIForm1& m = Start();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("データベースファイルが存在しません。")});
    EXPECT_EQ(Captions(m), QStringList(6, Unset));   // the master index was never opened
    m.Settle_File_Menu();
    m.Settle_Edit_Menu();
    m.Settle_Option_Menu();
    m.Settle_View_Menu();
    m.Settle_Tool_Menu();
    EXPECT_TRUE(m.Item(QStringLiteral("munFEND"))->isEnabled());
    EXPECT_TRUE(m.Item(QStringLiteral("mnuFPrinter"))->isEnabled());
    EXPECT_TRUE(m.Item(QStringLiteral("mnuFini"))->isEnabled());
    EXPECT_TRUE(m.Item(QStringLiteral("mnuHVer"))->isEnabled());
    m.Command3_Click(1);
    m.Command4_Click(0);
    EXPECT_FALSE(QFileInfo::exists(path("OBSekisan10.mdb")));   // nothing creates it
    EXPECT_EQ(p.unexpected, 0);
}

TEST_F(StartUp, ADamagedDatabaseIsNotOfferedForRepairButItsCopyIsNamed)
{
    int repairs = 0;
    Routines::RegisterVoid(QStringLiteral("DBTool1.DB_Shuufuku_RTN"), [&](const QVariantList&) { ++repairs; });
    WriteAll(path("OBSekisan10.mdb"), "random bytes, not a database");
    WriteAll(path("BKSekisan10.mdb"), "copy");
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    MDIForm1& m = Start();
    // One box: the file, its state and where its copy lies.
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_TRUE(p.asked[0].text.startsWith(QStringLiteral("データベースに異常があります。（OBSekisan10.mdb）\r\n")))
        << p.asked[0].text.toStdString();
    EXPECT_TRUE(p.asked[0].text.contains(path("BKSekisan10.mdb"))) << p.asked[0].text.toStdString();
    EXPECT_EQ(p.asked[0].buttons, ob::forms::Buttons::OK);
    EXPECT_EQ(repairs, 0);
    EXPECT_EQ(Captions(m), QStringList(6, Unset));
    EXPECT_EQ(ReadAll(path("OBSekisan10.mdb")), QByteArray("random bytes, not a database"));
}

TEST_F(StartUp, TheRestoreOfTheExitCopyIsOfferedOnceItExists)
{
    int restores = 0;
    Routines::RegisterVoid(QStringLiteral("DBTool1.Restore_BK_Sekisan"), [&](const QVariantList&) { ++restores; });
    WriteAll(path("OBSekisan10.mdb"), "random bytes, not a database");
    WriteAll(path("BKSekisan10.mdb"), "copy");
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    Start();
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].buttons, ob::forms::Buttons::OKCancel);
    EXPECT_EQ(restores, 1);
}

// A master database without its index is damaged itself: its own exit copy
// is offered, and the intact estimate data is not repaired.
TEST_F(StartUp, AMasterWithoutItsIndexIsOfferedItsOwnCopy)
{
    int repairs = 0, restores = 0;
    Routines::RegisterVoid(QStringLiteral("DBTool1.DB_Shuufuku_RTN"), [&](const QVariantList&) { ++repairs; });
    Routines::RegisterVoid(QStringLiteral("DBTool1.Restore_BK_Tanka"), [&](const QVariantList&) { ++restores; });
    {   // a master database without its index
        QFile::remove(path("OBTanka10.mdb"));
        auto db = ob::dao::Database::create(path("OBTanka10.mdb"));
        db.close();
    }
    WriteAll(path("BKTanka10.mdb"), "the good copy");
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    MDIForm1& m = Start();
    ASSERT_EQ(p.texts().size(), 1) << p.texts().join(" / ").toStdString();
    EXPECT_TRUE(p.texts()[0].startsWith(QStringLiteral("データベースに異常があります。（OBTanka10.mdb）\r\n終了時のコピーがあります：")));
    EXPECT_EQ(repairs, 0);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(Captions(m), QStringList(6, Unset));
    // At the end the master database without its index keeps its copy; the
    // estimate database, which opened whole, is copied.
    m.munFEND_Click();
    EXPECT_EQ(ReadAll(path("BKTanka10.mdb")), QByteArray("the good copy"));
    EXPECT_EQ(ReadAll(path("BKSekisan10.mdb")), ReadAll(path("OBSekisan10.mdb")));
}

// ---- Totals panel and status bar ------------------------------------------

TEST_F(StartUp, TotalsPanelShowsAmountsWithTheYenSign)
{
    ScriptedPrompter p;
    MDIForm1& m = Start();
    // Typed into the box and Enter: an amount as people type it is shown; a
    // text that is no amount is told, and the box and the figures under it
    // keep what they showed.
    struct Case {
        const char* typed;
        const char16_t* shown;
        const char* message = "";
    };
    const Case cases[] = {{"1234567", u"¥1,234,567"},
                          {"-500", u"-¥500"},
                          {"\\2,000", u"¥2,000"},
                          {"-¥1,234", u"-¥1,234"},
                          {"１５２００００", u"¥1,520,000"},
                          {"abc", u"¥1,520,000", "「見積金額」には数値を入力して下さい。"},
                          {"1e999", u"¥1,520,000", "「見積金額」の値が大きすぎます。"},
                          {"1e3", u"¥1,000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString taxBefore = m.Text1(1).text();
        p.asked.clear();
        m.Text1(0).setText(QString::fromUtf8(c.typed));
        Q_EMIT m.Text1(0).returnPressed();
        EXPECT_EQ(m.Text1(0).text(), QString::fromUtf16(c.shown));
        EXPECT_FALSE(m.Text1(2).text().isEmpty());
        if (*c.message) {
            EXPECT_EQ(p.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(m.Text1(1).text(), taxBefore);
        } else {
            EXPECT_TRUE(p.texts().isEmpty());
        }
    }
    m.Text1(0).setText(QStringLiteral("  "));
    m.Command1_Click();
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(m.Text1(i).text().isEmpty()) << i;
}

TEST_F(StartUp, DiscountAndProfitAreMeasuredAgainstTheTotals)
{
    MDIForm1& m = Start();
    Declare1::Goukei_Array[0] = ob::rt::Money::fromInt(10500);
    Declare1::Goukei_Array[3] = ob::rt::Money::fromInt(7000);
    m.Text1(0).setText(QStringLiteral("10000"));
    m.Command1_Click();
    EXPECT_EQ(m.Text1(3).text(), QStringLiteral("¥3,000"));
    EXPECT_EQ(m.Text1(4).text(), QStringLiteral("¥500"));
    Declare1::Goukei_Array = {};
}

TEST_F(StartUp, DoubleClickOnTheTotalPanelCopiesTheRunningTotal)
{
    MDIForm1& m = Start();
    m.StatusBar1->SetPanelText(2, QStringLiteral("¥12,345"));
    m.StatusBar1_PanelDblClick(1);   // still "総額": nothing
    EXPECT_TRUE(m.Text1(0).text().isEmpty());
    m.StatusBar1->SetPanelText(1, QStringLiteral("総　計"));
    m.StatusBar1_PanelDblClick(1);
    EXPECT_EQ(m.Text1(0).text(), QStringLiteral("¥12,345"));
    EXPECT_FALSE(m.Text1(1).text().isEmpty());
}

// ---- Program end ------------------------------------------------------------

using ProgramEnd = FrameTest;

TEST_F(ProgramEnd, CancelLeavesTheProgramRunning)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    p.answers = {Answer::Cancel};
    m.munFEND_Click();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("積算システムを終了します。")});
    EXPECT_EQ(p.asked[0].title, QStringLiteral("注　意"));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
    EXPECT_FALSE(QFileInfo::exists(path("BKSekisan10.mdb")));
    // Closing the window and cancelling keeps it open too.
    p.answers = {Answer::Cancel};
    m.close();
    EXPECT_TRUE(m.isVisible());
}

TEST_F(ProgramEnd, OkWritesByteCopiesOfBothDatabases)
{
    MakeTanka(path("OBTanka10.mdb"), {QStringLiteral("標準")});
    MDIForm1& m = Start();
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    m.close();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 0);
    const QByteArray live = ReadAll(path("OBSekisan10.mdb"));
    ASSERT_FALSE(live.isEmpty());
    EXPECT_EQ(ReadAll(path("BKSekisan10.mdb")), live);
    EXPECT_EQ(ReadAll(path("BKTanka10.mdb")), ReadAll(path("OBTanka10.mdb")));
    EXPECT_EQ(p.texts().size(), 1);
    // No temporary file is left beside the copies.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("BK*")}, QDir::Files).size(), 2);
}

TEST_F(ProgramEnd, ADatabaseThatDidNotOpenNeverReplacesItsCopy)
{
    struct Case {
        const char* name;
        QByteArray content;   // empty: the file is missing
    };
    const Case cases[] = {{"missing", {}}, {"damaged", QByteArray("this is not a database file at all, just bytes")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDb::Reset_Run_State();
        StartForm::Release_Instance();
        WriteAll(path("BKSekisan10.mdb"), "the only good copy");
        QFile::remove(path("OBSekisan10.mdb"));
        if (!c.content.isEmpty())
            WriteAll(path("OBSekisan10.mdb"), c.content);
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK, Answer::OK};
        main.reset();
        MDIForm1& m = Start();
        m.munFEND_Click();
        EXPECT_EQ(ReadAll(path("BKSekisan10.mdb")), QByteArray("the only good copy"));
        EXPECT_EQ(ReadAll(path("OBSekisan10.mdb")), c.content);
        EXPECT_EQ(p.texts().last(), QStringLiteral("積算システムを終了します。"));
    }
}

TEST_F(ProgramEnd, ACopyThatCannotBeWrittenIsReportedAndTheProgramStillEnds)
{
    MDIForm1& m = Start();
    // A folder where the copy should go: no file can replace it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("BKSekisan10.mdb")));
    WriteAll(path("BKSekisan10.mdb/keep.txt"), "kept");
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    m.munFEND_Click();
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_TRUE(p.asked[1].text == QStringLiteral("ErrNo =  70") || p.asked[1].text == QStringLiteral("ErrNo =  75"))
        << p.asked[1].text.toStdString();
    EXPECT_EQ(p.asked[1].title, QStringLiteral("MDIForm.END_RTN"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(ReadAll(path("BKSekisan10.mdb/keep.txt")), QByteArray("kept"));
}

// An exit copy that runs out of space is told in the program's own words
// for a full disk, the copy there before is kept whole, no half-written
// copy is left, and the program still ends.
TEST_F(ProgramEnd, AnExitCopyOnAFullDiskIsToldAsSuch)
{
    MDIForm1& m = Start();
    WriteAll(path("BKSekisan10.mdb"), "the only good copy");
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    {
        ob::testsupport::Full_Disk_For_Copies full;
        m.munFEND_Click();
        EXPECT_GT(full.refused(), 0);
    }
    ASSERT_EQ(p.asked.size(), 2u) << p.texts().join(u'|').toStdString();
    EXPECT_EQ(p.asked[1].text, QStringLiteral("ディスクの空き容量が不足しています。\r\n"
                                              "終了時のコピー BKSekisan10.mdb、BKTanka10.mdb は今回は作成できませんでした。\r\n"
                                              "データベースには、保存した内容がそのまま入っています。"));
    EXPECT_EQ(p.asked[1].title, QStringLiteral("MDIForm.END_RTN"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(ReadAll(path("BKSekisan10.mdb")), QByteArray("the only good copy"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.obtmp-*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST(CopyDbFile, ErrorNumbersOfTheExitCopy)
{
    QTemporaryDir d;
    const QString src = d.filePath(QStringLiteral("a.mdb")), dst = d.filePath(QStringLiteral("b.mdb"));
    EXPECT_EQ(FrameDb::Copy_DB_File(src, dst), 53);
    WriteAll(src, QByteArray(3 << 20, 'x'));   // more than one read block
    WriteAll(dst, "old");
    EXPECT_EQ(FrameDb::Copy_DB_File(src, dst), 0);
    EXPECT_EQ(ReadAll(dst), ReadAll(src));
    EXPECT_EQ(FrameDb::Copy_DB_File(src, d.filePath(QStringLiteral("no/such/folder/b.mdb"))) != 0, true);
}

namespace {
// Registers an unload routine for each window that notes its name (with
// the estimate database's state) in `order` and clears the window's open
// flag as its own unload does, but for the window `kept`, which stays open.
void Record_Unloads(QStringList& order, std::initializer_list<const char*> windows, const char* kept = "")
{
    for (const char* w : windows)
        Routines::RegisterVoid(QString::fromLatin1(w) + QStringLiteral(".Unload"), [&order, w, kept](const QVariantList&) {
            order << QString::fromLatin1(w) + (Declare1::DB_Sekisan_FLG ? QStringLiteral(" open") : QStringLiteral(" closed"));
            if (QLatin1String(w) != QLatin1String(kept))
                *Windows::Open_Flag(QString::fromLatin1(w)) = 0;
        });
}
} // namespace

// Every open window of the table is unloaded, the detail screen and the
// header first, the estimate list (also while hidden) last, before the
// databases close; a window that is not open is left alone.
TEST_F(ProgramEnd, OpenWindowsAreUnloadedBeforeTheDatabasesClose)
{
    MDIForm1& m = Start();
    QStringList order;
    Record_Unloads(order, {"Main002", "Main001", "SeleM1", "EditMast1", "Work5", "Main003"});
    Declare1::Main002_FLG = Declare1::Main001_FLG = Declare1::EditMast1_FLG = Declare1::Work5_FLG = 1;
    Declare1::SeleM1_FLG = 2;
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    m.munFEND_Click();
    EXPECT_EQ(order,
              (QStringList{"Main002 open", "Main001 open", "EditMast1 open", "Work5 open", "SeleM1 open"}));
    EXPECT_EQ(quits, 1);
}

// A window that stays open after its unload (its save failed, or the user
// kept it) stops the end there: the windows after it stay, nothing closes.
TEST_F(ProgramEnd, AWindowThatStaysOpenKeepsTheProgramRunning)
{
    struct Case {
        const char* kept;
        std::vector<int*> open;   // the flags of the windows open at the end
        int* after;               // a window after the kept one, still open
    };
    const Case cases[] = {
        // The detail screen could not store its level and the user kept it.
        {"Main002", {&Declare1::Main002_FLG, &Declare1::Main001_FLG}, &Declare1::Main001_FLG},
        // The master editor could not store its master.
        {"EditMast1", {&Declare1::EditMast1_FLG, &Declare1::Work5_FLG, &Declare1::SeleM1_FLG}, &Declare1::Work5_FLG},
    };
    MDIForm1& m = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        QStringList order;
        Record_Unloads(order, {"Main002", "Main001", "EditMast1", "Work5", "SeleM1"}, c.kept);
        for (int* flag : c.open)
            *flag = 1;
        ScriptedPrompter p;
        p.answers = {Answer::OK};
        int Cancel = 0;
        m.END_RTN(Cancel);
        EXPECT_EQ(Cancel, 1);
        EXPECT_EQ(order, QStringList{QString::fromLatin1(c.kept) + QStringLiteral(" open")});
        EXPECT_EQ(*c.after, 1);
        EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);   // nothing closed
        EXPECT_EQ(quits, 0);
        EXPECT_FALSE(QFileInfo::exists(path("BKSekisan10.mdb")));
        for (int* flag : c.open)
            *flag = 0;
    }
}

// ---- Initialisation -------------------------------------------------------------

class Initialise : public FrameTest {
protected:
    using Prompter = ScriptedPrompter;
};

TEST_F(Initialise, CancelIsTheDefaultAndLeavesTheDataAlone)
{
    Mark(path("OBSekisan10.mdb"));
    MDIForm1& m = Start();
    WriteAll(path("OBSIni.mdb"), "template");
    Prompter p;
    p.answers = {Answer::Cancel};
    m.mnuFiniOBS_Click();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("現在、使用しているデータは消去されます。")});
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].buttons, ob::forms::Buttons::OKCancel);
    EXPECT_EQ(p.asked[0].defaultButton, ob::forms::DefaultButton::Second);   // キャンセル
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
    FrameDb::Close();
    EXPECT_TRUE(Marked(path("OBSekisan10.mdb")));
}

TEST_F(Initialise, OkKeepsACopyAndThenCopiesTheTemplate)
{
    Mark(path("OBTanka10.mdb"));
    MDIForm1& m = Start();
    MakeTanka(path("OBTIni.mdb"), {});
    Prompter p;
    p.answers = {Answer::OK, Answer::OK};
    m.mnuFiniOBT_Click();
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("OBTanka10_初期化前_*.mdb")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("現在、使用しているデータは消去されます。"),
                                      QStringLiteral("初期化が終了しました。\r\n初期化前のデータは ") + kept[0]
                                          + QStringLiteral(" として残してあります。")}));
    EXPECT_EQ(p.asked[1].title, QString());
    EXPECT_EQ(Declare1::DB_Tanka_FLG, 1);
    FrameDb::Close();
    EXPECT_TRUE(Marked(path(kept[0].toUtf8().constData())));
    EXPECT_FALSE(Marked(path("OBTanka10.mdb")));
}

TEST_F(Initialise, AMissingTemplateIsToldPlainlyAndNothingIsWiped)
{
    Mark(path("OBSekisan10.mdb"));
    MDIForm1& m = Start();
    QFile::remove(path("OBSIni.mdb"));
    Prompter p;
    p.answers = {Answer::OK, Answer::OK};
    m.mnuFiniOBS_Click();
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_TRUE(p.asked[1].text.contains(QStringLiteral("OBSIni.mdb")));
    EXPECT_NE(p.asked[1].text, QStringLiteral("指定されたドライブは無効です。"));
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
    FrameDb::Close();
    EXPECT_TRUE(Marked(path("OBSekisan10.mdb")));
}

TEST_F(Initialise, OpenWindowsCloseEvenWhenCancelled)
{
    MDIForm1& m = Start();
    QStringList unloaded;
    for (const char* w : {"EditMast1", "Main001", "SeleM1"})
        Routines::RegisterVoid(QString::fromLatin1(w) + QStringLiteral(".Unload"),
                               [&unloaded, w](const QVariantList&) { unloaded << QString::fromLatin1(w); });
    Declare1::EditMast1_FLG = Declare1::Main001_FLG = Declare1::SeleM1_FLG = 1;
    Prompter p;
    p.answers = {Answer::Cancel};
    m.mnuFiniOBS_Click();
    EXPECT_EQ(unloaded, (QStringList{"EditMast1", "Main001", "SeleM1"}));
    Declare1::EditMast1_FLG = Declare1::Main001_FLG = Declare1::SeleM1_FLG = 0;
}

// ---- Printer, help, version ------------------------------------------------------

TEST_F(StartUp, PrinterSetupKeepsTheChoiceInTheProgram)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    p.printers = {QStringLiteral("事務所のプリンター"), std::nullopt};   // then cancelled: the choice stays
    m.mnuFPrinter_Click();
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("事務所のプリンター"));
    m.mnuFPrinter_Click();
    EXPECT_EQ(Frame::Current_Printer, QStringLiteral("事務所のプリンター"));
    EXPECT_EQ(p.printersOffered.size(), 2u);
    EXPECT_EQ(p.unexpected, 0);
    // Kept in the program's own settings, for the next start.
    EXPECT_EQ(Declare1::Read_Option_File(path("OBPrinter.dat")).value(0), QStringLiteral("事務所のプリンター"));
}

TEST_F(StartUp, HelpShowsTheHelpFileOrTellsWhyNot)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    m.mnuHHelp_Click();   // the ready data folder ships moka.chm
    EXPECT_EQ(p.asked.size(), 0u);
    EXPECT_EQ(ob::help::OpenWindowCount(), 1);
    ob::help::CloseAll();
    QFile::remove(path("moka.chm"));
    p.answers = {Answer::OK};
    m.mnuHHelp_Click();
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_FALSE(p.asked[0].text.isEmpty());
    EXPECT_EQ(ob::help::OpenWindowCount(), 0);
}

// A damaged help file in the data folder: the help's message, and the
// program goes on (the next help file opens).
TEST_F(StartUp, ADamagedHelpFileGetsTheHelpsMessage)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    const QByteArray shipped = ReadAll(path("moka.chm"));
    for (const char* damaged : {"reset-table-entry-out-of-place.chm", "listing-in-a-ring.chm", "chunk-of-4-gib.chm"}) {
        QFile::remove(path("moka.chm"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OB_FIXTURES_DIR "/help/") + QString::fromLatin1(damaged), path("moka.chm")));
        p.asked.clear();
        p.answers = {Answer::OK};
        m.mnuHHelp_Click();
        ASSERT_EQ(p.asked.size(), 1u) << damaged;
        EXPECT_TRUE(p.asked[0].text.startsWith(QStringLiteral("ヘルプファイルが壊れているため、ヘルプを表示できません。")))
            << damaged << ": " << p.asked[0].text.toStdString();
        EXPECT_EQ(ob::help::OpenWindowCount(), 0);
    }
    QFile::remove(path("moka.chm"));
    WriteAll(path("moka.chm"), shipped);
    p.asked.clear();
    m.mnuHHelp_Click();
    EXPECT_EQ(p.asked.size(), 0u);
    EXPECT_EQ(ob::help::OpenWindowCount(), 1);
    ob::help::CloseAll();
}

// Counts the paint events of one window and of everything inside it.
class Paint_Counter : public QObject {
public:
    explicit Paint_Counter(QWidget& window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~Paint_Counter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->window() == &m_window)
                ++paints;
        return false;
    }

private:
    QWidget& m_window;
};

// The start lays the window out (shown, maximised, resized, the list placed)
// before drawing it: nothing is drawn until the start is done, and the
// window is drawn by the event loop after it, with the list in it.
TEST_F(StartUp, TheMainWindowIsDrawnOnceItsLayoutAndListAreDone)
{
    main = std::make_unique<MDIForm1>();
    Paint_Counter counter(*main);
    int paintsBeforeList = -1;
    Routines::RegisterVoid(Routine_Names::SeleM1_Show, [&](const QVariantList&) { paintsBeforeList = counter.paints; });
    ASSERT_TRUE(StartForm::Form_Load(*main));
    EXPECT_EQ(paintsBeforeList, 0);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->updatesEnabled());
    // The event loop draws it; a display server exposes a new window in its
    // own time, so the loop turns until the first paint comes.
    for (QDeadlineTimer wait(30000); counter.paints == 0 && !wait.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(counter.paints, 0);
}

// A question asked while the window is laid out finds the window drawable
// behind it, and is put to the prompter in force, which stays in force.
TEST_F(StartUp, AQuestionDuringTheStartFindsTheMainWindowDrawn)
{
    struct Watching_Prompter : ScriptedPrompter {
        QWidget* window = nullptr;
        std::vector<bool> drawable;
        Answer message(const QString& text, const QString& title, ob::forms::Buttons buttons, ob::forms::Icon icon,
                       ob::forms::DefaultButton defaultButton) override
        {
            drawable.push_back(window && window->updatesEnabled());
            return ScriptedPrompter::message(text, title, buttons, icon, defaultButton);
        }
    } p;
    p.answers = {Answer::OK};
    main = std::make_unique<MDIForm1>();
    p.window = main.get();
    Routines::RegisterVoid(Routine_Names::SeleM1_Show,
                           [](const QVariantList&) { ob::forms::MsgBox(QStringLiteral("一覧を表示できません。")); });
    ASSERT_TRUE(StartForm::Form_Load(*main));
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("一覧を表示できません。")});
    EXPECT_EQ(p.drawable, std::vector<bool>{true});
    EXPECT_EQ(&ob::forms::prompter(), &p);
    EXPECT_EQ(p.unexpected, 0);
}

TEST_F(StartUp, ToolbarCanBeHiddenAndShownAgain)
{
    MDIForm1& m = Start();
    m.Settle_View_Menu();
    EXPECT_TRUE(m.Item(QStringLiteral("mnuVToolBar1"))->isEnabled());
    EXPECT_FALSE(m.Item(QStringLiteral("mnuVToolBar2"))->isEnabled());
    m.mnuVToolBar1_Click();
    EXPECT_TRUE(m.Toolbar1->isHidden());
    m.Settle_View_Menu();
    EXPECT_TRUE(m.Item(QStringLiteral("mnuVToolBar2"))->isEnabled());
    m.mnuVToolBar2_Click();
    EXPECT_FALSE(m.Toolbar1->isHidden());
    EXPECT_LT(m.TreeView1->geometry().bottom(), m.Frame1->y());
}
