// The profile window: company lines with their joins, staff list, logo copy,
// tax and bank settings, the rotation of the three profiles; files in CP932.
#include "Declare1.h"
#include "Keisan.h"
#include "ProfileBoxes.h"
#include "User1.h"
#include "codepage/codepage.h"
#include "folder_fixture.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"

#include "small_disk.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Declare1;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {


// Keeps only the bytes of the encoded text, so a test can spell the expected file content readably
// and still compare it byte for byte with what the window stored.
QByteArray Cp932(const QString& text) { return ob::codepage::encode(text).bytes; }

// The window and its helpers work on the globals of Declare1, so the fixture resets these before
// each test. A test starts as profile 2 in its own data folder, with empty boxes, an empty staff
// list, 10 % tax and profit basis 0.
class User1Test : public ::testing::Test {
protected:
    DataFolder folder{QStringLiteral("user1")};
    // Takes the window's questions in place of real dialogs. Queue files and answers here before
    // the click that needs them; every message put to the user is then found in asked, which grows
    // until a test clears it.
    ScriptedPrompter prompter;

    void SetUp() override
    {
        // Must come first: the other paths are built from it, and Zeiritu_File() and Kouza_File()
        // follow it too.
        Data_Path = folder.path() + u'/';
        SUser_File = Data_Path + SUser_Name;
        User_No = 2;
        User_File = Data_Path + User_File_Name(2);
        User_Data.fill(QString());
        Tantou_List.fill(QString());
        // The count is the zero-based index of the last name, not a number of names: a last name
        // in row 10 gives 9, and -1 is the empty list.
        Tantou_Count = -1;
        Tax_Rate = 0.1;
        Rieki_Kijun = 0;
        Kouza1 = Kouza2 = Kouza3 = Invoice_No = QString();
        folder.write(SUser_Name, "\"2\"\r\n");
        // The file holds the percent (10) where Tax_Rate holds the fraction (0.1). Keep the two in
        // step, because tests compare both with their state before a refused save.
        Write_Zeiritu_File(Zeiritu_File(), 10, 0);
    }

    // Takes a full path, for a profile that lies outside the fixture's folder, as on the small
    // disk. The last line also ends in CR LF, so the split yields one empty string after it.
    static QStringList Profile_Lines_At(const QString& path)
    {
        return ob::codepage::decode(ob::testsupport::File_Bytes(path)).split(QStringLiteral("\r\n"));
    }
    // The profile file's lines, decoded.
    QStringList Profile_Lines(int n = 2) const
    {
        return ob::codepage::decode(folder.bytes(User_File_Name(n))).split(QStringLiteral("\r\n"));
    }

