// The masters in the program's main window: the File menu's master items
// live once the windows are registered, the master buttons open and close
// the editor (closing stores the master), the main window's edit commands
// reach the editor, deleting a master re-captions the buttons, and the
// picker and the editor are made again for a later main window, the
// window table answers for the open windows through the main window, and
// the picker and the editor are placed in the main window's client area.
#include "../frame/FrameTestSupport.h"

#include "EditMast1.h"
#include "MainWindowServices.h"
#include "MastColumns.h"
#include "MastDB.h"
#include "MastDialogs.h"
#include "Mast_Routines.h"
#include "MastRows.h"
#include "Modu1Color.h"
#include "RoutineNames.h"
#include "SeleMast1.h"
#include "Windows.h"

#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QPointer>

#include <sqlite3.h>

#include <cmath>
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
    // The program started, the master made and opened in the editor from
    // master button `button` (the user answering OK).
    EditMast1& openInEditor(ScriptedPrompter& p, const QString& name, bool timber, int button = 0)
    {
        MDIForm1& m = Start();
        create(name, timber);
        m.Set_Caption_To_Command4();
        Declare1::SeleM1_FLG = 0;
        p.answers = {Answer::OK};
        m.Command4_Click(button);
        EXPECT_EQ(Declare1::EditMast1_FLG, 1);
        return *EditMast1::Instance();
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

// A master too long to edit is refused (counted, not read); the refusal
// leaves the editor ready for the next master button.
TEST_F(MastersInFrame, AfterAMasterTooLongToEditTheNextMasterOpens)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    create(QStringLiteral("長い"), false);
    create(QStringLiteral("短い"), false);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Declare1::DB_Tanka_Path.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                              "INSERT INTO 長い (ソート, 名称) SELECT x, 'ボード' FROM n;")
                                   .arg(MastRows::Max_Lines + 1)
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    m.Set_Caption_To_Command4();
    ASSERT_EQ(m.Command4(0).text(), QStringLiteral("長い"));
    ASSERT_EQ(m.Command4(1).text(), QStringLiteral("短い"));
    Declare1::SeleM1_FLG = 0;
    p.answers = {Answer::OK, Answer::OK};
    m.Command4_Click(0);
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("マスターファイル(長い)の編集を行いますか？"),
                                      QStringLiteral("マスター(長い)は 8000 行を超えるため、編集できません。")}));
    EXPECT_EQ(Declare1::EditMast1_FLG, 0);
    EXPECT_FALSE(Declare1::RS_Mast.isOpen());
    p.asked.clear();
    p.answers = {Answer::OK};
    m.Command4_Click(1);
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("マスターファイル(短い)の編集を行いますか？")});
    ASSERT_EQ(Declare1::EditMast1_FLG, 1);
    EXPECT_EQ(EditMast1::Instance()->Caption(), QStringLiteral("短い"));
}

