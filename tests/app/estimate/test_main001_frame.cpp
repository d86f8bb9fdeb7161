// The header screen and the customer master inside the program's main
// window: the totals panel, the status bar and the tree it writes, and the
// main window's commands reaching both windows by name.
#include "../frame/FrameTestSupport.h"

#include "File1.h"
#include "File2.h"
#include "KKyaku1.h"
#include "Main001.h"

#include "forms/Runtime.h"
#include "runtime/text.h"

#include <QLineEdit>
#include <QTest>

using namespace Declare1;

namespace {

// Fixture that owns both windows and registers their routines, so a test can drive them by name
// through Routines::Call, as the main window does, and check the effect in main, in the globals
// and in DB_Sekisan.
class Main001Frame : public frametest::FrameTest {
protected:
    std::unique_ptr<Main001> header;
    std::unique_ptr<KKyaku1> master;
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        header = std::make_unique<Main001>();
        master = std::make_unique<KKyaku1>();
        // The table gets a getter instead of a pointer, so the window is looked up in the fixture
        // when the getter runs. Names such as "Main001.Show" must be registered here before a test
        // calls them.
        for (auto& [name, fn] : Main001::Routine_Table([this] { return header.get(); }))
            Routines::RegisterVoid(name, fn);
        for (auto& [name, fn] : KKyaku1::Routine_Table([this] { return master.get(); }))
            Routines::RegisterVoid(name, fn);
        // The expected totals rest on this rate: 1,000,000 at 0.1 gives 100,000 in Text1(1) and
        // 1,100,000 in Text1(2).
        Tax_Rate = 0.1;
        Tax_Keta = -1;
        Tax_Marume = QStringLiteral("kirisute");
    }
    void TearDown() override
    {
        // Unloading comes before the objects are destroyed and before the base class takes the
        // frame down. The check is needed because a test may have unloaded the header screen
        // itself or never opened the customer master.
        if (master->IsLoaded())
            master->Unload();
        if (header->IsLoaded())
            header->Unload();
        master.reset();
        header.reset();
        FrameTest::TearDown();
    }
    // A stored estimate of that amount shown in the header screen.
    void showEstimate(long long amount)
    {
        // The new row's key becomes the current estimate first, then the two queries are opened,
        // and only then is the screen shown.
        Mitumori_No = add(QStringLiteral("積算1"), QStringLiteral("見積NO"),
                          {QStringLiteral("見積金額"), QStringLiteral("仕入原価")},
                          {QVariant::fromValue(ob::rt::Money::fromInt(amount)), 0});
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    }
    // Adds a row and gives its key.
    int add(const QString& table, const QString& key, const QStringList& columns, const QVariantList& values)
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(table);
        rs.addNew();
        // The key is read between addNew and update, while the new record is still the current
        // one; it must already be assigned at that point.
        const int no = rs[key].toLong();
        // Columns and values are paired by position, so values needs at least as many entries as
        // columns.
        for (int i = 0; i < columns.size(); ++i)
            rs[columns[i]].setValue(values[i]);
        rs.update();
        rs.close();
        return no;
    }
};

TEST_F(Main001Frame, StoredEstimateFillsTheMainWindow)
{
    Mitumori_No = add(QStringLiteral("積算1"), QStringLiteral("見積NO"), {QStringLiteral("見積金額"), QStringLiteral("仕入原価")},
                      {QVariant::fromValue(ob::rt::Money::fromInt(1000000)), 0});
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    EXPECT_EQ(Main001_FLG, 1);
    ASSERT_NE(header->MdiWindow(), nullptr);
    EXPECT_EQ(header->MdiWindow()->pos(), QPoint(0, 0));
    EXPECT_TRUE(main->Text1(0).isEnabled());
    EXPECT_EQ(main->Text1(0).text(), QStringLiteral("¥1,000,000"));
    EXPECT_EQ(main->Text1(1).text(), QStringLiteral("¥100,000"));
    EXPECT_EQ(main->Text1(2).text(), QStringLiteral("¥1,100,000"));
    EXPECT_EQ(main->StatusBar1->PanelText(1), QStringLiteral("総工費"));
    // No detail lines were added, so the total is a shown zero; after Unload the same panel must
    // be blank instead.
    EXPECT_EQ(main->StatusBar1->PanelText(2), QStringLiteral("¥0"));
    EXPECT_FALSE(main->StatusBar1->PanelVisible(7));

    // The amount typed into the panel is stored by the "内訳" path's save.
    main->Text1(0).setText(QStringLiteral("1,200,000"));
    // The save has to run before Unload, which empties the box it reads.
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.UpDate_Sekisan1_TBL")));
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Unload")));
    EXPECT_EQ(Main001_FLG, 0);
    for (int i = 0; i <= 4; ++i)
        EXPECT_TRUE(main->Text1(i).text().isEmpty()) << i;
    EXPECT_TRUE(main->StatusBar1->PanelText(2).isEmpty());
    ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("積算1"));
    rs.moveFirst();
    EXPECT_EQ(rs[QStringLiteral("見積金額")].money(), ob::rt::Money::fromInt(1200000));
}

