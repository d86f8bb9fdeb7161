// The move-conditions dialog: tokens of a template, field buttons sent to the
// template chosen at each press, "更　新" writing both lines and then taking
// them into use, "閉じる" leaving memory and file as they were.
#include "Q3Option1.h"

#include "Declare1.h"

#include "forms/Prompter.h"
#include "codepage/codepage.h"
#include "runtime/errors.h"
#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary folder, and SetUp gives file and memory the same start: "15"
// and an empty second template.
class MoveConditions : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        Declare1::Reset();
        Declare1::Q3Option_File = dir.filePath(QStringLiteral("Q3Option.dat"));
        QFile f(Declare1::Q3Option_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes reach the disk at the latest when f goes out of scope, before the test body
        // reads the file.
        f.write("\"15\"\r\n\"\"\r\n");
        Declare1::Q3Option_Data = {QStringLiteral("15"), QString()};
    }
    // ShowModal does not return while the dialog is open, so the steps are queued first and run
    // from its event loop. The captures by reference hold because d and steps outlive that call.
    void run(const std::function<void(Q3Option1&)>& steps)
    {
        Q3Option1 d;
        QTimer::singleShot(0, &d, [&] {
            steps(d);
            // A successful update or "閉じる" has already unloaded the dialog. After a failed write
            // it is still open and must be closed here, or ShowModal would not return.
            if (d.IsLoaded())
                d.close();
        });
        d.ShowModal();
    }
};

TEST_F(MoveConditions, TokensOfATemplate)
{
    struct Case {
        const char16_t* templ;
        const char16_t* tokens;
    };
    // Each digit stands for one token, joined with ・: 368 gives 3 種類, 6 幅×高 and 8 付属品. The x in
    // 1x5 has no token and is dropped without leaving a second separator.
    const Case cases[] = {{u"11", u"階・階"}, {u"368", u"種類・幅×高・付属品"}, {u"1x5", u"階・名称"},
                          {u"", u""},       {u"4", u"分類"}};
    for (const Case& c : cases)
        EXPECT_EQ(Q3_Templates::Tokens(QString::fromUtf16(c.templ)), QString::fromUtf16(c.tokens));
}

TEST_F(MoveConditions, ButtonsBuildTheChosenTemplateAndUpdateStoresBoth)
{
    run([](Q3Option1& d) {
        EXPECT_EQ(d.Text1(0).text(), QStringLiteral("階・名称"));
        EXPECT_TRUE(d.Option1(0).isChecked());
        d.Command1_Click(0);   // 階 into 名称欄
        // Later presses go to the second template, where buttons 1, 4 and 5 append 3, 6 and 8.
        // Button 0 has already turned 15 into 151 in the first.
        d.Option1(1).setChecked(true);
        d.Command1_Click(1);   // 種類, 幅 × 高, 付属品 into 規格欄
        d.Command1_Click(4);
        d.Command1_Click(5);
        EXPECT_EQ(d.Text1(0).text(), QStringLiteral("階・名称・階"));
        EXPECT_EQ(d.Text1(1).text(), QStringLiteral("種類・幅×高・付属品"));
        d.Command2_Click(0);
    });
    EXPECT_EQ(Declare1::Q3Option_Data[0], QStringLiteral("151"));
    EXPECT_EQ(Declare1::Q3Option_Data[1], QStringLiteral("368"));
    EXPECT_EQ(readAll(Declare1::Q3Option_File), QByteArray("\"151\"\r\n\"368\"\r\n"));
}

TEST_F(MoveConditions, ClearingOneTemplateKeepsTheOther)
{
    // Only memory gets the 6; the file's second line is still empty. The 6 expected in the file
    // therefore shows that the dialog starts from memory.
    Declare1::Q3Option_Data = {QStringLiteral("15"), QStringLiteral("6")};
    run([](Q3Option1& d) {
        d.Command3_Click(0);
        EXPECT_TRUE(d.Text1(0).text().isEmpty());
        d.Command2_Click(0);
    });
    EXPECT_EQ(readAll(Declare1::Q3Option_File), QByteArray("\"\"\r\n\"6\"\r\n"));
}

TEST_F(MoveConditions, CloseLeavesMemoryAndFileAsTheyWere)
{
    const QByteArray before = readAll(Declare1::Q3Option_File);
    run([](Q3Option1& d) {
        d.Command1_Click(3);
        d.Command2_Click(1);
    });
    EXPECT_EQ(Declare1::Q3Option_Data[0], QStringLiteral("15"));
    EXPECT_EQ(readAll(Declare1::Q3Option_File), before);
}

TEST_F(MoveConditions, AFailedWriteKeepsTheTemplatesInUse)
{
    ob::forms::ScriptedPrompter prompter;
    // The folder "missing" is never created, so the write fails.
    Declare1::Q3Option_File = dir.filePath(QStringLiteral("missing/Q3Option.dat"));
    run([](Q3Option1& d) {
        d.Command1_Click(3);
        d.Command2_Click(0);
        EXPECT_TRUE(d.IsLoaded());   // stays open with the message
    });
    // Counted after run has closed the dialog, so closing with a change not stored adds no second
    // message.
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(Declare1::Q3Option_Data[0], QStringLiteral("15"));
}

// On a full disk the old file stays byte for byte and the full-disk text is
// shown with the dialog still open; with room the same button stores both.
TEST_F(MoveConditions, AFullDiskKeepsTheOldFileAndTheDialog)
{
    ob::forms::ScriptedPrompter prompter;
    ob::testsupport::Small_Disk disk;
    Declare1::Q3Option_File = disk.file(QStringLiteral("Q3Option.dat"));
    ob::testsupport::Write_File(Declare1::Q3Option_File, "\"15\"\r\n\"\"\r\n");
    run([&](Q3Option1& d) {
        d.Command1_Click(3);
        disk.fill();
        d.Command2_Click(0);
        EXPECT_TRUE(d.IsLoaded());
        // A failed ASSERT leaves only this lambda, so run still closes the dialog. It also keeps
        // asked[0] below from reading an empty list.
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_TRUE(prompter.asked[0].text.startsWith(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
        EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::Q3Option_File), QByteArray("\"15\"\r\n\"\"\r\n"));
        disk.free();
        d.Command2_Click(0);
        EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(ob::testsupport::File_Bytes(Declare1::Q3Option_File),
              ob::codepage::encode(QStringLiteral("\"%1\"\r\n\"%2\"\r\n").arg(Declare1::Q3Option_Data[0], Declare1::Q3Option_Data[1])).bytes);
    // Without this check, the comparison above would also hold if file and memory had both stayed
    // at "15".
    EXPECT_NE(Declare1::Q3Option_Data[0], QStringLiteral("15"));
}

} // namespace
