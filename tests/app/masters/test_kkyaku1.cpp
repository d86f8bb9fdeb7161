// The customer master: loading, new customers, selection into the header's
// slots, saving at closing, deletions after a question, the grid commands
// (the customer number never written by the user) and the CSV export.
#include "header_fixture.h"

#include "KKyaku1Columns.h"

#include "codepage/codepage.h"
#include "Modu1Color.h"
#include "Routines.h"

#include "forms/Controls.h"

#include "forms/Runtime.h"
#include "runtime/errors.h"
#include "small_disk.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Declare1;
using namespace KKyaku1Columns;
using ob::forms::Answer;

namespace {

class KKyaku1Test : public HeaderFixture {
protected:
    ob::grid::FlexGrid& grid() { return *kkyaku1->vsFlexGrid1; }

    // Three customers, listed in ソートNO order 1, 2, 3 as numbers 12, 10, 11.
    void threeCustomers()
    {
        addCustomer(10, QStringLiteral("B社"), QStringLiteral("b"), 2);
        addCustomer(11, QStringLiteral("C社"), QStringLiteral("c"), 3);
        addCustomer(12, QStringLiteral("A社"), QStringLiteral("a"), 1);
    }
    void openMaster(int slot = 1)
    {
        Kokyaku_Sele = slot;
        kkyaku1->Show();
    }
    std::vector<int> keys()
    {
        std::vector<int> k;
        for (int r = 1; r < grid().Rows(); ++r)
            k.push_back(grid().TextMatrix(r, Col_No).toInt());
        return k;
    }
};

// Splits CSV text by RFC 4180: fields in double quotes, "" inside for one quote.
std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = any = true;
        } else if (c == u',') {
            rows.back() << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    if (rows.back().isEmpty() && field.isEmpty())
        rows.pop_back();
    return rows;
}

TEST_F(KKyaku1Test, EmptyTableThenANewCustomer)
{
    openMaster();
    EXPECT_EQ(KKyaku1_FLG, 1);
    EXPECT_EQ(kkyaku1->Caption(), QStringLiteral("顧客マスタ"));
    EXPECT_EQ(grid().Rows(), 1);
    EXPECT_EQ(grid().Cols(), Cols);
    EXPECT_EQ(grid().TextMatrix(0, Col_No), QStringLiteral("RecNo"));
    EXPECT_EQ(grid().TextMatrix(0, Col_FAX), QStringLiteral("ＦＡＸ番号"));
    EXPECT_EQ(grid().ColWidth(Col_No), 0);
    kkyaku1->Command1_Click(0);
    ASSERT_EQ(grid().Rows(), 2);
    EXPECT_EQ(grid().TextMatrix(1, 0), QStringLiteral("1"));
    const int no = grid().TextMatrix(1, Col_No).toInt();
    EXPECT_GT(no, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 1);
    // Closed without names: the new customer goes again, after the question.
    prompter.answers.push_back(Answer::OK);
    kkyaku1->Command1_Click(2);
    EXPECT_EQ(KKyaku1_FLG, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 0);
}

// 新　規 pressed from the keyboard while the cursor stands in another
// customer's last box: what is typed next goes into the new customer's first
// box, not into the row the cursor was in.
TEST_F(KKyaku1Test, ANewCustomerTakesTheTypingInItsFirstBox)
{
    threeCustomers();
    openMaster();
    ob::grid::FlexGrid& g = grid();
    ASSERT_EQ(g.Rows(), 4);
    g.Select(1, Cols - 1);
    const QString lastBox = g.TextMatrix(1, Cols - 1);
    g.setFocus();
    QApplication::processEvents();
    QPushButton& fresh = kkyaku1->Command1(0);
    fresh.setFocus();
    QTest::keyClick(&fresh, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), First_Field_Col);
    // Each key to where the keyboard sends it: the grid, then the editor its first key opened.
    for (const QChar c : QStringLiteral("ACME"))
        QTest::keyClicks(g.Editor() ? g.Editor() : static_cast<QWidget*>(&g), QString(c));
    if (g.Editor())
        QTest::keyClick(g.Editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(4, First_Field_Col), QStringLiteral("ACME"));
    EXPECT_EQ(g.TextMatrix(1, Cols - 1), lastBox) << "the row the cursor was in keeps its text";
}

