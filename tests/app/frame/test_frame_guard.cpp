// Entries of the main window from the event loop that fail: the message in
// the program's style, the busy flags free, the window usable afterwards.
// Also the program end's error numbers, the refusals of the detail screen,
// the toolbar buttons of windows not built yet and Qt's own translations.
#include "FrameTestSupport.h"

#include "automation/Automation.h"
#include "dao/Dao.h"
#include "forms/EventGuard.h"
#include "runtime/errors.h"

#include <QAction>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <functional>
#include <stdexcept>

using namespace frametest;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

const QString Guarded = QStringLiteral("エラーが発生しました。(");

class Guard : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
    }
    // The tests here set these globals directly and may leave early through an ASSERT, so they are
    // put back here and not only at the end of each test.
    void TearDown() override
    {
        Declare1::Main001_FLG = Declare1::Main002_FLG = Declare1::Main003_FLG = 0;
        Declare1::Syori_FLG = 0;
        Declare1::Mitumori_No = 0;
        Declare1::Kaisou = 0;
        Declare1::Group_FLG = 0;
        FrameTest::TearDown();
    }
};

// Two error classes with different numbers, so the tests can see that the message carries the
// number of the error thrown, whichever class it comes from.
[[noreturn]] void ThrowDao() { throw ob::dao::DaoError(3078, QStringLiteral("入力テーブルまたはクエリが見つかりません。")); }
[[noreturn]] void ThrowRuntime() { throw ob::rt::RuntimeError(6, QStringLiteral("オーバーフローしました。")); }

// Each kind of entry, driven as the user drives it, with a routine of
// another window that fails under it.
TEST_F(Guard, EveryKindOfEntryShowsTheErrorAndFreesItsFlags)
{
    MDIForm1& m = *main;
    struct Case {
        const char* kind;
        const char* routine;                     // the failing routine
        std::function<void()> fail;
        std::function<void()> drive;
        const char16_t* message;                 // the start of what is shown
        const char* number;                      // shown with it
    };
    // Makes the handlers believe that the detail screen is open, so they go on to the routine that
    // fails instead of turning back earlier.
    auto openDetail = [] {
        Declare1::Main001_FLG = Declare1::Main002_FLG = 1;
        Declare1::Kaisou = 2;
    };
    std::vector<std::unique_ptr<ob::forms::Form>> forms;
    const Case cases[] = {
        {"screen button 上位", "Main002.Main002_Up_Kaisou", ThrowDao,
         [&] { openDetail(); m.Command2(2).click(); }, u"エラーが発生しました。(MDIForm1:Command2_Click)", "ErrNo = 3078"},
        {"tree click", "Main002.Main002_Tree_Click", ThrowRuntime,
         [&] { openDetail(); Q_EMIT m.TreeView1->NodeClick(QStringLiteral("s")); },
         u"エラーが発生しました。(MDIForm1:TreeView1_NodeClick)", "ErrNo = 6"},
        {"menu グループ化", "Main002.Group_Allowed", ThrowDao,
         [&] {
             openDetail();
             // Triggering a disabled action does nothing in Qt, so the item is enabled by hand
             // first; otherwise the routine would never be reached.
             m.Item(QStringLiteral("mnuOGroup"))->setEnabled(true);
             m.Item(QStringLiteral("mnuOGroup"))->trigger();
         },
         u"エラーが発生しました。(MDIForm1:mnuOGroup_Click)", "ErrNo = 3078"},
        {"toolbar 整理", "Main002_Array", ThrowRuntime,
         [&] {
             openDetail();
             OpenChild(m, QStringLiteral("Main002"), forms);
             m.Toolbar1->Press(QStringLiteral("ToolB_Array"));
         },
         u"エラーが発生しました。(MDIForm1:Main002_Array)", "ErrNo = 6"},
    };
    for (const Case& c : cases) {
        // Only the routine of this row fails, and it is unregistered at the end of the row. The
        // lambda refers to c, which stays valid because the table outlives the loop.
        Routines::RegisterVoid(QString::fromLatin1(c.routine), [&c](const QVariantList&) { c.fail(); });
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        // The error must be caught inside the entry itself. An exception that got out of a handler
        // would run into Qt's event loop.
        ASSERT_NO_THROW(c.drive()) << c.kind;
        ASSERT_FALSE(p.asked.empty()) << c.kind;
        EXPECT_TRUE(p.asked.back().text.startsWith(QString::fromUtf16(c.message))) << c.kind << ": " << p.asked.back().text.toStdString();
        EXPECT_TRUE(p.asked.back().text.contains(QString::fromLatin1(c.number))) << c.kind << ": " << p.asked.back().text.toStdString();
        // The flag must be free after the failure too, or later clicks would be taken for ones
        // made during a running operation.
        EXPECT_EQ(Declare1::Syori_FLG, 0) << c.kind;
        EXPECT_EQ(p.unexpected, 0) << c.kind;
        Routines::Unregister(QString::fromLatin1(c.routine));
        Declare1::Main001_FLG = Declare1::Main002_FLG = 0;
        forms.clear();
    }
    // The window goes on: a screen button still runs.
    int shown = 0;
    // Unlike the routines above, this one succeeds, which shows that the same window still carries
    // out a button after four failures.
    Routines::RegisterVoid(QStringLiteral("SeleM1.Open"), [&](const QVariantList&) { ++shown; });
    m.Command2(3).click();
    EXPECT_EQ(shown, 1);
}