    // Makes a small real picture in the data folder and returns its full path. A name with "../"
    // lands beside the folder, which the test of outside logos uses.
    QString Image(const QString& name) const
    {
        QImage img(30, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = folder.file(name);
        // The format is given outright, so the picture is a JPEG whatever the extension in its
        // name, for example "a.jpeg".
        img.save(path, "JPG");
        return path;
    }
};

// Boxes 0 and 1 make the first profile line, joined by a full-width semicolon; boxes 2 and 3 make
// the second, joined by a hyphen. The joined text must reach both the file and User_Data.
TEST_F(User1Test, SavedProfileJoinsTheTwoBoxesInCp932)
{
    User1 w;
    w.Load();
    EXPECT_EQ(w.Text2->text(), "使用者２");
    w.Text1(0).setText("株式会社サンプル");
    w.Text1(1).setText("営業部");
    w.Text1(2).setText("123");
    w.Text1(3).setText("4567");
    // Button 0 is 登録, which saves and closes; button 1 is ｷｬﾝｾﾙ.
    w.Command1_Click(0);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(User1_FLG, 0);
    // Compares only the start, since the address, phone, logo and staff lines follow in the file.
    EXPECT_TRUE(folder.bytes("User2.dat").startsWith(Cp932("\"株式会社サンプル；営業部\"\r\n\"123-4567\"\r\n")));
    EXPECT_EQ(User_Data[0], "株式会社サンプル；営業部");
    EXPECT_EQ(User_Data[1], "123-4567");
}

TEST_F(User1Test, LinesJoinAndSplitAtTheirSeparators)
{
    // A second box of blanks adds no separator, so the line is the first box alone. An empty first
    // box keeps the separator in front; without it the department would come back in the company
    // box on the next load.
    const struct {
        const char* first;
        const char* second;
        const char* line;
    } joins[] = {
        {"株式会社サンプル", "営業部", "株式会社サンプル；営業部"},
        {"株式会社サンプル", "  ", "株式会社サンプル"},
        {"", "営業部", "；営業部"},
    };
    for (const auto& c : joins) {
        // A successful save closes the window, so each case opens a new one.
        User1 w;
        w.Load();
        w.Text1(0).setText(c.first);
        w.Text1(1).setText(c.second);
        w.Command1_Click(0);
        EXPECT_EQ(Profile_Lines()[0], u'"' + QString(c.line) + u'"') << c.line;
    }

    // Entry n fills boxes 2n and 2n+1. The cut is at the first separator only: "123-45-67" gives
    // "123" and "45-67". A separator with nothing behind it is no cut, so "サンプル；" stays whole in
    // the first box. Blanks around the line are dropped.
    const struct {
        int entry;
        const char* line;
        int box;
        const char* first;
        const char* second;
    } splits[] = {
        {0, "；営業部", 0, "", "営業部"},
        {0, "サンプル；", 0, "サンプル；", ""},
        {1, "123-45-67", 2, "123", "45-67"},
        {2, " 東京都；港区；1 ", 4, "東京都", "港区；1"},
    };
    for (const auto& c : splits) {
        // Empties the entry set by the case before, so that only this case's line is loaded.
        User_Data.fill(QString());
        User_Data[size_t(c.entry)] = c.line;
        User1 w;
        w.Load();
        EXPECT_EQ(w.Text1(c.box).text(), QString(c.first)) << c.line;
        EXPECT_EQ(w.Text1(c.box + 1).text(), QString(c.second)) << c.line;
        w.Unload();
    }
}

TEST_F(User1Test, StaffListEndsAtTwentyEmptyRowsAndHoldsAHundred)
{
    User1 w;
    w.Load();
    auto& g = *w.vsFlexGrid1;
    // One heading row and a hundred rows for names.
    EXPECT_EQ(g.Rows(), 101);   // no place for a 101st name
    EXPECT_EQ(g.TextMatrix(0, 1), "担当者");
    // Rows 4 to 9 stay empty. That gap is shorter than twenty, so the list runs on to row 10 and
    // the empty rows are saved as empty names.
    for (int r : {1, 2, 3, 10})
        g.SetTextMatrix(r, 1, "担当" + QString::number(r));
    w.Command1_Click(0);
    EXPECT_EQ(Tantou_Count, 9);
    // The seven profile lines have the indexes 0 to 6, so the staff names begin at 7, with row r
    // at index 6 + r.
    EXPECT_EQ(Profile_Lines().mid(7, 10),
              QStringList({"\"担当1\"", "\"担当2\"", "\"担当3\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"",
                           "\"担当10\""}));

    User1 w2;
    w2.Load();
    EXPECT_EQ(w2.vsFlexGrid1->TextMatrix(10, 1), "担当10");
    w2.vsFlexGrid1->SetTextMatrix(10, 1, QString());
    // With row 10 emptied, rows 4 to 29 are 26 empty rows in a run. The list has ended before row
    // 30 is reached, so its last name is row 3, index 2, and the far name is not counted.
    w2.vsFlexGrid1->SetTextMatrix(30, 1, "遠い");
    w2.Command1_Click(0);
    EXPECT_EQ(Tantou_Count, 2);

    User1 w3;
    w3.Load();
    for (int r = 1; r <= 100; ++r)
        w3.vsFlexGrid1->SetTextMatrix(r, 1, QString::number(r));
    w3.Command1_Click(0);
    EXPECT_EQ(Tantou_Count, 99);
    EXPECT_EQ(Tantou_List[99], "100");
    // Seven profile lines, a hundred names and the empty string behind the final line end.
    EXPECT_EQ(Profile_Lines().size(), 7 + 100 + 1);
}

TEST_F(User1Test, ChosenLogoIsCopiedUnderTheProfilesName)
{
    const QString source = Image("a.jpeg");
    // The file dialog is answered from this queue, so the path must be in it before
    // Command2_Click(0) asks.
    prompter.files.push_back(source);
    User1 w;
    w.Load();
    w.Command2_Click(0);
    // The extension is cut to three characters, "jpeg" to "jpe", and the copy takes its name from
    // the profile number and this: "ULogo2.jpe".
    EXPECT_EQ(w.Logo_Ext, "jpe");
    EXPECT_EQ(prompter.fileRequests.at(0).filter, "画像(*.BMP;*.JPG)|*.BMP;*.JPG|");
    w.Command1_Click(0);
    EXPECT_TRUE(folder.exists("ULogo2.jpe"));
    EXPECT_EQ(User_Data[6], "ULogo2.jpe");
    EXPECT_EQ(Profile_Lines()[6], "\"ULogo2.jpe\"");

    // Removing it empties the line and keeps the file.
    User1 w2;
    w2.Load();
    EXPECT_TRUE(w2.HasPicture());
    // Button 1 of this pair removes the picture, button 0 chooses one. The change reaches the
    // profile line with the save that follows.
    w2.Command2_Click(1);
    w2.Command1_Click(0);
    EXPECT_EQ(Profile_Lines()[6], "\"\"");
    EXPECT_TRUE(folder.exists("ULogo2.jpe"));
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(User1Test, LogoOutsideTheDataFolderIsReportedOnceAndDropped)
{
    const QString outside = Image("../outside.jpg");
    // Three names that give no picture: a relative path that leaves the data folder, a full path
    // to the same existing picture, and a name in the folder with no file behind it. The first two
    // show that existing is not enough; the file must lie in the data folder.
    for (const QString& name : {QString("../outside.jpg"), outside, QString("ULogo9.jpg")}) {
        prompter.asked.clear();
        User_Data[6] = name;
        User1 w;
        w.Load();
        ASSERT_EQ(prompter.asked.size(), 1u) << name.toStdString();
        EXPECT_EQ(prompter.asked[0].text, "画像ファイルが見つかりません。");
        EXPECT_FALSE(w.HasPicture());
        // The name is dropped from memory as well, so a later load has nothing left to report.
        EXPECT_TRUE(User_Data[6].isEmpty());
        w.Unload();
    }
    EXPECT_TRUE(User1_Logo::Logo_File("../outside.jpg").isEmpty());
    // The stored name may differ from the file's in upper and lower case; the path returned
    // carries the spelling of the file itself.
    Image("ULogo1.JPG");
    EXPECT_EQ(User1_Logo::Logo_File("ulogo1.jpg"), folder.file("ULogo1.JPG"));
}

// 登録 refuses a tax percent it cannot use and stays; ｷｬﾝｾﾙ then closes
// the window, telling once that none of the settings is kept: the stored
// percent stays in force and in zeiritu.isu.
TEST_F(User1Test, UnusableTaxPercentKeepsRegisterWaitingAndCancelLeavesWritingNothing)
{
    const QByteArray before = folder.bytes("zeiritu.isu");
    // Besides values out of range, texts that are numbers only in another notation are refused:
    // "8%" and "1e1". A fraction as such is allowed (8.5 is taken in another test); 99.5 fails
    // because it is above 99.
    for (const char* text : {"0", "150", "abc", "", "8%", "-5", "1e1", "99.5"}) {
        prompter.asked.clear();
        User1 w;
        w.Load();
        w.Text3->setText(text);
        // A usable bank line beside the bad percent: it must not be stored either, since the
        // settings are kept or left together.
        w.Text4->setText("口座");
        w.Command1_Click(0);
        EXPECT_TRUE(w.IsLoaded()) << text;
        ASSERT_EQ(prompter.asked.size(), 1u) << text;
        EXPECT_EQ(prompter.asked[0].text, "消費税率は１～９９の数値で入力して下さい。");
        EXPECT_EQ(prompter.asked[0].title, "注　意");
        w.Command1_Click(1);
        EXPECT_FALSE(w.IsLoaded()) << text;
        // The list was not cleared after 登録, so this counts its refusal and the one message of
        // ｷｬﾝｾﾙ.
        ASSERT_EQ(prompter.asked.size(), 2u) << text;
        EXPECT_EQ(prompter.asked[1].text, "消費税率は１～９９の数値で入力して下さい。\n"
                                          "消費税率・利益率基準・振込先口座・インボイス制度登録番号は保存せずに閉じます。");
        EXPECT_EQ(prompter.asked[1].title, "注　意");
        EXPECT_DOUBLE_EQ(Tax_Rate, 0.1);
        EXPECT_TRUE(Kouza1.isEmpty());
        EXPECT_EQ(folder.bytes("zeiritu.isu"), before);
        // The fixture never writes this file, so its presence would mean that the bank lines were
        // saved without the tax.
        EXPECT_FALSE(folder.exists("kouza.isu"));
    }
}

// With a refused percent or registration number, ｷｬﾝｾﾙ, Escape and the close
// box each close the window; none of the four settings is written or taken,
// and the buttons tell it once (the close box, which never writes, tells
// nothing).
TEST_F(User1Test, CancelEscapeAndTheCloseBoxAlwaysCloseAndKeepTheStoredSettings)
{
    // The stored values all differ from those typed below, so a setting that slipped through would
    // show in the globals or in the files.
    Tax_Rate = 0.08;
    Rieki_Kijun = 0;
    Invoice_No = QStringLiteral("T9999999999999");
    Kouza1 = QStringLiteral("元の口座");
    Write_Zeiritu_File(Zeiritu_File(), 8, 0);
    Write_Kouza_File(Kouza_File(), Kouza1, "", "", Invoice_No);
    const QByteArray zeiritu = folder.bytes("zeiritu.isu"), kouza = folder.bytes("kouza.isu");
    const QString tax = QStringLiteral("消費税率は１～９９の数値で入力して下さい。");
    const QString number = QStringLiteral("インボイス制度登録番号は「T」と13桁の数字で入力して下さい。");
    const QString note = QStringLiteral("消費税率・利益率基準・振込先口座・インボイス制度登録番号は保存せずに閉じます。");
    struct Typed {
        const char* percent;
        const char* number;
        // The refusals expected, in the order they are told. The button's message is these lines
        // followed by the closing note, all in one box.
        QStringList told;
    };
    // One bad field at a time, with the other usable, then both bad at once, which must still give
    // a single message naming both.
    const Typed typed[] = {
        {"0", "T1234567890123", {tax}},
        {"abc", "T1234567890123", {tax}},
        {"10", "T123", {number}},
        {"0", "T123", {tax, number}},
    };
    enum class Way { Cancel, Escape, Close_Box };
    for (const Typed& t : typed) {
        for (Way way : {Way::Cancel, Way::Escape, Way::Close_Box}) {
            SCOPED_TRACE(std::string(t.percent) + " / " + t.number + " / way " + std::to_string(int(way)));
            prompter.asked.clear();
            User1 w;
            // The window is really shown here, unlike in most tests, because the key press and the
            // close box have to travel through Qt's events.
            w.Show();
            QApplication::processEvents();
            w.Text3->setText(t.percent);
            w.Option1(1).setChecked(true);
            w.Text4->setText("新しい口座");
            w.Text7->setText(t.number);
            // The Escape below is sent to this box, so it must have the focus. The key has to work
            // from inside an entry box, not only from the button.
            w.Text3->setFocus();
            switch (way) {
            case Way::Cancel: w.Command1(1).click(); break;
            case Way::Escape: QTest::keyClick(w.Text3, Qt::Key_Escape); break;
            case Way::Close_Box: w.close(); break;
            }
            QApplication::processEvents();
            EXPECT_FALSE(w.IsLoaded());
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(User1_FLG, 0);
            if (way == Way::Close_Box) {
                EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
            } else {
                ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
                EXPECT_EQ(prompter.asked[0].text, (t.told + QStringList{note}).join(u'\n'));
            }
            EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
            EXPECT_EQ(Rieki_Kijun, 0);
            EXPECT_EQ(Kouza1, "元の口座");
            EXPECT_EQ(Invoice_No, "T9999999999999");
            EXPECT_EQ(folder.bytes("zeiritu.isu"), zeiritu);
            EXPECT_EQ(folder.bytes("kouza.isu"), kouza);
        }
    }
}

// ｷｬﾝｾﾙ drops only the profile. The tax, profit basis, bank lines and registration number are
// stored by either button, provided they are usable.
TEST_F(User1Test, CancelKeepsTaxAndBankSettingsButNotTheProfile)
{
    folder.write("User2.dat", Cp932("\"元の会社\"\r\n"));
    User_Data[0] = "元の会社";
    User1 w;
    w.Load();
    EXPECT_EQ(w.Text3->text(), "10");
    w.Text3->setText("8");
    // The second option stands for basis 1, which is written as the second line of the tax file.
    w.Option1(1).setChecked(true);
    w.Text4->setText("サンプル銀行 本店 普通 1234567");
    w.Text7->setText("T1234567890123");
    w.Text1(0).setText("捨てる会社");
    w.Command1_Click(1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
    EXPECT_EQ(Rieki_Kijun, 1);
    EXPECT_EQ(Read_Option_File(Zeiritu_File()), QStringList({"8", "1"}));
    // Always four lines: three bank lines and then the registration number. Empty bank lines keep
    // their place, so the number stays on the fourth.
    EXPECT_EQ(folder.bytes("kouza.isu"), Cp932("サンプル銀行 本店 普通 1234567\r\n\r\n\r\nT1234567890123\r\n"));
    EXPECT_EQ(Invoice_No, "T1234567890123");
    EXPECT_EQ(User_Data[0], "元の会社");
    EXPECT_EQ(folder.bytes("User2.dat"), Cp932("\"元の会社\"\r\n"));

    User1 w2;
    w2.Load();
    EXPECT_EQ(w2.Text3->text(), "8");
    w2.Text3->setText("8.5");
    w2.Command1_Click(0);
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.085);
    // The basis is still "1" from the first window: the second one loaded it and wrote it back
    // unchanged.
    EXPECT_EQ(Read_Option_File(Zeiritu_File()), QStringList({"8.5", "1"}));

    // Typed as people type it: full-width digits and point.
    User1 w3;
    w3.Load();
    w3.Text3->setText("１０．５");
    w3.Command1_Click(0);
    EXPECT_FALSE(w3.IsLoaded());
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.105);
    EXPECT_EQ(Read_Option_File(Zeiritu_File()), QStringList({"10.5", "1"}));
}

// The registration number: "T" and 13 digits, typed half- or full-width or
// with a lower-case t, is kept in its half-width form; anything else is
// refused, naming the box, and nothing is written: 登録 stays, ｷｬﾝｾﾙ closes.
TEST_F(User1Test, TheRegistrationNumberIsTAndThirteenDigitsKeptHalfWidthElseRefusedNamingTheBox)
{
    struct Case {
        const char* typed;
        const char* kept;   // nullptr: refused
    };
    // Blanks at the ends, half- or full-width, are dropped, but one inside the number refuses it.
    // An empty box is a valid entry and clears the stored number.
    const Case cases[] = {
        {"T1234567890123", "T1234567890123"},
        {"t1234567890123", "T1234567890123"},
        {"Ｔ１２３４５６７８９０１２３", "T1234567890123"},
        {"ｔ1234567890123", "T1234567890123"},
        {" T1234567890123\u3000", "T1234567890123"},
        {"", ""},
        {"T123456789012", nullptr},          // twelve digits
        {"T12345678901234", nullptr},        // fourteen
        {"1234567890123", nullptr},          // no T
        {"T1234567890-23", nullptr},
        {"T12345 7890123", nullptr},
        {"X1234567890123", nullptr},
        {"登録番号", nullptr},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed).replace(QStringLiteral("\\u3000"), QString(QChar(0x3000)));
        SCOPED_TRACE(typed.toStdString());
        // Asks the check on its own first, so a failure shows whether the rule or the window's use
        // of it is wrong.
        EXPECT_EQ(Profile_Boxes::Registration_Number(typed).has_value(), c.kept != nullptr);
        // Both buttons store a usable number; they differ only in what happens after a refusal.
        for (int button : {0, 1}) {
            // Set anew for each button, since an accepted number replaces it in memory and in the
            // file.
            Invoice_No = QStringLiteral("T9999999999999");
            Write_Kouza_File(Kouza_File(), "", "", "", "T9999999999999");
            const QByteArray before = folder.bytes("kouza.isu");
            prompter.asked.clear();
            User1 w;
            w.Load();
            w.Text7->setText(typed);
            w.Command1_Click(button);
            if (c.kept) {
                EXPECT_FALSE(w.IsLoaded());
                EXPECT_TRUE(prompter.asked.empty());
                EXPECT_EQ(Invoice_No, QString::fromUtf8(c.kept));
                EXPECT_EQ(folder.bytes("kouza.isu"), Cp932(QStringLiteral("\r\n\r\n\r\n%1\r\n").arg(QString::fromUtf8(c.kept))));
            } else {
                // 登録 stays for a usable number; ｷｬﾝｾﾙ leaves without it.
                EXPECT_EQ(w.IsLoaded(), button == 0);
                ASSERT_EQ(prompter.asked.size(), 1u);
                // Only the start is compared: with ｷｬﾝｾﾙ the note about closing without saving
                // follows in the same message.
                EXPECT_TRUE(prompter.asked[0].text.startsWith(
                    "インボイス制度登録番号は「T」と13桁の数字で入力して下さい。"))
                    << prompter.asked[0].text.toStdString();
                EXPECT_EQ(prompter.asked[0].title, "注　意");
                EXPECT_EQ(Invoice_No, "T9999999999999");
                EXPECT_EQ(folder.bytes("kouza.isu"), before);
                w.Unload();
            }
        }
    }
}