TEST_F(KKyaku1Test, LoadsInSortOrderAndStoresRowOrderAtClosing)
{
    threeCustomers();
    exec(QStringLiteral("UPDATE 顧客 SET 備考 = NULL WHERE 顧客NO = 10"));
    openMaster();
    EXPECT_EQ(keys(), (std::vector<int>{12, 10, 11}));
    EXPECT_EQ(grid().TextMatrix(1, Col_Kaisha), QStringLiteral("A社"));
    EXPECT_TRUE(grid().TextMatrix(2, Col_Bikou).isEmpty());
    grid().SetTextMatrix(2, Col_Juusho, QStringLiteral("大阪府"));
    grid().Select(1, Col_Juusho);
    kkyaku1->KKyaku1_Sort_RTN(QStringLiteral("a"), 0);
    EXPECT_EQ(keys(), (std::vector<int>{10, 12, 11}));
    EXPECT_EQ(grid().TextMatrix(3, 0), QStringLiteral("3"));
    EXPECT_TRUE(grid().TextMatrix(0, 0).isEmpty());
    // The key column sorts nothing.
    grid().Select(1, Col_No);
    kkyaku1->KKyaku1_Sort_RTN(QStringLiteral("d"), 0);
    EXPECT_EQ(keys(), (std::vector<int>{10, 12, 11}));
    kkyaku1->Unload();
    EXPECT_EQ(count("SELECT ソートNO FROM 顧客 WHERE 顧客NO = 10"), 1);
    EXPECT_EQ(count("SELECT ソートNO FROM 顧客 WHERE 顧客NO = 12"), 2);
    EXPECT_EQ(text("SELECT 住所 FROM 顧客 WHERE 顧客NO = 10"), QStringLiteral("大阪府"));
    EXPECT_EQ(text("SELECT 備考 FROM 顧客 WHERE 顧客NO = 10"), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客 WHERE 備考 IS NULL"), 0);
    EXPECT_TRUE(prompter.asked.empty());
}

// The save at closing processes no event while its transaction is open: a
// deferred call posted before it runs after the commit and reads the rows stored.
TEST_F(KKyaku1Test, NoEventRunsWhileTheSaveAtClosingIsOpen)
{
    threeCustomers();
    openMaster();
    grid().SetTextMatrix(2, Col_Juusho, QStringLiteral("大阪府"));
    grid().SetTextMatrix(3, Col_Juusho, QStringLiteral("京都府"));
    QString seen = QStringLiteral("(not run)");
    QTimer::singleShot(0, [&] { seen = text("SELECT 住所 FROM 顧客 WHERE 顧客NO = 11"); });
    kkyaku1->Unload();
    QApplication::processEvents();
    EXPECT_EQ(seen, QStringLiteral("京都府"));
    EXPECT_EQ(text("SELECT 住所 FROM 顧客 WHERE 顧客NO = 10"), QStringLiteral("大阪府"));
}

TEST_F(KKyaku1Test, ChoosingACustomerForSlotTwoThenDeletingIt)
{
    threeCustomers();
    addEstimate(4, 0, 0, 0);
    openStored(4);
    main001->Command1_Click(1);   // "選択" on the page 顧客_追加１
    ASSERT_EQ(KKyaku1_FLG, 1);
    grid().Select(2, Col_Kaisha);
    grid().SetTextMatrix(2, Col_Kokyaku, QStringLiteral("  b  "));
    kkyaku1->Command1_Click(1);
    EXPECT_EQ(KKyaku1_FLG, 0);
    EXPECT_EQ(Kokyaku_No2, 10);
    EXPECT_EQ(main001->Text3(1).text(), QStringLiteral("B社"));
    EXPECT_EQ(main001->Text3(3).text(), QStringLiteral("b"));
    EXPECT_EQ(main001->Text3(5).text(), QStringLiteral("東京都"));
    EXPECT_TRUE(main001->Text2(1).text().isEmpty());
    EXPECT_EQ(Kokyaku_No1, 0);
    main001->UpDate_Sekisan1_TBL();
    EXPECT_EQ(count("SELECT 顧客NO2 FROM 積算1 WHERE 見積NO = 4"), 10);

    // Deleting that customer asks first, naming the estimates that refer to it.
    main001->Command1_Click(1);
    grid().Select(2, Col_Kaisha);
    prompter.answers.push_back(Answer::Cancel);
    kkyaku1->KKyaku1_RemoveItem();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 3);
    EXPECT_EQ(grid().Rows(), 4);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("顧客 1 件")));
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("見積 1 件")));
    prompter.answers.push_back(Answer::OK);
    kkyaku1->KKyaku1_RemoveItem();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客 WHERE 顧客NO = 10"), 0);
    EXPECT_EQ(count("SELECT 顧客NO2 FROM 積算1 WHERE 見積NO = 4"), 0);
    EXPECT_EQ(keys(), (std::vector<int>{12, 11}));
    EXPECT_EQ(grid().TextMatrix(2, 0), QStringLiteral("2"));
}

