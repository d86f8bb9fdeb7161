// The progress and preview host windows: the progress window's flag, texts
// and bar, where the focus goes when it closes, and the preview host's
// caption and its first resize that never reaches a preview; the progress
// window's place over the main window.
#include "../../support/main_window_fake.h"
#include "PProgress.h"
#include "PrevWindow.h"
#include "Print02.h"
#include "Print04.h"

#include "Declare1.h"
#include "Hooks.h"
#include "PrintRun.h"

#include "forms/Prompter.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

struct WindowsTest : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    void SetUp() override
    {
        Declare1::Reset();
        Print_Run::Reset();
        PProgress::Install_Hooks();
    }
    void TearDown() override
    {
        PProgress::Unload_Window();
        PrevWindow::Unload_Window();
        Hooks::PProgress_Show = nullptr;
        Hooks::PProgress_Value = nullptr;
        Hooks::PProgress_Unload = nullptr;
        Print_Run::Reset();
    }
};

} // namespace

TEST_F(WindowsTest, TheProgressWindowOfALongRun)
{
    Hooks::call(Hooks::PProgress_Show, QStringLiteral("削除"), QStringLiteral("しばらくお待ち下さい。"));
    PProgress* w = PProgress::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Declare1::PProgress_Open_flg, 1);
    EXPECT_EQ(w->Caption(), QStringLiteral("削除"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("しばらくお待ち下さい。"));
    EXPECT_TRUE(w->isModal());
    Hooks::call(Hooks::PProgress_Value, 40);
    EXPECT_EQ(w->ProgressBar1->value(), 40);
    Hooks::call(Hooks::PProgress_Value, 140);
    EXPECT_EQ(w->ProgressBar1->value(), 100);
    Hooks::call(Hooks::PProgress_Unload);
    QApplication::processEvents();
    EXPECT_EQ(Declare1::PProgress_Open_flg, 0);
    EXPECT_EQ(PProgress::Instance(), nullptr);
    // A later window starts afresh.
    Hooks::call(Hooks::PProgress_Show, QStringLiteral("印刷中"), QStringLiteral("請求書　印刷中"));
    EXPECT_EQ(PProgress::Instance()->ProgressBar1->value(), 0);
}

TEST_F(WindowsTest, TheProgressWindowEndsAtTheMiddleOfTheMainWindowsFrame)
{
    // Where its frame stands, its size away from the point at half the main
    // window's frame from the main window's top left.
    ob::testsupport::Main_Window_Fake mainWindow;
    mainWindow.place = {QRect(100, 50, 800, 600), QSize(810, 640)};
    Hooks::call(Hooks::PProgress_Show, QStringLiteral("印刷中"), QStringLiteral("見積書　印刷中"));
    PProgress* w = PProgress::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pos() + QPoint(w->width(), w->height()), QPoint(100 + 405, 50 + 320));
}

TEST_F(WindowsTest, ClosingTheProgressWindowHandsTheFocusToTheLastDialogInOrder)
{
    Print02 estimate;
    Print04 invoice;
    estimate.Show();
    invoice.Show();
    Hooks::call(Hooks::PProgress_Show, QStringLiteral("印刷中"), QStringLiteral("見積書　印刷中"));
    estimate.activateWindow();
    std::vector<QString> focused;
    QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        if (now)
            focused.push_back(now->window()->objectName());
    });
    Hooks::call(Hooks::PProgress_Unload);
    QApplication::processEvents();
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back(), QStringLiteral("Print04"));
    estimate.Unload();
    invoice.Unload();
}

TEST_F(WindowsTest, ThePreviewHostTakesItsCaptionAndSwallowsItsFirstResize)
{
    Declare1::Print_Doc_Name = QString();
    PrevWindow::Show_Window();
    PrevWindow* w = PrevWindow::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), QStringLiteral("　印刷プレビュー"));
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 1);
    QApplication::processEvents();
    w->resize(w->width() / 2, w->height() / 2);   // no preview held: nothing to fit, nothing fails
    QApplication::processEvents();
    EXPECT_EQ(w->Load_flg, 0);
    EXPECT_TRUE(prompter.asked.empty());
    PrevWindow::Unload_Window();
    EXPECT_EQ(Declare1::PrevWindow_Open_flg, 0);
    Declare1::Print_Doc_Name = QStringLiteral("実行予算書");
    PrevWindow::Show_Window();
    EXPECT_EQ(PrevWindow::Instance()->Caption(), QStringLiteral("実行予算書　印刷プレビュー"));
}
