#include "../../support/main_window_fake.h"
#include "Color.h"
#include "Declare1.h"
#include "Modu1Color.h"
#include "folder_fixture.h"
#include "forms/Controls.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"
#include "small_disk.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// A themed window, shown while it lives (its open flag 1 as the main
// window's services give it): its button takes colour 1, its label colour 2.
struct ThemedWindow {
    // A reference into the fake main window, which must therefore outlive this window.
    std::map<QString, int>& flags;
    QString name;
    QPushButton button;
    QLabel label;
    int calls = 0;

    ThemedWindow(ob::testsupport::Main_Window_Fake& main, const QString& n) : flags(main.windowFlags), name(n)
    {
        flags[name] = 1;
        // The callback captures this, so the destructor has to unregister it before the object
        // goes away. The call counter tells a theme that was applied from a colour that merely
        // happens to match.
        Modu1::Register_Set_Color_RTN(name, [this](short R1_i, short G1_i, short B1_i, short R2_i, short G2_i,
                                                   short B2_i, short Sys_Color_i) {
            ++calls;
            ob::forms::SetBackColor(&button, Modu1::Theme_Color1(R1_i, G1_i, B1_i, Sys_Color_i));
            ob::forms::SetBackColor(&label, Modu1::Theme_Color2(R2_i, G2_i, B2_i, Sys_Color_i));
        });
    }
    ~ThemedWindow()
    {
        flags.erase(name);
        Modu1::Unregister_Set_Color_RTN(name);
    }
    QColor buttonColor() const { return ob::forms::BackColor(&button); }
    QColor labelColor() const { return ob::forms::BackColor(&label); }
};

// mainWindow is a member, so the window flags can be answered during the whole test. The prompter
// records message boxes in asked instead of waiting for a user.
struct ColorTest : ::testing::Test {
    ob::testsupport::Main_Window_Fake mainWindow;
    DataFolder folder{"color"};
    ob::forms::ScriptedPrompter prompter;
    // Gets one entry for each time the main window's callback runs.
    QStringList order;

    void SetUp() override
    {
        Declare1::Data_Path = folder.path() + "/";
        // Built from Data_Path, so it has to follow the line that sets it.
        Declare1::COption_File = Declare1::Data_Path + Declare1::COption_Name;
        Declare1::Color_No = "1";
        Modu1::Register_Set_Color_RTN("MDIForm1", [this](short, short, short, short, short, short, short) {
            order << "MDIForm1";
        });
    }
    void TearDown() override { Modu1::Unregister_Set_Color_RTN("MDIForm1"); }

    void choose(Color& dlg, const QString& item)
    {
        dlg.Combo1->setCurrentIndex(dlg.Combo1->findText(item));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to reach the dialog's handler.
        Q_EMIT dlg.Combo1->activated(dlg.Combo1->currentIndex());
    }
};
} // namespace

TEST_F(ColorTest, ThemeTwoStoredAndAppliedToOpenWindows)
{
    folder.write("COption.dat", "\"1\"\r\n");
    ThemedWindow list(mainWindow, "SeleM1");
    Color dlg;
    dlg.Show();
    EXPECT_EQ(dlg.Sele_Color_No, 1);
    EXPECT_EQ(dlg.Combo1->currentText(), QStringLiteral("イメージの選択"));
    choose(dlg, "2");
    EXPECT_EQ(dlg.Sele_Color_No, 2);
    EXPECT_EQ(list.calls, 0);   // choosing applies nothing yet
    dlg.Command1(0).click();    // Ｏ　Ｋ
    EXPECT_EQ(folder.bytes("COption.dat"), QByteArray("\"2\"\r\n"));
    EXPECT_EQ(Declare1::Color_No, "2");
    EXPECT_EQ(list.buttonColor(), QColor(156, 206, 206));
    EXPECT_EQ(list.labelColor(), QColor(206, 206, 255));
    EXPECT_EQ(order, QStringList{"MDIForm1"});
    EXPECT_FALSE(dlg.IsLoaded());
    // Nothing is left behind beside the settings file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"COption.dat"});
    EXPECT_EQ(prompter.asked.size(), 0u);
}