TEST_F(KKyaku1Test, TextsLongerThanTheirFieldsAreStoredUpToTheFieldSize)
{
    threeCustomers();
    openMaster();
    grid().SetTextMatrix(1, Col_Kaisha, QString(100, QChar(u'株')));
    grid().SetTextMatrix(1, Col_Yuubin, QStringLiteral("100-0001-23456"));
    kkyaku1->Unload();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 12"), QString(80, QChar(u'株')));
    EXPECT_EQ(text("SELECT 〒番号 FROM 顧客 WHERE 顧客NO = 12"), QStringLiteral("100-0001-2"));
}

TEST_F(KKyaku1Test, SelectingARowWithoutNamesTakesNothing)
{
    threeCustomers();
    openNew();
    main001->Command1_Click(0);
    grid().SetTextMatrix(1, Col_Kaisha, QStringLiteral("   "));
    grid().SetTextMatrix(1, Col_Kokyaku, QString());
    grid().Select(1, Col_Kaisha);
    kkyaku1->Set_Main001_Kokyaku();
    EXPECT_EQ(Kokyaku_No1, 0);
    EXPECT_TRUE(main001->Text2(1).text().isEmpty());
    // A row of blanks is stored with its blanks (it is not empty for saving).
    kkyaku1->Unload();
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 12"), QStringLiteral("   "));
}

TEST_F(KKyaku1Test, EmptiedRowAtClosingAsksBeforeDeleting)
{
    threeCustomers();
    addEstimate(1, 11, 0, 0);
    openMaster();
    grid().SetTextMatrix(3, Col_Kaisha, QString());
    grid().SetTextMatrix(3, Col_Kokyaku, QString());
    prompter.answers.push_back(Answer::Cancel);
    kkyaku1->Unload();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("見積 1 件")));
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 11"), QStringLiteral("C社"));
    EXPECT_EQ(count("SELECT 顧客NO1 FROM 積算1"), 11);

    openMaster();
    grid().SetTextMatrix(3, Col_Kaisha, QString());
    grid().SetTextMatrix(3, Col_Kokyaku, QString());
    prompter.answers.push_back(Answer::OK);
    kkyaku1->Unload();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 2);
    EXPECT_EQ(count("SELECT 顧客NO1 FROM 積算1"), 0);
}