// The program end stores the master open in the editor, of either kind, as
// closing the editor does: the line is in the master file and in its exit
// copy, and nothing is asked beyond the end's own question.
TEST_F(MastersInFrame, TheProgramEndStoresTheMasterOpenInTheEditor)
{
    struct Case {
        const char* master;
        bool timber;
        int col;
        const char* field;
    };
    const Case cases[] = {{"内装", false, MastColumns::Edit_Sekisan::Col_Meishou, "名称"},
                          {"木材", true, MastColumns::Edit_Zaiseki::Col_Zaishu, "材種"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        const QString master = QString::fromUtf8(c.master);
        if (c.timber) {   // a second run, as the user starts it
            main.reset();
            FrameDb::Reset_Run_State();
            StartForm::Release_Instance();
        }
        ScriptedPrompter p;
        EditMast1& editor = openInEditor(p, master, c.timber, c.timber ? 1 : 0);   // the masters made so far, in order
        ASSERT_EQ(editor.Caption(), master);
        editor.vsFlexGrid1->SetTextMatrix(1, c.col, QStringLiteral("杉"));
        p.answers = {Answer::OK};
        main->close();
        EXPECT_EQ(p.texts().last(), QStringLiteral("積算システムを終了します。"));
        EXPECT_EQ(quits, c.timber ? 2 : 1);
        EXPECT_EQ(Declare1::EditMast1_FLG, 0);
        for (const char* file : {"OBTanka10.mdb", "BKTanka10.mdb"}) {
            auto db = ob::dao::Database::open(path(file));
            auto rs = db.openRecordset(master);
            ASSERT_EQ(rs.recordCount(), 1) << file;
            EXPECT_EQ(rs[QString::fromUtf8(c.field)].toText(), QStringLiteral("杉")) << file;
            rs.close();
            db.close();
        }
    }
}

// A master the editor cannot store keeps the program running: the editor
// stays open with what was typed, both databases stay open and no exit copy
// is written.
TEST_F(MastersInFrame, AMasterThatCannotBeStoredKeepsTheProgramRunning)
{
    ScriptedPrompter p;
    EditMast1& editor = openInEditor(p, QStringLiteral("内装"), false);
    ASSERT_EQ(Declare1::EditMast1_FLG, 1);
    MDIForm1& m = *main;
    editor.vsFlexGrid1->SetTextMatrix(1, MastColumns::Edit_Sekisan::Col_Meishou, QStringLiteral("石膏ボード"));
    // Another program holds the master file locked for writing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("OBTanka10.mdb").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
    m.close();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(quits, 0) << p.texts().join(u'|').toStdString();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(Declare1::EditMast1_FLG, 1);
    EXPECT_EQ(editor.vsFlexGrid1->TextMatrix(1, MastColumns::Edit_Sekisan::Col_Meishou), QStringLiteral("石膏ボード"));
    EXPECT_EQ(Declare1::DB_Tanka_FLG, 1);
    EXPECT_FALSE(QFileInfo::exists(path("BKTanka10.mdb")));
    // Once the file is free the end stores the line and goes through.
    p.answers = {Answer::OK};
    m.close();
    EXPECT_EQ(quits, 1) << p.texts().join(u'|').toStdString();
    auto db = ob::dao::Database::open(path("OBTanka10.mdb"));
    auto rs = db.openRecordset(QStringLiteral("内装"));
    EXPECT_EQ(rs.recordCount(), 1);
}

// The calculator's value goes into the cursor cell of the editor's own grid,
// but not into the row numbers, the key or the unit.
TEST_F(MastersInFrame, TheCalculatorWritesIntoTheEditorsGrid)
{
    namespace E = MastColumns::Edit_Sekisan;
    ScriptedPrompter p;
    EditMast1& editor = openInEditor(p, QStringLiteral("内装"), false);
    ASSERT_EQ(Declare1::EditMast1_FLG, 1);
    MDIForm1& m = *main;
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

namespace {

// A main window of a known size, shown, with its layout settled.
MDIForm1& Sized(MDIForm1& m, QSize size)
{
    m.resize(size);
    m.show();
    QApplication::processEvents();
    return m;
}

QSize Client_Area(MDIForm1& m) { return m.mdiArea()->viewport()->size(); }

int Half(int pixels) { return int(std::lround(pixels / 2.0)); }

// Opens the editor of a new master by its button, as a user does.
EditMast1& Open_Editor(MDIForm1& m, ScriptedPrompter& p)
{
    MastDB::Create_Master(Declare1::DB_Tanka, Declare1::RS_Index, QStringLiteral("内装"), false, 0, 3);
    m.Set_Caption_To_Command4();
    Declare1::SeleM1_FLG = 0;
    p.answers = {Answer::OK};
    m.Command4_Click(0);
    EXPECT_EQ(Declare1::EditMast1_FLG, 1);
    return *EditMast1::Instance();
}

} // namespace

TEST_F(MastersInFrame, TheMainWindowAnswersForTheOpenWindowsFromTheWindowTable)
{
    MDIForm1& m = Start();
    ScriptedPrompter p;
    Main_Window::Services& services = Main_Window::Current();
    EXPECT_FALSE(services.Is_Window_Shown(QStringLiteral("EditMast1")));
    EXPECT_FALSE(services.Is_Window_Open(QStringLiteral("EditMast1")));
    EditMast1& editor = Open_Editor(m, p);
    EXPECT_TRUE(services.Is_Window_Shown(QStringLiteral("EditMast1")));
    EXPECT_TRUE(services.Is_Window_Open(QStringLiteral("EditMast1")));
    // The theme reaches the editor because the table has it shown.
    Declare1::Color_No = QStringLiteral("2");
    Modu1::Set_Color_Theme_RTN(QString());
    EXPECT_EQ(editor.vsFlexGrid1->BackColorFixed(), QColor(206, 206, 255));
    // The estimate list kept loaded but hidden is open, not shown.
    Windows::Mark_Kept_Hidden(QStringLiteral("SeleM1"));
    EXPECT_FALSE(services.Is_Window_Shown(QStringLiteral("SeleM1")));
    EXPECT_TRUE(services.Is_Window_Open(QStringLiteral("SeleM1")));
    Declare1::SeleM1_FLG = 0;
    m.Command4_Click(0);   // the button again closes the editor
    EXPECT_FALSE(services.Is_Window_Shown(QStringLiteral("EditMast1")));
    EXPECT_FALSE(services.Is_Window_Open(QStringLiteral("EditMast1")));
}

TEST_F(MastersInFrame, TheEditorMakesRoomInTheMainWindowsClientArea)
{
    MDIForm1& m = Sized(Start(), QSize(1000, 720));
    ScriptedPrompter p;
    EditMast1& editor = Open_Editor(m, p);
    QWidget* frame = editor.MdiWindow();
    ASSERT_NE(frame, nullptr);
    const QSize area = Client_Area(m);
    ASSERT_GT(area.height(), 100);
    // Above a staging grid of the master imports: the upper half.
    editor.EditMast1_Resize(QStringLiteral("Work4"));
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), QRect(0, 0, area.width(), Half(area.height())));
    // Otherwise the whole width at the height it has.
    frame->resize(200, 300);
    editor.EditMast1_Resize(QStringLiteral("Work1"));
    EXPECT_EQ(frame->geometry(), QRect(0, 0, area.width(), 300));
    // A larger main window gives a larger client area.
    Sized(m, QSize(1200, 900));
    const QSize larger = Client_Area(m);
    ASSERT_GT(larger.width(), area.width());
    editor.EditMast1_Resize(QStringLiteral("Work5"));
    EXPECT_EQ(frame->geometry(), QRect(0, 0, larger.width(), Half(larger.height())));
    m.Command4_Click(0);
}