// Each box takes what its block prints whole: the company lines 30
// characters, the address and bank lines 40; typing more keeps the first.
TEST_F(User1Test, EachBoxTakesTheLengthItsPrintedBlockHolds)
{
    User1 w;
    w.Load();
    struct Box {
        QLineEdit* edit;
        int length;
    };
    const Box boxes[] = {{&w.Text1(0), 30}, {&w.Text1(1), 30}, {&w.Text1(4), 40}, {&w.Text1(5), 40},
                         {&w.Text1(6), 20}, {&w.Text1(7), 20}, {w.Text4, 40},     {w.Text5, 40},
                         {w.Text6, 40},     {w.Text7, 16}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.edit->objectName().toStdString());
        EXPECT_EQ(b.edit->maxLength(), b.length);
        b.edit->clear();
        // Goes in as typed input would, five characters more than fit. For a box of 30 that is 35
        // characters, of which the first 30 must remain.
        b.edit->insert(QString(b.length + 5, QChar(0x6F22)));
        EXPECT_EQ(b.edit->text(), QString(b.length, QChar(0x6F22)));
    }
    w.Unload();
}

TEST_F(User1Test, ProfilesRotateAndCloseBoxWritesNothing)
{
    // The stored number of the current profile. User_No and User_File below must be set to match
    // it, because the fixture had prepared profile 2.
    folder.write("SUser.dat", "\"3\"\r\n");
    // Seven profile lines, only the company filled, then one name. That name is the first of the
    // staff list, so it shows in grid row 1 and the count becomes 0.
    folder.write("User1.dat", Cp932("\"第一\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"田中\"\r\n"));
    User_No = 3;
    User_File = Data_Path + User_File_Name(3);
    User1 w;
    w.Load();
    w.Text1(0).setText("保存されない");
    // One answer for each of the four switches below. Cancel means switching without saving, not
    // staying on the profile shown.
    prompter.answers = {Answer::Cancel, Answer::Cancel, Answer::Cancel, Answer::Cancel};
    // The order is 1, 2, 3 and back to 1, so the four clicks lead from 3 to 1, 2, 3 and 1 again.
    w.Command3_Click();
    EXPECT_EQ(User_No, 1);
    EXPECT_EQ(w.Text2->text(), "使用者１");
    EXPECT_EQ(w.Text1(0).text(), "第一");
    EXPECT_EQ(w.vsFlexGrid1->TextMatrix(1, 1), "田中");
    EXPECT_EQ(Tantou_Count, 0);
    EXPECT_EQ(folder.bytes("SUser.dat"), QByteArray("\"1\"\r\n"));
    // The text typed for profile 3 was not saved, so its file was not even created.
    EXPECT_FALSE(folder.exists("User3.dat"));
    w.Command3_Click();
    w.Command3_Click();
    EXPECT_EQ(User_No, 3);
    w.Command3_Click();
    EXPECT_EQ(User_No, 1);
    EXPECT_EQ(w.Busy_flg, 0);

    // The close box: nothing is written, not even the tax.
    const QByteArray tax = folder.bytes("zeiritu.isu");
    w.Text3->setText("8");
    // While the flag is set the window refuses to close, so a switch in progress cannot lose its
    // window.
    w.Busy_flg = 1;
    EXPECT_FALSE(w.Unload());
    w.Busy_flg = 0;
    EXPECT_TRUE(w.Unload());
    EXPECT_EQ(folder.bytes("zeiritu.isu"), tax);
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.1);
}