TEST_F(KKyaku1Test, CopyCutAndPasteNeverMoveTheCustomerNumber)
{
    threeCustomers();
    openMaster();
    ob::grid::FlexGrid& g = grid();
    // A block that reaches into column 1 starts at column 2.
    g.Select(1, Col_No, 2, Col_Bikou);
    kkyaku1->KKyaku1_Set_Clipboard(1);
    const QString copied = ob::forms::Clipboard::GetText();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("ｶﾅ\tA社\t")));
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 2);
    EXPECT_EQ(copied.section(QStringLiteral("\r\n"), 0, 0).count(u'\t'), 8);

    // Cut: the texts go, the numbers stay.
    g.Select(2, Col_No, 3, Col_Bikou);
    kkyaku1->KKyaku1_Set_Clipboard(2);
    const QString cut = ob::forms::Clipboard::GetText();
    EXPECT_TRUE(cut.startsWith(QStringLiteral("ｶﾅ\tB社\t")));
    EXPECT_EQ(keys(), (std::vector<int>{12, 10, 11}));
    EXPECT_TRUE(g.TextMatrix(2, Col_Kaisha).isEmpty());

    // Paste at column 1 starts at column 2: a number never lands on the key.
    ob::forms::Clipboard::SetText(QStringLiteral("999\tY社\r\n"));
    g.Select(1, Col_No);
    kkyaku1->KKyaku1_Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(1, Col_No), QStringLiteral("12"));
    EXPECT_EQ(g.TextMatrix(1, Col_Kaisha_Furigana), QStringLiteral("999"));
    EXPECT_EQ(g.TextMatrix(1, Col_Kaisha), QStringLiteral("Y社"));
    // More lines than rows below: refused, nothing written, no rows added.
    ob::forms::Clipboard::SetText(cut + QStringLiteral("Z\tZ社\r\n"));
    g.Select(2, Col_Kaisha_Furigana);
    kkyaku1->KKyaku1_Get_Clipboard();
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_TRUE(g.TextMatrix(2, Col_Kaisha).isEmpty());
    ASSERT_EQ(prompter.asked.size(), 1u);
    // The cut rows pasted back.
    ob::forms::Clipboard::SetText(cut);
    kkyaku1->KKyaku1_Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(2, Col_Kaisha), QStringLiteral("B社"));
    EXPECT_EQ(g.TextMatrix(3, Col_Kaisha), QStringLiteral("C社"));
    EXPECT_EQ(keys(), (std::vector<int>{12, 10, 11}));

    // The number cell cannot be edited by the user either.
    bool cancel = false;
    Q_EMIT g.BeforeEdit(1, Col_No, cancel);
    EXPECT_TRUE(cancel);
    kkyaku1->Unload();
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 12"), QStringLiteral("Y社"));
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 10"), QStringLiteral("B社"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 3);
}

TEST_F(KKyaku1Test, TidyRemovesEmptyRowsAfterOneQuestion)
{
    for (int i = 1; i <= 5; ++i)
        addCustomer(i, QStringLiteral("社%1").arg(i), QStringLiteral("人"), i);
    exec(QStringLiteral("UPDATE 顧客 SET 会社名 = '', 顧客名 = '' WHERE 顧客NO IN (2, 5)"));
    openMaster();
    prompter.answers.push_back(Answer::Cancel);
    kkyaku1->KKyaku1_Array();
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3, 4, 5}));
    prompter.answers.push_back(Answer::OK);
    kkyaku1->KKyaku1_Array();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_TRUE(prompter.asked[1].text.contains(QStringLiteral("顧客 2 件")));
    EXPECT_EQ(keys(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客 WHERE 顧客NO IN (2, 5)"), 0);
    EXPECT_EQ(grid().TextMatrix(3, 0), QStringLiteral("3"));
    kkyaku1->Unload();
    EXPECT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 3);
}