TEST_F(Main001Frame, TheEstimateAmountTakesTypingOnlyWhileAnEstimateIsOpen)
{
    main->show();
    QLineEdit& amount = main->Text1(0);
    // Clears the box, types the keys and ends with Return, which brings the amount into its shown
    // form: 1500 becomes ¥1,500. A disabled line edit ignores key events, so there the result
    // stays empty.
    auto type = [&](const char* keys) {
        amount.clear();
        QTest::keyClicks(&amount, QString::fromLatin1(keys));
        QTest::keyClick(&amount, Qt::Key_Return);
        return amount.text();
    };
    EXPECT_FALSE(amount.isEnabled());
    EXPECT_EQ(type("1500"), QString()) << "before any estimate";

    showEstimate(1000);
    EXPECT_TRUE(amount.isEnabled());
    EXPECT_EQ(type("1500"), QStringLiteral("¥1,500"));

    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Unload")));
    EXPECT_FALSE(amount.isEnabled());
    EXPECT_EQ(type("1500"), QString()) << "after the estimate closed";
    EXPECT_TRUE(main->Text1(1).text().isEmpty());
}

// The save reads the amount box as typed amounts are read: one that is no
// amount, or beyond the money range, is told and the stored amount stays.
TEST_F(Main001Frame, TheSaveStoresTheAmountBoxOnlyWhenItReads)
{
    showEstimate(1000);
    struct Case {
        const char* typed;
        long long stored;
        const char* message;   // empty: none
    };
    // The order matters: the first case, in full-width digits, moves the stored amount from 1000
    // to 1500, and the three refused ones must then leave 1500 in place.
    const Case cases[] = {{"１５００", 1500, ""},
                          {"1e999", 1500, "「見積金額」の値が大きすぎます。"},
                          {"abc", 1500, "「見積金額」には数値を入力して下さい。"},
                          {"99999999999999999", 1500, "「見積金額」の値が大きすぎます。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.asked.clear();
        main->Text1(0).setText(QString::fromUtf8(c.typed));
        // The call is expected to succeed for a refused amount too, so a refusal shows only in the
        // message and the unchanged record.
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.UpDate_Sekisan1_TBL")));
        EXPECT_EQ(prompter.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("積算1"));
        rs.moveFirst();
        EXPECT_EQ(rs[QStringLiteral("見積金額")].money(), ob::rt::Money::fromInt(c.stored));
    }
}

TEST_F(Main001Frame, EditCommandsReachTheCustomerMaster)
{
    const int no = add(QStringLiteral("顧客"), QStringLiteral("顧客NO"), {QStringLiteral("会社名"), QStringLiteral("顧客名")},
                       {QStringLiteral("A社"), QStringLiteral("a")});
    Mitumori_No = 0;
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    header->Command1_Click(2);
    ASSERT_EQ(KKyaku1_FLG, 1);
    ASSERT_NE(master->MdiWindow(), nullptr);
    // Edit_Command is given no window, so the customer master is made the active one before the
    // commands are sent.
    main->mdiArea()->setActiveSubWindow(master->MdiWindow());
    master->vsFlexGrid1->Select(1, 3);
    main->Edit_Command(MDIForm1::EditCommand::Copy, MDIForm1::Route::Edit);
    EXPECT_EQ(ob::forms::Clipboard::GetText(), QStringLiteral("A社\r\n"));
    // Insert is not offered by the customer master.
    main->Edit_Command(MDIForm1::EditCommand::AddItem, MDIForm1::Route::Popup1);
    EXPECT_EQ(prompter.texts().value(0), QStringLiteral("このウィンドーには対応していません。"));
    // The caption row and the one customer: the refused insert added nothing.
    EXPECT_EQ(master->vsFlexGrid1->Rows(), 2);
    // "選　択" puts the customer into slot 3 of the header screen.
    master->Command1_Click(1);
    EXPECT_EQ(header->Text4(1).text(), QStringLiteral("A社"));
    // Row 1 is still selected from the copy, so the key taken over is that of the customer added
    // above.
    EXPECT_EQ(Kokyaku_No3, no);
}

} // namespace