TEST_F(User1Test, SwitchAnsweredOkSavesTheShownProfileFirst)
{
    User1 w;
    w.Load();
    w.Text1(0).setText("二番");
    prompter.answers = {Answer::OK};
    w.Command3_Click();
    EXPECT_EQ(User_No, 3);
    // The text goes to the file of profile 2, which was on show, although User_No is already 3:
    // the save comes before the number moves on.
    EXPECT_EQ(Profile_Lines(2)[0], "\"二番\"");
    EXPECT_EQ(prompter.asked.at(0).text, "表示中のデータを保存しますか？");
}

// The profile window and the calculation agree on a basis other than 0 and 1
// (a hand-edited "zeiritu.isu"): the mark-up, cost = 100 %.
TEST_F(User1Test, AnyOtherProfitBasisIsTheMarkUpInWindowAndCalculation)
{
    // None of these is a value the options write; anything but 0 has to count as basis 1 in both
    // places.
    for (int basis : {2, -1, 9}) {
        Rieki_Kijun = basis;
        User1 w;
        w.Load();
        EXPECT_FALSE(w.Option1(0).isChecked()) << basis;
        EXPECT_TRUE(w.Option1(1).isChecked()) << basis;
        MOption_Data[3] = QStringLiteral("0");
        ob::rt::Money price;
        Keisan::Tanka_Keisan(ob::rt::Money::fromDouble(1000), 20, price);
        EXPECT_EQ(price, ob::rt::Money::fromDouble(1200)) << basis;   // 1000 x 120 %, not 1000 / 80 %
        w.Unload();
    }
}