TEST_F(KKyaku1Test, CsvDoublesQuotesAndReadsBackAsOneField)
{
    threeCustomers();
    exec(QStringLiteral("UPDATE 顧客 SET 会社名 = '\"大和\"建設, 本店' WHERE 顧客NO = 12"));
    openMaster();
    const QString path = Data_Path + QStringLiteral("kokyaku.csv");
    prompter.files.push_back(std::nullopt);   // cancelled: nothing happens
    kkyaku1->KKyaku1_OutPut_CSV();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(prompter.asked.empty());
    prompter.files.push_back(path);
    kkyaku1->KKyaku1_OutPut_CSV();
    ASSERT_EQ(prompter.fileRequests.size(), 2u);
    EXPECT_EQ(prompter.fileRequests[1].fileName, QString());
    EXPECT_TRUE(prompter.fileRequests[0].filter.startsWith(QStringLiteral("CSV ファイル (*.csv)|*.csv|")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, ob::codepage::encode(kkyaku1->CSV_Text()).bytes);
    const QString text = ob::codepage::decode(bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "\"会社名ﾌﾘｶﾞﾅ\",\"会社名\",\"顧客名ﾌﾘｶﾞﾅ\",\"顧客名\",\"〒番号\",\"住所\",\"電話\",\"ＦＡＸ\",\"備考\"\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const auto rows = parseCsv(text);
    ASSERT_EQ(rows.size(), 4u);
    for (const QStringList& r : rows)
        EXPECT_EQ(r.size(), 9);
    EXPECT_EQ(rows[1][1], QStringLiteral("\"大和\"建設, 本店"));
    EXPECT_EQ(rows[2][1], QStringLiteral("B社"));
    // The dialog offers the name of the previous export.
    prompter.files.push_back(std::nullopt);
    kkyaku1->KKyaku1_OutPut_CSV();
    EXPECT_EQ(prompter.fileRequests.back().fileName, path);
}

TEST_F(KKyaku1Test, CsvOfAnEmptyGridAndAFailedWrite)
{
    openMaster();
    const QString path = Data_Path + QStringLiteral("none.csv");
    EXPECT_FALSE(kkyaku1->Write_CSV_RTN(path));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("データがありません。")});
    EXPECT_FALSE(QFile::exists(path));
    kkyaku1->Unload();

    threeCustomers();
    exec(QStringLiteral("UPDATE 顧客 SET 備考 = '😀' WHERE 顧客NO = 11"));
    kkyaku1 = std::make_unique<KKyaku1>();
    openMaster();
    const QString old = Data_Path + QStringLiteral("old.csv");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_FALSE(kkyaku1->Write_CSV_RTN(old));
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_TRUE(prompter.asked[1].text.startsWith(QStringLiteral("CSV ファイルを作成できませんでした。")));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // A folder that cannot take the file.
    EXPECT_FALSE(kkyaku1->Write_CSV_RTN(Data_Path + QStringLiteral("missing/dir/x.csv")));
    EXPECT_EQ(prompter.asked.size(), 3u);
}

// On a full disk the export leaves the file there byte for byte and tells
// the full-disk text; with room the same export writes the whole file.
TEST_F(KKyaku1Test, CsvOnAFullDiskLeavesTheOldFileAndIsTold)
{
    ob::testsupport::Small_Disk disk;
    threeCustomers();
    openMaster();
    const QString path = disk.file(QStringLiteral("kokyaku.csv"));
    ob::testsupport::Write_File(path, "old");
    disk.fill();
    EXPECT_FALSE(kkyaku1->Write_CSV_RTN(path));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
    EXPECT_EQ(ob::testsupport::File_Bytes(path), QByteArray("old"));
    disk.free();
    EXPECT_TRUE(kkyaku1->Write_CSV_RTN(path));
    EXPECT_EQ(ob::testsupport::File_Bytes(path), ob::codepage::encode(kkyaku1->CSV_Text()).bytes);
}

TEST_F(KKyaku1Test, RowHeightsFollowTheResizedRow)
{
    threeCustomers();
    openMaster();
    grid().SetRowHeight(2, 200);
    Q_EMIT grid().AfterUserResize(2, -1);
    for (int r = 0; r < grid().Rows(); ++r)
        EXPECT_EQ(grid().RowHeight(r), 300) << r;
    grid().SetRowHeight(1, 600);
    Q_EMIT grid().AfterUserResize(1, -1);
    for (int r = 0; r < grid().Rows(); ++r)
        EXPECT_NEAR(grid().RowHeight(r), 600, 15) << r;
}

} // namespace