TEST_F(Guard, TheMenuBarIsUnlockedWhenATableFailsToOpen)
{
    MDIForm1& m = *main;
    Declare1::Main001_FLG = 1;
    m.Text1(0).setText(QStringLiteral("1000"));
    Routines::RegisterVoid(QStringLiteral("Mitumori1.Show"), [](const QVariantList&) { ThrowDao(); });
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    m.Item(QStringLiteral("mnuOMitumori1"))->setEnabled(true);
    m.Item(QStringLiteral("mnuOMitumori1"))->trigger();
    ASSERT_EQ(p.asked.size(), 1u);
    // The message names the window being opened and its Show, not MDIForm1. The menus must be
    // usable again although the opening never finished.
    EXPECT_TRUE(p.asked[0].text.startsWith(QStringLiteral("エラーが発生しました。(Mitumori1:Show)")));
    for (const char* menu : {"mnuFile", "mnuEdit", "mnuOption", "mnuHelp"})
        EXPECT_TRUE(m.Item(QString::fromLatin1(menu))->isEnabled()) << menu;
}

// ---- 内訳 and the estimate it belongs to ---------------------------------------------------

TEST_F(Guard, DetailScreenOpensOnlyForAStoredEstimateInAnOpenDatabase)
{
    MDIForm1& m = *main;
    int saves = 0, detail = 0;
    int numberAfterSave = 0;
    // Plays the header save by setting the estimate number the row asks for. It captures
    // numberAfterSave by reference, so each row's value reaches the one registered routine.
    Routines::RegisterVoid(QStringLiteral("Main001.UpDate_Sekisan1_TBL"), [&](const QVariantList&) {
        ++saves;
        Declare1::Mitumori_No = numberAfterSave;
    });
    Routines::RegisterVoid(QStringLiteral("Main002.Show"), [&](const QVariantList&) { ++detail; });
    struct Case {
        const char* what;
        bool databaseOpen;
        int numberAfterSave;   // 0: the header save failed
        int saves, detail;
        const char16_t* refusal;
    };
    // Each row starts without a number. A save that gives 7 opens the detail screen, and one that
    // leaves 0 is refused after the save. Without a database the refusal comes before the save, so
    // saves stays 0. That row must be last, because the database is not opened again.
    const Case cases[] = {
        {"stored estimate", true, 7, 1, 1, nullptr},
        {"header not stored", true, 0, 1, 0, u"見積データが保存されていないため、内訳明細を開けません。"},
        {"no estimate database", false, 7, 0, 0, u"見積データベース（OBSekisan10.mdb）が開かれていないため"},
    };
    for (const Case& c : cases) {
        saves = detail = 0;
        numberAfterSave = c.numberAfterSave;
        Declare1::Mitumori_No = 0;
        Declare1::Main001_FLG = 1;
        Declare1::Main002_FLG = 0;
        if (!c.databaseOpen)
            FrameDb::Close();
        ScriptedPrompter p;
        p.answers = {Answer::OK};
        m.Command2(1).click();
        EXPECT_EQ(saves, c.saves) << c.what;
        EXPECT_EQ(detail, c.detail) << c.what;
        if (c.refusal) {
            ASSERT_EQ(p.asked.size(), 1u) << c.what;
            EXPECT_TRUE(p.asked[0].text.startsWith(QString::fromUtf16(c.refusal))) << p.asked[0].text.toStdString();
            EXPECT_EQ(p.asked[0].title, QStringLiteral("注　意"));
        } else {
            EXPECT_TRUE(p.asked.empty()) << c.what;
        }
        EXPECT_EQ(Declare1::Syori_FLG, 0) << c.what;
    }
}

// ---- Program end -----------------------------------------------------------------------------

