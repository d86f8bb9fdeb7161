// The print offsets dialog: what "更　新" writes into "POption.dat" (bytes),
// Enter's rounding, cancelling, a missing file, and a folder that cannot be
// written, whose old file stays as it was; where it opens over the main
// window.
#include "../../support/main_window_fake.h"
#include "POption1.h"

#include "Declare1.h"

#include "forms/Prompter.h"
#include "runtime/errors.h"
#include "ime_typing.h"
#include "small_disk.h"
#include "../../support/ordinary_user.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTemporaryDir>
#include <QCoreApplication>

namespace {

// Each test works on an offsets file in a temporary folder of its own. The file does not exist at
// first, while the offsets in memory are "1" and "2", so a test can tell which of the two the
// dialog used.
struct POption1Test : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    QTemporaryDir dir;
    std::unique_ptr<POption1> dialog;

    void SetUp() override
    {
        // Reset comes first, so that it cannot undo the paths and values set after it.
        Declare1::Reset();
        // The file name is appended directly, so the folder needs its closing slash.
        Declare1::Data_Path = dir.path() + u'/';
        Declare1::POption_File = Declare1::Data_Path + Declare1::POption_Name;
        Declare1::POption_Data = {QStringLiteral("1"), QStringLiteral("2")};
    }
    // Makes a new dialog each time, replacing the one before, so its boxes are filled afresh.
    void Open()
    {
        dialog = std::make_unique<POption1>();
        dialog->Show();
    }
    // A file that cannot be opened gives a text of its own, so it is not mistaken for an empty
    // one.
    QByteArray File_Bytes() const
    {
        QFile f(Declare1::POption_File);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // Replaces the whole content. A failed ASSERT leaves only this function, not the test that
    // called it.
    void Write_Bytes(const QByteArray& bytes)
    {
        QFile f(Declare1::POption_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(POption1Test, SaveWritesTrimmedValuesAndZeroForAnEmptyBox)
{
    // Other values than those in memory, and one line more: the boxes must show 1 and 2 from
    // memory, and saving must leave two lines, with nothing of the old third one.
    Write_Bytes("\"5\"\r\n\"6\"\r\n\"7\"\r\n");
    Open();
    EXPECT_EQ(dialog->Text1(0).text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->Text1(1).text(), QStringLiteral("2"));
    dialog->Text1(0).setText(QStringLiteral(" -3 "));
    dialog->Text1(1).setText(QString());
    dialog->Command2(0).click();
    EXPECT_EQ(File_Bytes(), QByteArray("\"-3\"\r\n\"0\"\r\n"));
    // Saving updates the offsets in memory too, with the same trimmed texts as in the file.
    EXPECT_EQ(Declare1::POption_Data[0], QStringLiteral("-3"));
    EXPECT_EQ(Declare1::POption_Data[1], QStringLiteral("0"));
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_TRUE(prompter.asked.empty());
}

// The offsets are numbers: their boxes keep the input method closed, so a
// sign and digits typed with the input method on go in as typed.
TEST_F(POption1Test, TheOffsetsTakeTheirDigitsHalfWidth)
{
    using namespace ob::testsupport;
    Open();
    dialog->activateWindow();
    // A window becomes active only some time after it is asked to, so the typing waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (int i = 0; i < 2; ++i) {
        QLineEdit& box = dialog->Text1(i);
        // The boxes open with "1" and "2", which would otherwise mix with the typed text.
        box.clear();
        EXPECT_FALSE(takesInputMethod(&box)) << i;
        EXPECT_EQ(imeTypeIntoBox(box, QStringLiteral("-3")), QStringLiteral("-3")) << i;
    }
}

TEST_F(POption1Test, SavingCreatesAMissingFileAndKeepsTextsAsTyped)
{
    ASSERT_FALSE(QFile::exists(Declare1::POption_File));
    Open();
    dialog->Text1(0).setText(QStringLiteral("1.5"));
    // The full-width digit is stored half-width, while "1.5" above stays as it is: saving does not
    // round, as Enter would, to "2".
    dialog->Text1(1).setText(QStringLiteral("-２"));
    dialog->Command2(0).click();
    EXPECT_EQ(File_Bytes(), QByteArray("\"1.5\"\r\n\"-2\"\r\n"));
}

// A box that holds no offset is told by its caption on Enter and on 更新;
// nothing is rounded or saved and the dialog stays open.
TEST_F(POption1Test, AnOffsetThatIsNoNumberIsToldAndNothingSaved)
{
    Write_Bytes("\"1\"\r\n\"2\"\r\n");
    Open();
    // A valid value that Enter would round to "2". It must still read "2.5" afterwards, which
    // shows that both boxes are checked before either is changed.
    dialog->Text1(0).setText(QStringLiteral("2.5"));
    dialog->Text1(1).setText(QStringLiteral("abc"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog->Text1(1), &enter);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("「横位置」には数値を入力して下さい。")});
    EXPECT_EQ(dialog->Text1(0).text(), QStringLiteral("2.5"));
    dialog->Command2(0).click();
    // One message came from Enter and one from the button.
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_EQ(File_Bytes(), QByteArray("\"1\"\r\n\"2\"\r\n"));
    EXPECT_EQ(Declare1::POption_Data[0], QStringLiteral("1"));
}

TEST_F(POption1Test, EnterRoundsBothBoxesAndSavesNothing)
{
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2. Full-width
    // digits, blanks around the number and exponents are accepted, an empty text counts as 0, and
    // -0.4 gives "0" without a sign.
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "2"}, {"2.5", "2"}, {"3.5", "4"}, {"-2.5", "-2"}, {"１２", "12"}, {" 7 ", "7"}, {"-0.4", "0"}, {"", "0"},
        {"1e1", "10"}};
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(POption1::Rounded_Text(QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;
    // A text that is no number gives no value at all, which keeps it apart from the empty text's
    // "0".
    EXPECT_EQ(POption1::Rounded_Text(QStringLiteral("abc")), std::nullopt);

    Write_Bytes("\"1\"\r\n\"2\"\r\n");
    Open();
    dialog->Text1(0).setText(QStringLiteral("2.5"));
    dialog->Text1(1).setText(QStringLiteral("-3.5"));
    // sendEvent delivers before it returns and does not take the event over, so it can live on the
    // stack and the boxes can be read at once. It goes to the second box only, yet the first is
    // rounded too.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog->Text1(1), &enter);
    EXPECT_EQ(dialog->Text1(0).text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->Text1(1).text(), QStringLiteral("-4"));
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_EQ(File_Bytes(), QByteArray("\"1\"\r\n\"2\"\r\n"));
}

TEST_F(POption1Test, CancelChangesNothing)
{
    Write_Bytes("\"1\"\r\n\"2\"\r\n");
    Open();
    dialog->Text1(0).setText(QStringLiteral("9"));
    dialog->Command2(1).click();
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_EQ(File_Bytes(), QByteArray("\"1\"\r\n\"2\"\r\n"));
    EXPECT_EQ(Declare1::POption_Data[0], QStringLiteral("1"));
    // A new dialog shows the offset from memory again, so the cancelled "9" was kept nowhere.
    Open();
    EXPECT_EQ(dialog->Text1(0).text(), QStringLiteral("1"));
}

TEST_F(POption1Test, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    const QByteArray old("\"1\"\r\n\"2\"\r\n");
    Write_Bytes(old);
    Open();
    dialog->Text1(0).setText(QStringLiteral("5"));
    // Reading and entering the folder stay allowed, so the old file can still be reached, but no
    // file can be created or replaced in it.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                          | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    // The file loses its write permission as well, so it cannot be overwritten in place either.
    ASSERT_TRUE(QFile::setPermissions(Declare1::POption_File, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Permission bits do not hold back the superuser, so the click is made as an ordinary user.
    // The checks are joined into one result to be handed back, and the count comes first because
    // the later ones read the first message.
    const auto answered = ordinary_user::Run([&] {
        dialog->Command2(0).click();
        return prompter.texts().size() == 1
               && prompter.texts()[0].startsWith(QStringLiteral("印刷位置の設定を保存できませんでした。\r\n"))
               && prompter.texts()[0].contains(QStringLiteral("読み取り専用"))
               && prompter.asked.at(0).title == QStringLiteral("注　意") && dialog->IsLoaded();
    });
    // Write permission is given back before the test can skip or fail, as the temporary folder
    // could not be removed without it.
    QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner);
    QFile::setPermissions(Declare1::POption_File, QFile::ReadOwner | QFile::WriteOwner);
    // An empty result means that the click was not tried; a failed check comes back as false and
    // is caught below.
    if (!answered)
        GTEST_SKIP() << "no ordinary user to check permissions with";
    EXPECT_TRUE(*answered);
    EXPECT_EQ(File_Bytes(), old);
}

// On a full disk the old file stays byte for byte, the full-disk text is
// shown and the dialog keeps what was typed; with room the same button saves.
TEST_F(POption1Test, AFullDiskKeepsTheOldFileAndTheDialog)
{
    ob::testsupport::Small_Disk disk;
    // Set before the old content is written and the dialog opened, so that both use the small
    // disk.
    Declare1::POption_File = disk.file(Declare1::POption_Name);
    const QByteArray old("\"1\"\r\n\"2\"\r\n");
    Write_Bytes(old);
    Open();
    dialog->Text1(0).setText(QStringLiteral("5"));
    // Filled only now, because the old file needed room to be written.
    disk.fill();
    dialog->Command2(0).click();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(ob::rt::diskFullText())) << prompter.texts()[0].toStdString();
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_EQ(dialog->Text1(0).text(), QStringLiteral("5"));
    EXPECT_EQ(File_Bytes(), old);
    // The offsets in memory change only with a successful save, so they still agree with the file.
    EXPECT_EQ(Declare1::POption_Data[0], QStringLiteral("1"));
    disk.free();
    // The dialog still holds the "5" typed before and the untouched "2", so nothing has to be
    // entered again.
    dialog->Command2(0).click();
    EXPECT_FALSE(dialog->IsLoaded());
    EXPECT_EQ(File_Bytes(), QByteArray("\"5\"\r\n\"2\"\r\n"));
}

TEST_F(POption1Test, OpensInTheMiddleOfTheMainWindow)
{
    ob::testsupport::Main_Window_Fake mainWindow;
    // Set before the dialog opens, since its position is worked out from this place. The rectangle
    // is what counts below: a dialog 400 wide would open at 200 + (1000 - 400) / 2 = 500.
    mainWindow.place = {QRect(200, 100, 1000, 700), QSize(1004, 730)};
    Open();
    // The tolerance of 1 allows for the half pixel left when the difference in size is odd.
    EXPECT_NEAR(dialog->x(), 200 + (1000 - dialog->width()) / 2.0, 1);
    EXPECT_NEAR(dialog->y(), 100 + (700 - dialog->height()) / 2.0, 1);
    // Closed here because the dialog belongs to the fixture and would otherwise outlive the main
    // window, which is local to this test.
    dialog->Unload();
}