namespace {

TEST_F(KKyaku1Test, ThemeColoursReachBothWindows)
{
    Color_No = QStringLiteral("1");
    openNew();
    main001->Command1_Click(0);
    EXPECT_EQ(ob::forms::BackColor(&main001->Command1(2)), QColor(0, 206, 206));
    EXPECT_EQ(ob::forms::BackColor(&main001->Label1(47)), QColor(156, 206, 255));
    EXPECT_EQ(ob::forms::BackColor(&main001->Label2(26)), QColor(156, 206, 255));
    EXPECT_EQ(ob::forms::BackColor(&kkyaku1->Command1(1)), QColor(0, 206, 206));
    EXPECT_EQ(grid().BackColorFixed(), QColor(156, 206, 255));
    Modu1::Set_Color_All_RTN(QString(), 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(ob::forms::BackColor(&main001->Label1(0)), ob::forms::buttonFaceColor());
    EXPECT_EQ(grid().BackColorFixed(), ob::forms::buttonFaceColor());
    Color_No.clear();
}

TEST_F(KKyaku1Test, RoutinesUnderTheNamesTheMainWindowCalls)
{
    threeCustomers();
    openMaster();
    for (auto& [name, fn] : KKyaku1::Routine_Table([this] { return kkyaku1.get(); }))
        Routines::RegisterVoid(name, fn);
    for (auto& [name, fn] : Main001::Routine_Table([this] { return main001.get(); }))
        Routines::RegisterVoid(name, fn);
    // The master reaches the header screen by name.
    grid().Select(1, Col_Kaisha);
    EXPECT_TRUE(Routines::Call(QStringLiteral("KKyaku1_Sort_RTN"), {QStringLiteral("d"), 0}));
    EXPECT_EQ(keys(), (std::vector<int>{11, 10, 12}));
    grid().Select(1, Col_Kaisha);
    EXPECT_TRUE(Routines::Call(QStringLiteral("KKyaku1_Set_Clipboard"), {1}));
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("C社\r\n"));
    for (const char* name : {"KKyaku1_RemoveItem", "KKyaku1_Get_Clipboard", "KKyaku1_Array",
                             "KKyaku1.KKyaku1_OutPut_CSV", "Main001.UpDate_Sekisan1_TBL", "Main001.Unload"})
        EXPECT_TRUE(Routines::Has(QString::fromLatin1(name))) << name;
    grid().Select(2, Col_Kaisha);
    Kokyaku_Sele = 3;
    kkyaku1->Command1_Click(1);
    EXPECT_EQ(main001->Text4(1).text(), QStringLiteral("B社"));
    EXPECT_EQ(main001->Text4(8).text(), QStringLiteral("メモ"));
    EXPECT_EQ(Kokyaku_No3, 10);
    EXPECT_EQ(KKyaku1_FLG, 0);
    EXPECT_TRUE(Routines::Call(QStringLiteral("KKyaku1.Show")));
    EXPECT_EQ(KKyaku1_FLG, 1);
    EXPECT_TRUE(Routines::Call(QStringLiteral("KKyaku1.Unload")));
    EXPECT_EQ(KKyaku1_FLG, 0);
    Routines::Clear();
}

} // namespace

TEST_F(KKyaku1Test, FailedDeleteStopsRenumberedAndSortLeavesUnnamedRowsBehind)
{
    threeCustomers();
    openMaster();
    // Customer 10 (row 2) vanished from the table meanwhile: the deletion of
    // rows 1 to 3 takes row 1 and stops at row 2; the numbers are those of the rows.
    exec(QStringLiteral("DELETE FROM 顧客 WHERE 顧客NO = 10"));
    File1::Open_Kokyaku_TBL();
    grid().Select(1, Col_Kaisha, 3, Col_Kaisha);
    prompter.answers.push_back(Answer::OK);
    kkyaku1->KKyaku1_RemoveItem();
    EXPECT_EQ(keys(), (std::vector<int>{10, 11}));
    EXPECT_EQ(grid().TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid().TextMatrix(2, 0), QStringLiteral("2"));
    // A new row without 会社名 and 顧客氏名 stays behind the named ones.
    kkyaku1->Command1_Click(0);
    const int fresh = grid().TextMatrix(3, Col_No).toInt();
    grid().Select(1, Col_Kaisha);
    kkyaku1->KKyaku1_Sort_RTN(QStringLiteral("a"), 0);
    EXPECT_EQ(keys(), (std::vector<int>{10, 11, fresh}));
    EXPECT_EQ(grid().TextMatrix(3, 0), QStringLiteral("3"));
}

#include "ime_typing.h"

#include <QInputMethodEvent>
#include <QTest>

#include <cstdio>