TEST_F(User1Test, StandsCentredOverTheMainWindow)
{
    QWidget main;
    main.setGeometry(250, 120, 1100, 900);
    main.show();
    User1 w(&main);
    w.Load();
    // Compares the centres of the outer frames and allows two pixels, since halving odd sizes
    // rounds.
    EXPECT_LE((w.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
    w.Unload();
}

// A question that fails half-way through the switch: the window is not left
// busy with its boxes disabled, and it can still be closed.
TEST_F(User1Test, FailedSwitchLeavesTheWindowUsable)
{
    // Throws at the save question only. The error report that follows comes through the same
    // method and must be answered, or the window could not finish its recovery.
    class Failing : public ScriptedPrompter {
    public:
        Answer message(const QString& text, const QString& title, ob::forms::Buttons b, ob::forms::Icon i,
                       ob::forms::DefaultButton d) override
        {
            // Called for its record alone: the text is in asked before the throw, and the answer
            // is not used.
            ScriptedPrompter::message(text, title, b, i, d);
            if (text == QStringLiteral("表示中のデータを保存しますか？"))
                throw std::runtime_error("no screen");
            return Answer::OK;
        }
    } failing;
    User1 w;
    w.Load();
    // Clicks the real button, so that the exception runs through the handler as it would for a
    // user. It has to be caught there and reported, not passed on to Qt.
    EXPECT_NO_THROW(w.Command3->click());
    EXPECT_EQ(w.Busy_flg, 0);
    EXPECT_TRUE(w.Command1(0).isEnabled());
    EXPECT_TRUE(w.Text1(0).isEnabled());
    // The save question and the error report.
    ASSERT_EQ(failing.asked.size(), 2u);
    EXPECT_TRUE(failing.asked[1].text.startsWith(QStringLiteral("エラーが発生しました。(User1:Command3_Click)")));
    EXPECT_TRUE(w.Unload());
}

// 登録 when the profile's files cannot be written: the old files stay byte
// for byte, the user is told (on a full disk with the full-disk text) and the
// window stays open with what was typed; once the disk has room the same
// button writes every file whole. The tax rate and the bank lines are written
// as one: with room for one file of the two, neither changes.
TEST_F(User1Test, ASaveThatCannotBeWrittenKeepsTheOldFilesAndTheWindow)
{
    // The second case is the one that tests the pair of settings files: one of them would fit, so
    // writing them one after the other would leave a new tax rate beside old bank lines.
    const struct {
        const char* name;
        qint64 leave;        // bytes left free on the disk; -1: the disk has room
        bool profileBlocked; // a folder stands where the profile file goes
    } cases[] = {{"no space", 0, false}, {"room for one file", 4096, false}, {"the profile cannot be written", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ob::testsupport::Small_Disk disk;
        // Points the globals away from the fixture's folder to the small disk. All three have to
        // move, as the other two were already built from the old path.
        Data_Path = disk.path() + u'/';
        SUser_File = Data_Path + SUser_Name;
        User_File = Data_Path + User_File_Name(2);
        ob::testsupport::Write_File(SUser_File, "\"2\"\r\n");
        ob::testsupport::Write_File(User_File, Cp932("\"元の会社\"\r\n"));
        ASSERT_TRUE(Write_Zeiritu_File(Zeiritu_File(), 10, 0));
        ASSERT_TRUE(Write_Kouza_File(Kouza_File(), "元の口座", "", "", ""));
        const QByteArray zeiritu = ob::testsupport::File_Bytes(Zeiritu_File());
        const QByteArray kouza = ob::testsupport::File_Bytes(Kouza_File());
        const QByteArray profile = ob::testsupport::File_Bytes(User_File);
        // The case before ended with 0.08 in force, so the rate is put back to match the file just
        // written.
        Tax_Rate = 0.1;
        prompter.asked.clear();
        User1 w;
        w.Load();
        w.Text3->setText("8");
        w.Text4->setText("新しい口座");
        w.Text1(0).setText("新しい会社");
        // A folder that is not empty takes the place of the profile file, so the file can be
        // neither opened for writing nor renamed over it, however much room the disk has.
        if (c.profileBlocked) {
            QFile::remove(User_File);
            ASSERT_TRUE(QDir().mkpath(User_File + "/inside"));
        }
        // Filled only now, after the old files are written and the window is loaded, so the save
        // is the first thing to lack room.
        if (c.leave >= 0)
            disk.fill(c.leave);
        w.Command1_Click(0);
        EXPECT_TRUE(w.IsLoaded());
        ASSERT_EQ(prompter.asked.size(), 1u);
        // With the profile blocked there is no old profile file to compare, so that case checks
        // only that the user was told once and that the window kept its text.
        if (!c.profileBlocked) {
            EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("使用者情報を保存できませんでした。\r\n")))
                << prompter.asked[0].text.toStdString();
            EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
            EXPECT_EQ(ob::testsupport::File_Bytes(Zeiritu_File()), zeiritu);
            EXPECT_EQ(ob::testsupport::File_Bytes(Kouza_File()), kouza);
            EXPECT_DOUBLE_EQ(Tax_Rate, 0.1);
            EXPECT_EQ(ob::testsupport::File_Bytes(User_File), profile);
        }
        EXPECT_EQ(w.Text3->text(), "8");
        EXPECT_EQ(w.Text4->text(), "新しい口座");
        EXPECT_EQ(w.Text1(0).text(), "新しい会社");

        // The same window is used again without retyping: the second save must work from what the
        // failed one left in the boxes.
        disk.free();
        if (c.profileBlocked) {
            QDir(User_File).removeRecursively();
        }
        prompter.asked.clear();
        w.Command1_Click(0);
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_EQ(prompter.asked.size(), 0u);
        EXPECT_EQ(Read_Option_File(Zeiritu_File()), QStringList({"8", "0"}));
        EXPECT_EQ(ob::testsupport::File_Bytes(Kouza_File()), Cp932("新しい口座\r\n\r\n\r\n\r\n"));
        EXPECT_EQ(Profile_Lines_At(User_File)[0], "\"新しい会社\"");
        EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
    }
}

// Replacing the logo writes the new picture beside the old one and renames
// it over it: on a full disk the old picture stays whole.
TEST_F(User1Test, ALogoThatDoesNotFitLeavesTheOldOne)
{
    ob::testsupport::Small_Disk disk;
    Data_Path = disk.path() + u'/';
    SUser_File = Data_Path + SUser_Name;
    User_File = Data_Path + User_File_Name(2);
    ob::testsupport::Write_File(SUser_File, "\"2\"\r\n");
    QImage old(20, 20, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(Data_Path + "ULogo2.jpg", "JPG"));
    const QByteArray oldLogo = ob::testsupport::File_Bytes(Data_Path + "ULogo2.jpg");
    // The logo name is the seventh line, the same entry as User_Data[6] below; file and memory
    // must agree on the old picture.
    ob::testsupport::Write_File(User_File, Cp932("\"会社\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"ULogo2.jpg\"\r\n"));
    User_Data.fill(QString());
    User_Data[6] = "ULogo2.jpg";
    // Larger, in another colour and saved at full quality, so its bytes cannot be mistaken for the
    // old logo's.
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Lies in the fixture's folder and not on the small disk, so it stays readable and takes none
    // of the room there.
    const QString chosen = folder.file("new.jpg");
    ASSERT_TRUE(img.save(chosen, "JPG", 100));
    User1 w;
    w.Load();
    prompter.files.push_back(chosen);
    w.Command2_Click(0);
    // The choice is only noted so far. The copy is made by 登録, which is why the disk is filled
    // after this point.
    ASSERT_EQ(w.Logo_Change_flg, 1);
    disk.fill();
    prompter.asked.clear();
    w.Command1_Click(0);
    EXPECT_TRUE(w.IsLoaded());
    ASSERT_FALSE(prompter.asked.empty());
    EXPECT_TRUE(prompter.asked.back().text.contains(ob::rt::diskFullText())) << prompter.asked.back().text.toStdString();
    EXPECT_EQ(ob::testsupport::File_Bytes(Data_Path + "ULogo2.jpg"), oldLogo);
    disk.free();
    w.Command1_Click(0);
    EXPECT_FALSE(w.IsLoaded());
    // Equal to the chosen file byte for byte: the picture is copied, not encoded again.
    EXPECT_EQ(ob::testsupport::File_Bytes(Data_Path + "ULogo2.jpg"), ob::testsupport::File_Bytes(chosen));
}

} // namespace