TEST_F(MastersInFrame, ThePickerTakesTheLowerThirdOfTheClientArea)
{
    MDIForm1& m = Sized(Start(), QSize(1000, 720));
    ScriptedPrompter p;
    create(QStringLiteral("内装"), false);
    Declare1::Mast_TBL = QStringLiteral("内装");
    Routines::Call(Routine_Names::SeleMast1_Show);
    SeleMast1* picker = Windows::Existing<SeleMast1>();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->MdiWindow(), nullptr);
    const QSize area = Client_Area(m);
    const QRect third = picker->MdiWindow()->geometry();
    EXPECT_EQ(third.left(), 0);
    EXPECT_EQ(third.width(), area.width());
    EXPECT_NEAR(third.top(), 2 * area.height() / 3.0, 1);
    EXPECT_NEAR(third.height(), area.height() / 3.0, 1);
    // Placed below another window: the width still the client area's.
    Windows::Resize2(QStringLiteral("SeleMast1"), ob::forms::pixelsToTwips(100), ob::forms::pixelsToTwips(200));
    EXPECT_EQ(picker->MdiWindow()->geometry(), QRect(0, 100, area.width(), 200));
    Routines::Call(Routine_Names::SeleMast1_Unload);
}

TEST_F(MastersInFrame, AMasterDialogStandsInTheMiddleOfTheMainWindow)
{
    MDIForm1& m = Sized(Start(), QSize(1000, 720));
    m.move(40, 30);
    QApplication::processEvents();
    ScriptedPrompter p;
    DelMast1 d(&m);
    d.Load();
    const QPoint middle((m.width() - d.width()) / 2, (m.height() - d.height()) / 2);
    ASSERT_GT(middle.x(), 0);
    ASSERT_GT(middle.y(), 0);
    EXPECT_EQ(d.pos(), m.mapToGlobal(middle));
    d.Unload();
}