namespace {

// The postcode, telephone and fax columns answer the input method closed,
// entered by Tab or by a click and in their editor, so the digits typed go
// in half-width; the names, address and remarks leave it open.
TEST_F(KKyaku1Test, NumberColumnsTakeTheirDigitsHalfWidth)
{
    using namespace ob::testsupport;
    threeCustomers();
    openMaster();
    kkyaku1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kkyaku1.get()));
    for (int c = First_Field_Col; c <= Last_Col; ++c) {
        const bool open = c != Col_Yuubin && c != Col_Denwa && c != Col_FAX;
        const Cell_Answers a = gridCellAnswers(grid(), 1, c);
        EXPECT_EQ(a.tabbed, open) << "column " << c << ", by Tab";
        EXPECT_EQ(a.clicked, open) << "column " << c << ", by a click";
        EXPECT_TRUE(a.editorOpened) << "column " << c;
        EXPECT_EQ(a.editor, open) << "column " << c << ", its editor";
    }
    const struct {
        int col;
        const char* keys;
        const char* field;
    } typed[] = {{Col_Yuubin, "123-4567", "〒番号"}, {Col_Denwa, "011-222-3333", "電話"}, {Col_FAX, "011-222-4444", "FAX"}};
    for (const auto& t : typed) {
        imeClear();
        grid().setFocus();
        grid().Select(1, t.col);
        imeType(QString::fromLatin1(t.keys));
        EXPECT_TRUE(imeComposing().isEmpty()) << t.field;
        imeEnter();
    }
    kkyaku1->Unload();
    for (const auto& t : typed)
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM 顧客 WHERE 顧客NO = 12").arg(QString::fromUtf8(t.field))),
                  QString::fromLatin1(t.keys));
}

// A word composed in 会社名 of a new customer and not yet committed, its
// editor opened by the word's first key (the grid keeps the focus), then a
// click on another cell: the word is the cell's and the save at closing
// stores it, once.
TEST_F(KKyaku1Test, AWordBeingComposedIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    threeCustomers();
    openMaster();
    kkyaku1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kkyaku1.get()));
    kkyaku1->Command1_Click(0);
    ASSERT_EQ(grid().Rows(), 5);
    ASSERT_TRUE(imeComposeInCell(grid(), 4, Col_Kaisha, QStringLiteral("さっぽろ"), Cell_Opening::First_Key));
    clickCell(grid(), 1, Col_Kaisha);
    EXPECT_EQ(grid().TextMatrix(4, Col_Kaisha), QStringLiteral("さっぽろ"));
    EXPECT_EQ(grid().Row(), 1);
    kkyaku1->Unload();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客 WHERE 会社名 = 'さっぽろ'"), 1);
}

// 会社名 of a new customer typed as a Japanese user types it: ゆか
// converted to 床, then かべ at once (its first key commits 床), Enter,
// Enter. Every key is the cell's, whichever way the input method delivers
// that commit, and the save at closing stores it.
TEST_F(KKyaku1Test, AWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    threeCustomers();
    openMaster();
    kkyaku1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kkyaku1.get()));
    int row = grid().Rows() - 1;
    for (const Implicit_Commit shape : {Implicit_Commit::Commit_Then_Composition, Implicit_Commit::One_Event}) {
        imeSetImplicitCommit(shape);
        kkyaku1->Command1_Click(0);
        ASSERT_EQ(grid().Rows() - 1, ++row);
        const QString typed = imeTypeSentence(grid(), row, Col_Kaisha, {{"yuka", "床"}, {"kabe"}});
        EXPECT_EQ(grid().TextMatrix(row, Col_Kaisha), typed) << int(shape);
    }
    imeSetImplicitCommit(Implicit_Commit::Commit_Then_Composition);
    kkyaku1->Unload();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客 WHERE 会社名 = '床ｋａｂｅ'"), 2);
}

// The readings (会社名・ﾌﾘｶﾞﾅ, 顧客氏名・ﾌﾘｶﾞﾅ) take the kana the input method
// commits as half-width katakana, as the header screen's reading boxes do,
// whether the cell's editor was opened by the word's first key or by F2;
// the other columns keep what is committed.
TEST_F(KKyaku1Test, ReadingsTakeTheirKanaAsHalfWidthKatakana)
{
    using namespace ob::testsupport;
    threeCustomers();
    openMaster();
    kkyaku1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kkyaku1.get()));
    const struct {
        int col;
        Cell_Opening how;
        const char* committed;
        const char* stored;
        const char* field;
    } cases[] = {
        {Col_Kaisha_Furigana, Cell_Opening::First_Key, "やまだこうむてん", "ﾔﾏﾀﾞｺｳﾑﾃﾝ", "会社名ﾌﾘｶﾞﾅ"},
        {Col_Kokyaku_Furigana, Cell_Opening::F2, "やまだ　たろう", "ﾔﾏﾀﾞ ﾀﾛｳ", "顧客名ﾌﾘｶﾞﾅ"},
        {Col_Kaisha, Cell_Opening::First_Key, "やまだ", "やまだ", "会社名"},
        {Col_Juusho, Cell_Opening::F2, "さっぽろ", "さっぽろ", "住所"},
    };
    for (const auto& c : cases) {
        const QString committed = QString::fromUtf8(c.committed);
        ASSERT_TRUE(imeComposeInCell(grid(), 1, c.col, committed, c.how)) << c.field;
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(grid().TextMatrix(1, c.col), QString::fromUtf8(c.stored)) << c.field;
    }
    kkyaku1->Unload();
    for (const auto& c : cases)
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM 顧客 WHERE 顧客NO = 12").arg(QString::fromUtf8(c.field))),
                  QString::fromUtf8(c.stored))
            << c.field;
}