#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "ime_typing.h"


namespace {

// With the input method on, the postcode, telephone, fax and registration
// number boxes take what is typed as it is typed: the input method is
// closed in them. The name and address boxes compose.
TEST_F(User1Test, NumberBoxesTakeTheirDigitsHalfWidthUnderTheInputMethod)
{
    using namespace ob::testsupport;
    User1 w;
    w.Load();
    // Shown and active, because the input method follows the focus and a hidden window gets none.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // For each box, the keys pressed and the text expected. The simulated input method turns
    // letters into full-width ones, so "kabe" becomes "ｋａｂｅ" where composing is on.
    const struct {
        QLineEdit* box;
        const char* keys;
        const char* shown;
    } cases[] = {
        {&w.Text1(0), "kabe", "ｋａｂｅ"},
        {&w.Text1(1), "kabe", "ｋａｂｅ"},
        {&w.Text1(2), "123", "123"},
        {&w.Text1(3), "4567", "4567"},
        {&w.Text1(4), "kabe", "ｋａｂｅ"},
        {&w.Text1(5), "kabe", "ｋａｂｅ"},
        {&w.Text1(6), "011-222-3333", "011-222-3333"},
        {&w.Text1(7), "011-222-4444", "011-222-4444"},
        {w.Text7, "T1234567890123", "T1234567890123"},
        {w.Text3, "8", "8"},
    };
    for (const auto& c : cases) {
        c.box->clear();
        c.box->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.box) << c.keys;
        // Worked out from the table: if the text shown differs from the keys, the box composes.
        // For "123" both are the same, so the input method must be closed there.
        const bool composes = QString::fromUtf8(c.shown) != QString::fromLatin1(c.keys);
        EXPECT_EQ(focusTakesInputMethod(), composes) << c.keys;
        imeClear();
        imeType(QString::fromLatin1(c.keys));
        // Enter commits a composition. Without one the key would go to the window itself, so it is
        // left out.
        if (!imeComposing().isEmpty())
            imeEnter();
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown)) << c.keys;
    }
    w.Command1_Click(0);
    const QStringList lines = Profile_Lines();
    for (const char* stored : {"\"123-4567\"", "\"011-222-3333\"", "\"011-222-4444\""})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(stored))) << stored;
    EXPECT_EQ(Invoice_No, "T1234567890123");
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
}