TEST_F(ColorTest, ApplyThenCancelKeepsTheme)
{
    ThemedWindow detail(mainWindow, "Main002");
    Color dlg;
    dlg.Show();
    choose(dlg, QStringLiteral("Windows標準"));
    dlg.Command1(2).click();   // 適　用
    EXPECT_TRUE(dlg.IsLoaded());
    // The Windows標準 entry is stored as number 4.
    EXPECT_EQ(Declare1::Color_No, "4");
    EXPECT_EQ(detail.labelColor(), ob::forms::buttonFaceColor());   // labels too
    dlg.Command1(1).click();   // キャンセル
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_EQ(folder.bytes("COption.dat"), QByteArray("\"4\"\r\n"));
    EXPECT_EQ(detail.buttonColor(), ob::forms::buttonFaceColor());
}

TEST_F(ColorTest, NoThemeOpensEmptyAndStoresZero)
{
    // A number that matches no theme opens the dialog with choice 0 and no preview.
    Declare1::Color_No = "7";
    ThemedWindow list(mainWindow, "SeleM1");
    const QColor before = list.buttonColor();
    Color dlg;
    dlg.Show();
    EXPECT_EQ(dlg.Sele_Color_No, 0);
    EXPECT_TRUE(dlg.Picture1->pixmap().isNull());
    dlg.Combo1->setEditText("5");   // typed text is no choice
    dlg.Combo1_Click();
    EXPECT_EQ(dlg.Sele_Color_No, 0);
    dlg.Command1(0).click();
    EXPECT_EQ(folder.bytes("COption.dat"), QByteArray("\"0\"\r\n"));
    EXPECT_EQ(Declare1::Color_No, "0");
    // Storing 0 calls no window, so the colours it had stay as they were.
    EXPECT_EQ(list.calls, 0);
    EXPECT_EQ(list.buttonColor(), before);
}

TEST_F(ColorTest, PreviewPictureOfTheChosenTheme)
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The preview is read from the data folder under the theme's number, here 3.bmp. Its unusual
    // size shows below that this very picture was loaded.
    ASSERT_TRUE(img.save(folder.file("3.bmp"), "BMP"));
    Color dlg;
    dlg.Show();
    EXPECT_TRUE(dlg.Picture1->pixmap().isNull());   // 1.bmp is missing: empty preview
    choose(dlg, "3");
    EXPECT_EQ(dlg.Picture1->pixmap().size(), QSize(20, 10));
    dlg.Unload();
}

// A store that fails is told and keeps the old value; the dialog stays open
// with the choice, and once the file can be written Ｏ　Ｋ stores it.
TEST_F(ColorTest, FailedStoreReportsKeepsOldValueAndTheDialog)
{
    QDir(folder.path()).mkdir("COption.dat");   // cannot be replaced by a file
    Color dlg;
    dlg.Show();
    choose(dlg, "3");
    dlg.Command1(0).click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("画面イメージの設定を保存できませんでした。\r\n")));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注　意"));
    // Color_No changes only after the file is stored, so memory and disk still agree on the old
    // theme.
    EXPECT_EQ(Declare1::Color_No, "1");
    EXPECT_TRUE(dlg.IsLoaded());
    dlg.Command1(1).click();
}

TEST_F(ColorTest, AFullDiskKeepsTheOldFileAndTheDialog)
{
    ob::testsupport::Small_Disk disk;
    // Moves just the settings file to the small disk, so filling it makes the store fail.
    Declare1::COption_File = disk.file("COption.dat");
    ob::testsupport::Write_File(Declare1::COption_File, "\"1\"\r\n");
    Color dlg;
    dlg.Show();
    choose(dlg, "3");
    disk.fill();
    dlg.Command1(0).click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
    // The old content must survive whole, which rules out emptying the file before the new bytes
    // are stored.
    EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::COption_File), QByteArray("\"1\"\r\n"));
    EXPECT_EQ(Declare1::Color_No, "1");
    EXPECT_TRUE(dlg.IsLoaded());
    disk.free();
    dlg.Command1(0).click();
    EXPECT_FALSE(dlg.IsLoaded());
    EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::COption_File), QByteArray("\"3\"\r\n"));
    EXPECT_EQ(Declare1::Color_No, "3");
}