// A word being composed when the rows are sorted by its column is stored
// first and sorted with its row.
TEST_F(KKyaku1Test, AWordBeingComposedIsSortedWithItsRow)
{
    using namespace ob::testsupport;
    threeCustomers();
    openMaster();
    kkyaku1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kkyaku1.get()));
    ASSERT_EQ(grid().TextMatrix(1, Col_Kaisha), QStringLiteral("A社"));
    ASSERT_TRUE(imeComposeInCell(grid(), 1, Col_Kaisha, QStringLiteral("わ社"), Cell_Opening::First_Key));
    kkyaku1->KKyaku1_Sort_RTN(QStringLiteral("a"), 0);
    EXPECT_EQ(keys(), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(grid().TextMatrix(3, Col_Kaisha), QStringLiteral("わ社"));
    EXPECT_FALSE(grid().IsEditing());
    kkyaku1->Unload();
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 12"), QStringLiteral("わ社"));
}

// Under the real Japanese input method (tools/ime/live-check.sh): 会社名 of a
// new customer, not edited, then yuka Space kabe Enter Enter, and the
// readings typed and committed: the save at closing stores ゆか's
// conversion and かべ, once, and the readings as half-width katakana.
TEST_F(KKyaku1Test, LiveNamesAndReadingsUnderTheInputMethod)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    threeCustomers();
    openMaster();
    kkyaku1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kkyaku1.get()));
    kkyaku1->Command1_Click(0);
    const int row = grid().Rows() - 1;
    const int key = grid().TextMatrix(row, Col_No).toInt();
    grid().setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(kkyaku1.get()));
    const struct {
        int col;
        const char* keys;
        const char* field;
    } cells[] = {{Col_Kaisha, "yuka <space> kabe <Return> <Return>", "会社名"},
                 {Col_Kaisha_Furigana, "yamada <Return> <Return>", "会社名ﾌﾘｶﾞﾅ"},
                 {Col_Kokyaku_Furigana, "tarou <Return> <Return>", "顧客名ﾌﾘｶﾞﾅ"}};
    for (const auto& c : cells) {
        clickCell(grid(), row, c.col);
        QTest::qWait(300);
        ASSERT_FALSE(grid().IsEditing()) << c.field;
        ASSERT_TRUE(liveTypeKeys(QString::fromLatin1(c.keys))) << c.field;
        QTest::qWait(300);
    }
    kkyaku1->Unload();
    QStringList stored;
    for (const auto& c : cells)
        stored << text(QStringLiteral("SELECT %1 FROM 顧客 WHERE 顧客NO = %2").arg(QString::fromUtf8(c.field)).arg(key));
    std::printf("stored for customer %d: 会社名 [%s], 会社名ﾌﾘｶﾞﾅ [%s], 顧客名ﾌﾘｶﾞﾅ [%s]\n", key, qPrintable(stored[0]),
                qPrintable(stored[1]), qPrintable(stored[2]));
    EXPECT_TRUE(stored[0].endsWith(QStringLiteral("かべ"))) << qPrintable(stored[0]);
    EXPECT_GT(stored[0].size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 顧客 WHERE 会社名 = '%1'").arg(stored[0])), 1);
    EXPECT_EQ(stored[1], QStringLiteral("ﾔﾏﾀﾞ"));
    EXPECT_EQ(stored[2], QStringLiteral("ﾀﾛｳ"));
}

} // namespace