// A name composed in the staff list and not yet committed, its editor
// opened by the name's first key (the list keeps the focus), then a click
// on another row: the name is the row's and the save writes it.
TEST_F(User1Test, ANameBeingComposedInTheStaffListIsKeptWhenAnotherRowIsClicked)
{
    using namespace ob::testsupport;
    User1 w;
    w.Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    IME_OFF_FLG1 = 0;
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    // Row 2 is left with an open composition: the text is in the editor but has not been committed
    // to the cell.
    ASSERT_TRUE(imeComposeInCell(g, 2, 1, QStringLiteral("たなか"), Cell_Opening::First_Key));
    clickCell(g, 4, 1);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("たなか"));
    // The pending name must not travel to the clicked row.
    EXPECT_TRUE(g.TextMatrix(4, 1).isEmpty());
    // The click may have opened an editor in row 4. Escape is sent only to such an editor, since
    // in the window itself the key means ｷｬﾝｾﾙ.
    if (g.IsEditing())
        QTest::keyClick(g.Editor(), Qt::Key_Escape);
    w.Command1_Click(0);
    // Grid row 2 is the second name, index 1.
    EXPECT_EQ(Tantou_List[1], QStringLiteral("たなか"));
}

// A name typed into the staff list as a Japanese user types it: 田中
// converted, then はなこ at once (its first key commits 田中), Enter, Enter.
// Every key is the row's, whichever way the input method delivers that
// commit, and the save writes it.
TEST_F(User1Test, ANameTypedStraightAfterAConversionInTheStaffListKeepsEveryKey)
{
    using namespace ob::testsupport;
    User1 w;
    w.Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    IME_OFF_FLG1 = 0;
    ob::grid::FlexGrid& g = *w.vsFlexGrid1;
    // The two ways an input method can deliver the commit caused by the next key: as an event of
    // its own before the new composition, or together with it. Each gets its own row, so both
    // results can be checked after one save.
    const struct {
        Implicit_Commit shape;
        int row;
    } cases[] = {{Implicit_Commit::Commit_Then_Composition, 2}, {Implicit_Commit::One_Event, 3}};
    for (const auto& c : cases) {
        imeSetImplicitCommit(c.shape);
        // The second word has no conversion given, so it stays as the full-width letters typed:
        // the row should read 田中ｈａｎａｋｏ.
        const QString typed = imeTypeSentence(g, c.row, 1, {{"tanaka", "田中"}, {"hanako"}});
        EXPECT_EQ(g.TextMatrix(c.row, 1), typed) << int(c.shape);
    }
    // The setting belongs to the simulated input method and not to this window, so the last case's
    // choice must not stay behind for later tests.
    imeSetImplicitCommit(Implicit_Commit::Commit_Then_Composition);
    w.Command1_Click(0);
    EXPECT_EQ(Tantou_List[1], QStringLiteral("田中ｈａｎａｋｏ"));
    EXPECT_EQ(Tantou_List[2], QStringLiteral("田中ｈａｎａｋｏ"));
}