TEST_F(ColorTest, WhichWindowsTakeTheTheme)
{
    ThemedWindow list(mainWindow, "SeleM1");
    ThemedWindow detail(mainWindow, "Main002");
    ThemedWindow table(mainWindow, "Jikkou1");
    ThemedWindow sheet(mainWindow, "Main003");
    ThemedWindow master(mainWindow, "EditMast1");
    mainWindow.windowFlags["EditMast1"] = 0;   // closed

    Declare1::Color_No = "3";
    // A named call reaches that window and the main window, not the others.
    Modu1::Set_Color_Theme_RTN("Main002");
    EXPECT_EQ(detail.calls, 1);
    EXPECT_EQ(list.calls, 0);
    EXPECT_EQ(detail.buttonColor(), QColor(148, 206, 99));

    Modu1::Set_Color_Theme_RTN("Main003");   // the worksheet takes it when named
    EXPECT_EQ(sheet.calls, 1);
    EXPECT_EQ(detail.calls, 1);
    Modu1::Set_Color_Theme_RTN("EditMast1");   // closed: only the main window
    EXPECT_EQ(master.calls, 0);
    // Three named calls gave the main window three turns, including the one for the closed
    // EditMast1.
    EXPECT_EQ(order.size(), 3);

    // An empty name goes to a fixed set of windows, still subject to their open flags.
    Modu1::Set_Color_Theme_RTN("");
    EXPECT_EQ(list.calls, 1);
    EXPECT_EQ(detail.calls, 2);
    EXPECT_EQ(table.calls, 1);
    EXPECT_EQ(sheet.calls, 1);   // not among the windows every theme reaches
    EXPECT_EQ(master.calls, 0);

    Declare1::Color_No = "0";
    Modu1::Set_Color_Theme_RTN("");
    // The previous call raised the count from 3 to 4. With theme 0 it stays at 4, so not even the
    // main window is called.
    EXPECT_EQ(order.size(), 4);
}

TEST_F(ColorTest, AWindowTakesTheThemeOnlyWhileShown)
{
    ThemedWindow list(mainWindow, "SeleM1");
    const struct {
        int flag;
        int calls;
    } cases[] = {{1, 2}, {2, 0}, {0, 0}};   // shown; loaded but hidden; closed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // The window is shared by the cases, so its count starts afresh in each. A shown window
        // gets 2 calls: one by name and one from the empty name.
        list.calls = 0;
        mainWindow.windowFlags["SeleM1"] = c.flag;
        Modu1::Set_Color_Theme_RTN("SeleM1");
        Modu1::Set_Color_Theme_RTN("");
        EXPECT_EQ(list.calls, c.calls);
    }
}

// Uses plain TEST because the fixture would bring a fake main window with it.
TEST(ColorWithoutMainWindow, NoWindowIsOpenToTakeTheTheme)
{
    // The window table answers through the main window: with none, the
    // flags the windows keep are not read.
    Declare1::SeleM1_FLG = 1;
    int calls = 0;
    Modu1::Register_Set_Color_RTN("SeleM1", [&](short, short, short, short, short, short, short) { ++calls; });
    Declare1::Color_No = "2";
    Modu1::Set_Color_Theme_RTN("SeleM1");
    Modu1::Set_Color_Theme_RTN("");
    EXPECT_EQ(calls, 0);
    // The callback refers to the local counter, so it must be removed before the test returns.
    Modu1::Unregister_Set_Color_RTN("SeleM1");
    Declare1::SeleM1_FLG = 0;
}