TEST_F(Guard, ProgramEndShowsTheErrorsOwnNumberAndEndsSilentlyForMissingThings)
{
    struct Case {
        std::function<void()> fail;
        const char* shown;   // empty: silent
    };
    // The number decides, not the class: 53 and 68 come as RuntimeError, 71 and 76 as DaoError,
    // and all four end silently.
    const Case cases[] = {
        {[] { throw ob::dao::DaoError(3078, QStringLiteral("x")); }, "ErrNo =  3078"},
        {[] { throw ob::rt::RuntimeError(6, QStringLiteral("x")); }, "ErrNo =  6"},
        {[] { throw ob::rt::RuntimeError(53, QStringLiteral("x")); }, ""},
        {[] { throw ob::rt::RuntimeError(68, QStringLiteral("x")); }, ""},
        {[] { throw ob::dao::DaoError(71, QStringLiteral("x")); }, ""},
        {[] { throw ob::dao::DaoError(76, QStringLiteral("x")); }, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        Routines::RegisterVoid(QStringLiteral("Main001.Unload"), [&c](const QVariantList&) { c.fail(); });
        Declare1::Main001_FLG = 1;
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        main->munFEND_Click();
        // The program ends once in every row, so an error while unloading a window must not keep
        // it from quitting.
        EXPECT_EQ(quits, ++n);
        if (*c.shown) {
            // The first prompt appears in every row, so a shown error makes two and a silent one
            // leaves one.
            ASSERT_EQ(p.asked.size(), 2u) << c.shown;
            EXPECT_EQ(p.asked[1].text, QString::fromLatin1(c.shown));
            EXPECT_EQ(p.asked[1].title, QStringLiteral("MDIForm.END_RTN"));
        } else {
            EXPECT_EQ(p.asked.size(), 1u) << p.texts().join(u'/').toStdString();
        }
        // Each row has ended the program, so the next needs a new main window. The old one and the
        // instance are released before Start runs again.
        main.reset();
        StartForm::Release_Instance();
        Start();
    }
}

// ---- Features not built yet --------------------------------------------------------------------

TEST_F(Guard, ToolbarButtonsOfWindowsNotBuiltStayDisabledLikeTheirMenuItems)
{
    MDIForm1& m = *main;
    for (const char* key : {"ToolB_Prt", "ToolB_Yu", "ToolB_CSV", "ToolB_Dentaku"})
        EXPECT_FALSE(m.Toolbar1->Button(QString::fromLatin1(key))->isEnabled()) << key;
    for (const char* key : {"ToolB_Sele", "ToolB_Copy", "ToolB_SortA", "ToolB_ReCalc"})
        EXPECT_TRUE(m.Toolbar1->Button(QString::fromLatin1(key))->isEnabled()) << key;
    m.Settle_Edit_Menu();
    for (const char* item : {"mnuESKey", "PopM1_SKey", "PopM3_SKey"})
        EXPECT_FALSE(m.Item(QString::fromLatin1(item))->isEnabled()) << item;
    // Once the window exists its button and item come alive.
    Routines::RegisterVoid(QStringLiteral("Dentaku.ShowModal"), [](const QVariantList&) {});
    Routines::RegisterVoid(QStringLiteral("Sort_Key.ShowModal"), [](const QVariantList&) {});
    // Registering alone changes nothing on screen. The toolbar and the Edit menu are settled
    // separately, so both calls are needed.
    m.Settle_Toolbar();
    m.Settle_Edit_Menu();
    EXPECT_TRUE(m.Toolbar1->Button(QStringLiteral("ToolB_Dentaku"))->isEnabled());
    EXPECT_TRUE(m.Item(QStringLiteral("mnuESKey"))->isEnabled());
}

TEST_F(Guard, PrintWithoutThePrintDialogLeavesTheDetailScreenOpen)
{
    int unloaded = 0;
    Routines::RegisterVoid(QStringLiteral("Main002.Unload"), [&](const QVariantList&) { ++unloaded; });
    Declare1::Main001_FLG = Declare1::Main002_FLG = 1;
    ScriptedPrompter p;
    // Without a print dialog the command must stop before it unloads the detail screen, and do so
    // without a message.
    main->mnuFPrint_Click();
    EXPECT_EQ(unloaded, 0);
    EXPECT_TRUE(p.asked.empty());
}

TEST(QtTranslations, JapaneseTextsLoadWhenPresentAndAMissingFileDoesNotStopTheStart)
{
    app();
    QTemporaryDir empty;
    EXPECT_FALSE(Frame::Load_Qt_Translations(empty.path()));
    const QString shipped = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The rest needs the translation file of the installed Qt. Where it is absent the test is
    // skipped, not failed.
    if (!QFileInfo::exists(shipped + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "Qt's Japanese translations are not installed";
    ASSERT_TRUE(Frame::Load_Qt_Translations());
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
}

} // namespace

TEST(GuardReaders, ReportControlErrorsShowTheirNumberAndText)
{
    // Must come first, as it adds the reader that knows this error class. The number shown is the
    // low word of the second code, 0x017C = 380, and not the -40005 passed before it.
    ErrorReaders::Install();
    const ob::forms::CaughtError e = ob::forms::readCaughtError(
        std::make_exception_ptr(ob::automation::Error(-40005, 0x800A017C, u"プロパティの値が不正です。")));
    EXPECT_EQ(e.number, 380);
    EXPECT_EQ(e.description, QStringLiteral("プロパティの値が不正です。"));
}