// Under the real Japanese input method (tools/ime/live-check.sh): digits
// typed with the input method on are stored half-width in 〒番号, 電話番号,
// ＦＡＸ番号 and the registration number; the company name is composed.
TEST_F(User1Test, LiveNumberBoxesStoreTheirDigitsHalfWidth)
{
    using namespace ob::testsupport;
    // Needs a running desktop with the input method, so an ordinary test run skips it.
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    User1 w;
    w.Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Text1(0).setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(&w));
    const struct {
        QLineEdit* box;
        const char* keys;
    } cases[] = {{&w.Text1(0), "kabe"},         {&w.Text1(2), "123"},          {&w.Text1(3), "4567"},
                 {&w.Text1(6), "011-222-3333"}, {&w.Text1(7), "011-222-4444"}, {w.Text7, "T1234567890123"},
                 {w.Text3, "8"}};
    for (const auto& c : cases) {
        // This box is filled with "10" on loading, and the 8 would be added to it. The other boxes
        // start empty because the fixture emptied their data.
        if (c.box == w.Text3)
            w.Text3->clear();
        c.box->setFocus();
        QTest::qWait(300);
        // Keys come from an outside program, spaced 120 ms apart, and arrive through the display.
        // Hence the fixed waits around them in place of processEvents.
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromLatin1(c.keys)}));
        if (c.box == &w.Text1(0))
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));   // the input method commits
        QTest::qWait(600);
    }
    w.Command1_Click(0);
    const QStringList lines = Profile_Lines();
    std::printf("stored in %s: %s\n", qPrintable(User_File_Name(2)), qPrintable(lines.mid(0, 6).join(u' ')));
    std::printf("registration number: [%s]; tax rate: %g\n", qPrintable(Invoice_No), Tax_Rate);
    // The real input method makes kana of "kabe", where the simulated one gives full-width
    // letters.
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("\"かべ")));
    for (const char* stored : {"\"123-4567\"", "\"011-222-3333\"", "\"011-222-4444\""})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(stored))) << stored;
    EXPECT_EQ(Invoice_No, "T1234567890123");
    EXPECT_DOUBLE_EQ(Tax_Rate, 0.08);
}

} // namespace
